// Lines and composite objects through the real program: a scene file's
// Line elements are drawn as polylines, composite objects are made and
// told from Tcl, follow their operands, are saved and load back the same,
// and go with their operands when those are deleted.
#include "testsupport/PictureTools.h"
#include "testsupport/ProgramRun.h"

#include "kyrx/image/Pixel.h"
#include "kyrx/image/TypedImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

// Tcl helpers put into each run's configuration. idOf looks for a label among the top rows of the
// object tree and answers the row's id without its first three characters, or -1. answer runs a
// script at global level and puts the return code before the result, so a success prints as "0
// ..." and an error as "1 message" instead of ending the script.
const std::string procs = PictureTools::photographScript() + R"(
proc idOf {label} {
    set tree $::objframe.objects.listframe.objTree
    foreach item [$tree children {}] {
        if {[$tree item $item -text] eq $label} { return [string range $item 3 end] }
    }
    return -1
}
proc answer {script} {
    set code [catch {uplevel #0 $script} result]
    return "$code $result"
}
)";

struct Colours {
    long red = 0, green = 0, pink = 0, white = 0;
};

// Reads the picture as packed rows of three bytes per pixel and sorts each pixel by strict limits.
// The classes exclude one another: (255, 0, 0) is red only, (230, 100, 100) pink only, (255, 255,
// 255) white only, and black counts nowhere. Shades in between are left out, so the tests compare
// against rough bounds rather than exact numbers.
Colours count(const std::string& png)
{
    kyrx::TypedImage<kyrx::Pixel<kyrx::RGB8>> shot;
    shot.Load(png);
    const auto& raster = shot.GetRaster();
    const unsigned char* p = static_cast<const unsigned char*>(raster.raw());
    Colours c;
    for (unsigned i = 0; i < raster.GetColumns() * raster.GetRows(); ++i, p += 3) {
        c.red += p[0] > 150 && p[1] < 80 && p[2] < 80;
        c.green += p[1] > 150 && p[0] < 80 && p[2] < 80;
        c.pink += p[0] > 220 && p[1] > 80 && p[1] < 130 && p[2] > 80 && p[2] < 130;
        c.white += p[0] > 200 && p[1] > 200 && p[2] > 200;
    }
    return c;
}

// Draws a flat red line and a green one with width and height, then hides the green one and counts
// colours in both pictures. The name asked from Tcl shows that the label in the scene file became
// the object's address.
TEST(DrawablesProgram, SceneFileLinesAreDrawnAsPolylines)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    run.ownDisplay = true;
    // One node of the track holds a word instead of coordinates; the run must still end with 0 and
    // the track must still be drawn.
    run.write("work/scene.kyx",
              "<KY><Object type=\"Line\" label=\"track\" color=\"1 0 0\" drawTube=\"false\">"
              "<Node>-60 -20 0</Node><Node>-30 20 0</Node><Node>oops</Node><Node>0 -20 0</Node></Object>\n"
              "<Object type=\"Line\" label=\"tube\" color=\"0 1 0\" width=\"2\" height=\"2\">"
              "<Node>10 -20 0</Node><Node>40 20 0</Node><Node>60 -20 0</Node></Object></KY>\n");
    run.write("kyronax/KyronaX.conf", whenReadyScript(1500) + procs + R"(
whenReady {
    photograph edge.png
    ky posable set Window.main p 90
    ky posable set Window.main S 200
    after 500 {
        photograph lines.png
        puts "track=[answer {ky tellObject track getName}]"
        ky tellObject tube hide
        photograph hidden.png
        ky exit
    }
}
)");
    ASSERT_EQ(run.run({"scene.kyx"}, 60), 0) << run.out << run.err;
    EXPECT_NE(run.out.find("track=0 .Posable.Object.track\n"), std::string::npos) << run.out;
    const Colours lines = count(run.path("work/lines.png")), hidden = count(run.path("work/hidden.png"));
    EXPECT_GT(lines.red, 300) << "the red strip";
    EXPECT_GT(lines.green, 300) << "the green line";
    // The red line has to be there still, so that the missing green comes from hiding and not from
    // an empty picture.
    EXPECT_GT(hidden.red, 300);
    EXPECT_LT(hidden.green, 10) << "a hidden line is not drawn";
}

