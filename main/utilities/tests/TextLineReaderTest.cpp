// Line reading of other programs' text files: line ends, the byte-order
// mark at the start only, and long lines.
#include "utilities/TextLineReader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::vector<std::string> linesOf(const std::string& content, std::size_t limit = 100)
{
    std::FILE* f = std::tmpfile();
    std::fwrite(content.data(), 1, content.size(), f);
    std::rewind(f);
    std::vector<std::string> lines;
    std::string line;
    bool tooLong = false;
    while (TextLineReader::read(f, limit, line, tooLong)) lines.push_back(tooLong ? line + "..." : line);
    std::fclose(f);
    return lines;
}

TEST(TextLineReader, LineEndsMarksAndLongLines)
{
    using L = std::vector<std::string>;
    const struct {
        const char* name;
        std::string content;
        L lines;
    } cases[] = {
        {"LF, CR LF and CR alone", "a\nb\r\nc\rd", L{"a", "b", "c", "d"}},
        {"empty lines", "\n\r\n\r", L{"", "", ""}},
        {"mark at the start", "\xEF\xBB\xBFx 1\ny", L{"x 1", "y"}},
        {"mark alone", "\xEF\xBB\xBF", L{}},
        {"mark on a later line is text", "a\n\xEF\xBB\xBF" "b", L{"a", "\xEF\xBB\xBF" "b"}},
        {"first byte of a mark only", "\xEF\x80\x80z\nq", L{"\xEF\x80\x80z", "q"}},
        {"that byte alone", "\xEF", L{"\xEF"}},
        {"long line", "abcdefgh\nij", L{"abcd...", "ij"}},
    };
    for (const auto& c : cases) EXPECT_EQ(c.lines, linesOf(c.content, 4)) << c.name;
}

TEST(TextLineReader, AMarkIsPassedOverAgainAfterARewind)
{
    std::FILE* f = std::tmpfile();
    std::fputs("\xEF\xBB\xBF" "1 2 3\n4 5 6\n", f);
    std::rewind(f);
    std::string line;
    bool tooLong = false, ended = false;
    for (int pass = 0; pass < 2; ++pass) {
        ASSERT_TRUE(TextLineReader::read(f, 100, line, tooLong, &ended));
        EXPECT_EQ("1 2 3", line);
        EXPECT_TRUE(ended);
        std::rewind(f);
    }
    std::fclose(f);
}

} // namespace
