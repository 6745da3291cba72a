#ifndef KYRX_SOUNDINGS_KEYWORDLINE_H
#define KYRX_SOUNDINGS_KEYWORDLINE_H

#include <cstddef>
#include <string>

/// The lines of the sounding families' text files (read with
/// TextLineReader): keyword lines ("NAME value") and runs of numbers, in
/// the "C" locale.
struct KeywordLine {
    /// A line "NAME value": the value's first token, cut to limit
    /// characters; false when the line is not that keyword's.
    static bool token(const char* line, const char* keyword, std::size_t limit, std::string& value);
    /// A line "NAME number": false when it is not that keyword's or the
    /// value is not a number.
    static bool number(const char* line, const char* keyword, double& value);
    /// Reads count numbers separated by white space (with commas between
    /// and after them when commas is set); false when fewer are there.
    static bool numbers(const char* text, double* out, int count, bool commas = false);
    /// Whether the line holds nothing but blanks.
    static bool blank(const std::string& line);
};

#endif
