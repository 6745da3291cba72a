// The runner of the benchmarks at their small size: it runs every program of
// a build's bench/ folder with --small and fails when one of them ends with
// an error, does not end in time or prints no Markdown table.
#include "kyrx/testsupport/CommandOutput.h"
#include "kyrx/testsupport/TempFolder.h"

#include <boost/filesystem.hpp>
#include <gtest/gtest.h>

#include <string>

namespace fs = boost::filesystem;

namespace {

TEST(RunSmall, FailsOnABenchmarkThatErrsHangsOrPrintsNoTable)
{
    const struct {
        const char* name;
        const char* body;
        const char* line;
    } benches[] = {
        {"table_bench", "[ \"$1\" = --small ] || exit 3\nprintf '| a | b |\\n|---|--:|\\n| 1 | 2 |\\n'",
         "table_bench: ran to its end"},
        {"failing_bench", "printf '| a |\\n|---|\\n'; exit 2", "failing_bench: FAILED, ended with status 2"},
        {"hanging_bench", "printf '| a |\\n|---|\\n'; exec sleep 60", "hanging_bench: FAILED, did not finish in 2 s"},
        {"untabled_bench", "echo 'just words | here'", "untabled_bench: FAILED, printed no table"},
    };
    const std::string runner = std::string(KYRX_TEST_SOURCE_DIR) + "/../run-small.sh";
    for (const auto& b : benches) {
        SCOPED_TRACE(b.name);
        kyrx::test::TempFolder build("run-small-test");
        fs::create_directories(build / "bench");
        const fs::path program = build.write("bench/" + std::string(b.name), "#!/bin/sh\n" + std::string(b.body) + "\n");
        fs::permissions(program, fs::owner_all);
        int status = -1;
        const std::string out =
            kyrx::test::commandOutput("BENCH_SECONDS=2 '" + runner + "' '" + build.path().string() + "' 2>&1", &status);
        EXPECT_NE(out.find(b.line), std::string::npos) << out;
        EXPECT_EQ(status, std::string(b.name) == "table_bench" ? 0 : 1) << out;
    }
    // One failing benchmark among good ones fails the run, and each is named.
    kyrx::test::TempFolder build("run-small-test");
    fs::create_directories(build / "bench");
    for (const auto& b : {benches[0], benches[1]}) {
        const fs::path program = build.write("bench/" + std::string(b.name), "#!/bin/sh\n" + std::string(b.body) + "\n");
        fs::permissions(program, fs::owner_all);
    }
    // A library beside them (frames_bench's frame capture) is not run.
    const fs::path library = build.write("bench/libcapture.so", "#!/bin/sh\nexit 2\n");
    fs::permissions(library, fs::owner_all);
    int status = -1;
    const std::string out = kyrx::test::commandOutput("'" + runner + "' '" + build.path().string() + "' 2>&1", &status);
    EXPECT_EQ(out.find("libcapture.so"), std::string::npos) << out;
    EXPECT_EQ(status, 1) << out;
    EXPECT_NE(out.find(benches[0].line), std::string::npos) << out;
    EXPECT_NE(out.find(benches[1].line), std::string::npos) << out;
}

} // namespace
