#include "kyrx/StreamFile.h"

#include "kyrx/testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <boost/filesystem.hpp>

#include <cerrno>
#include <cstdio>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A stream may read a named pipe: one that has no writer opens at once and
// reads as ended, and one whose writer comes gives what it writes; a file
// and a device open as they are, and a missing file says why.
TEST(StreamFile, PipesOpenWithoutWaitingForAWriter)
{
    kyrx::test::TempFolder folder("kyrx-stream");
    const boost::filesystem::path pipe = folder / "pipe.log";
    ASSERT_EQ(0, ::mkfifo(pipe.c_str(), 0600));
    std::FILE* alone = kyrx::StreamFile::Open(pipe, "r");
    ASSERT_NE(alone, nullptr);
    EXPECT_EQ(EOF, std::fgetc(alone));
    EXPECT_TRUE(std::feof(alone));
    std::fclose(alone);

    std::FILE* read = kyrx::StreamFile::Open(pipe, "r");
    ASSERT_NE(read, nullptr);
    const int writer = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
    ASSERT_GE(writer, 0);
    ASSERT_EQ(3, ::write(writer, "ab\n", 3));
    ::close(writer);
    char line[8] = {};
    ASSERT_NE(nullptr, std::fgets(line, sizeof line, read));
    EXPECT_EQ(std::string("ab\n"), line);
    std::fclose(read);

    const boost::filesystem::path plain = folder.write("plain.txt", "x");
    boost::filesystem::create_symlink("/dev/zero", folder / "zero.pts");
    for (const boost::filesystem::path& path : {plain, folder / "zero.pts"}) {
        std::FILE* file = kyrx::StreamFile::Open(path, "r");
        ASSERT_NE(file, nullptr) << path;
        EXPECT_NE(EOF, std::fgetc(file)) << path;
        std::fclose(file);
    }
    errno = 0;
    EXPECT_EQ(nullptr, kyrx::StreamFile::Open(folder / "missing.log", "r"));
    EXPECT_EQ(ENOENT, errno);
}

} // namespace
