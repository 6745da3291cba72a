#ifndef KYRX_REGULARFILE_H
#define KYRX_REGULARFILE_H

#include <boost/filesystem/path.hpp>

#include <cstdint>
#include <cstdio>
#include <string>

namespace kyrx {

/// Files that are read whole are regular files. A named pipe waits for a
/// writer, and a device (or a link to one, such as /dev/zero) never ends:
/// a reader of a whole file given one would wait or read without end. Such
/// a path is refused before anything is read from it; streams that read a
/// little at a time (logs that grow, pipes) open their files themselves.
///
/// A file read whole into memory costs its size there: such a reader opens
/// it with OpenWhole (or Read), which also refuses a file larger than the
/// whole-file limit, before anything of it is read.
class RegularFile {
public:
    /// The most bytes a file read whole may hold: a setting of the whole
    /// program, the bytes one load may take (Budget::LoadBytes, by default
    /// a quarter of the machine's memory).
    static std::uint64_t WholeLimit();
    /// Changes the limit (that of one load) for every reader from now on.
    static void SetWholeLimit(std::uint64_t bytes);
    static std::uint64_t DefaultWholeLimit();
    /// Why a file of that many bytes is not read whole ("a file of <n>
    /// bytes, more than the <limit> bytes that one load may take
    /// (loadBudget)"); empty when it may be. The one place that decides.
    static std::string SizeRefusal(std::uint64_t bytes);
    /// Refusal, and for a regular file SizeRefusal of its size: why the
    /// path is not read whole, for a reader that opens it by name itself.
    static std::string WholeRefusal(boost::filesystem::path const& path);

    /// Why the path (its links followed) is no regular file, for a message
    /// that names it: "a named pipe, not a regular file", "a character
    /// device, not a regular file", "a folder, not a regular file" and so
    /// on. Empty when it is a regular file, and when there is nothing there
    /// to look at (a missing file, no permission), which the opening then
    /// reports in its own words.
    static std::string Refusal(boost::filesystem::path const& path);

    /// Opens a regular file for reading with the mode of std::fopen ("r" or
    /// "rb"). Null when the path names something else, with the reason in
    /// refusal; null with refusal empty when the file does not open (errno
    /// says why). A named pipe is never waited on, and what is opened is
    /// the regular file that was looked at.
    static std::FILE* Open(boost::filesystem::path const& path, char const* mode, std::string& refusal);
    /// Open for a file that is read whole: refused, with the reason, too
    /// when the file is larger than the whole-file limit.
    static std::FILE* OpenWhole(boost::filesystem::path const& path, char const* mode, std::string& refusal);

    /// Reads the whole regular file into text; false with the reason as
    /// OpenWhole gives it.
    static bool Read(boost::filesystem::path const& path, std::string& text, std::string& refusal);

    /// Whether the file, from its position on, begins as text does: no zero
    /// byte (which no text holds) before its first line end, looked for in
    /// its first 4096 bytes. The file's position is not moved. A reader of
    /// text asks before it reads on, so that a file of zeros (a sparse file
    /// of any size, a picture named as text) is refused at its first bytes.
    static bool BeginsAsText(std::FILE* file);
};

} // namespace kyrx

#endif
