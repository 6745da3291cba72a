#include "objects/terrain/TextNumberReader.h"

#include "utilities/CLocale.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace {

inline bool isSpace(char c) { return c == ' ' || c == '\n' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }

// The most of a word that a message shows.
const std::size_t shownLength = 40;

} // namespace

TextNumberReader::TextNumberReader(std::FILE* f, std::size_t blockSize, long firstLine)
    : file(f), buffer(blockSize + 1), begin(0), end(0), eof(f == nullptr), overlong(0), line(firstLine), counted(0),
      noNumber(false), notFinite(false), wordLine(0)
{
}

void TextNumberReader::countLinesTo(std::size_t at)
{
    if (at <= counted) return;
    line += std::count(buffer.data() + counted, buffer.data() + at, '\n');
    counted = at;
}

void TextNumberReader::noteNoNumber(const char* from, std::size_t length, bool longer)
{
    noNumber = true;
    noteWord(from, length, longer);
}

void TextNumberReader::noteWord(const char* from, std::size_t length, bool longer)
{
    // Shown in a message line: bytes that are no characters (a file's
    // zeros) as their codes.
    word.clear();
    for (std::size_t i = 0; i < std::min(length, shownLength); ++i) {
        const unsigned char c = static_cast<unsigned char>(from[i]);
        if (c < 0x20 || c == 0x7f)
            word += formatC("\\x%02x", c);
        else
            word += static_cast<char>(c);
    }
    if (longer || length > shownLength) word += "...";
    wordLine = line;
}

bool TextNumberReader::fill()
{
    if (eof) return false;
    // Keep the unread tail, then read behind it.
    if (begin > 0) {
        countLinesTo(begin);
        std::memmove(buffer.data(), buffer.data() + begin, end - begin);
        end -= begin;
        begin = 0;
        counted = 0;
    }
    std::size_t room = buffer.size() - 1 - end;
    if (room == 0) return false;
    std::size_t got = std::fread(buffer.data() + end, 1, room, file);
    if (got == 0) eof = true;
    end += got;
    return got > 0;
}

bool TextNumberReader::skipSpace()
{
    for (;;) {
        while (begin < end && isSpace(buffer[begin])) ++begin;
        if (begin < end) return true;
        if (!fill()) return false;
    }
}

bool TextNumberReader::atEnd() { return !skipSpace(); }

long TextNumberReader::lineOfLastWord()
{
    // The read stands at the end of that word, on its line.
    countLinesTo(begin);
    return line;
}

bool TextNumberReader::next(double& value)
{
    noNumber = false;
    notFinite = false;
    if (!skipSpace()) return false;
    // Find the word's end, reading on when it runs to the end of the block.
    std::size_t stop = begin;
    for (;;) {
        while (stop < end && !isSpace(buffer[stop])) ++stop;
        if (stop < end || eof) break;
        std::size_t offset = stop - begin;
        if (begin == 0 && end == buffer.size() - 1) {
            // A word as long as the block: no number, and nothing after it
            // is read (the reading ends).
            ++overlong;
            countLinesTo(begin);
            noteNoNumber(buffer.data(), end, true);
            begin = end = 0;
            eof = true;
            return false;
        }
        fill();
        stop = begin + offset;
    }
    const char* p = buffer.data() + begin;
    const char* q = buffer.data() + stop;
    const char* start = p;
    const std::size_t wordStart = begin;
    begin = stop;
    if (p < q && *p == '+') ++p;
    double v;
    std::from_chars_result res = std::from_chars(p, q, v);
    // Spelt out in full, a value past the range of doubles is still a
    // number, only not a finite one.
    const bool whole = res.ptr == q && (res.ec == std::errc() || res.ec == std::errc::result_out_of_range);
    if (!whole) {
        countLinesTo(wordStart);
        noteNoNumber(start, static_cast<std::size_t>(q - start), false);
    }
    if (res.ec != std::errc() || res.ptr != q || !std::isfinite(v)) {
        if (whole) {
            notFinite = true;
            countLinesTo(wordStart);
            noteWord(start, static_cast<std::size_t>(q - start), false);
        }
        return false;
    }
    value = v;
    return true;
}

std::string TextNumberReader::lastWordRefusal(const std::string& name) const
{
    if (!noNumber && !notFinite) return std::string();
    return wordRefusal(wordLine, name, word, notFinite);
}

std::string TextNumberReader::wordRefusal(long line, const std::string& name, const std::string& shown, bool notFinite)
{
    return formatC("Line %ld of %s holds \"%s\", which is not a %snumber", line, name.c_str(), shown.c_str(),
                   notFinite ? "finite " : "");
}
