// AIS targets in the real program: how many it keeps, and what loading
// and clearing many of them leaves behind.
#include "testsupport/NmeaSentence.h"
#include "testsupport/ProgramRun.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

// A log of one position report for each of count ships, MMSIs from first on.
std::string shipsLog(int count, unsigned first)
{
    std::string log;
    for (int i = 0; i < count; ++i)
        log += nmeaSentence("!AIVDM,1,1,,A," +
                            aisPositionReport(first + i, 10.0 + 0.001 * (i % 100), 54.0 + 0.001 * (i / 100), 80, 900, 90) +
                            ",0");
    return log;
}

// A scene of 10000 ships preloaded and cleared, again and again: once the
// first rounds have set up what every round uses, the program grows no
// more (it kept some 1.4 MB a round: the poses' records and the picking
// entries of the targets gone).
TEST(AisTargetsProgram, LoadingAndClearingManyTargetsAgainAndAgainKeepsNothing)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    run.write("work/ships.log", shipsLog(10000, 230000000));
    run.write("work/scene.kyx", "<KY><Object type=\"Vessel\" label=\"boat\">"
                                "<Source type=\"ais\" filename=\"ships.log\" preload=\"1\"/></Object></KY>");
    run.write("kyronax/KyronaX.conf", whenReadyScript(300) + peakMemoryScript() + R"(
proc round {n} {
    ky loadobject scene.kyx
    ky clearScene
    after 200 [list swept $n]
}
# Once the objects cleared are gone from the scene and the object list.
proc swept {n} {
    if {[llength [::kyObjectTree children {}]] != 0} { after 100 [list swept $n]; return }
    puts "round $n [residentKilobytes]"
    if {$n == 12} { ky exit; return }
    round [expr {$n + 1}]
}
whenReady { round 1 }
)");
    ASSERT_EQ(run.run({}, 240), 0) << run.out << run.err;
    std::vector<long> resident(13, 0);
    std::istringstream lines(run.out);
    for (std::string word; lines >> word;)
        if (word == "round") {
            int n = 0;
            long kilobytes = 0;
            lines >> n >> kilobytes;
            if (n >= 1 && n <= 12) resident[n] = kilobytes;
        }
    ASSERT_GT(resident[4], 0) << run.out << run.err;
    ASSERT_GT(resident[12], 0) << run.out << run.err;
    EXPECT_LT(resident[12] - resident[4], 2048) << run.out;
}

} // namespace
