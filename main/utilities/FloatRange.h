#ifndef KYRX_UTILITIES_FLOATRANGE_H
#define KYRX_UTILITIES_FLOATRANGE_H

#include <string>

/// Numbers read from files into floats: which ones a float holds, and the
/// one message for a part of a file left out for a number it does not.

/// Whether the value is a number a float holds: finite, and no larger than
/// the largest float (once rounded to one).
bool fitsFloat(double value);

/// Whether the word begins as a number that no float holds as a finite
/// number: a magnitude past the largest float (1e39, or 1e400, which no
/// double holds either), or a value that is not finite (nan, inf). A word
/// that does not begin as a number is not one.
bool unfitForFloat(const char* word);

/// "<reader>: <part> <number> of <file>, line <line>: <word> does not fit
/// <what>; the <part> is left out." (what: "a coordinate", "a size", ...).
std::string unfitNumberMessage(const std::string& reader, const std::string& part, long number, const std::string& file,
                               int line, const std::string& word, const std::string& what);

/// "<reader>: <word> in the <keyword> line of <file> does not fit <what>;
/// the line is left out." for a header line left out for a number.
std::string unfitHeaderMessage(const std::string& reader, const std::string& word, const std::string& keyword,
                               const std::string& file, const std::string& what);

#endif
