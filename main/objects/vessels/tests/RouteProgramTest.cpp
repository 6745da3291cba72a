// Routes, tide colouring and vehicles in the real program: the route table
// and the route drawn with its marker, terrain whose colour follows the tide
// now and at the planned passage, and vehicles replaying navigation files.
#include "testsupport/ProgramRun.h"

#include "kyrx/image/Pixel.h"
#include "kyrx/image/TypedImage.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

// A flat grid of cols x rows cells of 5 m at (1000, 2000, -50), every cell
// holding the value.
std::string plain(int cols, int rows, int value)
{
    // The header puts the origin's height at -50, and the cell values count up from there: a value
    // of 1 is ground at -49 m, 47 is ground at -3 m. A grid of 250 x 100 cells spans x from 1000
    // to 2250 and y from 2000 to 2500, and waypoints have to lie in that range to have floor under
    // them.
    std::string grid = "BEGIN TARN 1.1\nCOLS_ROWS " + std::to_string(cols) + " " + std::to_string(rows) +
        "\nCELLSIZE 5\nSHAPE FULLGRID\nLOCAL_ORIGIN 1000 2000 -50\n";
    // Values are parted by white space alone. The break falls after cells 0, 25, 50 and so on, so
    // the first line holds a single value and the lines do not match the grid's rows.
    for (int i = 0; i < cols * rows; ++i) grid += std::to_string(value) + (i % 25 ? " " : "\n");
    return grid;
}

typedef kyrx::TypedImage<kyrx::Pixel<kyrx::RGB8>> Shot;

// The pixels that match, and the mean column of them.
struct Count {
    // Stays 0 when nothing matches, and so does the mean, which then looks like the left edge of
    // the picture. Check this number before trusting a comparison of columns.
    long pixels = 0;
    double meanColumn = 0;
};
// Walks the raster once, row by row, handing the three channels of each pixel to the predicate.
// The mean tells left from right in the picture, so a test can check the order of coloured parts
// without knowing exact positions.
Count count(const Shot& shot, const std::function<bool(int, int, int)>& match)
{
    const auto& raster = shot.GetRaster();
    const unsigned char* p = static_cast<const unsigned char*>(raster.raw());
    Count c;
    // The pointer moves on only in the inner loop and is never set back at a new row, so this
    // relies on rows of three-byte pixels that follow each other without padding.
    for (unsigned row = 0; row < raster.GetRows(); ++row)
        for (unsigned col = 0; col < raster.GetColumns(); ++col, p += 3)
            if (match(p[0], p[1], p[2])) {
                ++c.pixels;
                // Holds the sum of the columns until the loop is done; the division below turns it
                // into the mean and is skipped for zero matches.
                c.meanColumn += col;
            }
    if (c.pixels) c.meanColumn /= c.pixels;
    return c;
}

// The limits of red and blue leave a wide gap between them, so no pixel counts as both, and
// blended pixels along an edge count as neither.
bool red(int r, int g, int b) { return r > 150 && g < 40 && b < 40; }
bool blue(int r, int g, int b) { return b > 150 && r < 40 && g < 40; }

// The update comes first so that pending window work is done before the picture is taken. The
// image must be written before it is deleted, and deleting it frees the name for the next call.
// The file name is relative, and the tests read the pictures back from the work directory.
const char* const photo = R"(
proc photo {file} {
    update
    image create photo shot
    $::toglPath(main) takephoto shot
    shot write $file -format png
    image delete shot
}
)";