// Takes two operands through the life of a composite: managed by either form of address, moved,
// saved, loaded under a second name, and deleted one after the other. The script prints a marked
// line for each step and the checks look for those lines in the output. The pauses after each
// deletion give the program time to drop the composites that depended on it.
TEST(DrawablesProgram, CompositesFollowAreSavedReloadAndLeaveWithTheirOperands)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    // Object a is moved after it is managed and before the save, so the file shows whether the
    // overview followed. With a at (30, 0, 0) and b at (-30, 20, 4) the centre is (0, 10, 2); at
    // its first place, (10, 0, 0), it would have been (-10, 10, 2).
    run.write("kyronax/KyronaX.conf", whenReadyScript(1000) + procs + R"(
whenReady {
    ky newobject ObjectCollection a 10 0 0
    ky newobject ObjectCollection b -30 20 4
    ky newobject AveragingOverview group
    puts "usage=[answer {ky tellObject group manage}]"
    puts "bad=[answer {ky tellObject group manage Object.nowhere}]"
    ky tellObject group manage Object.a
    ky tellObject group manage .Posable.Object.b
    puts "group=[answer {ky tellObject group listManaged}] [ky tellObject group numManaging]"
    ky tellObject a setPosition 30 0 0
    puts "save=[answer {ky saveobject [idOf group] [file join [pwd] group.avov]}]"
    puts "file=<<[read [open group.avov]]>>"
    ky newobject Boundary wall
    ky tellObject wall manage Object.a
    puts "region=[answer {ky tellObject wall regionOf Object.a}] [answer {ky tellObject wall regionOf Object.b}]"
    puts "load=[answer {ky loadobject group.avov}]"
    puts "reloaded=[answer {ky tellObject group_avov listManaged}]"
    ky tellObject a delete
    after 1500 {
        puts "after a=[answer {ky tellObject group listManaged}] [answer {ky tellObject wall listManaged}]"
        ky tellObject b delete
        after 1500 {
            puts "after b=[answer {ky tellObject group listManaged}]|[answer {ky tellObject group_avov listManaged}]"
            ky exit
        }
    }
}
)");
    ASSERT_EQ(run.run({}, 60), 0) << run.out << run.err;
    const std::string& out = run.out;
    EXPECT_NE(out.find("usage=1 usage: manage <newPose>\n"), std::string::npos) << out;
    EXPECT_NE(out.find("bad=1 Invalid address: Object.nowhere\n"), std::string::npos) << out;
    EXPECT_NE(out.find("group=0 .Posable.Object.a .Posable.Object.b 3\n"), std::string::npos) << out;
    EXPECT_NE(out.find("save=0 \n"), std::string::npos) << out;
    // The overview sits at the centre of the box around a (30, 0, 0) and b.
    EXPECT_NE(out.find("file=<<BEGIN AVERAGING_OVERVIEW 1.0\nN_RECORDS 2\nTRACKING HPSXYZ\nAVERAGE MIN_MAX\n"
                       "LOCAL_ORIGIN 0.000000 10.000000 2.000000\n"
                       ".Posable.Object.a\n.Posable.Object.b\n>>"),
              std::string::npos)
        << out;
    // The wall through the origin faces north: a lies on it, b north of it.
    EXPECT_NE(out.find("region=0 in 0 in\n"), std::string::npos) << out;
    EXPECT_NE(out.find("load=0 "), std::string::npos) << out;
    EXPECT_NE(out.find("reloaded=0 .Posable.Object.a .Posable.Object.b\n"), std::string::npos) << out;
    // The wall lost its only operand and went with it.
    EXPECT_NE(out.find("after a=0 .Posable.Object.b 1 Invalid address: wall\n"), std::string::npos) << out;
    // Both the overview and its reloaded copy managed the same two objects, so both are gone once
    // b is deleted as well.
    EXPECT_NE(out.find("after b=1 Invalid address: group|1 Invalid address: group_avov\n"), std::string::npos) << out;
}

// Compares pictures taken at set moments of one run: the line at first and after the view had time
// to refine, then the overview hidden and shown, and the wall without and with height.
TEST(DrawablesProgram, RefinementDrawsTubesAndCompositesDrawTheirShapes)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    run.ownDisplay = true;
    run.write("work/scene.kyx", "<KY><Object type=\"Line\" label=\"tube\" color=\"0 1 0\" width=\"2\" height=\"2\">"
                                "<Node>-60 -20 0</Node><Node>-30 20 0</Node><Node>0 -20 0</Node></Object></KY>\n");
    run.write("kyronax/KyronaX.conf", whenReadyScript(1500) + procs + R"(
whenReady {
    # Colours are counted on the scene alone.
    ky widgets off
    ky posable set Window.main p 90
    ky posable set Window.main S 200
    photograph strip.png
    after 2500 {
        image create photo refined
        $::toglPath(main) takephoto refined
        refined write refined.png -format png
        ky newobject ObjectCollection a 10 0 0
        ky newobject ObjectCollection b 50 20 4
        ky newobject AveragingOverview group
        ky tellObject group manage Object.a
        ky tellObject group manage Object.b
        photograph hiddenBox.png
        ky tellObject group show
        ky newobject Boundary wall
        ky posable set Object.wall x 20
        ky posable set Object.wall S 0.05
        ky posable set Window.main p 60
        photograph flat.png
        ky tellObject wall heightRatio 0.5
        photograph shapes.png
        ky exit
    }
}
)");
    ASSERT_EQ(run.run({"scene.kyx"}, 60), 0) << run.out << run.err;
    const Colours strip = count(run.path("work/strip.png")), refined = count(run.path("work/refined.png"));
    // The strip needs a floor of its own, since the next check is relative: with 250 green pixels
    // here the refined picture needs more than 750, but with 0 a single one would do.
    EXPECT_GT(strip.green, 200);
    EXPECT_GT(refined.green, 3 * strip.green) << "tubes of radius 2 once the view is refined";
    // The script changes the height ratio alone between the flat and shapes pictures, so the pink
    // that appears in the second comes from the wall's height.
    const Colours hiddenBox = count(run.path("work/hiddenBox.png")), flat = count(run.path("work/flat.png")),
                  shapes = count(run.path("work/shapes.png"));
    EXPECT_LT(hiddenBox.white, 20) << "a new overview is hidden";
    EXPECT_GT(flat.white, 300) << "the overview's wire box, once shown";
    EXPECT_LT(flat.pink, 20) << "a wall of height ratio 0 shows nothing";
    EXPECT_GT(shapes.pink, 2000) << "the boundary's wall";
}

} // namespace
