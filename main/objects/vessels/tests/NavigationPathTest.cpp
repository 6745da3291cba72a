// Planned routes: legs, times, costs, the corridor, the planned time at a
// point, the marker, wrapper edits, the route table and the Tcl words, and
// the scene XML of a path.
#include "testsupport/KyTestSupport.h"
#include "testsupport/ReportCatcher.h"

#include "engine/pose/TranslatableWrapper.h"
#include "objects/vessels/NavigationPath.h"

#include "kyrx/testsupport/CommandOutput.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>

namespace {

// The interface's route table as recording procedures.
const char* const tableStubs = R"(
set tableCalls {}
proc newNavPath {address name} { lappend ::tableCalls [list newNavPath $address $name] }
proc .pathPlanning.table args { lappend ::tableCalls $args }
proc paneForget args {}
proc panePack args {}
)";

// Fixture for a scene with route paths and recorded calls to the route table. Tests change a path
// directly or through Tcl words, then read back its waypoints, its route array through cell, and
// the commands it sent to the table through tableCalls.
class RoutePath : public KyFixture {
protected:
    // The base fixture comes first because the stubs are run in its interpreter. They must be
    // defined before a test makes a path, or the path's calls to the table would find no
    // procedures and leave no record.
    void SetUp() override
    {
        KyFixture::SetUp();
        run(tableStubs);
    }
    // The label matters to the callers: it is the name by which "ky tellObject route ..." finds
    // the path.
    NavigationPath* newPath(const std::string& label = "route")
    {
        NavigationPath* p = add<NavigationPath>(label);
        return p;
    }
    // A cell of the scene's path's route array.
    std::string cell(int r, int c)
    {
        // The path is taken from the scene, not from the test, so a cell always belongs to the
        // path the scene currently holds.
        NavigationPath* path = dynamic_cast<NavigationPath*>(scene->GetNavPath());
        if (!path) return "<no path>";
        // The array name is fully qualified, so the lookup works from the global level. A cell
        // that was never written gives null and becomes "<unset>", which keeps it apart from a
        // cell that was written empty.
        const char* v = Tcl_GetVar2(interp, path->tableArray().c_str(),
                                    (std::to_string(r) + "," + std::to_string(c)).c_str(), TCL_GLOBAL_ONLY);
        return v ? v : "<unset>";
    }
    // A waypoint after the last one (planned times outrun the times given).
    static void append(NavigationPath* p, double x, double y, double z = 0)
    {
        // Waypoints are placed by time. A 1000 m leg at the default 2.57 m/s takes 389 s, so small
        // made-up times would fall before the planned time of the last waypoint; 60 s past the end
        // time is always after it.
        p->insert(p->empty() ? 0 : p->getEndTime() + 60, x, y, z);
    }
    // The stubs set the variable to an empty list, so there is a string to return even before the
    // first call.
    std::string tableCalls() { return Tcl_GetVar(interp, "tableCalls", TCL_GLOBAL_ONLY); }
};

