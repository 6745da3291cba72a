// The scene's projection in the real program: the first object with a
// reference of its own gives it, from a scene file too, and every kind of
// object that places anything far from its meridian is told of once, by
// the farthest part of what it places.
#include "testsupport/NmeaSentence.h"
#include "testsupport/ProgramRun.h"
#include "testsupport/S57CellWriter.h"

#include "kyrx/geo/Projection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A chart cell of buoys at the longitudes, at 44.6 degrees north (each
// next one a hundredth of a degree further north).
void writeBuoys(ProgramRun& run, const std::string& name, const std::vector<double>& longitudes)
{
    S57CellWriter cell(run.path("work/" + name));
    ASSERT_TRUE(cell.valid());
    double latitude = 44.6;
    for (double longitude : longitudes) {
        cell.point("BOYLAT", longitude, latitude, {{"OBJNAM", name}});
        latitude += 0.01;
    }
    cell.close();
}

// A TARN grid of two rows whose south-west corner lies at the point of
// the zone's projection and whose columns reach east to the longitude.
std::string gridText(const std::string& reference, int zone, double west, double east, double latitude)
{
    const kyrx::geo::Projection utm = kyrx::geo::UTMProjection(zone, true);
    const kyrx::Point<double> a = utm(latitude, west, 0), b = utm(latitude, east, 0);
    const int cols = 100;
    const double cell = (b[0] - a[0]) / (cols - 1);
    std::ostringstream text;
    text.precision(12);
    text << "BEGIN TARN 1.1\n" << reference << "COLS_ROWS " << cols << " 2\nCELLSIZE " << cell
         << "\nSHAPE FULLGRID\nLOCAL_ORIGIN " << a[0] << " " << a[1] << " -50\n";
    for (int i = 0; i < 2 * cols; ++i) text << "20\n";
    return text.str();
}

// The warnings of the run's error stream that tell of the meridian or of
// an object's own reference, each after the name of the step that made it.
std::vector<std::string> told(const std::string& err)
{
    std::vector<std::string> out;
    std::istringstream lines(err);
    std::string step;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("step ", 0) == 0) step = line.substr(5);
        if (line.find("central meridian") != std::string::npos || line.find("of its own") != std::string::npos)
            out.push_back(step + ": " + line);
    }
    return out;
}

const std::string zone20 = "-63 degrees, UTM zone 20, taken from the scene's first georeferenced object";
const std::string sheared = ": beyond 15 degrees from it, the scene draws it sheared and stretched";