// A flat black floor and the route "route" through the waypoints, from time 1000.
void writeFloorAndRoute(ProgramRun& run, const std::vector<std::string>& waypoints)
{
    run.write("work/floor.tarn", plain(250, 100, 1));
    // Both ends of the height range are black, so the floor at -49 m is black whatever its exact
    // height, and bright pixels in a picture come from what is drawn over it.
    run.write("work/default.clut", "clut2.0\n-1000 0 0 0 255\n1000 0 0 0 255\ndone\n");
    std::string route = "<KY><Object type=\"NavigationPath\" label=\"route\" startTime=\"1000\">";
    // The position goes into the attribute as it stands, without escaping. An empty list gives a
    // route with no waypoints, which a caller can replace by writing route.kyx again.
    for (const std::string& w : waypoints) route += "<Waypoint position=\"" + w + "\"/>";
    run.write("work/route.kyx", route + "</Object></KY>");
}

// Checks the same half-sailed route twice: as numbers in the table's array, and as colours in a
// picture, where the order from left to right shows how far the marker has come.
TEST(RouteProgram, ARouteIsTabledAndDrawnWithItsMarkerHalfway)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    run.ownDisplay = true;
    writeFloorAndRoute(run, {"1100 2250 -40", "2100 2250 -40"});
    // The single leg is 1000 m long and takes 389.105 s, the 6 min 29 s expected in cell 1,4. The
    // clock is set to half of that after the start, 1194.55, so the marker stands midway. Cells
    // are keyed "row,column", and $::pathPlan(array) holds the name of the array, hence the upvar
    // to reach it. The 1500 ms wait lets the program work on the route before it is read and
    // photographed.
    run.write("kyronax/KyronaX.conf", whenReadyScript(500) + photo + R"(
whenReady {
    ky loadobject floor.tarn
    ky loadobject route.kyx
    kytime stop
    kytime set [expr {1000 + 389.105 / 2}]
    kytime stop
    after 1500 {
        puts "window [winfo exists .pathPlanning]"
        upvar #0 $::pathPlan(array) route
        foreach cell {1,2 1,3 1,4 1,9 3,1 3,9} { puts "cell $cell {$route($cell)}" }
        puts "dayRate [ky tellObject route dayRate]"
        puts "corridor [ky tellObject route corridor 50]"
        puts "startTime [ky tellObject route startTime]"
        photo shot.png
        ky exit
    }
}
)");
    ASSERT_EQ(run.run({}), 0) << run.out << run.err;
    EXPECT_NE(run.out.find("window 1"), std::string::npos) << run.out << run.err;
    // The braces are printed by the script around each value, so the padding inside them has to
    // match exactly, as in the two spaces before 000:06:29.
    for (const char* line : {"cell 1,2 {5.00}", "cell 1,3 {0.62}", "cell 1,4 {  000:06:29}", "cell 1,9 { $  160.80}",
                             "cell 3,1 {TOTAL}", "cell 3,9 { $  160.80}", "dayRate 0.3472", "corridor 50.00",
                             "startTime 1000.000000"})
        EXPECT_NE(run.out.find(line), std::string::npos) << line << "\n"
                                                         << run.out << run.err;
    Shot shot;
    ASSERT_NO_THROW(shot.Load(run.path("work/shot.png")));
    // The travelled half is grey, the rest green, the marker yellow between.
    const Count yellow = count(shot, [](int r, int g, int b) { return r > 150 && g > 150 && b < 60; });
    const Count green = count(shot, [](int r, int g, int b) { return g > 120 && r < 80 && b < 80; });
    // Grey asks for a middling red and for neighbouring channels less than 8 apart. The black
    // floor fails the first condition, the yellow marker and the green line fail the second.
    const Count grey = count(shot, [](int r, int g, int b) { return r > 100 && r < 160 && std::abs(r - g) < 8 && std::abs(g - b) < 8; });
    // These minimums also give the column checks below their meaning: with no grey pixels the mean
    // would be 0 and would pass as being left of the marker.
    EXPECT_GT(yellow.pixels, 20);
    EXPECT_GT(green.pixels, 50);
    EXPECT_GT(grey.pixels, 50);
    // The route runs from x = 1100 to x = 2100, west to east, so the part already travelled lies
    // to the left of the marker and the part ahead to its right.
    EXPECT_LT(grey.meanColumn, yellow.meanColumn);
    EXPECT_GT(green.meanColumn, yellow.meanColumn);
}

