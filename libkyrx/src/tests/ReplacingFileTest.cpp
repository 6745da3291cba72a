#include "kyrx/ReplacingFile.h"

#include "kyrx/testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <boost/filesystem.hpp>

#include <csignal>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = boost::filesystem;

namespace {

std::string bytesOf(const fs::path& path)
{
    std::ifstream in(path.string(), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::set<std::string> namesIn(const fs::path& folder)
{
    std::set<std::string> names;
    for (fs::directory_iterator it(folder), end; it != end; ++it) names.insert(it->path().filename().string());
    return names;
}

mode_t permissionsOf(const fs::path& path)
{
    struct stat status;
    return ::stat(path.c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
}

mode_t userMask()
{
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return mask;
}

// The child's status: 0 when the check held, else a code of its own.
int inChild(const std::function<int()>& check)
{
    const pid_t child = ::fork();
    if (child == 0) ::_exit(check());
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

// A file replaced takes the new bytes whole and keeps its permissions; a
// new file gets those the user's mask gives; through a link the file it
// names is replaced and the link stays; nothing else is left in the folder.
TEST(ReplacingFile, ReplacesTheWholeFileAndKeepsItsPermissionsAndLinks)
{
    kyrx::test::TempFolder folder("kyrx-replacing");
    const fs::path old = folder.write("scene.kyx", "old scene");
    ASSERT_EQ(0, ::chmod(old.c_str(), 0640));
    fs::create_symlink("scene.kyx", folder / "link.kyx");
    std::string failure = "stale";
    ASSERT_TRUE(kyrx::ReplacingFile::Write(folder / "scene.kyx", "new scene", failure)) << failure;
    EXPECT_EQ("", failure);
    EXPECT_EQ("new scene", bytesOf(old));
    EXPECT_EQ(0640u, permissionsOf(old));

    ASSERT_TRUE(kyrx::ReplacingFile::Write(folder / "link.kyx", "through the link", failure)) << failure;
    EXPECT_TRUE(fs::is_symlink(folder / "link.kyx"));
    EXPECT_EQ("through the link", bytesOf(old));

    ASSERT_TRUE(kyrx::ReplacingFile::Write(folder / "new.kynotes", "notes", failure)) << failure;
    EXPECT_EQ("notes", bytesOf(folder / "new.kynotes"));
    EXPECT_EQ(0666u & ~userMask(), permissionsOf(folder / "new.kynotes"));
    EXPECT_EQ((std::set<std::string>{"scene.kyx", "link.kyx", "new.kynotes"}), namesIn(folder.path()));
}

// What fails leaves the old file as it was and no new file beside it: a
// disc that fills while the file is written (a limit of the file size, at
// which a write fails as on a full disc), a folder that is not there, a
// folder as the target, a writer that gives up before its commit.
TEST(ReplacingFile, WhatFailsLeavesTheOldFileAsItWas)
{
    kyrx::test::TempFolder folder("kyrx-replacing");
    const std::string before = "<KY>\n<Object filename=\"quay.dxf\"/>\n</KY>\n";
    const fs::path old = folder.write("scene.kyx", before);
    const int status = inChild([&] {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{4096, 4096};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 2;
        std::string failure;
        if (kyrx::ReplacingFile::Write(old, std::string(100000, 'x'), failure)) return 3;
        return failure == "File too large" ? 0 : 4;
    });
    EXPECT_EQ(0, status);
    EXPECT_EQ(before, bytesOf(old));

    std::string failure;
    EXPECT_FALSE(kyrx::ReplacingFile::Write(folder / "no" / "scene.kyx", "x", failure));
    EXPECT_EQ("No such file or directory", failure);

    fs::create_directory(folder / "maps.kyx");
    EXPECT_FALSE(kyrx::ReplacingFile::Write(folder / "maps.kyx", "x", failure));
    EXPECT_EQ("Is a directory", failure);
    // A device holds no file to keep: it is written as it is, and never
    // replaced.
    if (fs::exists("/dev/full")) {
        EXPECT_FALSE(kyrx::ReplacingFile::Write("/dev/full", "x", failure));
        EXPECT_EQ("No space left on device", failure);
        struct stat device;
        EXPECT_TRUE(::stat("/dev/full", &device) == 0 && S_ISCHR(device.st_mode));
    }

    {
        kyrx::ReplacingFile file(old);
        ASSERT_TRUE(file.IsOpen()) << file.Failure();
        std::fputs("half a sce", file.Stream());
        std::fflush(file.Stream());
        EXPECT_TRUE(fs::exists(file.TemporaryPath()));
    }
    EXPECT_EQ(before, bytesOf(old));
    EXPECT_EQ((std::set<std::string>{"scene.kyx", "maps.kyx"}), namesIn(folder.path()));
}

// Two programs saving one file over and over: whoever reads it finds the
// whole file of one of them, never the head of one and the tail of the
// other.
TEST(ReplacingFile, TwoWritersAtOnceLeaveOneWholeFile)
{
    kyrx::test::TempFolder folder("kyrx-replacing");
    const fs::path target = folder / "scene.kyx";
    const std::vector<std::string> texts = {std::string(200000, 'a'), std::string(150000, 'b')};
    std::string failure;
    ASSERT_TRUE(kyrx::ReplacingFile::Write(target, texts[0], failure)) << failure;
    std::vector<pid_t> writers;
    for (const std::string& text : texts) {
        const pid_t child = ::fork();
        if (child == 0) {
            std::string failure;
            for (int round = 0; round < 100; ++round)
                if (!kyrx::ReplacingFile::Write(target, text, failure)) ::_exit(1);
            ::_exit(0);
        }
        writers.push_back(child);
    }
    int torn = 0, reads = 0;
    std::vector<int> statuses(writers.size(), -1);
    for (std::size_t done = 0; done < writers.size(); ++reads) {
        const std::string read = bytesOf(target);
        if (read != texts[0] && read != texts[1]) ++torn;
        for (std::size_t i = 0; i < writers.size(); ++i) {
            int status = 0;
            if (statuses[i] < 0 && ::waitpid(writers[i], &status, WNOHANG) == writers[i]) {
                statuses[i] = WIFEXITED(status) ? WEXITSTATUS(status) : 100;
                ++done;
            }
        }
    }
    EXPECT_EQ(std::vector<int>(writers.size(), 0), statuses) << "every save went through";
    EXPECT_EQ(0, torn) << "of " << reads << " reads";
    const std::string last = bytesOf(target);
    EXPECT_TRUE(last == texts[0] || last == texts[1]) << last.size() << " bytes";
    EXPECT_EQ(std::set<std::string>{"scene.kyx"}, namesIn(folder.path()));
}

} // namespace
