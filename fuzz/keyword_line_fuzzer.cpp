// The line and number readers of the soundings and terrain text files:
// bounded lines, keyword lines, runs of numbers and the block-wise number
// stream. The first byte gives the line limit and the block size.
#include "FuzzSupport.h"

#include "objects/soundings/KeywordLine.h"
#include "objects/terrain/TextNumberReader.h"
#include "utilities/TextLineReader.h"

#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::quiet();
    if (size < 1) return 0;
    const std::size_t limit = 1 + (data[0] & 0x3f) * 4;
    const std::size_t block = 1 + (data[0] >> 6) * 7;
    const boost::filesystem::path path = fuzz::writeFile("lines.txt", data + 1, size - 1);
    double sum = 0;
    if (std::FILE* f = std::fopen(path.string().c_str(), "rb")) {
        std::string line, value;
        bool tooLong = false;
        double numbers[8];
        while (TextLineReader::read(f, limit, line, tooLong)) {
            double v = 0;
            sum += KeywordLine::token(line.c_str(), "NAME", limit, value) + value.size();
            sum += KeywordLine::number(line.c_str(), "DEPTH", v);
            sum += KeywordLine::numbers(line.c_str(), numbers, 3) + KeywordLine::numbers(line.c_str(), numbers, 8, true);
            sum += KeywordLine::blank(line);
        }
        std::fclose(f);
    }
    if (std::FILE* f = std::fopen(path.string().c_str(), "rb")) {
        TextNumberReader reader(f, block);
        double v = 0;
        for (int i = 0; i < 100000 && !reader.atEnd(); ++i) {
            if (reader.next(v)) sum += v;
            else sum += reader.lastWord().size() + reader.lastWordLine();
        }
        std::fclose(f);
    }
    return sum == 1 ? 0 : 0;
}
