/*
 * Checks what a path names, and how large it is, before its contents are read. Open looks at the
 * name, opens it and looks again at the descriptor; OpenWhole adds the size limit, and Read copies
 * what OpenWhole gives into a string. A file of the wrong kind or size is reported in refusal,
 * while a failed open leaves refusal empty and its reason in errno, so callers need both. The
 * limit is Budget::LoadBytes itself, so setting it here changes it for loads as well.
 */
#include "kyrx/RegularFile.h"

#include "kyrx/Budget.h"
#include "kyrx/SizeLimit.h"
#include "kyrx/StreamFile.h"

#include <algorithm>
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

// A file read whole may take at most what one load may, as a picture.
SizeLimit& wholeLimit() { return Budget::LoadBytes(); }

} // namespace

std::uint64_t RegularFile::WholeLimit() { return wholeLimit().Get(); }

void RegularFile::SetWholeLimit(std::uint64_t bytes) { wholeLimit().Set(bytes); }

std::uint64_t RegularFile::DefaultWholeLimit() { return wholeLimit().Default(); }

std::string RegularFile::SizeRefusal(std::uint64_t bytes)
{
    const std::uint64_t limit = WholeLimit();
    // A file of exactly the limit passes: with a limit of 1000, 1000 bytes are accepted and 1001
    // refused.
    if (bytes <= limit)
        return std::string();
    return "a file of " + std::to_string(bytes) + " bytes, more than the " + std::to_string(limit) +
        " bytes that one load may take (loadBudget)";
}

std::string RegularFile::WholeRefusal(boost::filesystem::path const& path)
{
    struct stat status;
    if (::stat(path.c_str(), &status) != 0)
        return std::string();
    if (!S_ISREG(status.st_mode))
        return Kind(status.st_mode);
    return SizeRefusal(std::uint64_t(status.st_size));
}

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
    // O_NONBLOCK keeps this from waiting for a writer if the name has become a named pipe since
    // the check above.
    int const fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    struct stat status;
    bool const looked = ::fstat(fd, &status) == 0;
    if (!looked || !S_ISREG(status.st_mode)) {
        // Saved before close, which may overwrite errno; a wrong kind of file has no system error
        // of its own, so EINVAL is given.
        int const why = looked ? EINVAL : errno;
        if (looked)
            refusal = Kind(status.st_mode);
        ::close(fd);
        errno = why;
        return nullptr;
    }
    return StreamFile::Adopt(fd, mode);
}

std::FILE* RegularFile::OpenWhole(boost::filesystem::path const& path, char const* mode, std::string& refusal)
{
    std::FILE* file = Open(path, mode, refusal);
    struct stat status;
    if (!file || ::fstat(fileno(file), &status) != 0)
        return file;
    refusal = SizeRefusal(std::uint64_t(status.st_size));
    if (refusal.empty())
        return file;
    std::fclose(file);
    // Set after fclose, which may change errno itself.
    errno = EFBIG;
    return nullptr;
}

bool RegularFile::Read(boost::filesystem::path const& path, std::string& text, std::string& refusal)
{
    std::FILE* file = OpenWhole(path, "rb", refusal);
    if (!file)
        return false;
    // Cleared only once the file is open, so a refused file leaves the caller's text alone; a
    // later read error leaves the part read so far.
    text.clear();
    char buffer[65536];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        text.append(buffer, got);
    // fread gives 0 both at the end and on an error; only ferror tells them apart, and it must be
    // asked before fclose.
    bool const ok = !std::ferror(file);
    std::fclose(file);
    return ok;
}

bool RegularFile::BeginsAsText(std::FILE* file)
{
    long const at = std::ftell(file);
    if (at < 0)
        return true;
    // Read beside the stream, which keeps its place and its buffer.
    char start[4096];
    ssize_t const got = ::pread(fileno(file), start, sizeof start, at);
    // Nothing left to read, or a failed read, is no evidence against text.
    if (got <= 0)
        return true;
    char const* end = start + got;
    // With no line end, this is end and the whole piece is searched. A zero after the first line
    // end is not seen: "ab\n\0" passes, "a\0b\n" does not.
    char const* lineEnd = std::find(static_cast<char const*>(start), end, '\n');
    return std::find(static_cast<char const*>(start), lineEnd, '\0') == lineEnd;
}

} // namespace kyrx
