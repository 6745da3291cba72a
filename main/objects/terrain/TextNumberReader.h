#ifndef KYRX_TERRAIN_TEXTNUMBERREADER_H
#define KYRX_TERRAIN_TEXTNUMBERREADER_H

#include <cstdio>
#include <string>
#include <vector>

/// Reads a file from its current position as a stream of numbers separated
/// by white space, in large blocks and in the "C" locale whatever the
/// user's locale. A word that is not wholly one finite number reads as a
/// failure and is used up. A word longer than a block is no number, and the
/// reading ends there: what follows it (a gigabyte of it, or all of a file
/// of zeros) is not read.
class TextNumberReader {
public:
    /// firstLine is the number of the file's line at its current position.
    explicit TextNumberReader(std::FILE* file, std::size_t blockSize = 1 << 22, long firstLine = 1);

    /// The next word as a number; false (with value untouched) when the word
    /// is not a number or when the data has ended.
    bool next(double& value);
    /// True when no word is left.
    bool atEnd();
    long overlongTokens() const { return overlong; }

    /// Whether the word of the last failed next() is no number at all (as
    /// "five"), unlike the spelt-out values that are not finite ("nan",
    /// "inf", 1e999); then its text (the start of a long one, control bytes
    /// as \xNN) and its line.
    bool lastWasNoNumber() const { return noNumber; }
    /// Whether it was such a spelt-out value that is not finite; its text
    /// and line then as for a word that is no number.
    bool lastWasNotFinite() const { return notFinite; }
    const std::string& lastWord() const { return word; }
    long lastWordLine() const { return wordLine; }
    /// The refusal of a file for such a word: "Line <line> of <file> holds
    /// "<word>", which is not a [finite ]number"; empty after a word that
    /// was a number, and at the end of the data.
    std::string lastWordRefusal(const std::string& file) const;
    static std::string wordRefusal(long line, const std::string& file, const std::string& word, bool notFinite);
    /// The line of the word read last.
    long lineOfLastWord();

private:
    bool fill();
    bool skipSpace();
    // Counts the line ends of the block up to the index.
    void countLinesTo(std::size_t at);
    // Keeps the start of a word that is no number; longer: more of it
    // follows beyond the length given.
    void noteNoNumber(const char* from, std::size_t length, bool longer);
    // Keeps the word and its line.
    void noteWord(const char* from, std::size_t length, bool longer);

    std::FILE* file;
    std::vector<char> buffer;
    std::size_t begin;
    std::size_t end;
    bool eof;
    long overlong;
    long line;
    std::size_t counted;
    bool noNumber;
    bool notFinite;
    std::string word;
    long wordLine;
};

#endif
