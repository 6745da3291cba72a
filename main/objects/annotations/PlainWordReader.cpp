/*
 * Takes the rest of an open file into memory at construction and then hands it out as words,
 * numbers and quoted strings. One position moves forward through the text, and a failed read does
 * not move it back, so a caller cannot retry the same word as another type. The start of the last
 * word is remembered so that messages can name its line.
 */
#include "objects/annotations/PlainWordReader.h"

#include "utilities/CLocale.h"
#include "utilities/FloatRange.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

PlainWordReader::PlainWordReader(std::FILE* file)
{
    // Without a file the text stays empty, and each read then reports failure.
    if (!file) return;
    char block[65536];
    std::size_t n;
    // Lines are counted from the start of the file, so that a reader that
    // takes over after a header names the lines as the file has them.
    const long start = std::ftell(file);
    if (start > 0 && std::fseek(file, 0, SEEK_SET) == 0) {
        long left = start;
        while (left > 0 && (n = std::fread(block, 1, std::min<std::size_t>(sizeof block, left), file)) > 0) {
            linesBefore += static_cast<int>(std::count(block, block + n, '\n'));
            left -= static_cast<long>(n);
        }
        // If the file cannot be brought back to where it stood, nothing is read, as the words
        // would come from the wrong place.
        if (left != 0 || std::fseek(file, start, SEEK_SET) != 0) return;
    }
    // No text holds a zero byte: the words end at the first.
    while ((n = std::fread(block, 1, sizeof block, file)) > 0) {
        const char* zero = static_cast<const char*>(std::memchr(block, '\0', n));
        text.append(block, zero ? static_cast<std::size_t>(zero - block) : n);
        if (zero) break;
    }
}

void PlainWordReader::skipSpace()
{
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
}

bool PlainWordReader::atEnd()
{
    skipSpace();
    return at >= text.size();
}

// A word over the limit is still consumed, but returns false and leaves the output unchanged.
bool PlainWordReader::word(std::string& out, std::size_t limit)
{
    skipSpace();
    if (at >= text.size()) return false;
    const std::size_t from = lastWord = at;
    while (at < text.size() && !std::isspace(static_cast<unsigned char>(text[at]))) ++at;
    if (at - from > limit) return false;
    out.assign(text, from, at - from);
    return true;
}

bool PlainWordReader::number(double& value)
{
    std::string w;
    if (!word(w, 64)) return false;
    const char* end = nullptr;
    const double v = parseDouble(w.c_str(), &end);
    // The whole word must be the number, so "1.5x" fails, as do infinities and NaN.
    if (end != w.c_str() + w.size() || !std::isfinite(v)) return false;
    value = v;
    return true;
}

PlainWordReader::FloatNumber PlainWordReader::floatNumber(double& value, std::string& w)
{
    if (!word(w, 64) || w.empty()) return Missing;
    const char* end = nullptr;
    const double v = parseDouble(w.c_str(), &end);
    if (end != w.c_str() + w.size()) return Missing;
    if (!fitsFloat(v)) return Unfit;
    value = v;
    return Fits;
}

bool PlainWordReader::floatNumbers(double* values, int count, UnfitNumber& unfit)
{
    for (int k = 0; k < count; ++k) {
        std::string w;
        const FloatNumber f = floatNumber(values[k], w);
        if (f == Missing) return false;
        // Only the first unfit number is noted, and reading goes on so that the position stays in
        // step. With the second and third unfit, place is 1 and the result is still true, so
        // callers must check place, which has to be negative beforehand.
        if (f == Unfit && unfit.place < 0) {
            unfit.word = w;
            unfit.line = lineOfLastWord();
            unfit.place = k;
        }
    }
    return true;
}

bool PlainWordReader::integer(long& value)
{
    std::string w;
    if (!word(w, 32)) return false;
    const char* end = nullptr;
    const long v = parseLong(w.c_str(), &end);
    if (end != w.c_str() + w.size() || w.empty()) return false;
    value = v;
    return true;
}

// Skips whatever precedes the opening quote. In x "ab c" y the quotes stand at 2 and 7, giving 7 -
// 2 - 1 = 4 characters. A missing quote uses up all the text.
bool PlainWordReader::quoted(std::string& out, std::size_t limit)
{
    const std::size_t open = text.find('"', at);
    if (open == std::string::npos) {
        at = text.size();
        return false;
    }
    const std::size_t close = text.find('"', open + 1);
    if (close == std::string::npos) {
        at = text.size();
        return false;
    }
    at = close + 1;
    if (close - open - 1 > limit) return false;
    out.assign(text, open + 1, close - open - 1);
    return true;
}

// Compares whole words and stops just behind the match; without one, the text is used up.
bool PlainWordReader::skipTo(const std::string& target)
{
    for (;;) {
        skipSpace();
        if (at >= text.size()) return false;
        const std::size_t from = at;
        while (at < text.size() && !std::isspace(static_cast<unsigned char>(text[at]))) ++at;
        if (text.compare(from, at - from, target) == 0) return true;
    }
}

// With 3 line ends before the reader's start and 2 more before the word, the result is 1 + 3 + 2 =
// 6. Words passed by skipTo or quoted do not count as the last word.
int PlainWordReader::lineOfLastWord() const
{
    const auto end = text.begin() + static_cast<std::ptrdiff_t>(std::min(lastWord, text.size()));
    return 1 + linesBefore + static_cast<int>(std::count(text.begin(), end, '\n'));
}
