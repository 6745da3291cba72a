// Clicks on the AIS targets of the real program: a click anywhere on a
// drawn ship is a click on that ship, not on the collection of targets.
#include "testsupport/NmeaSentence.h"
#include "testsupport/ProgramRun.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Two ships heading east, 150 m apart north and south, seen from above
// their sterns; clicks on each hull, from its reference point at the stern
// forward towards its bow, describe that ship in the information panel.
TEST(AisTargetPickProgram, AClickOnAShipsHullDescribesThatShip)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    run.ownDisplay = true;
    auto report = [](unsigned mmsi, double latitude) {
        return nmeaSentence("!AIVDM,1,1,,A," + aisPositionReport(mmsi, -70, latitude, 50, 900, 90) + ",0");
    };
    run.write("work/ais.log", report(351000001, 43) + report(351000002, 43.00135));
    run.write("work/scene.kyx", "<KY><Object type=\"Vessel\" label=\"boat\">"
                                "<Source type=\"ais\" filename=\"ais.log\" preload=\"1\"/></Object></KY>");
    run.write("kyronax/KyronaX.conf", drivenProgramScript(300) + clickScript() + R"(
whenReady {
    ky widgets off
    ky loadobject scene.kyx
    set w $::toglPath(main)
    lassign [ky posable get .Posable.Object.AIS_Targets.351000001 xy] x1 y1
    lassign [ky posable get .Posable.Object.AIS_Targets.351000002 xy] x2 y2
    ky posable set Window.main xyzhprS [expr {($x1 + $x2) / 2 + 40}] [expr {($y1 + $y2) / 2}] 0 0 60 0 800
    update
    after 300
    update
    foreach ship {1 2} {
        # Along the ship's keel from its reference point, metres ahead.
        foreach ahead {0 30 60 90} {
            lassign [$w plotPoint world [expr {[set x$ship] + $ahead}] [set y$ship] 0] px py
            puts "ship $ship $ahead=[click [expr {int(round($px))}] [expr {int(round($py))}]]"
        }
    }
    ky exit
}
)");
    ASSERT_EQ(run.run({}, 60), 0) << run.out << run.err;
    std::vector<std::pair<std::string, std::string>> expected;
    for (const char* ship : {"1", "2"})
        for (const char* ahead : {"0", "30", "60", "90"})
            expected.emplace_back(std::string("ship ") + ship + " " + ahead, std::string("Name:\t35100000") + ship);
    EXPECT_EQ(unmetNamedLines(run.out, expected), "") << run.out;
}

} // namespace
