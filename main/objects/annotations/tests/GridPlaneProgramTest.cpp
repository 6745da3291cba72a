// A coordinate grid's background plane under the example harbour, in the
// real program: the plane lies below the sea floor and stays hidden under
// it once the view has been refined.
#include "testsupport/ProgramRun.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>

namespace {

TEST(GridPlaneProgram, APlaneBelowTheTerrainStaysHiddenUnderIt)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    run.ownDisplay = true;
    copyExampleHarbour(run);
    // The harbour's box, 20 m below its deepest floor.
    run.write("work/floor.cga", "BEGIN COORD 1.0\nDIMENSIONS XYZ 1200 1000 40\nREFERENCE LOCAL\nBGCOLOR 0 0 0.6\n"
                                "BACKGROUND 1 XYMIN\nLOCAL_ORIGIN 452000 5712000 -60\nLINES X MIN MIN\n");
    run.write("kyronax/KyronaX.conf", std::string("set ioPort 0\n") + whenReadyScript(300) + viewDrivingScript() + R"(
proc floor {w name} {
    shot $w $name
    set out {}
    foreach {x y} {452300 5712250 452900 5712300 452600 5712700 452200 5712800} {
        lassign [$w plotPoint world $x $y -30] px py
        append out " " [pixel $name [expr {int($px)}] [expr {int($py)}]]
    }
    return [string trim $out]
}
whenReady {
    set w $toglPath(main)
    for {set i 0} {$i < 100 && ![string match *harbour* [ky posable list Object]]} {incr i} { idles $w 1; after 50 }
    idles $w 40
    puts "alone=[floor $w alone.png]"
    ky loadobject floor.cga
    idles $w 40
    puts "refined=[floor $w refined.png]"
    ky exit
    $w idleCallBack
}
)");
    ASSERT_EQ(run.run({"harbour.tarn"}, 90), 0) << run.out << run.err;
    auto a = namedLines(run.out, '=');
    ASSERT_EQ(a["alone"].size(), 4 * 8u - 1) << run.out << run.err;
    // The sea floor, not the plane's blue #000099: the same colours but for
    // a step of rounding where the refinement has gone a level further.
    std::istringstream alone(a["alone"]), refined(a["refined"]);
    std::string before, after;
    while (alone >> before && refined >> after) {
        ASSERT_EQ(before.size(), 7u);
        ASSERT_EQ(after.size(), 7u) << a["refined"];
        for (int c = 1; c < 7; c += 2)
            EXPECT_LE(std::abs(std::stoi(before.substr(c, 2), nullptr, 16) - std::stoi(after.substr(c, 2), nullptr, 16)), 2)
                << before << " became " << after;
    }
}

} // namespace
