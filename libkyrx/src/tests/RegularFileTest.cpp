#include "kyrx/RegularFile.h"

#include "kyrx/testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <boost/filesystem.hpp>

#include <cerrno>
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