// Follows one leg through the whole chain: waypoint values, table calls, formatted cells, and then
// the Tcl words that change rates, corridor and start time.
TEST_F(RoutePath, TwoWaypointsAThousandMetresApartAreTimedCostedAndTabled)
{
    NavigationPath* path = newPath();
    EXPECT_EQ(scene->GetNavPath(), path);
    path->insert(1000, 0, 0, 2);
    // The time 1001 only puts this waypoint after the first. Its planned time is then worked out
    // from the leg: 1000 m / 2.57 m/s = 389.105 s, so the path ends at 1389.105.
    path->insert(1001, 1000, 0, 2);
    ASSERT_EQ(path->waypointCount(), 2);
    WaypointNode* first = path->waypointAt(1);
    WaypointNode* second = path->waypointAt(2);
    EXPECT_FLOAT_EQ(first->legLength, 1000);
    EXPECT_NEAR(first->legTime, 389.105, 1e-3);
    // Fuel cost is rate x time x speed squared, 0.01 x 389.105 x 6.6049 = 25.70, and the day rate
    // adds 0.3472 x 389.105 = 135.10. Together they are the 160.80 of the table.
    EXPECT_NEAR(first->legCost, 0.01 * 389.105 * 2.57 * 2.57 + 0.3472 * 389.105, 1e-3);
    // Headings are kept in degrees counterclockwise from the x axis, so east is 0 here, while the
    // table shows the compass course 90.
    EXPECT_EQ(first->heading, 0);
    EXPECT_NEAR(path->getEndTime(), 1000 + 389.105, 1e-3);
    EXPECT_NEAR(path->getTotalDistance(), 1000, 1e-9);
    // Leg values belong to the waypoint where the leg starts, so the last waypoint has none.
    EXPECT_EQ(second->legLength, 0);

    // The table: the interface was asked for it once, then the array filled.
    EXPECT_NE(tableCalls().find("newNavPath"), std::string::npos) << tableCalls();
    // Each recorded call is one element of a Tcl list, so finding two side by side also checks
    // that nothing came between them.
    EXPECT_NE(tableCalls().find("{insert rows 1 1} {tag row oddRow 1}"), std::string::npos) << tableCalls();
    EXPECT_NE(tableCalls().find("{insert rows 2 1} {tag row evenRow 2} {set 2,0 2}"), std::string::npos)
        << tableCalls();
    ASSERT_EQ(run("ky tellObject route refresh"), TCL_OK) << result;
    // Cells are converted for display: 2.57 m/s is 5.00 knots, 1000 m is 0.62 statute miles, and
    // 389 s is 6 minutes 29 seconds.
    EXPECT_EQ(cell(1, 2), "5.00");
    EXPECT_EQ(cell(1, 3), "0.62");
    EXPECT_EQ(cell(1, 4), "  000:06:29");
    EXPECT_EQ(cell(1, 5), "90.00");
    EXPECT_EQ(cell(1, 9), " $  160.80");
    EXPECT_EQ(cell(2, 3), "");
    EXPECT_EQ(cell(2, 5), "");
    // The totals stand in the row after the last waypoint, so with two waypoints they are in row
    // 3.
    EXPECT_EQ(cell(3, 1), "TOTAL");
    EXPECT_EQ(cell(3, 3), "0.62");
    EXPECT_EQ(cell(3, 9), " $  160.80");
    // Without a projection y and x are the latitude and the longitude.
    EXPECT_EQ(cell(2, 7), "00`00'00.00\"N");
    EXPECT_EQ(cell(2, 8), "1000`00'00.00\"E");

    ASSERT_EQ(run("ky tellObject route dayRate"), TCL_OK);
    EXPECT_EQ(result, "0.3472");
    // A word with a value sets it and answers the new value; without one it only answers. The leg
    // costs are recomputed at once, with no refresh in between.
    ASSERT_EQ(run("ky tellObject route fuelRate 0.02"), TCL_OK);
    EXPECT_EQ(result, "0.0200");
    EXPECT_NEAR(first->legCost, 0.02 * 389.105 * 2.57 * 2.57 + 0.3472 * 389.105, 1e-3);
    ASSERT_EQ(run("ky tellObject route corridor 50"), TCL_OK);
    EXPECT_EQ(result, "50.00");
    // The corridor value is the distance to each side, not the full width: 50 puts the corners at
    // y = 50 and y = -50. Left is seen along the leg, so for a leg going east it is the larger y.
    EXPECT_NEAR(first->leftCorner[1], 50, 1e-4);
    EXPECT_NEAR(second->rightCorner[1], -50, 1e-4);
    // A new start time moves the whole plan and leaves the leg times alone: 2000 + 389.105 =
    // 2389.105.
    ASSERT_EQ(run("ky tellObject route startTime 2000"), TCL_OK);
    EXPECT_EQ(result, "2000.000000");
    EXPECT_NEAR(path->getEndTime(), 2389.105, 1e-3);

    // Halfway along the leg the planned time is the mean of its two times.
    EXPECT_NEAR(path->getTimeAt(kyrx::Point<double>(500, 0, 0)), (2000 + path->getEndTime()) / 2, 1e-3);
    ASSERT_EQ(run("ky tellObject route list"), TCL_OK);
    EXPECT_NE(result.find("connectToTable updateFromTable refresh dayRate fuelRate startTime corridor "), std::string::npos)
        << result;
}

