// AIS targets in the real program: how many it keeps, what loading and
// clearing many of them leaves behind, and how they show at the view's edge.
#include "testsupport/NmeaSentence.h"
#include "testsupport/PictureTools.h"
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

// One ship seen straight down, the view panned so that its reference
// point (the stern) lies a number of pixels from the view's left edge,
// beyond it where negative. With the toggle on, only the markers' squares
// are drawn (10 and 6 pixels wide): the GL leaves out a point whose
// centre lies beyond the view. Heading east, the hull of a ship whose
// point lies beyond the edge reaches across it into the view. Where
// the ship shows, the picture's first columns about its row are what the
// same ship shows twenty pixels further in; a click on the hull across
// the edge describes the ship.
TEST(AisTargetsProgram, ATargetAtTheViewsEdgeShowsWhatOfItReachesTheView)
{
    REQUIRE_PROGRAM();
    struct Case {
        const char* name;
        unsigned heading;
        int toggle;
        double pixels;
        bool shows;
    };
    const Case cases[] = {
        {"markerInside", 270, 1, 3.75, true},
        {"markerJustBeyond", 270, 1, -3.75, false},
        {"farBeyond", 270, 0, -300.25, false},
        {"hullAcross", 90, 0, -8.25, true},
    };
    std::string log, steps;
    unsigned mmsi = 351000001;
    for (const Case& c : cases) {
        log += nmeaSentence("!AIVDM,1,1,,A," + aisPositionReport(mmsi, -70, 43, 0, c.heading * 10, c.heading) + ",0");
        steps += std::string("        edge ") + c.name + " " + std::to_string(mmsi++) + " " + std::to_string(c.toggle) +
                 " " + std::to_string(c.pixels) + "\n";
    }
    ProgramRun run;
    run.ownDisplay = true;
    run.write("work/ais.log", log);
    run.write("work/scene.kyx", "<KY><Object type=\"Vessel\" label=\"boat\">"
                                "<Source type=\"ais\" filename=\"ais.log\" preload=\"1\"/></Object></KY>");
    run.write("kyronax/KyronaX.conf", drivenProgramScript(300) + clickScript() + R"(
# The colours of four columns from the one given, in the rows about the row.
proc strip {column row} {
    set w $::toglPath(main)
    update
    $w render
    image create photo shot
    $w makecurrent
    $w takephoto shot
    set colours {}
    for {set r [expr {$row - 20}]} {$r <= $row + 20} {incr r} {
        for {set c $column} {$c < $column + 4} {incr c} { lappend colours [shot get $c $r] }
    }
    image delete shot
    return $colours
}
# Pans the straight-down view so that the ship's point lies x pixels from
# the left edge; answers its row.
proc place {ship x} {
    set w $::toglPath(main)
    lassign [ky posable get .Posable.Object.AIS_Targets.$ship xy] sx sy
    ky posable set Window.main xyzhprS $sx $sy 0 0 90 0 800
    update
    $w render
    lassign [$w plotPoint world $sx $sy 0] px py
    lassign [$w plotPoint world [expr {$sx + 10}] $sy 0] qx
    set perMetre [expr {($qx - $px) / 10.0}]
    ky posable set Window.main xyzhprS [expr {$sx + ($px - $x) / $perMetre}] $sy 0 0 90 0 800
    update
    $w render
    lassign [$w plotPoint world $sx $sy 0] px py
    return [expr {int($py)}]
}
proc edge {name ship toggle x} {
    foreach other [ky posable list Object.AIS_Targets] {
        ky tellObject $other [expr {[string match *.$ship $other] ? "show" : "hide"}]
    }
    ky tellObject .Posable.Object.AIS_Targets.$ship toggle $toggle
    set row [place $ship $x]
    set here [strip 0 $row]
    set background [lindex [strip 0 [expr {$row - 60}]] 0]
    puts "$name shows=[expr {[llength [lsearch -all -not -exact $here $background]] > 0}]"
    if {$name eq "hullAcross"} {
        lassign [ky posable get .Posable.Object.AIS_Targets.$ship xy] sx sy
        lassign [$::toglPath(main) plotPoint world [expr {$sx + 30}] $sy 0] px py
        puts "$name click=[click [expr {int(round($px))}] [expr {int(round($py))}]]"
    }
    place $ship [expr {$x + 20}]
    puts "$name same=[expr {$here eq [strip 20 $row]}]"
}
whenReady {
    ky widgets off
    ky loadobject scene.kyx
    update
    after 300
    if {[catch {
)" + steps + R"(    } message]} { puts "failed: $message" }
    ky exit
}
)");
    ASSERT_EQ(run.run({}, 60), 0) << run.out << run.err;
    std::vector<std::pair<std::string, std::string>> expected;
    for (const Case& c : cases) {
        expected.emplace_back(std::string(c.name) + " shows", c.shows ? "1" : "0");
        if (c.shows) expected.emplace_back(std::string(c.name) + " same", "1");
    }
    expected.emplace_back("hullAcross click", "Name:\t351000004");
    EXPECT_EQ(unmetNamedLines(run.out, expected), "") << run.out << run.err;
}

} // namespace
