// DXF drawings and X3D models through the real program: a drawing made
// with ezdxf shows its layers in their colours, a layer hides through its
// own subcommand, an X3D model stands where its UTM GeoLocation puts it,
// a line too long for the drawing is left out with a message, a
// truncated drawing is refused with a message while the program goes on,
// and a drawing far from the origin is framed where it lies.
#include "testsupport/PictureTools.h"
#include "testsupport/ProgramRun.h"

#include "kyrx/testsupport/CommandOutput.h"
#include "kyrx/image/Pixel.h"
#include "kyrx/image/TypedImage.h"

#include <gtest/gtest.h>

#include <string>

#include <unistd.h>

namespace {

const std::string procs = PictureTools::photographScript() + R"(
proc tree {} { return $::objframe.objects.listframe.objTree }
proc label {item} { return [[tree] item $item -text] }
proc id {item} { return [string range $item 3 end] }
proc childNamed {parent name} {
    foreach item [[tree] children $parent] { if {[label $item] eq $name} { return $item } }
    return {}
}
)";

// The pixels of a colour: their count, bounds and centre.
struct Region {
    long count = 0;
    double sumX = 0, sumY = 0;
    int left = 1 << 30, right = -1, top = 1 << 30, bottom = -1;
    double cx() const { return count ? sumX / count : -1; }
    double cy() const { return count ? sumY / count : -1; }
};

enum class Hue { Green,
                 Blue };

Region find(const std::string& png, Hue hue)
{
    kyrx::TypedImage<kyrx::Pixel<kyrx::RGB8>> shot;
    shot.Load(png);
    const auto& raster = shot.GetRaster();
    const unsigned char* p = static_cast<const unsigned char*>(raster.raw());
    Region r;
    const int w = static_cast<int>(raster.GetColumns()), h = static_cast<int>(raster.GetRows());
    for (int i = 0; i < w * h; ++i, p += 3) {
        const bool match = hue == Hue::Green ? p[1] > 150 && p[0] < 80 && p[2] < 80 : p[2] > 150 && p[0] < 80 && p[1] < 80;
        if (!match) continue;
        // Rows of the raster run bottom-up.
        const int x = i % w, y = h - 1 - i / w;
        ++r.count;
        r.sumX += x;
        r.sumY += y;
        r.left = std::min(r.left, x);
        r.right = std::max(r.right, x);
        r.top = std::min(r.top, y);
        r.bottom = std::max(r.bottom, y);
    }
    return r;
}

// Makes work/<name> with ezdxf from the lines that draw into msp of a
// new R2000 document; empty when that worked, else what was said.
std::string ezdxfDrawing(ProgramRun& run, const std::string& name, const std::string& body)
{
    const std::string python = access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3";
    run.write("work/make.py", "import ezdxf, sys\ndoc = ezdxf.new('R2000')\nmsp = doc.modelspace()\n" + body +
                                  "doc.saveas(sys.argv[1])\n");
    int status = -1;
    const std::string said =
        kyrx::test::commandOutput(python + " '" + run.path("work/make.py") + "' '" + run.path("work/" + name) + "' 2>&1", &status);
    return status == 0 ? std::string() : "ezdxf (Debian package python3-ezdxf): " + said;
}

} // namespace

