/*
 * Opens a path without waiting, then clears O_NONBLOCK so that later reads wait, and wraps the
 * descriptor in a stdio stream.
 */
#include "kyrx/StreamFile.h"

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace kyrx {

std::FILE* StreamFile::Open(boost::filesystem::path const& path, char const* mode)
{
    int const fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    return Adopt(fd, mode);
}

std::FILE* StreamFile::Adopt(int descriptor, char const* mode)
{
    int const flags = ::fcntl(descriptor, F_GETFL);
    if (flags != -1)
        ::fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK);
    std::FILE* file = ::fdopen(descriptor, mode);
    if (!file) {
        // close may overwrite errno, so the reason fdopen gave is kept across it.
        int const why = errno;
        ::close(descriptor);
        errno = why;
    }
    return file;
}

} // namespace kyrx
