#include "kyrx/StreamFileReader.h"

#include "kyrx/testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <boost/filesystem.hpp>

#include <cerrno>
#include <chrono>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Reader = kyrx::StreamFileReader;

// What the calls gave until the first Waiting or End: each line as it came,
// "<long>" for a line too long, then "<end>" or "<waiting>".
std::vector<std::string> readOut(Reader& reader, bool takeRest = false)
{
    std::vector<std::string> got;
    for (int calls = 0; calls < 10000; ++calls) {
        char* line = nullptr;
        std::size_t length = 0;
        const Reader::Result r = reader.Next(line, length);
        if (r == Reader::Line) {
            EXPECT_EQ(length, std::string(line).size()) << "the line ends at its length";
            got.emplace_back(line, length);
        } else if (r == Reader::LongLine) {
            got.push_back("<long>");
        } else if (r == Reader::End || r == Reader::Waiting) {
            if (takeRest && reader.TakeRest(line, length)) got.emplace_back(std::string("rest:") + line);
            got.push_back(r == Reader::End ? "<end>" : "<waiting>");
            return got;
        }
    }
    got.push_back("<endless>");
    return got;
}

// Line ends of every kind, the byte-order mark, empty lines, lines of the
// longest kept length and longer, a last line without its end.
TEST(StreamFileReader, SplitsARegularFileIntoItsLines)
{
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::string> lines;
    };
    const std::string six = "abcdef", seven = "abcdefg";
    const Case cases[] = {
        {"LF, CR LF and CR", "a\nb\r\nc\rd\n", {"a", "b", "c", "d", "<end>"}},
        {"empty lines", "\n\r\n\rx\n", {"", "", "", "x", "<end>"}},
        {"the byte-order mark", "\xEF\xBB\xBFgps\n\xEF\xBB\xBF\n", {"gps", "\xEF\xBB\xBF", "<end>"}},
        {"the mark's first bytes only", "\xEF\xBBx\n", {"\xEF\xBBx", "<end>"}},
        {"the longest kept and one longer", six + "\n" + seven + "\r\nz\n", {six, "<long>", "z", "<end>"}},
        {"a last line without its end", "a\nbc", {"a", "rest:bc", "<end>"}},
        {"a long last line without its end", "a\n" + seven, {"a", "<long>", "<end>"}},
        {"nothing", "", {"<end>"}},
    };
    kyrx::test::TempFolder folder("kyrx-reader");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reader reader(6);
        ASSERT_TRUE(reader.Open(folder.write("lines.txt", c.text)));
        EXPECT_TRUE(reader.IsRegular());
        EXPECT_EQ(static_cast<long long>(c.text.size()), reader.Size());
        EXPECT_EQ(c.lines, readOut(reader, true));
        EXPECT_EQ(static_cast<long long>(c.text.size()), reader.Consumed());
        EXPECT_TRUE(reader.AtEnd());
    }
    // A file read to its end is read on as it grows, and from its start
    // again when rewound; a CR that was the last byte takes the LF after it.
    const boost::filesystem::path grown = folder.write("grown.txt", "a\r");
    Reader reader(6);
    ASSERT_TRUE(reader.Open(grown));
    EXPECT_EQ((std::vector<std::string>{"a", "<end>"}), readOut(reader));
    EXPECT_TRUE(reader.AtEnd());
    {
        const int fd = ::open(grown.c_str(), O_WRONLY | O_APPEND);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(4, ::write(fd, "\nbc\n", 4));
        ::close(fd);
    }
    EXPECT_FALSE(reader.AtEnd()) << "grown";
    EXPECT_EQ((std::vector<std::string>{"bc", "<end>"}), readOut(reader));
    ASSERT_TRUE(reader.Rewind());
    EXPECT_EQ((std::vector<std::string>{"a", "bc", "<end>"}), readOut(reader));
    errno = 0;
    EXPECT_FALSE(reader.Open(folder / "missing.txt"));
    EXPECT_EQ(ENOENT, errno);
    EXPECT_FALSE(reader.Open(folder.path()));
    EXPECT_EQ(EISDIR, errno);
}