TEST(DrawingProgram, DrawingsShowTheirLayersAndModelsStandWhereTheirGeoLocationSays)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    run.ownDisplay = true;
    ASSERT_EQ(ezdxfDrawing(run, "plan.dxf", R"(doc.layers.add('SQUARE', color=3)
doc.layers.add('CROSS', color=1)
msp.add_lwpolyline([(0, 0), (40, 0), (40, 40), (0, 40)], close=True, dxfattribs={'layer': 'SQUARE'})
msp.add_line((0, 0), (40, 40), dxfattribs={'layer': 'CROSS'})
msp.add_line((0, 0), (1e300, 0), dxfattribs={'layer': 'CROSS'})
)"),
              "");
    run.write("work/mark.x3d",
              "<?xml version='1.0' encoding='UTF-8'?>\n<X3D profile='Immersive' version='3.3'><Scene>"
              "<GeoLocation geoSystem='\"UTM\" \"Z19\"' geoCoords='30 10 0'><Shape><Appearance>"
              "<Material diffuseColor='0 0 1' emissiveColor='0 0 1'/></Appearance><Box size='4 4 4'/></Shape>"
              "</GeoLocation></Scene></X3D>\n");
    run.write("work/cut.dxf", "0\nSECTION\n2\nENTITIES\n0\nLINE\n10\n1\n");
    run.write("kyronax/KyronaX.conf", whenReadyScript(1500) + procs + R"(
whenReady {
    ky loadobject plan.dxf
    set plan [lindex [[tree] children {}] end]
    foreach layer [[tree] children $plan] { puts "layer [label $layer]" }
    ky loadobject mark.x3d
    puts "refused [catch {ky loadobject cut.dxf} message]"
    photograph both.png
    ky tellObject [id [childNamed $plan SQUARE]] hide
    photograph hidden.png
    ky exit
}
)");
    ASSERT_EQ(run.run({}, 90), 0) << run.out << run.err;
    EXPECT_NE(run.out.find("layer null_layer\nlayer 0\nlayer Defpoints\nlayer SQUARE\nlayer CROSS\n"), std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("refused 1"), std::string::npos) << run.out;
    EXPECT_NE(run.err.find("Truncated DXF file cut.dxf: it ends inside the ENTITIES section."), std::string::npos)
        << run.err;
    // A line out to 1e300 is left out, so that the view frames the square.
    EXPECT_NE(run.err.find("DXF file plan.dxf: 1 entity left out: a coordinate or size is not a finite number or too large."),
              std::string::npos)
        << run.err;

    const Region square = find(run.path("work/both.png"), Hue::Green);
    const Region mark = find(run.path("work/both.png"), Hue::Blue);
    ASSERT_GT(square.count, 200) << "the square in its layer's green";
    ASSERT_GT(mark.count, 20) << "the model";
    // The model at (30, 10) of the 40-unit square: three quarters across,
    // a quarter up (image rows count down).
    const double fx = (mark.cx() - square.left) / (square.right - square.left);
    const double fy = (square.bottom - mark.cy()) / (square.bottom - square.top);
    EXPECT_NEAR(fx, 0.75, 0.08) << mark.cx() << " in " << square.left << ".." << square.right;
    EXPECT_NEAR(fy, 0.25, 0.08) << mark.cy() << " in " << square.top << ".." << square.bottom;

    const Region hidden = find(run.path("work/hidden.png"), Hue::Green);
    EXPECT_LT(hidden.count, square.count / 10) << "the square's layer hidden";
    EXPECT_GT(find(run.path("work/hidden.png"), Hue::Blue).count, mark.count / 2);
}

