// The movie benchmark as a tool: it leaves the folder it is given as it
// found it, but for what it made.
#include "kyrx/testsupport/CommandOutput.h"
#include "kyrx/testsupport/TempFolder.h"

#include <boost/filesystem.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace fs = boost::filesystem;

namespace {

TEST(MovieBench, RemovesOnlyWhatItMade)
{
    if (!std::getenv("DISPLAY"))
        GTEST_FAIL() << "needs a display (run the tests through test.sh or xvfb-run)";
    kyrx::test::TempFolder folder("movie-bench-test");
    folder.write("kept.txt", "a file of the user's\n");
    fs::create_directories(folder / "kept");
    const std::string bench = std::string(KYRX_BINARY_DIR) + "/bench/movie_bench --frames 2 --runs 1 --dir ";
    for (const fs::path& dir : {folder.path(), folder / "made" / "deeper"}) {
        int status = -1;
        const std::string out = kyrx::test::commandOutput(bench + "'" + dir.string() + "' 2>&1", &status);
        ASSERT_EQ(status, 0) << out;
        EXPECT_NE(out.find("| 720 × 480 × 2 |"), std::string::npos) << out;
    }
    // What was there stays; the movies and the folders it made are gone.
    std::vector<std::string> left;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder.path()))
        left.push_back(entry.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"kept", "kept.txt"}));
}

} // namespace
