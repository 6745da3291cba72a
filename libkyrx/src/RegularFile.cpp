#include "kyrx/RegularFile.h"

#include "kyrx/StreamFile.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kyrx {

namespace {

std::string Kind(mode_t mode)
{
    if (S_ISDIR(mode))
        return "a folder, not a regular file";
    if (S_ISFIFO(mode))
        return "a named pipe, not a regular file";
    if (S_ISCHR(mode))
        return "a character device, not a regular file";
    if (S_ISBLK(mode))
        return "a block device, not a regular file";
    if (S_ISSOCK(mode))
        return "a socket, not a regular file";
    return "not a regular file";
}

} // namespace

std::string RegularFile::Refusal(boost::filesystem::path const& path)
{
    struct stat status;
    if (::stat(path.c_str(), &status) != 0 || S_ISREG(status.st_mode))
        return std::string();
    return Kind(status.st_mode);
}

std::FILE* RegularFile::Open(boost::filesystem::path const& path, char const* mode, std::string& refusal)
{
    // Looked at before it is opened, so that opening never touches a
    // device; then looked at again through the descriptor, which is the
    // file read, whatever the name has come to name meanwhile.
    refusal = Refusal(path);
    if (!refusal.empty())
        return nullptr;
    int const fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    struct stat status;
    bool const looked = ::fstat(fd, &status) == 0;
    if (!looked || !S_ISREG(status.st_mode)) {
        int const why = looked ? EINVAL : errno;
        if (looked)
            refusal = Kind(status.st_mode);
        ::close(fd);
        errno = why;
        return nullptr;
    }
    return StreamFile::Adopt(fd, mode);
}

bool RegularFile::Read(boost::filesystem::path const& path, std::string& text, std::string& refusal)
{
    std::FILE* file = Open(path, "rb", refusal);
    if (!file)
        return false;
    text.clear();
    char buffer[65536];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        text.append(buffer, got);
    bool const ok = !std::ferror(file);
    std::fclose(file);
    return ok;
}

} // namespace kyrx
