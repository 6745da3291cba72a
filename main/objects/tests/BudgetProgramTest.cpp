// What loaded data take and draw, through the real program: the grids,
// pictures and model steps of one load add up against that load's budget,
// and what models and drawings draw against its vertices, includes and
// all; past a budget the load is refused with one message and the program
// goes on, no larger than the budget; what a cleared scene held is given
// back. A sounding stream's tiles draw from a budget of their own.
#include "testsupport/ProgramRun.h"

#include "kyrx/image/Pixel.h"
#include "kyrx/image/TypedImage.h"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <random>
#include <string>

namespace {

// Makes work/<name>.kyn from CDL with ncgen, as netCDF-4: variables never
// written take no room in the file.
void ncgen(ProgramRun& run, const std::string& name, const std::string& cdl)
{
    run.write("work/" + name + ".cdl", cdl);
    ASSERT_EQ(std::system(("ncgen -k nc4 -o '" + run.path("work/" + name + ".kyn") + "' '" +
                           run.path("work/" + name + ".cdl") + "'")
                              .c_str()),
              0)
        << name;
}

// A netCDF file of a few kilobytes whose scene names a terrain grid for each
// of the variables, side x side cells that are never written.
void unwrittenGrids(ProgramRun& run, const std::string& name, int side, const std::vector<std::string>& variables)
{
    std::string declared, objects;
    for (const std::string& v : variables) {
        declared += "  float " + v + "(row, col) ;\n";
        objects += "<Object type=\\\"Tarn\\\" label=\\\"" + v + "\\\" ncvar=\\\"" + v + "\\\"/>";
    }
    const std::string size = std::to_string(side);
    ncgen(run, name,
          "netcdf " + name + " {\ndimensions: row = " + size + " ; col = " + size + " ;\nvariables:\n" + declared +
              ":localx = 0. ; :localy = 0. ; :localz = 0. ; :cellsize = 10.f ;\n:kyx = \"<KY>" + objects + "</KY>\" ;\n}\n");
}

// A current model of `steps` time steps of side x side cells whose
// velocities are never written, with `layers` layers.
void unwrittenCurrent(ProgramRun& run, const std::string& name, int steps, int side, int layers)
{
    std::string times, layer;
    for (int i = 0; i < steps; ++i) times += (i ? ", " : "") + std::to_string(i * 3600);
    for (int i = 0; i < layers; ++i) layer += "<Layer/>";
    const std::string size = std::to_string(side);
    ncgen(run, name,
          "netcdf " + name + " {\ndimensions: time = " + std::to_string(steps) + " ; row = " + size + " ; col = " + size +
              " ;\nvariables:\n  double time(time) ; float u(time, row, col) ; float v(time, row, col) ;\n"
              ":localx = 0. ; :localy = 0. ; :localz = 0. ; :cellsize = 100.f ;\n"
              ":kyx = \"<KY><Object type=\\\"Current\\\">" + layer + "</Object></KY>\" ;\ndata:\n  time = " + times +
              " ;\n}\n");
}

// A grey picture of side x side pixels (a PNG of a few kilobytes) with a
// world file, and a scene of charts of it.
void chartPicture(ProgramRun& run, int side)
{
    kyrx::TypedImage<kyrx::Pixel<kyrx::RGB8>> picture(boost::make_shared<kyrx::Raster<kyrx::Pixel<kyrx::RGB8>>>());
    picture.GetRaster().Resize(side, side);
    picture.Save(run.path("work/chart.png"));
    run.write("work/chart.pgw", "1\n0\n0\n-1\n0\n" + std::to_string(side) + "\n");
}

std::string charts(int count)
{
    std::string scene = "<KY>\n";
    for (int i = 0; i < count; ++i)
        scene += "<Object type=\"Chart\" label=\"c" + std::to_string(i) +
            "\" imagefile=\"chart.png\" worldfile=\"chart.pgw\"/>\n";
    return scene + "</KY>\n";
}

// A scene file that names the file `count` times.
std::string includes(const std::string& file, int count)
{
    std::string scene = "<KY>\n";
    for (int i = 0; i < count; ++i) scene += "<Object filename=\"" + file + "\"/>\n";
    return scene + "</KY>\n";
}

// A drawing whose one entity is inserted n x n x n times: block B1 inserts
// B0 n times, B2 inserts B1 n times, the drawing B2 n times.
std::string insertedCubed(const std::string& entity, int n)
{
    std::string text = "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nB0\n" + entity + "0\nENDBLK\n";
    for (int k = 1; k <= 2; ++k) {
        text += "0\nBLOCK\n2\nB" + std::to_string(k) + "\n";
        for (int i = 0; i < n; ++i) text += "0\nINSERT\n2\nB" + std::to_string(k - 1) + "\n10\n" + std::to_string(i * k * 10) + "\n";
        text += "0\nENDBLK\n";
    }
    text += "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n";
    for (int i = 0; i < n; ++i) text += "0\nINSERT\n2\nB2\n20\n" + std::to_string(i * 100) + "\n";
    return text + "0\nENDSEC\n0\nEOF\n";
}

// An X3D model of a sphere named twice at every level of DEF and USE:
// 2^(levels+1) - 1 spheres drawn.
std::string doubledSphere(int levels)
{
    std::string body = "<Group DEF='g0'><Shape><Sphere/></Shape></Group>";
    for (int i = 1; i <= levels; ++i)
        body += "<Group DEF='g" + std::to_string(i) + "'><Group USE='g" + std::to_string(i - 1) + "'/><Group USE='g" +
            std::to_string(i - 1) + "'/></Group>";
    return "<?xml version='1.0'?><X3D><Scene>" + body + "</Scene></X3D>\n";
}

const std::string frames = R"(
proc frames {n} {
    for {set i 0} {$i < $n} {incr i} { $::toglPath(main) render; update; after 20 }
}
)";

