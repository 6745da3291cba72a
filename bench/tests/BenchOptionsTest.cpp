// The benchmarks' command lines: an option a benchmark does not take, or
// one left without its value, ends it at once with status 2 and a message
// naming it, before it makes a file or starts a program; --help lists the
// options it takes, those bench/README.md gives for it among them.
#include "kyrx/testsupport/CommandOutput.h"

#include <boost/filesystem.hpp>
#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace fs = boost::filesystem;

namespace {

const std::string benches = std::string(KYRX_BINARY_DIR) + "/bench/";

/// The options of the benchmark's command line in bench/README.md, each as
/// a row of its --help starts.
std::vector<std::string> documentedOptions(const std::string& bench)
{
    std::ifstream readme(std::string(KYRX_TEST_SOURCE_DIR) + "/../README.md");
    std::vector<std::string> options;
    for (std::string line; std::getline(readme, line);) {
        if (line.rfind("`", 0) != 0 || line.find("build/bench/" + bench + " ") == std::string::npos) continue;
        const std::regex option("--[a-z][a-z-]*");
        for (std::sregex_iterator o(line.begin(), line.end(), option), end; o != end; ++o) options.push_back("  " + o->str() + " ");
    }
    return options;
}

TEST(BenchOptions, AnOptionNotTakenEndsTheBenchmarkNamingIt)
{
    struct Case {
        std::string command;
        int status;
        // What its message (on the error stream, or for --help its output) holds.
        std::vector<std::string> said;
    };
    std::vector<Case> cases;
    // Every benchmark of the build; the library frames_bench preloads is none.
    for (fs::directory_iterator b(benches), end; b != end; ++b) {
        const std::string name = b->path().filename().string();
        if (fs::is_regular_file(b->path()) && b->path().extension() != ".so" && ::access(b->path().c_str(), X_OK) == 0)
            cases.push_back({name + " --small --no-such-option 1", 2, {"--no-such-option"}});
    }
    const std::vector<Case> more = {
        {"frames_bench --row ais-10k", 2, {"unknown option --row", "--rows name,..."}},
        {"frames_bench --runs 1 --rows", 2, {"--rows wants a value"}},
        {"soundings_bench --runs --program-only", 2, {"--runs wants a value"}},
        {"frame_shots take --keep x y", 2, {"unknown option --keep"}},
        {"data_bench 3", 2, {"unknown argument 3"}},
        // A scene it does not have, beside one it has, before any picture.
        {"frame_shots take /bin/true /nonexistent dxf nosuch", 2, {"no such scene: nosuch"}},
    };
    cases.insert(cases.end(), more.begin(), more.end());
    for (const char* bench : {"frames_bench", "soundings_bench", "feeds_bench"}) {
        const std::vector<std::string> documented = documentedOptions(bench);
        ASSERT_FALSE(documented.empty()) << bench;
        cases.push_back({std::string(bench) + " --help", 0, documented});
    }

    std::vector<std::string> said(cases.size());
    std::vector<int> status(cases.size(), -1);
    std::vector<std::thread> runs;
    for (std::size_t i = 0; i < cases.size(); ++i)
        runs.emplace_back([&, i] {
            const char* stream = cases[i].status == 0 ? " 2>/dev/null" : " 2>&1 >/dev/null";
            said[i] = kyrx::test::commandOutput("timeout -k 2 10 " + benches + cases[i].command + stream, &status[i]);
        });
    for (std::thread& run : runs) run.join();
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].command);
        EXPECT_EQ(status[i], cases[i].status) << said[i];
        for (const std::string& words : cases[i].said) EXPECT_NE(said[i].find(words), std::string::npos) << words;
    }
}

} // namespace
