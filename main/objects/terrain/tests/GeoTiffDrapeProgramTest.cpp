// Pictures made by GDAL draped on a grid in the running program: a GeoTIFF
// with its world file loads without a word from the picture library, and
// a signed 16-bit one shows its dark and bright halves as such.
#include "testsupport/PictureTools.h"
#include "testsupport/ProgramRun.h"

#include "kyrx/image/Pixel.h"
#include "kyrx/image/TypedImage.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

typedef kyrx::TypedImage<kyrx::Pixel<kyrx::RGB8>> Shot;

// The pixels of the shot that are mostly red, green, dark grey or light
// grey, and the mean column of the grey ones.
struct Counts {
    long red = 0, green = 0, dark = 0, light = 0;
    double darkX = 0, lightX = 0;
};

Counts count(const Shot& shot)
{
    Counts c;
    const auto& raster = shot.GetRaster();
    const unsigned char* p = static_cast<const unsigned char*>(raster.raw());
    for (unsigned y = 0; y < raster.GetRows(); ++y)
        for (unsigned x = 0; x < raster.GetColumns(); ++x, p += 3) {
            if (p[0] > 120 && p[1] < 50 && p[2] < 50) ++c.red;
            if (p[1] > 120 && p[0] < 50 && p[2] < 50) ++c.green;
            const bool grey = std::abs(p[0] - p[1]) < 8 && std::abs(p[1] - p[2]) < 8;
            if (grey && p[0] > 20 && p[0] < 100) ++c.dark, c.darkX += x;
            if (grey && p[0] > 140) ++c.light, c.lightX += x;
        }
    if (c.dark) c.darkX /= c.dark;
    if (c.light) c.lightX /= c.light;
    return c;
}

TEST(GeoTiffDrapeProgram, GdalPicturesDrapeQuietlyWithTheirSamplesInOrder)
{
    REQUIRE_PROGRAM();
    if (!PictureTools::need("gdal_translate"))
        return;
    ProgramRun run;
    run.ownDisplay = true;
    // A flat grid of 200 x 150 cells of 5 units from (1000, 2000).
    std::string grid = "BEGIN TARN 1.1\nCOLS_ROWS 200 150\nCELLSIZE 5\nSHAPE FULLGRID\nLOCAL_ORIGIN 1000 2000 -50\n";
    for (int r = 0; r < 150; ++r)
        for (int c = 0; c < 200; ++c) grid += c + 1 == 200 ? "20\n" : "20 ";
    run.write("work/grid.tarn", grid);
    // West half red, east half green; its corners on the grid's.
    std::vector<unsigned char> rgb(100 * 75 * 3, 0);
    for (int y = 0; y < 75; ++y)
        for (int x = 0; x < 100; ++x) rgb[(y * 100 + x) * 3 + (x < 50 ? 0 : 1)] = 255;
    PictureTools::writePPM(run.path("work/halves.ppm"), 100, 75, rgb);
    const std::string corners = " -a_srs EPSG:32632 -a_ullr 1000 2750 2000 2000 -co TFW=YES ";
    ASSERT_TRUE(PictureTools::run("gdal_translate -q" + corners + run.path("work/halves.ppm") + " " +
                                  run.path("work/colour.tif")));
    // The red band as signed 16-bit samples: the west half -16384 (dark
    // grey), the east half 16383 (light grey); read as unsigned, west would
    // be the light one.
    ASSERT_TRUE(PictureTools::run("gdal_translate -q -b 1 -ot Int16 -scale 0 255 16383 -16384" + corners +
                                  run.path("work/halves.ppm") + " " + run.path("work/signed.tif")));
    for (const char* name : {"colour", "signed"}) {
        SCOPED_TRACE(name);
        const std::string scene = std::string(name) + ".kyx";
        run.write("work/" + scene, std::string("<KY>\n<Texture filename=\"") + name +
                                       ".tfw\" label=\"drape\"/>\n<Object filename=\"grid.tarn\" texture=\"drape\"/>\n</KY>\n");
        run.write("kyronax/KyronaX.conf", whenReadyScript(2500) + PictureTools::photographScript() + R"(
whenReady {
    photograph shot.png
    ky exit
}
)");
        ASSERT_EQ(run.run({scene}), 0) << run.out << run.err;
        EXPECT_EQ(run.err.find("Unknown field"), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find("TIFF"), std::string::npos) << run.err;
        Shot shot;
        ASSERT_NO_THROW(shot.Load(run.path("work/shot.png")));
        const Counts c = count(shot);
        if (std::string(name) == "colour") {
            EXPECT_GT(c.red, 2000);
            EXPECT_GT(c.green, 2000);
        } else {
            EXPECT_GT(c.dark, 2000) << c.light;
            EXPECT_GT(c.light, 2000) << c.dark;
            // West is left in the framed view.
            EXPECT_LT(c.darkX, c.lightX);
        }
    }
}

} // namespace