// The occurrences of a text in another.
int count(const std::string& text, const std::string& part)
{
    int n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

} // namespace

// Grids, pictures and time steps that are each far within the budget of
// one load, and even within it two at a time, but not three or two: the
// second grid of a netCDF file of a few kilobytes, the third chart
// picture, the second layer of a current model. The load is refused with
// one message that names the file and what did not fit; what the load
// made before stays, and the program has grown by no more than the
// budget. After ky clearScene, loads that take more than half of what all
// loaded data may hold come and go again and again: what an object held
// is given back when it goes.
TEST(BudgetProgram, WhatOneLoadTakesAddsUpAndPastItsBudgetTheLoadIsRefused)
{
    REQUIRE_PROGRAM();
    if (std::system("command -v ncgen > /dev/null 2>&1") != 0) GTEST_FAIL() << "needs ncgen (netcdf-bin)";
    struct Case {
        const char* name;
        std::function<void(ProgramRun&)> make;
        // What is loaded and refused, and what fits.
        const char* tooMuch;
        const char* fits;
        // The budget of one load, and then of all loaded data: more than
        // what fits takes, less than twice that.
        long loadBudget, dataBudget;
        // The answer to the refused load.
        std::string refusal;
        // Frames drawn before the growth is read (a chart's texture is made
        // at its first frame).
        bool drawn;
    } cases[] = {
        {"grids",
         [](ProgramRun& run) {
             unwrittenGrids(run, "grids", 2500, {"a", "b"});
             unwrittenGrids(run, "grid", 2500, {"a"});
         },
         "grids.kyn", "grid.kyn", 80000000, 100000000,
         // Heights and normals, 10 bytes a cell.
         "grids.kyn: 62500000 bytes for the grid b of 2500 x 2500 cells do not fit in the 17500000 left of the "
         "80000000 bytes that one load may take (loadBudget)",
         false},
        {"charts",
         [](ProgramRun& run) {
             chartPicture(run, 2048);
             run.write("work/charts.kyx", charts(3));
             run.write("work/chart.kyx", charts(1));
         },
         "charts.kyx", "chart.kyx", 80000000, 60000000,
         // The pixels and their texture, 8 bytes a pixel.
         "charts.kyx: 33554432 bytes for the picture chart.png of 2048 x 2048 pixels do not fit in the 12891136 left "
         "of the 80000000 bytes that one load may take (loadBudget)",
         true},
        {"current",
         [](ProgramRun& run) {
             unwrittenCurrent(run, "layers", 100, 250, 2);
             unwrittenCurrent(run, "layer", 100, 250, 1);
         },
         "layers.kyn", "layer.kyn", 80000000, 90000000,
         // Each step's time and both velocities of every cell.
         "layers.kyn: 50000800 bytes for 100 time steps of the current model's 250 x 250 cells do not fit in the "
         "29999200 left of the 80000000 bytes that one load may take (loadBudget)",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramRun run;
        c.make(run);
        run.write("kyronax/KyronaX.conf", "set loadBudget " + std::to_string(c.loadBudget) + "\n" +
                                              whenReadyScript(300) + peakMemoryScript() + frames + R"(
whenReady {
    frames 3
    markPeak
    puts "load=[catch {ky loadobject )" + c.tooMuch + R"(} m] $m"
    frames )" + (c.drawn ? "3" : "0") + R"(
    puts "grew=[peakGrowth]"
    puts "ping=[ky ping]"
    ky clearScene
    frames 1
    set dataBudget )" + std::to_string(c.dataBudget) + R"(
    set loaded {}
    for {set i 0} {$i < 4} {incr i} {
        lappend loaded [catch {ky loadobject )" + c.fits + R"(}]
        frames 1
        ky clearScene
        frames 1
    }
    puts "again=$loaded"
    ky exit
}
)");
        ASSERT_EQ(run.run({}, 120), 0) << run.out << run.err;
        const std::map<std::string, std::string> lines = namedLines(run.out, '=');
        ASSERT_TRUE(lines.count("load") && lines.count("grew") && lines.count("again")) << run.out << run.err;
        EXPECT_EQ(lines.at("load"), "1 " + c.refusal) << run.err;
        EXPECT_EQ(count(run.err, "do not fit in the"), 1) << run.err;
        EXPECT_NE(run.err.find(c.refusal), std::string::npos) << run.err;
        // The budget, and what the frames drawn take of their own.
        EXPECT_LT(std::stol(lines.at("grew")), c.loadBudget / 1024 + 16 * 1024) << "kilobytes";
        EXPECT_EQ(lines.at("ping"), "pong");
        EXPECT_EQ(lines.at("again"), "0 0 0 0") << run.err;
    }
}

// Models and drawings that each draw far fewer vertices than one load may,
// but not when a scene includes them again and again, or when a few
// kilobytes insert a block thousands of times: a sphere named twice at
// every level of DEF and USE, included four times; a polyline of 1000
// vertices and a circle, each inserted 64 times; a drawing of 64 inserted
// lines included four times. Each entity counts its vertices and 100 more.
// The load is refused with one message and the program goes on; the next
// load draws from a budget of its own.
TEST(BudgetProgram, WhatOneLoadDrawsAddsUpAcrossItsIncludesAndInserts)
{
    REQUIRE_PROGRAM();
    std::string polyline = "0\nLWPOLYLINE\n";
    for (int i = 0; i < 1000; ++i) polyline += "10\n" + std::to_string(i) + "\n20\n" + std::to_string(i % 2) + "\n";
    struct Case {
        // The file loaded and refused, and what it holds.
        const char* tooMuch;
        std::string text;
        // What fits: the model or the drawing of lines.
        const char* fits;
        long vertexBudget;
        std::string refusal;
    } cases[] = {
        // 15 spheres of 5328 vertices, and 100 for each of 79 nodes.
        {"spheres.kyx", includes("sphere.x3d", 4), "sphere.x3d", 200000,
         "spheres.kyx: 87820 vertices for the X3D model sphere.x3d with its USEs expanded do not fit in the 24360 "
         "left of the 200000 vertices that one load may draw (loadVertexBudget)"},
        // 64 polylines (1100 each) and the 80 inserts within blocks (100
        // each).
        {"polyline.dxf", insertedCubed(polyline, 4), "line.dxf", 50000,
         "78400 vertices for the block inserts of polyline.dxf do not fit in the 50000 vertices that one load may draw "
         "(loadVertexBudget)"},
        // 64 circles of 360 vertices (460 each) and 80 inserts.
        {"circles.dxf", insertedCubed("0\nARC\n40\n1\n50\n0\n51\n360\n", 4), "line.dxf", 30000,
         "37440 vertices for the block inserts of circles.dxf do not fit in the 30000 vertices that one load may draw "
         "(loadVertexBudget)"},
        // 64 lines (102 each) and 80 inserts: two copies fit.
        {"lines.kyx", includes("line.dxf", 4), "line.dxf", 30000,
         "lines.kyx: 14528 vertices for the block inserts of line.dxf do not fit in the 944 left of the 30000 vertices "
         "that one load may draw (loadVertexBudget)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tooMuch);
        ProgramRun run;
        run.write("work/sphere.x3d", doubledSphere(3));
        run.write("work/line.dxf", insertedCubed("0\nLINE\n11\n1\n", 4));
        run.write(std::string("work/") + c.tooMuch, c.text);
        run.write("kyronax/KyronaX.conf", "set loadVertexBudget " + std::to_string(c.vertexBudget) + "\n" +
                                              whenReadyScript(300) + frames + R"(
whenReady {
    puts "load=[catch {ky loadobject )" + c.tooMuch + R"(} m] $m"
    frames 2
    puts "ping=[ky ping]"
    puts "next=[catch {ky loadobject )" + c.fits + R"(} m] $m"
    ky exit
}
)");
        ASSERT_EQ(run.run({}, 120), 0) << run.out << run.err;
        const std::map<std::string, std::string> lines = namedLines(run.out, '=');
        ASSERT_TRUE(lines.count("load") && lines.count("next")) << run.out << run.err;
        const std::string& load = lines.at("load");
        EXPECT_EQ(load.substr(0, 2), "1 ") << load;
        EXPECT_NE(load.find(c.refusal), std::string::npos) << load;
        EXPECT_EQ(count(run.err, "do not fit in the"), 1) << run.err;
        EXPECT_EQ(lines.at("ping"), "pong");
        EXPECT_EQ(lines.at("next").substr(0, 2), "0 ") << lines.at("next") << run.err;
    }
}

// A sounding stream of soundings scattered over 1000 x 10000 km, each in a
// tile of its own: the tiles stop at the budget of one load, the stream
// says once that soundings are dropped, and tells of its first tile only;
// the program grows no more than the budget and answers all the while. A
// stream loaded after ky clearScene makes tiles again.
TEST(BudgetProgram, ScatteredSoundingsStopAtTheirStreamsBudgetAndTellTheirFirstTileOnly)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    std::mt19937 random(7);
    std::uniform_real_distribution<double> east(0, 1e6), north(0, 1e7);
    std::string soundings;
    for (int i = 0; i < 2000; ++i) {
        char line[80];
        std::snprintf(line, sizeof line, "%.1f %.1f -20\n", east(random), north(random));
        soundings += line;
    }
    run.write("work/scattered.xyz", soundings);
    run.write("work/stream.kyx", "<KY><Object type=\"XYZStream\" label=\"soundings\" streamtype=\"utmxyz\" "
                                 "filestream=\"scattered.xyz\" resolution=\"1\" handler=\"sa\"/></KY>\n");
    // Tiles of 101 x 101 live cells take 18 bytes a cell.
    const long budget = 10 * 1000 * 1000, tile = 101 * 101 * 18;
    run.write("kyronax/KyronaX.conf", "set loadBudget " + std::to_string(budget) + "\n" + whenReadyScript(300) +
                                          peakMemoryScript() + frames + R"(
proc tiles {} { llength [ky posable list .Posable.Object.soundings.Tree] }
proc readAll {} {
    # The stream reads its file a hundred lines in each idle cycle.
    set answers 0
    for {set i 0} {$i < 60} {incr i} {
        frames 1
        if {[ky ping] eq "pong"} { incr answers }
    }
    return $answers
}
whenReady {
    frames 2
    markPeak
    puts "load=[catch {ky loadobject stream.kyx} m] $m"
    puts "answers=[readAll]"
    puts "tiles=[tiles]"
    puts "grew=[peakGrowth]"
    ky clearScene
    frames 2
    puts "again=[catch {ky loadobject stream.kyx} m] $m"
    readAll
    puts "tilesAgain=[tiles]"
    ky exit
}
)");
    ASSERT_EQ(run.run({}, 120), 0) << run.out << run.err;
    const std::map<std::string, std::string> lines = namedLines(run.out, '=');
    ASSERT_TRUE(lines.count("tiles") && lines.count("grew") && lines.count("tilesAgain")) << run.out << run.err;
    EXPECT_EQ(lines.at("load").substr(0, 1), "0") << run.err;
    EXPECT_EQ(lines.at("answers"), "60");
    EXPECT_EQ(std::stol(lines.at("tiles")), budget / tile) << run.err;
    EXPECT_EQ(lines.at("tilesAgain"), lines.at("tiles")) << run.err;
    // The tiles' budget, and a quarter beside it for what the heap keeps
    // around them (without the budget the stream grows past a gigabyte).
    EXPECT_LT(std::stol(lines.at("grew")), budget * 5 / 4 / 1024) << "kilobytes";
    // One of each for each of the two streams.
    EXPECT_EQ(count(run.err, "Initializing TARN with 101 rows and 101 columns at "), 2) << run.err.substr(0, 3000);
    EXPECT_EQ(count(run.err, "Sounding stream soundings: soundings past its budget are dropped from here on: " +
                                 std::to_string(tile) + " bytes for a tile of the sounding grid do not fit in the "),
              2)
        << run.err.substr(0, 3000);
}