// A layer the user hid stays hidden in the scene saved and loaded back.
TEST(DrawingProgram, ALayerHiddenStaysHiddenInTheSceneSavedAndLoadedBack)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    ASSERT_EQ(ezdxfDrawing(run, "plan.dxf", R"(doc.layers.add('SQUARE', color=3)
doc.layers.add('CROSS', color=1)
msp.add_lwpolyline([(0, 0), (40, 0), (40, 40), (0, 40)], close=True, dxfattribs={'layer': 'SQUARE'})
msp.add_line((0, 0), (40, 40), dxfattribs={'layer': 'CROSS'})
)"),
              "");
    run.write("kyronax/KyronaX.conf", whenReadyScript(1500) + procs + R"(
proc layers {when} {
    set plan [lindex [[tree] children {}] end]
    foreach item [[tree] children $plan] {
        puts "$when [label $item] [ky tellObject [id $item] attribute value visible]"
    }
}
whenReady {
    ky loadobject plan.dxf
    set plan [lindex [[tree] children {}] end]
    ky tellObject [id [childNamed $plan SQUARE]] hide
    layers saved
    puts "save=[catch {ky savescene [file join [pwd] saved.kyx] [pwd]} m] $m"
    ky clearScene
    update
    ky loadobject [file join [pwd] saved.kyx]
    update
    layers reloaded
    ky exit
}
)");
    ASSERT_EQ(run.run({}, 90), 0) << run.out << run.err;
    ASSERT_NE(run.out.find("save=0"), std::string::npos) << run.out << run.err;
    EXPECT_NE(run.out.find("saved SQUARE 0\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("reloaded SQUARE 0\nreloaded CROSS 1\n"), std::string::npos) << run.out;
}

// A drawing in map coordinates, far from the origin, with the empty layers
// every drawing has: loaded into an empty scene, the view frames the
// drawing itself, not the ground between it and the origin.
TEST(DrawingProgram, ADrawingFarFromTheOriginFillsTheView)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    run.ownDisplay = true;
    ASSERT_EQ(ezdxfDrawing(run, "site.dxf", R"(doc.layers.add('SITE', color=3)
doc.layers.add('EMPTY', color=1)
msp.add_lwpolyline([(500000, 4500000), (500040, 4500000), (500040, 4500040), (500000, 4500040)], close=True,
                   dxfattribs={'layer': 'SITE'})
)"),
              "");
    run.write("kyronax/KyronaX.conf", whenReadyScript(1500) + procs + R"(
whenReady {
    ky loadobject site.dxf
    photograph site.png
    ky exit
}
)");
    ASSERT_EQ(run.run({}, 90), 0) << run.out << run.err;
    const Region square = find(run.path("work/site.png"), Hue::Green);
    ASSERT_GT(square.count, 200) << "the square in its layer's green";
    EXPECT_GT(square.right - square.left, 100) << square.left << ".." << square.right;
    EXPECT_GT(square.bottom - square.top, 100) << square.top << ".." << square.bottom;
}

namespace {

// A drawing of a few kilobytes whose 16 blocks each insert the next four
// times would draw 4^15 lines at every frame, the console dead meanwhile:
// it is refused with its reason, and the program draws on and answers.
TEST(DrawingProgram, ADrawingWhoseInsertsMultiplyWithoutBoundIsRefused)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    std::string text = "0\nSECTION\n2\nBLOCKS\n";
    for (int i = 0; i < 16; ++i) {
        text += "0\nBLOCK\n2\nB" + std::to_string(i) + "\n0\nLINE\n11\n1\n";
        for (int k = 0; i < 15 && k < 4; ++k) text += "0\nINSERT\n2\nB" + std::to_string(i + 1) + "\n";
        text += "0\nENDBLK\n";
    }
    run.write("work/blocks.dxf", text + "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\nINSERT\n2\nB0\n0\nENDSEC\n0\nEOF\n");
    run.write("kyronax/KyronaX.conf", drivenProgramScript(300) + R"(
whenReady {
    set w $toglPath(main)
    puts "load=[catch {ky loadobject blocks.dxf} m] $m"
    idles $w 3
    puts "ping=[ky ping]"
    ky exit
    $w idleCallBack
}
)");
    ASSERT_EQ(run.run({}), 0) << run.out << run.err;
    const auto said = namedLines(run.out, '=');
    ASSERT_TRUE(said.count("load") && said.count("ping")) << run.out << run.err;
    const std::string& load = said.at("load");
    EXPECT_EQ(0u, load.rfind("1 Problem loading blocks.dxf: ", 0)) << load;
    EXPECT_NE(std::string::npos, load.find(" vertices for the block inserts of blocks.dxf do not fit in the 20000000 "
                                           "vertices that one load may draw (loadVertexBudget)"))
        << load;
    EXPECT_EQ("pong", said.at("ping"));
}

} // namespace