// The route array is the path's own, in the table's namespace, whatever
// its label: a path labelled like a global of the interface writes nothing
// there, and no label names a variable outside the namespace.
TEST_F(RoutePath, TheRouteArrayIsThePathsOwnWhateverItsLabel)
{
    // Gives the interface's globals known values, so that a path writing to a variable named after
    // its label would be noticed.
    run("set toglPath(main) .main; set mainWindow .main");
    NavigationPath* path = newPath("toglPath");
    append(path, 0, 0);
    append(path, 1000, 0);
    ASSERT_EQ(run("ky tellObject toglPath refresh"), TCL_OK) << result;
    ASSERT_EQ(run("array names toglPath"), TCL_OK);
    EXPECT_EQ(result, "main");
    const std::string array = path->tableArray();
    // A search that may only match at position 0 is a test for the prefix.
    EXPECT_EQ(array.rfind("::pathPlanning::", 0), 0u) << array;
    EXPECT_NE(tableCalls().find("newNavPath " + path->getAddress()->getAddress() + " " + array), std::string::npos)
        << tableCalls();
    EXPECT_EQ(cell(1, 2), "5.00");
    EXPECT_EQ(cell(3, 1), "TOTAL");

    // These labels try a plain global's name, namespace separators, array parentheses and a space,
    // an absolute name, and text that already looks like an escape.
    for (const char* label : {"mainWindow", "a::b(c) d", "::env", "%41"}) {
        path->SetLabel(label);
        const std::string named = path->tableArray();
        // 16 is the length of "::pathPlanning::". After it, the first of these characters, if
        // there is one, must be a percent sign. For "mainWindow" neither search finds anything,
        // and the two results are equal as well.
        EXPECT_EQ(named.find_first_of("():% ", 16), named.find('%')) << named;
        // The array is filled by a direct call, since a label with spaces or parentheses would
        // have to be quoted to name the path in a Tcl command.
        ASSERT_TRUE(path->fillTclArray(interp)) << label;
        ASSERT_EQ(run("namespace eval ::pathPlanning {info vars}"), TCL_OK);
        EXPECT_NE(result.find(named.substr(16)), std::string::npos) << label << ": " << result;
        // A waypoint without a label leaves its label cell empty; "<unset>" here would mean that
        // the array was filled under another name.
        EXPECT_EQ(cell(1, 1), "") << label;
        EXPECT_EQ(cell(3, 1), "TOTAL") << label;
    }
    // The path still carries the last label of the loop. Escaping the percent sign itself keeps a
    // label that looks like an escape from sharing an array with a label that was really escaped.
    EXPECT_NE(path->tableArray(), "::pathPlanning::%41") << "the % is written as %25";
    ASSERT_EQ(run("list $mainWindow [info exists ::env(1,1)] [array names toglPath]"), TCL_OK);
    EXPECT_EQ(result, ".main 0 main");
}

