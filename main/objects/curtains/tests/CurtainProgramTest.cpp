// Curtains and drogue flows in the running program: a curtain file loads
// with its summary and hangs as red over blue panels, a file whose column
// does not match its data is refused with the message; drogue tracks of a
// netCDF scene show as trails that move with the scene time.
#include "testsupport/PictureTools.h"
#include "testsupport/ProgramRun.h"

#include "kyrx/image/Pixel.h"
#include "kyrx/image/TypedImage.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>

namespace {

// Where the pixels of one strong hue lie in a screenshot.
struct Region {
    long count = 0;
    double sumX = 0, sumY = 0;
    // An absent hue gives -1, below any real pixel position, instead of a division by zero. Tests
    // comparing centres need a count check wherever -1 could satisfy the comparison.
    double cx() const { return count ? sumX / count : -1; }
    double cy() const { return count ? sumY / count : -1; }
};

enum class Hue { Red,
                 Green,
                 Blue };

// Sums the positions of the pixels where one channel clearly dominates; Region turns the sums into
// a centre.
Region find(const std::string& png, Hue hue)
{
    kyrx::TypedImage<kyrx::Pixel<kyrx::RGB8>> shot;
    shot.Load(png);
    const auto& raster = shot.GetRaster();
    // The pointer runs on from row to row, three bytes a pixel, so it relies on rows stored
    // without padding.
    const unsigned char* p = static_cast<const unsigned char*>(raster.raw());
    Region region;
    for (unsigned row = 0; row < raster.GetRows(); ++row)
        for (unsigned column = 0; column < raster.GetColumns(); ++column, p += 3) {
            const int r = p[0], g = p[1], b = p[2];
            const int own = hue == Hue::Red ? r : hue == Hue::Green ? g
                                                                    : b;
            const int others = r + g + b - own;
            // The channel must be bright and more than twice the other two together: (200, 50, 40)
            // is red, as 90 < 100, while white and an even red-green blend (128, 128, 0) count for
            // no hue.
            if (own > 120 && others < own / 2) {
                ++region.count;
                region.sumX += column;
                // Raster rows count from the bottom: y up.
                region.sumY += row;
            }
        }
    return region;
}

} // namespace

