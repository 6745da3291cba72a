#include "kyrx/RegularFile.h"

#include "kyrx/testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <boost/filesystem.hpp>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace {

// What is read whole must end: a regular file opens and reads, a link to
// one is that file; a named pipe without a writer, a device behind a
// link and a folder are refused by name of what they are, without being
// waited on or read; a missing file is left to the caller's message.
TEST(RegularFile, OnlyRegularFilesOpen)
{
    kyrx::test::TempFolder folder("kyrx-regular");
    const boost::filesystem::path plain = folder.write("plain.txt", std::string("a\0b", 3));
    boost::filesystem::create_symlink(plain, folder / "link.txt");
    boost::filesystem::create_symlink("/dev/zero", folder / "zero.tarn");
    ASSERT_EQ(0, ::mkfifo(folder.file("pipe.cap").c_str(), 0600));
    boost::filesystem::create_directory(folder / "maps.kyx");
    struct Case {
        std::string name;
        std::string refusal;
    };
    const std::vector<Case> cases = {
        {"plain.txt", ""},
        {"link.txt", ""},
        {"zero.tarn", "a character device, not a regular file"},
        {"pipe.cap", "a named pipe, not a regular file"},
        {"maps.kyx", "a folder, not a regular file"},
        {"missing.dxf", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const boost::filesystem::path path = folder / c.name;
        EXPECT_EQ(c.refusal, kyrx::RegularFile::Refusal(path));
        std::string refusal = "stale";
        std::string text;
        const bool read = kyrx::RegularFile::Read(path, text, refusal);
        EXPECT_EQ(c.refusal, refusal);
        const bool there = c.name != "missing.dxf" && c.refusal.empty();
        EXPECT_EQ(there, read);
        if (there) {
            EXPECT_EQ(std::string("a\0b", 3), text);
        }
        errno = 0;
        std::FILE* file = kyrx::RegularFile::Open(path, "r", refusal);
        EXPECT_EQ(there, file != nullptr);
        if (file) std::fclose(file);
        if (c.name == "missing.dxf") {
            EXPECT_EQ(ENOENT, errno);
        }
    }
}

} // namespace

namespace {

// A file read whole stays within the whole-file limit, a setting: one
// larger is refused by size before anything of it is read, whether it is
// opened to be read whole or looked at by name; opened as a stream it is
// not bound.
TEST(RegularFile, FilesReadWholeStayWithinTheirLimit)
{
    kyrx::test::TempFolder folder("kyrx-regular");
    const boost::filesystem::path path = folder.write("four.xml", "<a/>");
    const std::string refusal = "a file of 4 bytes, more than the 3 bytes that one load may take (loadBudget)";
    for (const std::uint64_t limit : {std::uint64_t(4), std::uint64_t(3)}) {
        SCOPED_TRACE(limit);
        kyrx::RegularFile::SetWholeLimit(limit);
        const std::string expected = limit == 4 ? "" : refusal;
        std::string text, said = "stale";
        EXPECT_EQ(kyrx::RegularFile::Read(path, text, said), expected.empty());
        EXPECT_EQ(said, expected);
        EXPECT_EQ(text, expected.empty() ? "<a/>" : "");
        EXPECT_EQ(kyrx::RegularFile::WholeRefusal(path), expected);
        std::FILE* whole = kyrx::RegularFile::OpenWhole(path, "rb", said);
        EXPECT_EQ(whole != nullptr, expected.empty());
        if (whole) std::fclose(whole);
        std::FILE* stream = kyrx::RegularFile::Open(path, "rb", said);
        EXPECT_NE(stream, nullptr);
        if (stream) std::fclose(stream);
    }
    kyrx::RegularFile::SetWholeLimit(kyrx::RegularFile::DefaultWholeLimit());
}

// Text holds no zero byte: a file that has one on its first line does not
// begin as text, looked at without moving the file's place.
TEST(RegularFile, TextBeginsWithoutAZeroByteOnItsFirstLine)
{
    kyrx::test::TempFolder folder("kyrx-regular");
    const struct {
        std::string bytes;
        bool text;
    } cases[] = {
        {"BEGIN TARN 1.1\n", true},
        {"", true},
        {std::string("\0\0\0\0", 4), false},
        {std::string("BEGIN\0", 6), false},
        {std::string("BEGIN BINARY\n\0\0\0\0", 17), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes.size());
        const boost::filesystem::path path = folder.write("t.txt", c.bytes);
        std::string refusal;
        std::FILE* file = kyrx::RegularFile::Open(path, "rb", refusal);
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(kyrx::RegularFile::BeginsAsText(file), c.text);
        EXPECT_EQ(std::ftell(file), 0);
        EXPECT_EQ(std::fgetc(file), c.bytes.empty() ? EOF : static_cast<unsigned char>(c.bytes[0]));
        std::fclose(file);
    }
}

} // namespace