// The route goes 1000 m east, then 1000 m north, with the default corridor of 100 m to each side.
// A point gets the time of its foot on the leg whose rectangle holds it, and NAN outside them.
TEST_F(RoutePath, PlannedTimesAtPointsFollowTheCorridorRectangles)
{
    NavigationPath* path = newPath();
    EXPECT_TRUE(std::isnan(path->getTimeAt(kyrx::Point<double>(0, 0, 0))));
    path->insert(0, 0, 0, 0);
    // A lone waypoint: heading 0, no leg, corners north and south of it.
    WaypointNode* lone = path->waypointAt(1);
    EXPECT_EQ(lone->heading, 0);
    EXPECT_EQ(lone->legTime, 0);
    EXPECT_NEAR(lone->leftCorner[1], 100, 1e-4);
    EXPECT_NEAR(lone->rightCorner[1], -100, 1e-4);
    // Even the waypoint's own position has no planned time, because a single waypoint spans no leg
    // and so no rectangle.
    EXPECT_TRUE(std::isnan(path->getTimeAt(kyrx::Point<double>(0, 0, 0))));
    append(path, 1000, 0);
    append(path, 1000, 1000);
    const double t1 = path->getHead()->next->time, t2 = path->getEndTime();
    // A point 50 m behind the start gets the start time rather than an earlier one, and 99 m to
    // the side counts where 101 m does not. The far end of the last leg is already outside.
    struct Case {
        double x, y, expected;
    } cases[] = {
        {0, 0, 0},
        {500, 0, t1 / 2},
        {-50, 0, 0},
        {0, 101, NAN},
        {500, 99, t1 / 2},
        {1000, 0, t1},
        {1000, 500, (t1 + t2) / 2},
        {1000, 1000, NAN},
        {1000, 1100.5, NAN},
    };
    for (const Case& c : cases) {
        const double t = path->getTimeAt(kyrx::Point<double>(c.x, c.y, 0));
        // NAN is unequal to everything, itself included, so the expected misses need a check of
        // their own.
        if (std::isnan(c.expected))
            EXPECT_TRUE(std::isnan(t)) << c.x << " " << c.y << " " << t;
        else
            EXPECT_NEAR(t, c.expected, 1e-3) << c.x << " " << c.y;
    }
    // The bend's corners lie on its bisector at the mitre distance.
    WaypointNode* bend = path->waypointAt(2);
    // The bisector of an east leg and a north leg runs at 45 degrees, so each corner is 100 m off
    // in both x and y, which is 141.4 m from the waypoint.
    EXPECT_NEAR(bend->leftCorner[0], 900, 1e-3);
    EXPECT_NEAR(bend->leftCorner[1], 100, 1e-3);
    EXPECT_NEAR(bend->rightCorner[0], 1100, 1e-3);
    EXPECT_NEAR(bend->rightCorner[1], -100, 1e-3);
    // A grid of times is filled once per corridor change.
    double times[4];
    int stamp = -1;
    // The stamp of -1 differs from the change count, so the grid is filled and the stamp brought
    // up to date. Entry 1 lies 500 m along the first leg; entry 2 lies 500 m to its side and gets
    // NAN.
    path->updateTimes(times, nullptr, 500, 2, 2, stamp);
    EXPECT_EQ(stamp, path->getChangeCount());
    EXPECT_NEAR(times[1], t1 / 2, 1e-3);
    EXPECT_TRUE(std::isnan(times[2]));
    // A mark that a refill would overwrite: with the stamp equal to the change count, the second
    // call must leave it.
    times[1] = -1;
    path->updateTimes(times, nullptr, 500, 2, 2, stamp);
    EXPECT_EQ(times[1], -1);
}

// Before the start the marker waits at the first waypoint, and after the end at the last. The
// final step sets the clock back to a quarter of the leg, so the position must come from the time
// given and not from earlier steps.
TEST_F(RoutePath, TheMarkerFollowsSceneTimeAlongTheRoute)
{
    NavigationPath* path = newPath();
    path->insert(100, 0, 0, 0);
    path->insert(101, 0, 1000, 0);
    const double end = path->getEndTime();
    path->Idle(50);
    EXPECT_EQ(path->getVesselX(), 0);
    EXPECT_EQ(path->getVesselY(), 0);
    // The marker's course is a compass course: 0 for this leg to the north, where a waypoint's
    // heading would be 90.
    EXPECT_FLOAT_EQ(path->getVesselCourse(), 0);
    path->Idle((100 + end) / 2);
    EXPECT_NEAR(path->getVesselY(), 500, 1e-3);
    path->Idle(end + 10);
    EXPECT_NEAR(path->getVesselY(), 1000, 1e-3);
    path->Idle(100 + (end - 100) / 4);
    EXPECT_NEAR(path->getVesselY(), 250, 1e-2);
}

