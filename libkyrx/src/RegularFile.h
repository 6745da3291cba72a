#ifndef KYRX_REGULARFILE_H
#define KYRX_REGULARFILE_H

#include <boost/filesystem/path.hpp>

#include <cstdio>
#include <string>

namespace kyrx {

/// Files that are read whole are regular files. A named pipe waits for a
/// writer, and a device (or a link to one, such as /dev/zero) never ends:
/// a reader of a whole file given one would wait or read without end. Such
/// a path is refused before anything is read from it; streams that read a
/// little at a time (logs that grow, pipes) open their files themselves.
class RegularFile {
public:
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

    /// Reads the whole regular file into text; false with the reason as
    /// Open gives it.
    static bool Read(boost::filesystem::path const& path, std::string& text, std::string& refusal);
};

} // namespace kyrx

#endif
