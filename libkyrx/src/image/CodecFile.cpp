#include "kyrx/image/CodecFile.h"

#include "kyrx/Exception.h"
#include "kyrx/RegularFile.h"
#include "kyrx/ReplacingFile.h"
#include "kyrx/image/CodecErrors.h"

#include <boost/filesystem/operations.hpp>

#include <cerrno>
#include <cstring>

namespace kyrx {
namespace image {

namespace {

struct CloseFile {
    void operator()(std::FILE* file) const
    {
        if (file)
            std::fclose(file);
    }
};

// A written file's stream is the replacing file's, which closes it: let go
// without its commit, the file it replaces is left as it was.
struct LetGo {
    boost::shared_ptr<ReplacingFile> file;
    void operator()(std::FILE*) const {}
};

} // namespace

void RequireExisting(boost::filesystem::path const& path)
{
    // A path that cannot even be examined (no permission) is left to the
    // opening, which reports it.
    boost::system::error_code ec;
    if (!boost::filesystem::exists(path, ec) && (!ec || ec == boost::system::errc::no_such_file_or_directory))
        throw Exception("File not found");
    std::string const refusal = RegularFile::Refusal(path);
    if (!refusal.empty())
        throw Exception("Error opening file: " + path.native() + ": " + refusal);
}

FilePtr OpenForReading(boost::filesystem::path const& path)
{
    RequireExisting(path);
    std::string refusal;
    errno = 0;
    std::FILE* file = RegularFile::Open(path, "rb", refusal);
    if (!file)
        throw Exception(refusal.empty() ? OpeningFailure(path, errno) : CodecMessage("Error opening file: ", path, refusal));
    return FilePtr(file, CloseFile());
}

FilePtr OpenForWriting(boost::filesystem::path const& path)
{
    boost::shared_ptr<ReplacingFile> file(new ReplacingFile(path));
    if (!file->IsOpen())
        throw Exception(CodecMessage("Error opening file: ", path, file->Failure()));
    return FilePtr(file->Stream(), LetGo{file});
}

std::string OpeningFailure(boost::filesystem::path const& path, int error)
{
    return CodecMessage("Error opening file: ", path, error ? std::strerror(error) : "");
}

bool CloseWritten(FilePtr& file, std::string& failure)
{
    LetGo* written = boost::get_deleter<LetGo>(file);
    bool const ok = written && written->file->Commit();
    failure = written ? written->file->Failure() : std::string("the file is not open");
    file.reset();
    return ok;
}

} // namespace image
} // namespace kyrx