TEST_F(RoutePath, WrappersInsertDeleteAndMoveWaypoints)
{
    NavigationPath* path = newPath();
    path->insert(0, 0, 0, 0);
    TranslatableWrapper wrapper(nullptr, "handle");
    wrapper.setNumDimensions(1);
    // Wrapper indices count waypoints from 1, as waypointAt does.
    wrapper.setIndex(1, 0);
    // After a lone waypoint: speed x 60 / 1.414 away on the diagonal.
    ASSERT_TRUE(path->insertValue(&wrapper, 0, 0));
    ASSERT_EQ(path->waypointCount(), 2);
    const double d = 2.57 * 60 / 1.414;
    EXPECT_NEAR(path->waypointAt(2)->x(), d, 1e-3);
    EXPECT_EQ(path->getSelectedIndex(), 1);
    // Before the first: mirrored through it; between: the midpoint.
    ASSERT_TRUE(path->insertValue(&wrapper, 1, 0));
    EXPECT_NEAR(path->waypointAt(1)->x(), -d, 1e-3);
    wrapper.setIndex(2, 0);
    ASSERT_TRUE(path->insertValue(&wrapper, 0, 0));
    ASSERT_EQ(path->waypointCount(), 4);
    EXPECT_NEAR(path->waypointAt(3)->x(), d / 2, 1e-3);
    wrapper.setIndex(9, 0);
    EXPECT_FALSE(path->insertValue(&wrapper, 0, 0));
    EXPECT_FALSE(path->deleteValue(&wrapper, 0));

    // Deleting down to one waypoint, which stays.
    wrapper.setIndex(1, 0);
    // Index 1 names whichever waypoint is first at the moment, so repeated deletions take four
    // waypoints down to one, and the fourth attempt is refused.
    const int rows = path->getNextRow();
    ASSERT_TRUE(path->deleteValue(&wrapper, 0));
    EXPECT_EQ(path->getNextRow(), rows - 1);
    EXPECT_NE(tableCalls().find("{delete rows 3 1}"), std::string::npos) << tableCalls();
    EXPECT_TRUE(path->deleteValue(&wrapper, 0));
    EXPECT_TRUE(path->deleteValue(&wrapper, 0));
    EXPECT_FALSE(path->deleteValue(&wrapper, 0));
    ASSERT_EQ(path->waypointCount(), 1);
    // The waypoint that stays had a leg until its neighbour went, so its leg values and the totals
    // must be cleared as well.
    EXPECT_EQ(path->waypointAt(1)->legLength, 0);
    EXPECT_EQ(path->getTotalDistance(), 0);
    EXPECT_EQ(path->getTotalCost(), 0);
}

