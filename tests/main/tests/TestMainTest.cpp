// Every test program's main names each skip that tests/expected-skips.txt
// expects, with its reason, and fails a test that skips unexpectedly,
// whether the program runs one test (a process per test) or all of them.
#include "kyrx/testsupport/CommandOutput.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(TestMain, ASkipNotOnTheExpectedListFailsItsTest)
{
    const std::string probe = std::string(KYRX_BINARY_DIR) + "/tests/skip_probe";
    const std::string expected = "Skipped as expected: SkipProbe.Expected (a reason given)\n";
    const std::string unexpected = "expected-skips.txt): SkipProbe.Unexpected (another reason)\n";
    const std::string bare = "expected-skips.txt): SkipProbe.UnexpectedWithoutAReason\n";
    const struct {
        const char* filter;
        int status;
        std::vector<std::string> lines;
        std::vector<std::string> failed;
    } cases[] = {
        {"SkipProbe.Passes", 0, {}, {}},
        {"SkipProbe.Expected", 0, {expected, "[  SKIPPED ] SkipProbe.Expected"}, {}},
        {"SkipProbe.Unexpected", 1, {unexpected}, {"SkipProbe.Unexpected"}},
        {"SkipProbe.UnexpectedWithoutAReason", 1, {bare}, {"SkipProbe.UnexpectedWithoutAReason"}},
        {"SkipProbe.*",
         1,
         {expected, unexpected, bare, "[  SKIPPED ] SkipProbe.Expected", "[  PASSED  ] 1 test."},
         {"SkipProbe.Unexpected", "SkipProbe.UnexpectedWithoutAReason"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.filter);
        int status = -1;
        const std::string out = kyrx::test::commandOutput(probe + " --gtest_filter=" + c.filter + " 2>&1", &status);
        EXPECT_EQ(status, c.status) << out;
        for (const std::string& line : c.lines) EXPECT_NE(out.find(line), std::string::npos) << line << "\n" << out;
        // A test that skipped unexpectedly is one that failed, never one
        // that skipped (ctest takes "[  SKIPPED ]" for a skip).
        for (const std::string& test : c.failed) {
            EXPECT_NE(out.find("[  FAILED  ] " + test + "\n"), std::string::npos) << out;
            EXPECT_EQ(out.find("[  SKIPPED ] " + test + "\n"), std::string::npos) << out;
        }
        EXPECT_EQ(out.find("not an expected skip") != std::string::npos, c.status != 0) << out;
    }
}

} // namespace
