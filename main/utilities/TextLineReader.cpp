#include "utilities/TextLineReader.h"

#include <stdio.h>

namespace {

// The stream held for the length of one line: its characters are read
// without taking its lock for each.
class Held {
public:
    explicit Held(std::FILE* f) : f(f) { flockfile(f); }
    ~Held() { funlockfile(f); }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    int next() { return getc_unlocked(f); }

private:
    std::FILE* f;
};

bool readLine(std::FILE* f, std::size_t limit, std::string& line, bool& tooLong, bool* ended, std::size_t* budget,
              bool stopPastLimit)
{
    line.clear();
    tooLong = false;
    if (ended) *ended = false;
    std::size_t unbounded = static_cast<std::size_t>(-1);
    std::size_t& left = budget ? *budget : unbounded;
    if (left == 0) return false;
    Held held(f);
    int c = held.next();
    // Only a line that starts with the mark's first byte asks whether it is
    // the file's first: a mark anywhere else is text.
    if (c == 0xEF && std::ftell(f) == 1) {
        const int second = held.next(), third = held.next();
        if (second == 0xBB && third == 0xBF)
            c = held.next();
        else
            std::fseek(f, 1, SEEK_SET);
    }
    bool any = false;
    for (; c != EOF; c = left > 0 ? held.next() : EOF) {
        any = true;
        --left;
        if (c == '\n' || c == '\r') {
            if (ended) *ended = true;
        }
        if (c == '\n') break;
        // The carriage return of a CR LF line end is no character of the
        // line: a line that fits with LF fits with CR LF too.
        if (c == '\r') {
            const int next = held.next();
            if (next == '\n') {
                if (left > 0) --left;
            } else if (next != EOF) {
                std::ungetc(next, f);
            }
            break;
        }
        if (line.size() < limit) {
            line.push_back(static_cast<char>(c));
        } else {
            tooLong = true;
            if (stopPastLimit) break;
        }
    }
    return any;
}

} // namespace

bool TextLineReader::read(std::FILE* f, std::size_t limit, std::string& line, bool& tooLong, bool* ended,
                          std::size_t* budget)
{
    return readLine(f, limit, line, tooLong, ended, budget, false);
}

bool TextLineReader::readBounded(std::FILE* f, std::size_t limit, std::string& line, bool& tooLong)
{
    return readLine(f, limit, line, tooLong, nullptr, nullptr, true);
}