// An edit names an array and a cell in it; the path reads the value there and converts it from the
// table's units. Cells that name no waypoint or column, and values that cannot be used, change
// nothing.
TEST_F(RoutePath, TableEditsComeBackThroughUpdateFromTable)
{
    NavigationPath* path = newPath();
    append(path, 0, 0);
    append(path, 0, 1000);
    append(path, 1000, 1000);
    ASSERT_EQ(run("ky tellObject route refresh"), TCL_OK);
    EXPECT_EQ(cell(1, 5), "0.00");
    EXPECT_EQ(cell(2, 5), "90.00");
    EXPECT_EQ(cell(4, 1), "TOTAL");
    EXPECT_EQ(cell(3, 3), "");
    struct Case {
        const char* index;
        const char* value;
    } edits[] = {{"2,2", "10"}, {"1,5", "300"}, {"1,1", "start"}, {"2,1", ""}, {"3", "7"}, {"9,2", "7"}, {"3,2", "fast"},
                 // A speed that is not above zero, or not finite, gives no leg time or cost.
                 {"3,2", "0"}, {"3,2", "-3"}, {"3,2", "1e309"}, {"3,2", "nan"}, {"3,8", "-1e309"},
                 // Numbers past what a waypoint's speed, leg length or heading holds.
                 {"3,2", "1e308"}, {"2,3", "1e300"}, {"2,5", "-1e300"}};
    for (const Case& e : edits) {
        // The edits go through an array of the test's own, as the word takes the array's name as
        // an argument. A refused edit still answers TCL_OK, so only the waypoints tell whether it
        // took effect.
        Tcl_SetVar2(interp, "edit", e.index, e.value, TCL_GLOBAL_ONLY);
        ASSERT_EQ(run(std::string("ky tellObject route updateFromTable edit ") + e.index), TCL_OK) << result;
    }
    EXPECT_NEAR(path->waypointAt(2)->speed, 5.139, 1e-3);
    // Compass 300 becomes 90 - 300 = -210, and adding 360 gives a heading of 150.
    EXPECT_NEAR(path->waypointAt(1)->heading, 150, 1e-4);
    EXPECT_EQ(path->waypointAt(1)->label, "start");
    EXPECT_FALSE(path->waypointAt(2)->hasLabel());
    // 1e309 overflows a double to infinity, while 1e308 is a finite double but too large for a
    // float. Both are refused, and the default speed stands.
    EXPECT_FLOAT_EQ(path->waypointAt(3)->speed, 2.57f);
    EXPECT_TRUE(std::isfinite(path->waypointAt(2)->legLength)) << path->waypointAt(2)->legLength;
    EXPECT_TRUE(std::isfinite(path->waypointAt(2)->heading)) << path->waypointAt(2)->heading;
    EXPECT_EQ(path->waypointAt(3)->x(), 1000);
    // Positions: without a projection, latitude is y and longitude x.
    Tcl_SetVar2(interp, "edit", "3,7", "250", TCL_GLOBAL_ONLY);
    ASSERT_EQ(run("ky tellObject route updateFromTable edit 3,7"), TCL_OK);
    EXPECT_EQ(path->waypointAt(3)->y(), 250);
    ASSERT_EQ(run("ky tellObject route refresh"), TCL_OK);
    EXPECT_EQ(cell(1, 1), "start");
    EXPECT_EQ(cell(2, 2), "10.00");
    // The typed course 300 lasts only until the refresh: the first leg still runs north, so its
    // cell is 0.00 again, while the typed speed and label are kept.
    EXPECT_EQ(cell(1, 5), "0.00") << "refresh recomputes headings from the positions";
}

TEST_F(RoutePath, FormatsOfTheTable)
{
    // 3725.9 s is 1 hour, 2 minutes and 5.9 seconds; the fraction is cut off, not rounded.
    EXPECT_EQ(NavigationPath::formatSeconds(3725.9), "  001:02:05");
    EXPECT_EQ(NavigationPath::formatSeconds(0), "  000:00:00");
    // A leg at speed 0 takes forever: no hours to show.
    EXPECT_EQ(NavigationPath::formatSeconds(INFINITY), "  ***:**:**");
    EXPECT_EQ(NavigationPath::formatSeconds(NAN), "  ***:**:**");
    NavigationPath* path = newPath();
    append(path, 0, 0);
    append(path, -1000, 1000);
    append(path, -1000, 1000 + 1609.344);
    ASSERT_EQ(run("ky tellObject route refresh"), TCL_OK);
    // The leg to the northwest has heading 135, and 90 - 135 = -45 is shown as 315. The next leg
    // of 1609.344 m is exactly one statute mile.
    EXPECT_EQ(cell(1, 5), "315.00");
    EXPECT_EQ(cell(2, 3), "1.00");
    // A waypoint without a label is called by its number.
    EXPECT_EQ(path->getWaypointLabel(path->waypointAt(2)), "2");
}

// The vessel the path moves (from the file in vesselFile), deleted on its
// own, is forgotten: the path shows its marker again.
TEST_F(RoutePath, AVesselDeletedFromThePathIsForgotten)
{
    const std::string boat = (dir.path / "boat.kyx").string();
    {
        std::FILE* f = std::fopen(boat.c_str(), "w");
        std::fputs("<KY><Object type=\"Vessel\" label=\"planned\"/></KY>", f);
        std::fclose(f);
    }
    // The path takes up this variable while it is being made, so it is set just before and unset
    // right after, and no later path gets a vessel from it.
    Tcl_SetVar(interp, "vesselFile", boat.c_str(), TCL_GLOBAL_ONLY);
    NavigationPath* path = newPath();
    Tcl_UnsetVar(interp, "vesselFile", TCL_GLOBAL_ONLY);
    Object* vessel = path->getVesselObject();
    ASSERT_NE(vessel, nullptr);
    EXPECT_EQ(vessel->GetLabel(), "planned");
    vessel->Unload();
    path->RemoveObject(nullptr);
    EXPECT_TRUE(path->IsEmpty());
    // The local pointer must not be followed any more at this point; only the path is asked.
    EXPECT_EQ(path->getVesselObject(), nullptr);
}

