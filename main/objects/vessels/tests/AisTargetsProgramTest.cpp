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

// With the limit set to three, a log of three ships, the first heard from
// again, then two more: the two heard from least recently go, and the
// message says so once. The object list shows the ships kept.
TEST(AisTargetsProgram, PastTheLimitTheTargetHeardFromLeastRecentlyGoes)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    std::string log;
    for (unsigned mmsi : {211000001u, 211000002u, 211000003u, 211000001u, 211000004u, 211000005u}) log += shipsLog(1, mmsi);
    run.write("work/ships.log", log);
    run.write("work/scene.kyx", "<KY><Object type=\"Vessel\" label=\"boat\">"
                                "<Source type=\"ais\" filename=\"ships.log\" preload=\"1\"/></Object></KY>");
    run.write("kyronax/KyronaX.conf", "set aisTargetLimit 3\n" + whenReadyScript(300) + R"(
proc shown {} {
    foreach row [::kyObjectTree children {}] {
        if {[::kyObjectTree item $row -text] eq "AIS_Targets"} {
            set ships {}
            foreach child [::kyObjectTree children $row] { lappend ships [::kyObjectTree item $child -text] }
            return $ships
        }
    }
}
proc check {tries} {
    kyObjectListUpdate
    if {[llength [shown]] != 3 && $tries > 0} { after 100 [list check [expr {$tries - 1}]]; return }
    puts "listed [shown]"
    puts "poses [lsort [ky posable list Object.AIS_Targets]]"
    ky exit
}
whenReady {
    ky loadobject scene.kyx
    check 50
}
)");
    ASSERT_EQ(run.run({}), 0) << run.out << run.err;
    EXPECT_NE(std::string::npos, run.out.find("listed 211000001 211000004 211000005\n")) << run.out << run.err;
    EXPECT_NE(std::string::npos,
              run.out.find("poses .Posable.Object.AIS_Targets.211000001 .Posable.Object.AIS_Targets.211000004 "
                           ".Posable.Object.AIS_Targets.211000005\n"))
        << run.out << run.err;
    int messages = 0;
    for (std::size_t at = run.err.find("aisTargetLimit"); at != std::string::npos; at = run.err.find("aisTargetLimit", at + 1)) ++messages;
    EXPECT_EQ(1, messages) << run.err;
    EXPECT_NE(std::string::npos,
              run.err.find("NMEA file ships.log: more than 3 AIS targets (aisTargetLimit): the target heard from least "
                           "recently goes for each new one"))
        << run.err;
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