// Here the route comes in with the scene named on the command line, not through a later load, so
// the planning table appears while the main window is still starting up. The main view must
// nevertheless stay mapped, keep its place in the panes and be drawn.
TEST(RouteProgram, ARouteFromTheStartingSceneKeepsTheViewAndTablesItsTotal)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    run.ownDisplay = true;
    // Needed for the floor and the colour table; the scene below carries its own copy of the route
    // and does not refer to route.kyx.
    writeFloorAndRoute(run, {"1100 2250 -40", "2100 2250 -40"});
    const std::string routeElement = "<Object type=\"NavigationPath\" label=\"route\" startTime=\"1000\">"
                                     "<Waypoint position=\"1100 2250 -40\"/><Waypoint position=\"2100 2250 -40\"/>"
                                     "</Object>";
    run.write("work/scene.kyx", "<KY><Object filename=\"floor.tarn\"/>" + routeElement + "</KY>");
    // The first value of each table row is collected into a list. Neither waypoint has a label, so
    // their entries are empty and print as {}, followed by the total.
    run.write("kyronax/KyronaX.conf", whenReadyScript(500) + photo + R"(
whenReady {
    after 1000 {
        puts "mapped [winfo ismapped $::mainWindow] [winfo width $::mainWindow]"
        puts "panes [.pane panes]"
        set rows {}
        foreach item [.pathPlanning.view children {}] { lappend rows [lindex [.pathPlanning.view item $item -values] 0] }
        puts "rows $rows"
        photo shot.png
        ky exit
    }
}
)");
    ASSERT_EQ(run.run({"scene.kyx"}), 0) << run.out << run.err;
    EXPECT_EQ(run.err.find("out of bounds"), std::string::npos) << run.err;
    EXPECT_NE(run.out.find("mapped 1 "), std::string::npos) << run.out << run.err;
    // The line break in the expected text ends the list, so a further pane after the view would
    // fail the check. The row check below uses the same means to allow exactly three rows.
    EXPECT_NE(run.out.find("panes .pane.side .pane.view\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("rows {} {} TOTAL\n"), std::string::npos) << run.out;
    // The view is drawn: the route's green line over the black floor.
    Shot shot;
    ASSERT_NO_THROW(shot.Load(run.path("work/shot.png")));
    EXPECT_GT(shot.GetRaster().GetColumns(), 100u);
    const Count green = count(shot, [](int r, int g, int b) { return g > 120 && r < 80 && b < 80; });
    EXPECT_GT(green.pixels, 50);
}

// The route table shows what the path last wrote into its array: the path
// refills the array at its next drawing without a word to the table, and
// the rows shown follow, labels and all, as they do after an edit.
TEST(RouteProgram, TheRouteTableShowsTheCellsThePathWroteLast)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    // Called with no waypoints just for the floor and colour table. The helper cannot give
    // waypoints labels, so the route file is written anew below.
    writeFloorAndRoute(run, {});
    // The label is escaped for XML and has to reach the table as "start & go". Its spaces and
    // ampersand also test that the text survives the way through Tcl lists.
    run.write("work/route.kyx", "<KY><Object type=\"NavigationPath\" label=\"route\" startTime=\"1000\">"
                                "<Waypoint position=\"1100 2250 -40\" label=\"start &amp; go\"/>"
                                "<Waypoint position=\"1600 2250 -40\"/><Waypoint position=\"2100 2250 -40\"/>"
                                "</Object></KY>");
    // Two views of the same data are compared as strings: shown reads the first three values of
    // each row in the widget, cells reads columns 1 to 3 of the array until a row is absent. The
    // edit commits 10 to row 2, column 2. Tcl list indices start at 0, so that cell is read back
    // as [lindex [shown] 1 1].
    run.write("kyronax/KyronaX.conf", drivenProgramScript(300) + R"(
proc shown {} {
    update
    set rows {}
    foreach item [.pathPlanning.view children {}] {
        lappend rows [lrange [.pathPlanning.view item $item -values] 0 2]
    }
    return $rows
}
proc cells {} {
    upvar #0 $::pathPlan(array) route
    set rows {}
    for {set r 1} {[info exists route($r,1)]} {incr r} {
        lappend rows [list $route($r,1) $route($r,2) $route($r,3)]
    }
    return $rows
}
whenReady {
    set w $toglPath(main)
    ky loadobject floor.tarn
    ky loadobject route.kyx
    # The table is drawn before the path's first drawing, as in the idle
    # loop.
    update
    idles $w 5
    puts "loaded=[expr {[shown] eq [cells]}] [llength [shown]] [lindex [shown] 0 0]"
    # An edit in the table: the speed of the second waypoint.
    set ::pathPlanValue 10
    pathPlanCommit 2 2
    update
    idles $w 5
    puts "edited=[expr {[shown] eq [cells]}] [lindex [shown] 1 1]"
    ky exit
    $w idleCallBack
}
)");
    ASSERT_EQ(run.run({}), 0) << run.out << run.err;
    // Four rows are three waypoints and the total. The leading 1 in each line says that widget and
    // array agreed, which must hold both after loading and after the edit.
    EXPECT_EQ("", unmetNamedLines(run.out, {{"loaded", "1 4 start & go"}, {"edited", "1 10.00"}})) << run.out << run.err;
}

