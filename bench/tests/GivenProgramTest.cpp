// The benchmarks that run a program given to them (--program, --before,
// frame_shots take): one that cannot start ends the benchmark at once with
// a line naming it and what happened, and the pictures frames_bench keeps
// of two builds stay apart.
#include "kyrx/testsupport/CommandOutput.h"
#include "kyrx/testsupport/TempFolder.h"

#include <boost/filesystem.hpp>
#include <gtest/gtest.h>

#include <cstdlib>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace fs = boost::filesystem;

namespace {

const std::string benches = std::string(KYRX_BINARY_DIR) + "/bench/";
const std::string built = std::string(KYRX_BINARY_DIR) + "/bin/kyronax";

TEST(BenchGivenProgram, OneThatDoesNotStartEndsTheBenchmarkNamingIt)
{
    if (!std::getenv("DISPLAY"))
        GTEST_FAIL() << "needs a display (run the tests through test.sh or xvfb-run)";
    kyrx::test::TempFolder folder("given-program-test");
    // A copy of the program away from its build, with no interface scripts
    // beside it: it waits for ever. And a program that ends at once.
    fs::create_directories(folder / "bin");
    fs::copy_file(built, folder / "bin" / "kyronax");
    const std::string copy = folder.file("bin/kyronax");
    const fs::path ending = folder.write("ending", "#!/bin/sh\necho 'no display for me' >&2\nexit 4\n");
    fs::permissions(ending, fs::owner_all);
    const std::string hangs = "The program " + copy +
        " made no main view within 30 s (its last words: The interface script " + folder.file("lib/KyronaX") +
        "/visualizer.tcl was not found)\n";
    const std::string ends = "The program " + ending.string() +
        " ended with status 4 before it made its main view (its last words: no display for me)\n";
    const struct {
        std::string command, said;
    } cases[] = {
        {"frames_bench --small --rows empty --program " + copy, hangs},
        {"frames_bench --small --rows empty --before " + copy, hangs},
        {"frames_bench --small --rows empty --before " + ending.string(), ends},
        {"charts_bench --small --before " + copy, hangs},
        {"mass_bench --small --program " + copy, hangs},
        {"mass_bench --small --types Text --before " + copy, hangs},
        {"idle_bench --small --parts idle --before " + copy, hangs},
        {"image_bench --small --before " + copy, hangs},
        {"soundings_bench --small --program-only --program " + copy, hangs},
        {"frame_shots take " + copy + " " + folder.file("shots") + " dxf", hangs},
    };
    std::vector<std::string> said(std::size(cases));
    std::vector<int> status(std::size(cases), -1);
    std::vector<std::thread> runs;
    // Side by side; a benchmark that waits longer than its program's start
    // is given fails.
    for (std::size_t i = 0; i < std::size(cases); ++i)
        runs.emplace_back([&, i] {
            said[i] = kyrx::test::commandOutput("timeout -k 5 150 " + benches + cases[i].command + " 2>&1 >/dev/null",
                                                &status[i]);
        });
    for (std::thread& run : runs) run.join();
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].command);
        EXPECT_EQ(said[i], cases[i].said);
        EXPECT_NE(status[i], 0);
        EXPECT_NE(status[i], 124);
    }
}

TEST(FramesBenchProgram, KeepsThePicturesOfEachBuildApart)
{
    if (!std::getenv("DISPLAY"))
        GTEST_FAIL() << "needs a display (run the tests through test.sh or xvfb-run)";
    kyrx::test::TempFolder folder("frames-bench-test");
    int status = -1;
    const std::string out = kyrx::test::commandOutput(benches + "frames_bench --small --rows empty --pictures --keep '" +
                                                          folder.file("kept") + "' --before " + built + " 2>&1",
                                                      &status);
    ASSERT_EQ(status, 0) << out;
    for (const char* picture : {"program.png", "before.png", "peer.ppm"}) {
        SCOPED_TRACE(picture);
        EXPECT_EQ(kyrx::test::commandOutput("identify -format %wx%h '" + folder.file("kept/empty/") + picture + "'"),
                  kyrx::test::commandOutput("identify -format %wx%h '" + folder.file("kept/empty/program.png") + "'"));
    }
}

} // namespace
