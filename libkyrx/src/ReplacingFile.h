#ifndef KYRX_REPLACINGFILE_H
#define KYRX_REPLACINGFILE_H

#include <boost/filesystem/path.hpp>

#include <cstdio>
#include <memory>
#include <string>

namespace kyrx {

/// A file that takes the place of the one it replaces only once it is
/// whole. A save that wrote into its file directly would leave it cut where
/// the disc filled, or mixed with another program's save of the same file.
/// Here the bytes go into a new file of its own beside the target (in the
/// same folder, so on the same file system), and Commit flushes it to the
/// disc, checks that every write and the close went through, gives it the
/// permissions of the file it replaces and renames it over that file in one
/// step. The target holds the old file or the whole new one, never a part;
/// when anything fails the new file is removed and the old one is left as
/// it was. Of two writers of one target, the target is the whole file of
/// the one that committed last. A target that exists and is no regular
/// file (a device, a named pipe) holds no file to keep: it is written as
/// it is, and Commit checks the writes and the close.
///
///     kyrx::ReplacingFile file(path);
///     if (!file.IsOpen()) report(file.Failure());
///     std::fputs(text, file.Stream());
///     if (!file.Commit()) report(file.Failure());
class ReplacingFile {
public:
    /// Makes the new file beside the target; where the target is a link,
    /// beside the file the link names, which is the one replaced, so that
    /// the link stays. The file does not open when the folder takes no new
    /// file (or the target is a folder).
    explicit ReplacingFile(boost::filesystem::path const& target);
    /// Removes the new file unless it was committed.
    ~ReplacingFile();
    ReplacingFile(ReplacingFile const&) = delete;
    ReplacingFile& operator=(ReplacingFile const&) = delete;

    bool IsOpen() const { return stream_ != nullptr; }
    /// Where to write; null when the file did not open or is done with.
    std::FILE* Stream() const { return stream_; }
    /// The new file by its name, for a writer that opens files by name (a
    /// codec library): what it writes there is committed as the stream's
    /// bytes are. The target itself where it is written as it is; empty
    /// when the file did not open.
    boost::filesystem::path const& TemporaryPath() const { return temporary_; }
    /// The file replaced (the one a link names).
    boost::filesystem::path const& Target() const { return target_; }

    /// Puts the new file in the target's place. False when anything failed
    /// or the file never opened, with the reason in Failure(): the target
    /// is then as it was.
    bool Commit();
    /// Removes the new file; the target is left as it was.
    void Discard();
    /// Why the file did not open or commit, in the system's words ("No
    /// space left on device"). Empty while nothing failed.
    std::string const& Failure() const { return failure_; }

    /// Writes the bytes as the whole of the target, as above; false with
    /// the reason in failure.
    static bool Write(boost::filesystem::path const& target, std::string const& bytes, std::string& failure);

private:
    struct Sink;
    bool Fail(std::string const& why);
    void RemoveTemporary();

    boost::filesystem::path target_;
    boost::filesystem::path temporary_;
    std::unique_ptr<Sink> sink_;
    std::FILE* stream_ = nullptr;
    int descriptor_ = -1;
    /// The target is written as it is (no regular file).
    bool direct_ = false;
    std::string failure_;
};

} // namespace kyrx

#endif