TEST_F(RoutePath, SavedRoutesLoadBackWithTheirAttributesAndLabels)
{
    const std::string scenePath = (dir.path / "route.kyx").string();
    {
        std::FILE* f = std::fopen(scenePath.c_str(), "w");
        std::fputs("<KY><Object type=\"NavigationPath\" label=\"plan\" corridorWidth=\"40\" defaultSpeed=\"3\" "
                   "dayCostRate=\"0.5\" fuelCostRate=\"0.02\" startTime=\"1700000000\">"
                   "<Waypoint position=\"0 0 1\" label=\"a &amp; b\"/><Waypoint position=\"0 600 4\" speed=\"6\"/>"
                   "<Note/><Waypoint position=\"600 600 5\"/></Object></KY>",
                   f);
        std::fclose(f);
    }
    ASSERT_TRUE(scene->getRootCollection()->LoadXML(boost::filesystem::path(scenePath)));
    NavigationPath* path = dynamic_cast<NavigationPath*>(scene->GetNavPath());
    ASSERT_TRUE(path);
    ASSERT_EQ(path->waypointCount(), 3);
    EXPECT_EQ(path->waypointAt(1)->label, "a & b");
    EXPECT_FALSE(path->waypointAt(2)->hasLabel());
    // The first waypoint gives no speed and gets the path's default of 3, while the second has its
    // own. The Note element between them is passed over and does not count as a waypoint.
    EXPECT_FLOAT_EQ(path->waypointAt(1)->speed, 3);
    EXPECT_FLOAT_EQ(path->waypointAt(2)->speed, 6);
    EXPECT_FLOAT_EQ(path->getZLevel(), 5);
    EXPECT_FLOAT_EQ(path->getCorridorWidth(), 40);
    EXPECT_DOUBLE_EQ(path->getStartTime(), 1700000000);
    // Each leg runs at the speed of the waypoint where it starts: 600 m at 3 m/s is 200 s, and 600
    // m at 6 m/s is 100 s.
    EXPECT_NEAR(path->getEndTime(), 1700000000 + 200 + 100, 1e-3);

    const std::string saved = (dir.path / "saved.kyx").string();
    std::FILE* out = std::fopen(saved.c_str(), "w");
    // SaveXML writes only the path's own element, so the root element that loading expects is
    // written around it.
    std::fputs("<KY>", out);
    path->SaveXML(out, dir.path);
    std::fputs("</KY>", out);
    // Closing flushes the buffered text; reading the file before that could find it incomplete.
    std::fclose(out);
    std::ifstream in(saved);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("label=\"a &amp; b\""), std::string::npos) << text.str();
    EXPECT_NE(text.str().find("startTime=\"1700000000\""), std::string::npos) << text.str();
    // Created only now, so that it counts the messages of the second load alone.
    ReportCatcher messages;
    ASSERT_TRUE(scene->getRootCollection()->LoadXML(boost::filesystem::path(saved)));
    NavigationPath* again = dynamic_cast<NavigationPath*>(scene->GetNavPath());
    // The newly loaded path becomes the scene's path although the first is still there. The first
    // remains usable, and its end time is compared below.
    ASSERT_NE(again, path);
    ASSERT_EQ(again->waypointCount(), 3);
    EXPECT_EQ(again->waypointAt(1)->label, "a & b");
    EXPECT_FLOAT_EQ(again->waypointAt(2)->speed, 6);
    EXPECT_FLOAT_EQ(again->getDayCostRate(), 0.5f);
    EXPECT_FLOAT_EQ(again->getFuelCostRate(), 0.02f);
    EXPECT_NEAR(again->getEndTime(), path->getEndTime(), 1e-3);
    EXPECT_EQ(messages.count("Uh-oh! A navigation path is already present"), 1);
}

