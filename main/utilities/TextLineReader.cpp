#include "utilities/TextLineReader.h"

bool TextLineReader::read(std::FILE* f, std::size_t limit, std::string& line, bool& tooLong, bool* ended)
{
    line.clear();
    tooLong = false;
    if (ended) *ended = false;
    if (std::ftell(f) == 0) {
        const int first = std::fgetc(f);
        if (first == 0xEF) {
            const int second = std::fgetc(f), third = std::fgetc(f);
            if (second != 0xBB || third != 0xBF) std::fseek(f, 0, SEEK_SET);
        } else if (first != EOF) {
            std::ungetc(first, f);
        }
    }
    int c;
    bool any = false;
    while ((c = std::fgetc(f)) != EOF) {
        any = true;
        if (c == '\n' || c == '\r') {
            if (ended) *ended = true;
        }
        if (c == '\n') break;
        // The carriage return of a CR LF line end is no character of the
        // line: a line that fits with LF fits with CR LF too.
        if (c == '\r') {
            const int next = std::fgetc(f);
            if (next != '\n' && next != EOF) std::ungetc(next, f);
            break;
        }
        if (line.size() < limit)
            line.push_back(static_cast<char>(c));
        else
            tooLong = true;
    }
    return any;
}
