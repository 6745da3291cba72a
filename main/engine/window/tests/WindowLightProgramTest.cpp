// The window light, the watermark and the compass in the running program:
// the light's colours and direction set from Tcl change the terrain's
// shading, and the overlays draw over the scene where they are placed.
#include "testsupport/PictureTools.h"
#include "testsupport/ProgramRun.h"

#include "kyrx/image/Pixel.h"
#include "kyrx/image/TypedImage.h"

#include <gtest/gtest.h>

#include <string>

namespace {

typedef kyrx::TypedImage<kyrx::Pixel<kyrx::RGB8>> Shot;

struct Mean {
    double r = 0, g = 0, b = 0;
    long greens = 0;
};

// The mean colour of a rectangle given in fractions of the picture (y from
// the bottom, as the raster keeps its rows) and the count of pure green
// pixels.
Mean mean(const Shot& shot, double fx0, double fx1, double fy0, double fy1)
{
    const auto& raster = shot.GetRaster();
    const int w = static_cast<int>(raster.GetColumns()), h = static_cast<int>(raster.GetRows());
    const unsigned char* p = static_cast<const unsigned char*>(raster.raw());
    Mean m;
    long n = 0;
    for (int y = static_cast<int>(fy0 * h); y < static_cast<int>(fy1 * h); ++y)
        for (int x = static_cast<int>(fx0 * w); x < static_cast<int>(fx1 * w); ++x, ++n) {
            const unsigned char* q = p + 3 * (y * w + x);
            m.r += q[0];
            m.g += q[1];
            m.b += q[2];
            if (q[1] > 200 && q[0] < 40 && q[2] < 40)
                ++m.greens;
        }
    if (n) {
        m.r /= n;
        m.g /= n;
        m.b /= n;
    }
    return m;
}

TEST(WindowLightProgram, LightColourAndDirectionShadeTheTerrainAndOverlaysDrawOverIt)
{
    REQUIRE_PROGRAM();
    if (!PictureTools::need("convert"))
        return;
    ProgramRun run;
    run.ownDisplay = true;
    std::string grid = "BEGIN TARN 1.1\nCOLS_ROWS 200 150\nCELLSIZE 5\nSHAPE FULLGRID\nLOCAL_ORIGIN 1000 2000 -50\n";
    for (int r = 0; r < 150; ++r)
        for (int c = 0; c < 200; ++c)
            grid += std::string("20") + (c % 20 ? " " : "\n");
    run.write("work/grid.tarn", grid);
    run.write("work/default.clut", "clut2.0\n-40 255 255 255 255\n0 255 255 255 255\ndone\n");
    ASSERT_TRUE(PictureTools::run("convert -size 32x32 xc:lime " + run.path("work/mark.png")));
    run.write("kyronax/KyronaX.conf", whenReadyScript(2500) + PictureTools::photographScript() + R"(
whenReady {
    ky posable set Window.main p 90
    after 800 {
        photograph white.png
        set l Window.main.Light
        puts "ambient=[ky tellObject $l ambient]"
        ky tellObject $l diffuse 1 0 0 1
        ky tellObject $l ambient 0 0 0 1
        ky tellObject $l specular 0 0 0 1
        puts "diffuse=[ky tellObject $l diffuse]"
        puts "usage=[catch {ky tellObject $l fog color 1 1 1}]"
        after 800 {
            photograph red.png
            # A light from below leaves the upward faces dark.
            ky posable set $l x 0
            ky posable set $l y 0
            ky posable set $l z -1
            after 800 {
                photograph below.png
                ky posable set $l z 1
                puts "mark=[catch {$toglPath(main) setWatermark [file join [pwd] mark.png]} m]$m"
                $toglPath(main) showWatermark X 0 Y 1 S 4
                $toglPath(main) showCompass
                after 800 {
                    photograph overlays.png
                    ky exit
                }
            }
        }
    }
}
)");
    ASSERT_EQ(run.run({"grid.tarn"}), 0) << run.out << run.err;
    EXPECT_NE(run.out.find("ambient=0.1 0.1 0.1 1\n"), std::string::npos) << run.out << run.err;
    EXPECT_NE(run.out.find("diffuse=1 0 0 1\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("usage=1\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("mark=0\n"), std::string::npos) << run.out;

    Shot white, red, below, overlays;
    ASSERT_NO_THROW(white.Load(run.path("work/white.png")));
    ASSERT_NO_THROW(red.Load(run.path("work/red.png")));
    ASSERT_NO_THROW(below.Load(run.path("work/below.png")));
    ASSERT_NO_THROW(overlays.Load(run.path("work/overlays.png")));
    // The middle of the view shows the white terrain: grey under the white
    // light, red under the red one, dark when lit from below.
    const Mean a = mean(white, 0.4, 0.6, 0.4, 0.6);
    EXPECT_GT(a.g, 80) << a.r << " " << a.g << " " << a.b;
    EXPECT_NEAR(a.r, a.g, 10);
    EXPECT_NEAR(a.b, a.g, 10);
    const Mean b = mean(red, 0.4, 0.6, 0.4, 0.6);
    // Green and blue keep only the scene's ambient light.
    EXPECT_GT(b.r, 2 * b.g) << b.r << " " << b.g << " " << b.b;
    EXPECT_LT(b.g, a.g / 2);
    EXPECT_NEAR(b.b, b.g, 5);
    const Mean c = mean(below, 0.4, 0.6, 0.4, 0.6);
    EXPECT_LT(c.r, b.r / 3) << c.r << " " << b.r;

    // The watermark: a square of a quarter of the shorter side in the top
    // left corner; the compass rose in the bottom right one.
    const auto& raster = overlays.GetRaster();
    const double w = raster.GetColumns(), h = raster.GetRows();
    const double side = (w < h ? w : h) / 4;
    const Mean mark = mean(overlays, 0.01, side / w - 0.01, 1 - side / h + 0.01, 0.99);
    const Mean outside = mean(overlays, side / w + 0.02, 2 * side / w, 1 - side / h + 0.01, 0.99);
    EXPECT_GT(mark.greens, side * side * 0.8) << side;
    EXPECT_EQ(outside.greens, 0);
    // The rose is pale (its red point aside) where the terrain is red.
    const Mean rose = mean(overlays, 1 - 0.55 * side / w, 1 - 0.45 * side / w, 0.45 * side / h, 0.55 * side / h);
    EXPECT_GT(rose.g, 100) << rose.r << " " << rose.g << " " << rose.b;
    EXPECT_GT(rose.b, 100);
}

} // namespace