// A named pipe opens and reads without waiting, before its writer comes,
// while it pauses and between writers: the start of a line waits for its
// end, however the writes split the text, and what a writer that goes left
// of a line is a whole line.
TEST(StreamFileReader, ReadsANamedPipeWithoutEverWaiting)
{
    kyrx::test::TempFolder folder("kyrx-reader");
    const boost::filesystem::path pipe = folder / "feed";
    ASSERT_EQ(0, ::mkfifo(pipe.c_str(), 0600));
    Reader reader(8);
    ASSERT_TRUE(reader.Open(pipe));
    EXPECT_FALSE(reader.IsRegular());
    EXPECT_EQ(-1, reader.Size());
    EXPECT_EQ((std::vector<std::string>{"<waiting>"}), readOut(reader)) << "no writer yet";
    EXPECT_FALSE(reader.AtEnd());

    const std::string text = "one\r\ntwo\rthree\n\nfour-and-more\nfive";
    const std::vector<std::string> lines = {"one", "two", "three", "", "<long>", "five"};
    for (std::size_t piece : {1u, 2u, 3u, 5u, 64u}) {
        SCOPED_TRACE("pieces of " + std::to_string(piece));
        const int writer = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
        ASSERT_GE(writer, 0);
        std::vector<std::string> got;
        for (std::size_t at = 0; at < text.size(); at += piece) {
            const std::string part = text.substr(at, piece);
            ASSERT_EQ(static_cast<ssize_t>(part.size()), ::write(writer, part.data(), part.size()));
            const auto start = std::chrono::steady_clock::now();
            std::vector<std::string> more = readOut(reader);
            EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
            ASSERT_EQ("<waiting>", more.back());
            got.insert(got.end(), more.begin(), more.end() - 1);
        }
        ::close(writer);
        std::vector<std::string> rest = readOut(reader);
        got.insert(got.end(), rest.begin(), rest.end());
        std::vector<std::string> expected = lines;
        expected.push_back("<waiting>");
        EXPECT_EQ(expected, got);
        EXPECT_EQ((std::vector<std::string>{"<waiting>"}), readOut(reader)) << "between writers";
    }
}

// An input that never ends a line (a device) is read a bounded amount a
// call: the line too long once, then calls that pass over its rest.
TEST(StreamFileReader, AnInputWithoutLineEndsIsReadABoundedAmountACall)
{
    Reader reader(199);
    ASSERT_TRUE(reader.Open("/dev/zero"));
    EXPECT_FALSE(reader.IsRegular());
    char* line = nullptr;
    std::size_t length = 0;
    EXPECT_EQ(Reader::LongLine, reader.Next(line, length));
    for (int i = 0; i < 3; ++i) {
        const long long before = reader.Consumed();
        EXPECT_EQ(Reader::Passing, reader.Next(line, length));
        EXPECT_GT(reader.Consumed(), before);
        EXPECT_LE(reader.Consumed() - before, 1 << 20);
    }
}

} // namespace

namespace {

std::string held(const Reader& reader)
{
    EXPECT_EQ('\0', reader.Held()[reader.HeldBytes()]) << "the bytes held end in a NUL";
    return std::string(reader.Held(), reader.HeldBytes());
}

void append(const boost::filesystem::path& file, const std::string& text)
{
    const int fd = ::open(file.c_str(), O_WRONLY | O_APPEND);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(static_cast<ssize_t>(text.size()), ::write(fd, text.data(), text.size()));
    ::close(fd);
}

// Records of bytes from a regular file: a record at the file's end that has
// not come whole stays held, and the rest of it is read once the file has
// grown; no byte is taken that the reader was not told to take.
TEST(StreamFileReader, HoldsTheBytesOfARecordUntilTheyAreTakenAndTheRestComes)
{
    kyrx::test::TempFolder folder("kyrx-reader");
    const boost::filesystem::path file = folder.write("records.bin", std::string("abc\0defg", 8));
    Reader reader(100);
    ASSERT_TRUE(reader.Open(file));
    EXPECT_GE(reader.Room(), 200u);
    EXPECT_EQ(Reader::Enough, reader.Hold(3));
    EXPECT_EQ(std::string("abc\0defg", 8), held(reader));
    reader.Take(4);
    EXPECT_EQ(Reader::FileEnd, reader.Hold(6));
    EXPECT_EQ("defg", held(reader));
    append(file, "hi");
    EXPECT_EQ(Reader::Enough, reader.Hold(6));
    EXPECT_EQ("defghi", held(reader));
    reader.Take(6);
    EXPECT_EQ(Reader::FileEnd, reader.Hold(1));
    EXPECT_EQ("", held(reader));
    EXPECT_EQ(10, reader.Consumed());
}

// Records of bytes from a named pipe, without ever waiting: before a writer
// comes, while it pauses in a record and after it has gone, which tells
// that what it left of a record is all it wrote.
TEST(StreamFileReader, HoldsTheBytesOfAPipeWithoutWaitingAndTellsWhenItsWriterWent)
{
    kyrx::test::TempFolder folder("kyrx-reader");
    const boost::filesystem::path pipe = folder / "records";
    ASSERT_EQ(0, ::mkfifo(pipe.c_str(), 0600));
    Reader reader(16);
    ASSERT_TRUE(reader.Open(pipe));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Reader::NoWriter, reader.Hold(4)) << "no writer yet";
    const int writer = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
    ASSERT_GE(writer, 0);
    EXPECT_EQ(Reader::NothingNow, reader.Hold(4));
    ASSERT_EQ(2, ::write(writer, "ab", 2));
    EXPECT_EQ(Reader::NothingNow, reader.Hold(4));
    EXPECT_EQ("ab", held(reader));
    ASSERT_EQ(3, ::write(writer, "cde", 3));
    EXPECT_EQ(Reader::Enough, reader.Hold(4));
    EXPECT_EQ("abcde", held(reader));
    reader.Take(4);
    ::close(writer);
    EXPECT_EQ(Reader::NoWriter, reader.Hold(4));
    EXPECT_EQ("e", held(reader));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
}

} // namespace
