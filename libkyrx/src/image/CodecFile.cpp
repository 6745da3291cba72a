#include "kyrx/image/CodecFile.h"

#include "kyrx/Exception.h"

#include <boost/filesystem/operations.hpp>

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
}

FilePtr OpenForReading(boost::filesystem::path const& path)
{
    RequireExisting(path);
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        throw Exception("Error opening file: " + path.native());
    return FilePtr(file, CloseFile());
}

FilePtr OpenForWriting(boost::filesystem::path const& path)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        throw Exception("Error opening file: " + path.native());
    return FilePtr(file, CloseFile());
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