// Drives the view with synthetic mouse events and reads the result back from the route itself.
// Every step builds on the width the one before it left, so the order of the drags matters.
TEST(RouteProgram, PressesOnASelectedRoutesEdgesAndHandlesDragTheCorridorAndWaypoints)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    run.ownDisplay = true;
    // Legs heading east along y = 2250; the corridor edges lie 100 m north
    // (left) and south (right) of them.
    writeFloorAndRoute(run, {"1100 2250 -40", "1600 2250 -40", "2100 2250 -40"});
    // The click at y = 2600 lies beyond the floor, which ends at 2500, and so hits nothing. State
    // 256 marks button 1 as held, without which a motion is no drag. dragEdge asks for the present
    // width each time because the edge has moved: at width 100 the north edge is gripped at y =
    // 2350, after widening further out. Window y grows downwards, so -20 * side moves either edge
    // outwards. The grips at 1350 and 1850 lie midway along the legs, away from the waypoint
    // handles.
    run.write("kyronax/KyronaX.conf", whenReadyScript(500) + R"(
# The window position of a scene point.
proc at {x y} {
    lassign [$::toglPath(main) plotPoint world $x $y -40] sx sy
    return [list [expr {round($sx)}] [expr {round($sy)}]]
}
# Presses a second apart, so that none makes a double click.
set ::t 100000
proc press {x y} {
    set w $::toglPath(main)
    event generate $w <Motion> -x $x -y $y
    event generate $w <ButtonPress-1> -x $x -y $y -time [incr ::t 1000]
}
proc release {x y} {
    event generate $::toglPath(main) <ButtonRelease-1> -x $x -y $y -state 256 -time [incr ::t 10]
    update
}
proc click {x y} { press $x $y; release $x $y }
proc drag {x y dx dy} {
    press $x $y
    for {set i 1} {$i <= 4} {incr i} {
        event generate $::toglPath(main) <Motion> -x [expr {$x + $dx * $i / 4}] -y [expr {$y + $dy * $i / 4}] -state 256
        update
    }
    release [expr {$x + $dx}] [expr {$y + $dy}]
}
proc corridor {} { return [ky tellObject route corridor] }
# Drags the north edge at x up, or the south edge down, by 20 pixels.
proc dragEdge {x side} {
    set c [corridor]
    lassign [at $x [expr {2250 + $side * $c}]] sx sy
    drag $sx $sy 0 [expr {-20 * $side}]
}
proc waypoints {} {
    ky savescene saved.kyx [pwd]
    set f [open saved.kyx]; set text [read $f]; close $f
    return [regexp -all -inline {position="[^"]*"} $text]
}
whenReady {
    ky loadobject floor.tarn
    ky loadobject route.kyx
    ky widgets off
    ky tellObject route edit 1
    ky posable set Window.main s [expr {[ky posable get Window.main s] * 3}]
    after 1500 {
        # Nothing, then the route: it is selected.
        click {*}[at 1350 2600]
        click {*}[at 1350 2250]
        puts "start=[corridor]"
        dragEdge 1350 1
        puts "north=[corridor]"
        dragEdge 1350 1
        puts "again=[corridor]"
        dragEdge 1850 -1
        puts "south=[corridor]"
        # A waypoint's handle drags the waypoint and leaves the corridor.
        drag {*}[at 2100 2250] 0 15
        puts "handle=[corridor] [waypoints]"
        dragEdge 1350 1
        puts "after=[corridor]"
        ky exit
    }
}
)");
    ASSERT_EQ(run.run({}), 0) << run.out << run.err;
    auto lines = namedLines(run.out, '=');
    ASSERT_EQ(lines["start"], "100.00") << run.out << run.err;
    // Each drag outwards widens the corridor by some metres.
    double last = 100;
    for (const char* step : {"north", "again", "south"}) {
        // A step whose line is absent or empty reads as 0 and fails the comparison, since the
        // width before it is at least 100.
        const double width = std::atof(lines[step].c_str());
        EXPECT_GT(width, last + 5) << step << "\n" << run.out;
        last = width;
    }
    // The line holds the width, a space and then the saved positions. The part before the first
    // space must equal the width after the south drag, character for character.
    const std::string handle = lines["handle"];
    EXPECT_EQ(handle.substr(0, handle.find(' ')), lines["south"]) << handle;
    EXPECT_NE(handle.find("position=\"1600 2250 -40\""), std::string::npos) << handle;
    EXPECT_EQ(handle.find("position=\"2100 2250 -40\""), std::string::npos) << "the third moved\n" << handle;
    // The width to beat is still the one from the south drag. This shows that the edge can be
    // gripped again after a waypoint has been dragged.
    EXPECT_GT(std::atof(lines["after"].c_str()), last + 5) << run.out;
}

