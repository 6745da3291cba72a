#include "kyrx/ReplacingFile.h"

#include <boost/filesystem/operations.hpp>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <random>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kyrx {

// The stream writes through this: it keeps the reason of the first write
// that failed, of which stdio keeps only a flag.
struct ReplacingFile::Sink {
    int descriptor = -1;
    int error = 0;

    static ssize_t Write(void* cookie, char const* bytes, std::size_t size)
    {
        Sink& sink = *static_cast<Sink*>(cookie);
        std::size_t done = 0;
        while (done < size) {
            ssize_t const written = ::write(sink.descriptor, bytes + done, size - done);
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0) {
                if (!sink.error)
                    sink.error = written < 0 ? errno : EIO;
                // Less than asked for: the stream takes it as an error.
                return static_cast<ssize_t>(done);
            }
            done += static_cast<std::size_t>(written);
        }
        return static_cast<ssize_t>(done);
    }

    // The descriptor is closed by the file, which checks that close.
    static int Close(void*) { return 0; }
};

namespace {

// The file a link names, links followed (as far as they lead).
boost::filesystem::path Followed(boost::filesystem::path path)
{
    for (int hop = 0; hop < 40; ++hop) {
        struct stat status;
        if (::lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode))
            break;
        boost::system::error_code ec;
        boost::filesystem::path const to = boost::filesystem::read_symlink(path, ec);
        if (ec)
            break;
        path = to.is_absolute() ? to : path.parent_path() / to;
    }
    return path;
}

boost::filesystem::path FolderOf(boost::filesystem::path const& path)
{
    return path.has_parent_path() ? path.parent_path() : boost::filesystem::path(".");
}

// A name in the folder that no file has yet: a hidden name after the
// target's and random letters.
boost::filesystem::path NewName(boost::filesystem::path const& target)
{
    static char const letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    thread_local std::mt19937_64 random(std::random_device{}() ^ (static_cast<std::uint64_t>(::getpid()) << 32));
    std::string leaf = target.filename().string();
    // Room for the dot and the letters within the longest name.
    if (leaf.size() > 200)
        leaf.resize(200);
    std::string name = "." + leaf + ".";
    for (int i = 0; i < 10; ++i)
        name += letters[random() % (sizeof letters - 1)];
    return FolderOf(target) / name;
}

} // namespace

ReplacingFile::ReplacingFile(boost::filesystem::path const& target) : target_(Followed(target))
{
    int why = 0;
    struct stat status;
    if (::stat(target_.c_str(), &status) == 0 && !S_ISREG(status.st_mode)) {
        // A device or a named pipe is written as it is; a folder refuses.
        direct_ = true;
        descriptor_ = ::open(target_.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
        why = errno;
        if (descriptor_ >= 0)
            temporary_ = target_;
    } else {
        // Made as the system makes a new file (the user's mask applies);
        // the permissions of a file replaced are given at the commit.
        for (int attempt = 0; attempt < 100 && descriptor_ < 0; ++attempt) {
            temporary_ = NewName(target_);
            descriptor_ = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            why = errno;
            if (descriptor_ < 0 && why != EEXIST)
                break;
        }
    }
    if (descriptor_ < 0) {
        temporary_.clear();
        Fail(std::strerror(why));
        return;
    }
    sink_.reset(new Sink);
    sink_->descriptor = descriptor_;
    cookie_io_functions_t const io = {nullptr, &Sink::Write, nullptr, &Sink::Close};
    stream_ = ::fopencookie(sink_.get(), "w", io);
    if (!stream_)
        Fail(std::strerror(errno));
}

ReplacingFile::~ReplacingFile()
{
    Discard();
}

bool ReplacingFile::Commit()
{
    if (!stream_)
        return Fail(failure_.empty() ? std::string("the file is not open") : failure_);
    bool const flushed = std::fflush(stream_) == 0 && !std::ferror(stream_);
    std::fclose(stream_);
    stream_ = nullptr;
    if (!flushed)
        return Fail(std::strerror(sink_->error ? sink_->error : EIO));
    if (direct_) {
        int const descriptor = descriptor_;
        descriptor_ = -1;
        temporary_.clear();
        return ::close(descriptor) == 0 || Fail(std::strerror(errno));
    }
    struct stat old;
    if (::stat(target_.c_str(), &old) == 0) {
        // The owner where the system lets it be given (to root, or a group
        // of the user's own); the permissions after it, which a change of
        // owner would clear of their set-id bits.
        (void)!::fchown(descriptor_, old.st_uid, old.st_gid);
        if (::fchmod(descriptor_, old.st_mode & 07777) != 0)
            return Fail(std::strerror(errno));
    }
    if (::fsync(descriptor_) != 0)
        return Fail(std::strerror(errno));
    int const descriptor = descriptor_;
    descriptor_ = -1;
    if (::close(descriptor) != 0)
        return Fail(std::strerror(errno));
    if (::rename(temporary_.c_str(), target_.c_str()) != 0)
        return Fail(std::strerror(errno));
    temporary_.clear();
    // The new name reaches the disc with the folder that holds it.
    int const folder = ::open(FolderOf(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        (void)!::fsync(folder);
        ::close(folder);
    }
    return true;
}

void ReplacingFile::Discard()
{
    if (stream_) {
        std::fclose(stream_);
        stream_ = nullptr;
    }
    RemoveTemporary();
}

bool ReplacingFile::Fail(std::string const& why)
{
    failure_ = why;
    Discard();
    return false;
}

void ReplacingFile::RemoveTemporary()
{
    if (descriptor_ >= 0) {
        ::close(descriptor_);
        descriptor_ = -1;
    }
    if (!temporary_.empty() && !direct_)
        ::unlink(temporary_.c_str());
    temporary_.clear();
}

bool ReplacingFile::Write(boost::filesystem::path const& target, std::string const& bytes, std::string& failure)
{
    ReplacingFile file(target);
    // A short write shows at the commit, which then fails.
    if (file.IsOpen())
        std::fwrite(bytes.data(), 1, bytes.size(), file.Stream());
    bool const done = file.Commit();
    failure = file.Failure();
    return done;
}

} // namespace kyrx
