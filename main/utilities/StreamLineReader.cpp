#include "utilities/StreamLineReader.h"

#include "utilities/TextLineReader.h"

StreamLineReader::Result StreamLineReader::read(std::FILE* file, std::string& line, bool& tooLong, bool* ended)
{
    bool lineEnded = false;
    std::size_t left = most;
    if (passing) {
        std::string rest;
        bool longer = false;
        const bool any = TextLineReader::read(file, 0, rest, longer, &lineEnded, &left);
        characters += most - left;
        if (!any) return End;
        // A rest that the file ends without its line end may go on once
        // more is written.
        passing = !lineEnded;
        return Passing;
    }
    const bool any = TextLineReader::read(file, limit, line, tooLong, &lineEnded, &left);
    characters += most - left;
    if (!any) return End;
    if (ended) *ended = lineEnded;
    // Cut where the read stopped, not where the file ended.
    if (!lineEnded && left == 0 && !std::feof(file) && !std::ferror(file)) {
        tooLong = true;
        passing = true;
    }
    return Line;
}
