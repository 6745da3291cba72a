/*
 * Checks where the library's messages go: to a report hook when one is set, otherwise to the
 * standard streams. The hook is a setting the tests share, so each test that changes it puts the
 * former one back, either by hand or through Hooked, which collects messages for as long as it
 * lives. StreamText and ReportOnce are tested for the text and the repeats they let through.
 */
#include "kyrx/Reporting.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using kyrx::Severity;

namespace {

using Messages = std::vector<std::pair<Severity, std::string>>;

/// Takes the library's messages while it lives.
class Hooked {
public:
    Hooked()
    {
        // The hook captures this, so the object has to stay where it is until the destructor
        // restores the former hook.
        previous = kyrx::SetReportHook([this](Severity s, std::string const& t) { messages.emplace_back(s, t); });
    }
    ~Hooked() { kyrx::SetReportHook(previous); }

    Messages messages;

private:
    kyrx::ReportHook previous;
};

} // namespace

// Without a hook the library writes to the streams itself; this is the one
// place where the streams are read.
TEST(Reporting, WithoutAHookEachSeverityGoesToItsStreamOnALineOfItsOwn)
{
    kyrx::ReportHook previous = kyrx::SetReportHook(nullptr);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    kyrx::Report(Severity::Notice, "listening");
    kyrx::Report(Severity::Warning, "skipped.");
    kyrx::Report(Severity::Error, "two\nlines\n");
    kyrx::Report(Severity::Debug, "trace");
    kyrx::Report(Severity::Notice, "");
    std::string const out = testing::internal::GetCapturedStdout();
    std::string const err = testing::internal::GetCapturedStderr();
    kyrx::SetReportHook(previous);
    // The Debug message shows up in neither stream, and the empty Notice still gives a line end.
    EXPECT_EQ(out, "listening\n\n");
    EXPECT_EQ(err, "skipped.\ntwo\nlines\n");
}

TEST(Reporting, AHookTakesEveryMessageAsItIsUntilItIsTakenAway)
{
    Messages seen;
    {
        Hooked hooked;
        kyrx::Report(Severity::Debug, "trace");
        kyrx::Report(Severity::Warning, "text\n");
        // Copied out because the messages go away with hooked.
        seen = hooked.messages;
    }
    EXPECT_EQ(seen, (Messages{{Severity::Debug, "trace"}, {Severity::Warning, "text\n"}}));
}

TEST(Reporting, StreamTextEndsEveryMessageWithOneLineEnd)
{
    EXPECT_EQ(kyrx::StreamText("a"), "a\n");
    EXPECT_EQ(kyrx::StreamText("a\n"), "a\n");
    EXPECT_EQ(kyrx::StreamText(""), "\n");
}

TEST(Reporting, OnceReportsEachKeyOnlyTheFirstTimeUntilReset)
{
    Hooked hooked;
    kyrx::ReportOnce once;
    EXPECT_TRUE(once.report("a", Severity::Warning, "first a"));
    EXPECT_FALSE(once.report("a", Severity::Warning, "second a"));
    EXPECT_TRUE(once.report("b", Severity::Error, "first b"));
    // Forgets the keys, so "a" counts as new again.
    once.reset();
    EXPECT_TRUE(once.report("a", Severity::Warning, "a again"));
    EXPECT_EQ(hooked.messages,
              (Messages{{Severity::Warning, "first a"}, {Severity::Error, "first b"}, {Severity::Warning, "a again"}}));
}
