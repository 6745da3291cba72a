#ifndef KYRX_OBJECTS_CHARTS_TEXTDESCRIPTION_H
#define KYRX_OBJECTS_CHARTS_TEXTDESCRIPTION_H

#include <boost/filesystem/path.hpp>

#include <cstddef>
#include <string>

/// The text files that chart features name in their TXTDSC attribute, which
/// lie beside the cell in its exchange set. Only a plain file name is
/// accepted (no folder part, not "." or ".."), so a cell can show nothing
/// but its own folder's files; a name that is not there exactly is looked
/// for regardless of letter case, as exchange sets copied from other
/// systems often change it. The text comes back with Windows line ends as
/// plain ones and, when it is not UTF-8, read as ISO 8859-1.
class TextDescription {
public:
    /// The largest file read.
    static const std::size_t maxBytes = 1 << 20;

    /// True with the file's text; false with the reason (a text beginning
    /// with ": ", or empty when the file is simply not there).
    static bool read(const boost::filesystem::path& directory, const std::string& name, std::string& text,
                     std::string& problem);
};

#endif
