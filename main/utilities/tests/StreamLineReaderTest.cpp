// Lines of a stream's file, each read bounded: long lines are passed over
// in bounded pieces, and an input that never ends a line is read a bounded
// amount a read.
#include "utilities/StreamLineReader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// What each read of the reader gives, until the end or n reads: "line",
// "line...", for a line too long, "(line)" for one without its line end,
// "passing", "end".
std::vector<std::string> readsOf(std::FILE* f, std::size_t limit, std::size_t most, int n, std::size_t* taken)
{
    StreamLineReader reader(limit, most);
    std::vector<std::string> reads;
    for (int i = 0; i < n; ++i) {
        std::string line;
        bool tooLong = false, ended = false;
        const StreamLineReader::Result got = reader.read(f, line, tooLong, &ended);
        if (got == StreamLineReader::End) {
            reads.push_back("end");
            break;
        }
        if (got == StreamLineReader::Passing)
            reads.push_back("passing");
        else
            reads.push_back(ended ? line + (tooLong ? "..." : "") : "(" + line + (tooLong ? "..." : "") + ")");
    }
    *taken = reader.taken();
    return reads;
}

TEST(StreamLineReader, LongLinesArePassedInBoundedReads)
{
    using R = std::vector<std::string>;
    const struct {
        const char* name;
        std::string content;
        R reads;
    } cases[] = {
        {"lines that fit", "a\r\nb\nc", R{"a", "b", "(c)", "end"}},
        {"longer than kept, within a read", "abcdefgh\nij\n", R{"abcd...", "ij", "end"}},
        {"longer than a read", "abcd" + std::string(21, 'x') + "\nij\n", R{"(abcd...)", "passing", "passing", "ij", "end"}},
        {"cut at its last character", std::string(10, 'x') + "\nij", R{"(xxxx...)", "passing", "(ij)", "end"}},
    };
    for (const auto& c : cases) {
        const std::string& content = c.content;
        std::FILE* f = std::tmpfile();
        std::fwrite(content.data(), 1, content.size(), f);
        std::rewind(f);
        std::size_t taken = 0;
        EXPECT_EQ(c.reads, readsOf(f, 4, 10, 10, &taken)) << c.name;
        EXPECT_EQ(content.size(), taken) << c.name;
        std::fclose(f);
    }
}

// A device that never ends gives a line too long and then the pieces of
// its rest, each read taking the bound and no more.
TEST(StreamLineReader, AnInputThatNeverEndsALineIsReadABoundedAmountARead)
{
    std::FILE* zero = std::fopen("/dev/zero", "r");
    ASSERT_NE(zero, nullptr);
    std::size_t taken = 0;
    const std::vector<std::string> reads = readsOf(zero, 100, 4096, 50, &taken);
    std::fclose(zero);
    ASSERT_EQ(reads.size(), 50u);
    EXPECT_EQ(reads[0], "(" + std::string(100, '\0') + "...)");
    for (std::size_t i = 1; i < reads.size(); ++i) EXPECT_EQ(reads[i], "passing") << i;
    EXPECT_EQ(taken, 50u * 4096);
}

} // namespace
