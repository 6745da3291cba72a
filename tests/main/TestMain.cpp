// The main of every test program: Google Test's, with each skipped test set
// beside the skips this machine expects (tests/expected-skips.txt). A skip
// on that list is named on a line of its own, "Skipped as expected: " with
// the test and its reason, and counts as a skip; any other skip fails its
// test, so that a test that quietly stopped running is seen in a program
// that runs all its tests in one process as in one test a process.
//
// The list has one test a line, its full name (Suite.Test, or a pattern of
// them with * and ?) and after it the reason; '#' starts a comment.

#include <gtest/gtest.h>

#include <fnmatch.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::vector<std::string> expectedSkips(const std::string& file)
{
    std::vector<std::string> patterns;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line.substr(0, line.find('#')));
        std::string name;
        if (words >> name) patterns.push_back(name);
    }
    return patterns;
}

class SkipCheck : public testing::EmptyTestEventListener {
public:
    explicit SkipCheck(std::string file) : list(std::move(file)), patterns(expectedSkips(list)) {}

    // Called before the result printer hears of the test's end (the end
    // events go to the listeners in reverse order), so that a failure
    // added here is what it prints.
    void OnTestEnd(const testing::TestInfo& test) override
    {
        const testing::TestResult* result = test.result();
        if (!result->Skipped()) return;
        std::string reason;
        for (int i = 0; i < result->total_part_count(); ++i) {
            const testing::TestPartResult& part = result->GetTestPartResult(i);
            if (part.skipped() && part.message() && *part.message()) reason = part.message();
        }
        const std::string name = std::string(test.test_suite_name()) + "." + test.name();
        const std::string why = name + (reason.empty() ? "" : " (" + reason + ")");
        for (const std::string& p : patterns)
            if (fnmatch(p.c_str(), name.c_str(), 0) == 0) {
                std::printf("Skipped as expected: %s\n", why.c_str());
                std::fflush(stdout);
                return;
            }
        ADD_FAILURE() << "Skipped, and not an expected skip (" << list << "): " << why;
    }

private:
    std::string list;
    std::vector<std::string> patterns;
};

} // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new SkipCheck(KYRX_EXPECTED_SKIPS));
    return RUN_ALL_TESTS();
}