// A scene in UTM zone 20 (its first chart at 63.3 degrees west): a chart
// whose buoys reach from 7 to 17 degrees east of the meridian (its middle
// 12 degrees away), a grid reaching 18 degrees east, a vessel whose track
// goes 23 degrees east and on, and an AIS feed with three ships 41 to 43 degrees
// east are each told of once, the feed's ships in one line; what lies near
// the meridian is not, and a grid in a UTM zone of its own is told to be
// drawn in the scene's.
TEST(MeridianProgram, EveryKindOfObjectReachingFarFromTheMeridianIsToldOnce)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    writeBuoys(run, "HALIFAX.000", {-63.3, -63.29});
    writeBuoys(run, "WIDE.000", {-56, -46});
    writeBuoys(run, "NEAR.000", {-60, -52});
    run.write("work/far.tarn", gridText("", 20, -55, -45, 44.6));
    run.write("work/near.tarn", gridText("", 20, -64, -60, 44.6));
    run.write("work/own.tarn", gridText("SPATIAL_REFERENCE EPSG:32618\n", 18, -75, -74, 44.6));
    auto report = [](unsigned mmsi, double longitude) {
        return nmeaSentence("!AIVDM,1,1,,A," + aisPositionReport(mmsi, longitude, 44.6, 50, 900, 90) + ",0");
    };
    run.write("work/ais.log", report(316000001, -62) + report(316000002, -22) + report(316000003, -21) +
                                  report(316000004, -20) + report(316000002, -22.1));
    run.write("work/ships.kyx", "<KY><Object type=\"BasicVessel\" label=\"ship\"/>"
                                "<Object type=\"BasicVessel\" label=\"boat\"/></KY>");
    run.write("work/feed.kyx", "<KY><Object type=\"Vessel\" label=\"receiver\">"
                               "<Source type=\"ais\" filename=\"ais.log\" preload=\"1\"/></Object></KY>");
    run.write("kyronax/KyronaX.conf", whenReadyScript(300) + R"(
proc step {name script} {
    puts stderr "step $name"
    uplevel #0 $script
    # The scene looks again at what moved once an idle cycle is over.
    update
    after 300
    update
}
whenReady {
    step charts {
        ky loadobject HALIFAX.000
        ky loadobject WIDE.000
        ky loadobject NEAR.000
    }
    step grids {
        ky loadobject far.tarn
        ky loadobject near.tarn
        ky loadobject own.tarn
    }
    step vessels {
        ky loadobject ships.kyx
        foreach name {ship boat} { ky tellObject $name projection Geographic }
        ky tellObject ship setPositionOrientationTime -40 44.6 0 90 0 0 1000
        ky tellObject ship setPositionOrientationTime -30 44.6 0 90 0 0 1010
        ky tellObject boat setPositionOrientationTime -62 44.6 0 90 0 0 1000
    }
    step feed { ky loadobject feed.kyx }
    step again {
        ky tellObject ship setPositionOrientationTime -29 44.6 0 90 0 0 1020
        ky tellObject ship setPositionOrientationTime -63 44.6 0 90 0 0 1030
    }
    ky exit
}
)");
    ASSERT_EQ(run.run({}), 0) << run.out << run.err;
    const std::string away = " of the scene's central meridian (" + zone20 + ")";
    const std::vector<std::string> expected = {
        "charts: WIDE.000 reaches 17 degrees of longitude east" + away + sheared,
        "grids: far.tarn reaches 18 degrees of longitude east" + away + sheared,
        "grids: own.tarn has a spatial reference of its own, +proj=utm +zone=18 +datum=WGS84 +units=m +no_defs, "
        "other than the scene's, +proj=utm +zone=20 +datum=WGS84 +units=m +no_defs: its coordinates are drawn as "
        "they are, as the scene's",
        "vessels: ship reaches 23 degrees of longitude east" + away + sheared,
        "feed: NMEA file ais.log: 3 AIS targets lie more than 15 degrees of longitude from the scene's central meridian (" +
            zone20 + "), the farthest 43 degrees of longitude east: the scene draws them sheared and stretched"};
    EXPECT_EQ(told(run.err), expected) << run.err;
}

// A grid in UTM zone 19 of its own read from a scene file gives the scene
// its projection, so that a chart in zone 18 after it is projected into
// zone 19 and lies beside the grid, not 520 km away.
TEST(MeridianProgram, AGridsOwnReferenceInASceneFileGivesTheSceneItsProjection)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    writeBuoys(run, "WEST.000", {-72.5, -72.4});
    run.write("work/grid.tarn", gridText("SPATIAL_REFERENCE EPSG:32619\n", 19, -72.6, -72.3, 44.5));
    run.write("work/scene.kyx", "<KY><Object filename=\"grid.tarn\"/><Object filename=\"WEST.000\"/></KY>");
    run.write("kyronax/KyronaX.conf", whenReadyScript(300) + R"(
whenReady {
    ky loadobject scene.kyx
    puts "projection=$::currentProjection"
    # The chart's middle, where Goto takes the view.
    lassign [ky projection apply EPSG:32619 -72.5 44.6] x1 y1
    lassign [ky projection apply EPSG:32619 -72.4 44.61] x2 y2
    puts "middle=[format {%.0f %.0f} [expr {($x1 + $x2) / 2}] [expr {($y1 + $y2) / 2}]]"
    ky tellObject WEST_000 goto
    puts "chart=[format {%.0f %.0f} {*}[ky posable get Window.main xy]]"
    ky exit
}
)");
    ASSERT_EQ(run.run({}), 0) << run.out << run.err;
    auto said = namedLines(run.out, '=');
    EXPECT_EQ(said["projection"], "+proj=utm +zone=19 +datum=WGS84 +units=m +no_defs") << run.out << run.err;
    double x = 0, y = 0, mx = 0, my = 0;
    ASSERT_EQ(std::sscanf(said["chart"].c_str(), "%lf %lf", &x, &y), 2) << run.out;
    ASSERT_EQ(std::sscanf(said["middle"].c_str(), "%lf %lf", &mx, &my), 2) << run.out;
    EXPECT_NEAR(x, mx, 2) << run.out;
    EXPECT_NEAR(y, my, 2) << run.out;
    EXPECT_EQ(told(run.err), std::vector<std::string>()) << run.err;
}

} // namespace