// Takes three pictures of the same ground: low water without a route, the same time with a route,
// and high water. The clock is the same for the first two, so the blue in the second is owed to
// the route.
TEST(RouteProgram, TerrainTakesTheTideNowAndAtThePlannedPassage)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    run.ownDisplay = true;
    // The floor lies at -3 m; the water at -10 m at time 100 and +5 m at 1100.
    run.write("work/floor.tarn", plain(100, 80, 47));
    // With the origin at -50, 40 and 55 give water at -10 m and +5 m, below and above the ground
    // at -3 m. Blue needs a value of -5 or less, which neither the ground's own -3 nor the water's
    // +5 reaches; the ground counted from the high water surface, -3 - 5 = -8, does.
    run.write("work/low.tarn", plain(100, 80, 40));
    run.write("work/high.tarn", plain(100, 80, 55));
    // Dry ground (its own height) is red, ground under water blue.
    run.write("work/default.clut", "clut2.0\n-30 0 0 255 255\n-5 0 0 255 255\n-4.9 255 0 0 255\n10 255 0 0 255\ndone\n");
    run.write("work/tide.kyx", "<KY><Object type=\"Tide\" label=\"tide\"/>"
                               "<Timestep time=\"100\" filename=\"low.tarn\"/>"
                               "<Timestep time=\"1100\" filename=\"high.tarn\"/></KY>");
    // The route crosses the floor from x = 1000 on, from time 700 on.
    run.write("work/route.kyx", "<KY><Object type=\"NavigationPath\" label=\"route\" startTime=\"100\" "
                                "defaultSpeed=\"0.5\" corridorWidth=\"40\">"
                                "<Waypoint position=\"700 2200 0\"/><Waypoint position=\"1700 2200 0\"/>"
                                "</Object></KY>");
    // The tide object is hidden so that its own surface does not cover the terrain whose colours
    // are counted. The pictures are nested in after scripts, so each change gets 1500 ms before it
    // is photographed, and the next change cannot come before the picture is taken.
    run.write("kyronax/KyronaX.conf", whenReadyScript(500) + photo + R"(
whenReady {
    ky loadobject floor.tarn
    ky loadobject tide.kyx
    ky tellObject tide hide
    kytime stop; kytime set 110; kytime stop
    after 1500 {
        photo dry.png
        ky loadobject route.kyx
        after 1500 {
            photo route.png
            kytime stop; kytime set 1090; kytime stop
            after 1500 {
                photo high.png
                ky exit
            }
        }
    }
}
)");
    ASSERT_EQ(run.run({}), 0) << run.out << run.err;
    Shot dry, route, high;
    ASSERT_NO_THROW(dry.Load(run.path("work/dry.png")));
    ASSERT_NO_THROW(route.Load(run.path("work/route.png")));
    ASSERT_NO_THROW(high.Load(run.path("work/high.png")));
    EXPECT_GT(count(dry, red).pixels, 5000) << "at low water the ground is dry";
    EXPECT_LT(count(dry, blue).pixels, 100);
    // Along the route the tide of the passage time (high water) holds.
    const long band = count(route, blue).pixels;
    // At 0.5 m/s the 300 m to the floor's edge take 600 s, giving the passage at time 700, and the
    // far edge at x = 1500 is reached at 1700, after the last tide step. The colour along the
    // route thus belongs to later water than the clock's 110.
    EXPECT_GT(band, 500);
    EXPECT_GT(count(route, red).pixels, 2 * band) << "away from the route the water is still low";
    EXPECT_GT(count(high, blue).pixels, 5000) << "at high water the ground is under water";
    EXPECT_LT(count(high, red).pixels, 100);
}