// Legs are measured in the scene's plane (here UTM zone 19 north): against
// GeographicLib's geodesic they differ by the projection's scale factor in
// length and by the grid convergence in bearing, and no more.
TEST_F(RoutePath, GeographicLegsAgreeWithTheGeodesicWithinTheProjection)
{
    kyrx::ogr::SpatialReference utm;
    utm.init();
    utm.SetUTM(19, true);
    utm.SetWellKnownGeogCS("WGS84");
    ASSERT_TRUE(scene->setSpatialReference(utm, true));
    const std::string file = (dir.path / "geo.kyx").string();
    {
        std::FILE* f = std::fopen(file.c_str(), "w");
        // These positions only create three waypoints; the real places are typed in through the
        // table below.
        std::fputs("<KY><Object type=\"NavigationPath\" label=\"geo\" spatial_reference=\"EPSG:4326\">"
                   "<Waypoint position=\"0 0 0\"/><Waypoint position=\"1 0 0\"/><Waypoint position=\"2 0 0\"/>"
                   "</Object></KY>",
                   f);
        std::fclose(f);
    }
    ASSERT_TRUE(scene->getRootCollection()->LoadXML(boost::filesystem::path(file)));
    NavigationPath* path = dynamic_cast<NavigationPath*>(scene->GetNavPath());
    ASSERT_TRUE(path);
    const double points[3][2] = {{41.5, -70.7}, {41.6, -70.5}, {41.2, -69.1}};
    for (int k = 0; k < 3; ++k)
        for (int column : {7, 8}) {
            const std::string index = std::to_string(k + 1) + "," + std::to_string(column);
            // Column 7 is the latitude and column 8 the longitude, so column - 7 picks the
            // matching number of the pair. With a projection set, both are given in degrees.
            Tcl_SetVar2(interp, "geo", index.c_str(), std::to_string(points[k][column - 7]).c_str(), TCL_GLOBAL_ONLY);
            ASSERT_EQ(run("ky tellObject geo updateFromTable geo " + index), TCL_OK);
        }
    // Legs and headings are worked out again from the final positions before they are compared.
    ASSERT_EQ(run("ky tellObject geo refresh"), TCL_OK);
    EXPECT_EQ(cell(2, 7), "41`36'00.00\"N");
    EXPECT_EQ(cell(2, 8), "070`30'00.00\"W");
    for (int k = 0; k < 2; ++k) {
        std::ostringstream line;
        line.precision(10);
        line << points[k][0] << " " << points[k][1] << " " << points[k + 1][0] << " " << points[k + 1][1];
        int status = 0;
        // With -i GeodSolve solves the inverse problem: from two positions it gives the azimuths
        // at both ends and the distance in metres. A pipeline's status is that of its last
        // command, so a missing tool shows up as a failure here.
        std::istringstream answer(kyrx::test::commandOutput("echo '" + line.str() + "' | GeodSolve -i", &status));
        ASSERT_EQ(status, 0) << "GeodSolve (geographiclib-tools) is needed";
        double azimuth = 0, back = 0, distance = 0;
        ASSERT_TRUE(answer >> azimuth >> back >> distance);
        WaypointNode* w = path->waypointAt(k + 1);
        // UTM's scale factor stays within 0.9996 and 1.0004 this near the
        // central meridian; the grid north turns by under 1.5 degrees.
        EXPECT_NEAR(w->legLength / distance, 1.0, 4e-4) << k;
        // The heading is turned into a compass course and the azimuth, which may be negative,
        // brought to 0 to 360, so the two can be subtracted. Both legs run roughly eastward, far
        // from the jump at north.
        double course = 90 - w->heading;
        if (course < 0) course += 360;
        double azimuthDegrees = azimuth < 0 ? azimuth + 360 : azimuth;
        // The zone's central meridian is 69 W. At 41.5 N, 70.7 W the grid turns by about 1.7 x
        // sin(41.5) = 1.1 degrees, which is within the limit.
        EXPECT_NEAR(course, azimuthDegrees, 1.5) << k;
    }
}

} // namespace
