#ifndef KYRX_UTILITIES_TEXTLINEREADER_H
#define KYRX_UTILITIES_TEXTLINEREADER_H

#include <cstddef>
#include <cstdio>
#include <string>

/// Bounded line reading of the text files other programs write: a line ends
/// at LF, CR LF or a CR alone (old Mac files), and the byte-order mark of a
/// file saved "UTF-8 with BOM" is no character of its first line.
struct TextLineReader {
    /// Reads one line into line, without its line end, keeping at most
    /// limit characters; the rest of a longer line is read past and tooLong
    /// set. False at the end of the file (nothing read). When ended is
    /// given, it tells whether the line came with its line end (false when
    /// the file ended first, as the last line of a file still being
    /// written may).
    /// When budget is given, the read takes at most that many characters,
    /// the line end among them (the LF after a CR may be one more), and
    /// takes what it read from the budget: a line that has not ended by then
    /// comes back as far as it came, ended false and the file not at its
    /// end. Streams whose input may never end a line read so
    /// (StreamLineReader).
    static bool read(std::FILE* file, std::size_t limit, std::string& line, bool& tooLong, bool* ended = nullptr,
                     std::size_t* budget = nullptr);
    /// As read, for a reader that refuses its file at a line longer than
    /// the format takes: such a line is not read past. tooLong is set once
    /// the line passes limit characters, and the file stands after the
    /// first limit + 1 of them, however long the line goes on.
    static bool readBounded(std::FILE* file, std::size_t limit, std::string& line, bool& tooLong);
};

#endif
