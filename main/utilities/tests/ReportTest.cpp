#include "utilities/Contract.h"
#include "utilities/Report.h"

#include "testsupport/ReportCatcher.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

// The channel's own sink writes to the streams: these tests read them; every
// other test reads a catcher.
TEST(Report, TheStreamsGetEachMessageWordForWordOnTheStreamOfItsSeverity)
{
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    report(Severity::Notice, "Connection from here");
    reportPiece(Severity::Notice, "Calculating normals...");
    report(Severity::Notice, "Done.");
    report(Severity::Error, "Error finding original file!\n");
    ReportLine(Severity::Warning) << "IO port: " << 5 << " at " << 0.5;
    report(Severity::Debug, "hidden while debug messages are off");
    setReportDebug(true);
    reportDebug("shown");
    setReportDebug(false);
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(out, "Connection from here\nCalculating normals...Done.\n");
    EXPECT_EQ(err, "Error finding original file!\nIO port: 5 at 0.5\nshown\n");
}

TEST(Report, TheLibrarysMessagesJoinTheChannel)
{
    ReportCatcher caught;
    kyrx::Report(Severity::Warning, "X3D ProtoDeclare element not implemented at this time.");
    kyrx::Report(Severity::Notice, "listed");
    kyrx::Report(Severity::Debug, "not while debug messages are off");
    EXPECT_EQ(caught.errors, "X3D ProtoDeclare element not implemented at this time.\n");
    EXPECT_EQ(caught.output, "listed\n");
}

TEST(Report, ACatcherKeepsTheStreamsBytesAndPassesThemOnToTheSinkBeforeIt)
{
    std::vector<std::pair<std::string, std::string>> outer;
    ReportSink previous = setReportSink([&](Severity, const std::string& text) { outer.emplace_back("outer", text); });
    {
        ReportCatcher caught;
        reportPiece(Severity::Notice, "Resetting");
        reportPiece(Severity::Notice, ".");
        report(Severity::Notice, "Done\n");
        report(Severity::Error, "");
        EXPECT_EQ(caught.output, "Resetting.Done\n");
        EXPECT_EQ(caught.errors, "\n");
        EXPECT_EQ(caught.lines, (std::vector<std::string>{"Resetting", ".", "Done\n", ""}));
    }
    reportPiece(Severity::Notice, "piece");
    setReportSink(previous);
    EXPECT_EQ(outer, (std::vector<std::pair<std::string, std::string>>{
                         {"outer", "Resetting"}, {"outer", "."}, {"outer", "Done\n"}, {"outer", ""}, {"outer", "piece"}}));
}

TEST(ReportDeathTest, ABrokenContractReachesTheErrorStreamPastAnySink)
{
    ReportCatcher caught;
    EXPECT_DEATH(KY_CONTRACT(1 + 1 == 3), "ReportTest.cpp:[0-9]+: Assertion `1 \\+ 1 == 3' failed.");
}