// Two objects without a common file share the test: one is placed by its scene and photographed,
// the other is moved by its navigation file and checked through the clock and its info text.
TEST(RouteProgram, VehiclesReplayTheirNavigationAndAreDrawnInTheirShapes)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    run.ownDisplay = true;
    run.write("work/floor.tarn", plain(100, 80, 1));
    run.write("work/default.clut", "clut2.0\n-1000 0 0 0 255\n1000 0 0 0 255\ndone\n");
    std::string track;
    // One record a minute from 10:00:00 to 10:19:00, with minutes below ten padded by a zero. The
    // counter supplies the last digits of the latitude, which climbs from 41.5100 to 41.5119.
    for (int i = 0; i < 20; ++i)
        track += "12.5, 0, 10:" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ":00, 3, 41.5" +
            std::to_string(100 + i) + ", -70.7,\n";
    // Three lines the replay has to pass over: one that is no record, one an hour earlier on the
    // same day, and one cut short. The earlier record has depth 12, so the 12.5 m expected below
    // shows that it was not taken.
    track += "bad line\n12, 0, 09:00:00, 3, 41.5, -70.7,\n1, 2\n";
    run.write("work/track.txt", track);
    run.write("work/scene.kyx", "<KY><Object type=\"Vip\" label=\"torpedo\" local_origin=\"1250 2200 -40\" "
                                "width=\"20\" length=\"120\" height=\"20\"/></KY>");
    // The second object names a file that is never written. The message about it is expected, and
    // the program must still replay the first object and exit with 0.
    run.write("work/auv.kyx", "<KY><Object type=\"Vip\" label=\"auv\" datafile=\"track.txt\" datatype=\"Remus\"/>"
                              "<Object type=\"Vip\" label=\"gone\" datafile=\"none.txt\" datatype=\"Remus\"/></KY>");
    // The torpedo is photographed before the second scene is loaded, so the picture holds no other
    // vehicle.
    run.write("kyronax/KyronaX.conf", whenReadyScript(500) + photo + objectInfoScript() + R"(
whenReady {
    ky loadobject floor.tarn
    ky loadobject scene.kyx
    after 1500 {
        photo torpedo.png
        ky loadobject auv.kyx
        after 3000 {
            puts "clock [expr {round([kytime get])}]"
            puts [objectInfo auv]
            ky exit
        }
    }
}
)");
    ASSERT_EQ(run.run({}), 0) << run.out << run.err;
    // The last record: 10:19:00 of day 3; the clock follows the replay.
    EXPECT_NE(run.out.find("clock " + std::to_string(3 * 86400 + 10 * 3600 + 19 * 60)), std::string::npos)
        << run.out << run.err;
    EXPECT_NE(run.out.find("Sub-class: TORPEDO"), std::string::npos) << run.out;
    // The backslashes before the brackets are part of the expected output, not just C++ escaping.
    EXPECT_NE(run.out.find("\\[Depth\\]    12.5 m"), std::string::npos) << run.out;
    EXPECT_NE(run.err.find("Vip: error opening datafile: "), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("is not a navigation record"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("goes back in time"), std::string::npos) << run.err;
    Shot shot;
    ASSERT_NO_THROW(shot.Load(run.path("work/torpedo.png")));
    // The torpedo: a pale cyan ellipsoid, longer (north-south) than wide.
    const Count body = count(shot, [](int r, int g, int b) { return g > 120 && b > 120 && r < g - 40; });
    // Red must lie more than 40 below green, which rules out white and grey, and the black floor
    // fails the brightness limits.
    EXPECT_GT(body.pixels, 200);
}

} // namespace

