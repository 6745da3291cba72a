#ifndef KYRX_TERRAIN_TEXTNUMBERREADER_H
#define KYRX_TERRAIN_TEXTNUMBERREADER_H

#include <cstdio>
#include <vector>

/// Reads a file from its current position as a stream of numbers separated
/// by white space, in large blocks and in the "C" locale whatever the
/// user's locale. A word that is not wholly one finite number reads as a
/// failure and is used up; words longer than a block are skipped.
class TextNumberReader {
public:
    explicit TextNumberReader(std::FILE* file, std::size_t blockSize = 1 << 22);

    /// The next word as a number; false (with value untouched) when the word
    /// is not a number or when the data has ended.
    bool next(double& value);
    /// True when no word is left.
    bool atEnd();
    long overlongTokens() const { return overlong; }

private:
    bool fill();
    bool skipSpace();

    std::FILE* file;
    std::vector<char> buffer;
    std::size_t begin;
    std::size_t end;
    bool eof;
    long overlong;
};

#endif
