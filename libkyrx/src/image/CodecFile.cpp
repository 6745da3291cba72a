#include "kyrx/image/CodecFile.h"

#include "kyrx/Exception.h"
#include "kyrx/RegularFile.h"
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
    std::FILE* file = RegularFile::Open(path, "rb", refusal);
    if (!file)
        throw Exception("Error opening file: " + path.native() + (refusal.empty() ? "" : ": " + refusal));
    return FilePtr(file, CloseFile());
}

FilePtr OpenForWriting(boost::filesystem::path const& path)
{
    errno = 0;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        throw Exception(OpeningFailure(path, errno));
    return FilePtr(file, CloseFile());
}

std::string OpeningFailure(boost::filesystem::path const& path, int error)
{
    return CodecMessage("Error opening file: ", path, error ? std::strerror(error) : "");
}

bool CloseWritten(FilePtr& file)
{
    std::FILE* raw = file.get();
    if (!raw)
        return false;
    // Once the buffer is flushed without error, closing only releases the
    // descriptor.
    bool ok = std::fflush(raw) == 0 && !std::ferror(raw);
    file.reset();
    return ok;
}

} // namespace image
} // namespace kyrx
