// Chart images in the running program: a picture drapes where its world
// file puts it over a terrain grid, fusing with the grid clears the
// picture where the grid has data, and charts whose world file is missing
// or unusable are reported while the scene goes on loading.
#include "objects/annotations/tests/ColourRegion.h"
#include "testsupport/PictureTools.h"
#include "testsupport/ProgramRun.h"

#include "kyrx/image/Pixel.h"
#include "kyrx/image/TypedImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

ColourRegion magenta(const std::string& png)
{
    return ColourRegion::find(png, [](unsigned char r, unsigned char g, unsigned char b) { return r >= 200 && g <= 60 && b >= 200; });
}

} // namespace

TEST(ChartProgram, ChartsDrapeWhereTheirWorldFileSaysAndFuseWithTerrain)
{
    REQUIRE_PROGRAM();
    if (!PictureTools::need("convert")) return;
    ProgramRun run;
    run.ownDisplay = true;
    // A grid over x 1000..1400, y 2000..2300 of 5-unit cells with data only
    // in its south-west quarter, 40 units below the chart.
    std::string grid = "BEGIN TARN 1.1\nCOLS_ROWS 80 60\nCELLSIZE 5\nSHAPE FULLGRID\nLOCAL_ORIGIN 1000 2000 -60\n";
    for (int r = 0; r < 60; ++r)
        for (int c = 0; c < 80; ++c) grid += std::string(c < 40 && r < 30 ? "20" : "0") + (c == 79 ? "\n" : " ");
    run.write("work/quarter.tarn", grid);
    // A magenta picture of 40 x 30 pixels of 10 units whose world file
    // puts it over the whole grid: the first pixel's centre at (1005, 2295).
    std::vector<unsigned char> rgb(40 * 30 * 3, 0);
    for (std::size_t i = 0; i < rgb.size(); i += 3) rgb[i] = rgb[i + 2] = 255;
    PictureTools::writePPM(run.path("work/site.ppm"), 40, 30, rgb);
    ASSERT_TRUE(PictureTools::run("convert " + run.path("work/site.ppm") + " " + run.path("work/site.png")));
    run.write("work/site.pgw", "10\n0\n0\n-10\n1005\n2295\n");
    run.write("work/short.pgw", "10\n0\n0\n");
    // The scene's last object frames the view: the grid.
    run.write("work/scene.kyx", R"(<KY>
<Object type="Chart" label="nameless" imagefile="site.png"/>
<Object type="Chart" label="gone" imagefile="site.png" worldfile="gone.pgw"/>
<Object type="Chart" label="short" imagefile="site.png" worldfile="short.pgw"/>
<Object type="Chart" label="site" imagefile="site.png" worldfile="site.pgw"/>
<Object filename="quarter.tarn"/>
</KY>
)");
    run.write("kyronax/KyronaX.conf", whenReadyScript(2500) + PictureTools::photographScript() + R"(
whenReady {
    ky posable set Window.main p 90
    photograph whole.png
    ky tellObjects *site* hide
    photograph grid.png
    ky tellObjects *site* show
    ky tellObjects *quarter* fuse
    photograph fused.png
    puts "charts=[llength [ky tellObjects *site* getName]] [catch {ky tellObjects *short* getName}]"
    ky exit
}
)");
    ASSERT_EQ(run.run({"scene.kyx"}), 0) << run.out << run.err;
    for (const char* message : {"Chart::LoadXML - world file filename error", "Chart::LoadXML - world file load error",
                                "Chart::LoadXML - world file value error"})
        EXPECT_NE(run.err.find(message), std::string::npos) << message << "\n"
                                                            << run.err;
    // Only the usable chart is in the scene.
    EXPECT_NE(run.out.find("charts=1 1"), std::string::npos) << run.out;

    const ColourRegion whole = magenta(run.path("work/whole.png"));
    ASSERT_GT(whole.count, 2000);
    // The grid alone draws its data quarter and nothing magenta.
    EXPECT_EQ(magenta(run.path("work/grid.png")).count, 0);
    const ColourRegion fused = magenta(run.path("work/fused.png"));
    // Fused, the chart has lost its south-west quarter: three quarters are
    // left, their middle moved up and right, and the top and right edges
    // are where they were.
    EXPECT_NEAR(double(fused.count) / whole.count, 0.75, 0.05);
    EXPECT_GT(fused.x, whole.x + (whole.right - whole.left) / 16.0);
    EXPECT_LT(fused.y, whole.y - (whole.bottom - whole.top) / 16.0);
    EXPECT_NEAR(fused.right, whole.right, 2);
    EXPECT_NEAR(fused.top, whole.top, 2);
    EXPECT_NEAR(fused.left, whole.left, 2) << "the north-west quarter stays";
    EXPECT_NEAR(fused.bottom, whole.bottom, 2) << "the south-east quarter stays";
}