TEST(CurtainProgram, ACurtainFileHangsAsColouredPanelsAndABadOneIsRefused)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    run.ownDisplay = true;
    // Forty columns along x, each of ten red samples over ten blue ones.
    std::ostringstream wall;
    // RGB data takes six hex digits a sample, listed from the top down, so the ten red samples
    // come first and hang above the blue.
    wall << "BEGIN CURTAIN 1.0\nRGB\nNCOLS 40\nZ_STEP 1\nLOCAL_ORIGIN 0 0 0\n";
    for (int i = 0; i < 40; ++i) {
        wall << i << " 0 0 20 ";
        for (int k = 0; k < 20; ++k) wall << (k < 10 ? "FF0000" : "0000FF");
        wall << "\n";
    }
    run.write("work/wall.ctn", wall.str());
    run.write("work/example.ctn", "BEGIN CURTAIN 1.0\nRGB\nNCOLS 2\nZ_STEP 0.5\nLOCAL_ORIGIN 0 0 0\n"
                                  "10 20 -1 2 FF000000FF00\n12 20 -1 2 0000FFFFFFFF\n");
    // The column announces 3 samples, but FF00 holds only 2 at one byte each under CLUT, which is
    // the mismatch the error message must name.
    run.write("work/short.ctn", "BEGIN CURTAIN 1.0\nCLUT\nNCOLS 1\nZ_STEP 1\nLOCAL_ORIGIN 0 0 0\n1 2 3 3 FF00\n");
    // Tcl's catch yields 0 for success and 1 for an error, so the refused file does not end the
    // script and both results reach the output. The loop then handles events for about a second
    // (20 times 50 ms) before the photograph.
    run.write("kyronax/KyronaX.conf", whenReadyScript(1500) + PictureTools::photographScript() + R"(
whenReady {
    ky loadobject wall.ctn
    ky posable set Window.main p 80
    puts "example [catch {ky loadobject example.ctn} message]"
    puts "refused [catch {ky loadobject short.ctn} message]"
    for {set i 0} {$i < 20} {incr i} { update; after 50 }
    photograph wall.png
    ky exit
}
)");
    ASSERT_EQ(run.run({}, 90), 0) << run.out << run.err;
    EXPECT_NE(run.out.find("example 0"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("Curtain: example.ctn\n"
                           "  data type RGB, 2 columns, depth interval =  0.5\n"
                           "  path length = 4 mean horizontal interval = 4\n"
                           "  bounding box = [10, 20, -2]  [12, 20, -1]\n"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("refused 1"), std::string::npos) << run.out;
    EXPECT_NE(run.err.find("Curtain column 1 number of samples 3 does not match amount of data 2!"), std::string::npos)
        << run.err;
    const Region red = find(run.path("work/wall.png"), Hue::Red);
    const Region blue = find(run.path("work/wall.png"), Hue::Blue);
    // These counts also make the height comparison below meaningful: without blue pixels its
    // centre would be -1 and red would pass as higher.
    EXPECT_GT(red.count, 2000) << "the upper samples";
    EXPECT_GT(blue.count, 2000) << "the lower samples";
    EXPECT_GT(red.cy(), blue.cy()) << "red hangs above blue";
}

TEST(FlowProgram, DrogueTracksOfANetcdfSceneTrailBehindTheSceneTime)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    run.ownDisplay = true;
    // Five drogues 10 apart in y, each moving 10 east per 10 s step from
    // x = 0 at 1000 s; trails reach back 30 s from red to green.
    std::ostringstream cdl;
    cdl << "netcdf drift {\ndimensions: Time = 10 ; Count = 5 ; Coordinate = 2 ;\n"
        << "variables:\n  double Drogues(Time, Count, Coordinate) ;\n  double Time(Time) ;\n"
        << ":kyx = \"<KY><Object type='Flow' label='drift' displayTime='30' linewidth='6' "
           "headcolor='1 0 0 1' tailcolor='0 1 0 1'/></KY>\" ;\ndata:\n  Drogues = ";
    // Values follow the order of the variable's dimensions, with the coordinate changing fastest:
    // step 3 of drogue 2 writes 30, 20. Only the very first value goes without a comma.
    for (int s = 0; s < 10; ++s)
        for (int d = 0; d < 5; ++d) cdl << (s || d ? ", " : "") << 10 * s << ", " << 10 * d;
    cdl << " ;\n  Time = ";
    for (int s = 0; s < 10; ++s) cdl << (s ? ", " : "") << 1000 + 10 * s;
    cdl << " ;\n}\n";
    run.write("work/drift.cdl", cdl.str());
    // ncgen turns the text into a binary netCDF file; it must be on the path, or the test stops
    // here.
    const std::string command = "cd '" + run.path("work") + "' && ncgen -o drift.kyn drift.cdl";
    ASSERT_EQ(0, std::system(command.c_str())) << command;
    // The view is centred at x 45, y 20, the middle of tracks that span 0 to 90 and 0 to 40. At
    // 1040 a trail runs from x 10 (30 s back) to its head at 40; at 1080 it runs from 50 to 80.
    // Both times lie at least 30 s after the first step, so the trails have their full length.
    run.write("kyronax/KyronaX.conf", whenReadyScript(1500) + PictureTools::photographScript() + R"(
proc at {t name} {
    kytime set $t
    kytime stop
    for {set i 0} {$i < 20} {incr i} { update; after 50 }
    photograph $name
}
whenReady {
    # Looking down on the tracks.
    ky posable set Window.main xyzphrs 45 20 0 90 0 0 0.0025
    at 1040 early.png
    at 1080 late.png
    ky exit
}
)");
    ASSERT_EQ(run.run({"drift.kyn"}, 90), 0) << run.out << run.err;
    const Region earlyHead = find(run.path("work/early.png"), Hue::Red);
    const Region earlyTail = find(run.path("work/early.png"), Hue::Green);
    const Region lateHead = find(run.path("work/late.png"), Hue::Red);
    EXPECT_GT(earlyHead.count, 50) << "the heads in red";
    EXPECT_GT(earlyTail.count, 50) << "the tails in green";
    // Colours midway along the trail are too mixed to count as red or green, so the two centres
    // stand for its ends.
    EXPECT_GT(earlyHead.cx(), earlyTail.cx()) << "the heads lead their tails east";
    // The heads move 40 units east between the pictures; the margin of 20 pixels keeps a tiny
    // shift from passing. A late picture without red would give -1 and fail.
    EXPECT_GT(lateHead.cx(), earlyHead.cx() + 20) << "the trails move with the scene time";
}