namespace {

// The key P over the view starts a route: the object list shows it under its
// label from the moment it is listed, and its first waypoint lies under the
// middle of the view.
TEST(RouteProgram, TheKeyPStartsARouteListedAsNavpath)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    writeFlatGrid(run);
    // The route is saved and its first waypoint compared with the view's position to within 0.01,
    // then checked to lie inside x 500 to 600 and y 600 to 700. The close in the line that reads
    // the file returns an empty string, so it adds nothing to the text.
    run.write("kyronax/KyronaX.conf", whenReadyScript(300) + viewDrivingScript() + R"(
whenReady {
    set w $toglPath(main)
    set tree $objframe.objects.listframe.objTree
    takeFocus $w
    event generate $w <KeyPress> -keysym P -x 50 -y 50
    event generate $w <KeyRelease> -keysym P -x 50 -y 50
    update
    idles $w 2
    update
    set listed {}
    foreach item [$tree children {}] { lappend listed [$tree item $item -text] [$tree set $item class] }
    puts "listed=$listed"
    puts "named=[ky tellObject navpath getName]"
    # The route starts under the middle of the view, over the grid.
    lassign [ky posable get Window.main xyz] vx vy
    ky savescene [file join [pwd] route.kyx] {}
    set saved [read [set f [open route.kyx]]][close $f]
    regexp {<Waypoint position="([^"]*)\"} $saved all first
    lassign $first x y z
    puts "first=[expr {abs($x - $vx) < 0.01 && abs($y - $vy) < 0.01}] [expr {$x > 500 && $x < 600 && $y > 600 && $y < 700}] $z"
    ky exit
    $w idleCallBack
}
)");
    ASSERT_EQ(run.run({"g.tarn"}, 60), 0) << run.out << run.err;
    // The list line gives a label and a class for each object in turn, so the route has to follow
    // the grid and nothing else may be listed between them.
    EXPECT_EQ("", unmetNamedLines(run.out, {{"listed", "g_tarn Tarn navpath NavigationPath"},
                                            {"named", ".Posable.Object.navpath"},
                                            {"first", "1 1 2"}}))
        << run.out << run.err;
}

} // namespace
