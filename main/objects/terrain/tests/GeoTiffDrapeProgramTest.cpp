// Pictures made by GDAL draped on a grid in the running program: a GeoTIFF
// with its world file loads without a word from the picture library, a
// signed 16-bit one shows its dark and bright halves as such, and one with
// a near-infrared band beside its colours shows its colours where the
// infrared is dark. GeoTIFFs named by themselves, without a world file,
// lie where their own tags place them, and a picture lies on a grid coloured
// by its alternate values or by the tide as on a plain one.
#include "testsupport/PictureTools.h"
#include "testsupport/ProgramRun.h"

#include "kyrx/image/Pixel.h"
#include "kyrx/image/TypedImage.h"

#include <gtest/gtest.h>

#include <boost/filesystem/operations.hpp>
#include <boost/make_shared.hpp>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

typedef kyrx::TypedImage<kyrx::Pixel<kyrx::RGB8>> Shot;

// How many pixels of the shot pass the test, and their mean column.
struct Tally {
    long pixels = 0;
    double meanX = 0;
};

template <class Test>
Tally tally(const Shot& shot, Test test)
{
    Tally t;
    PictureTools::eachPixel(shot.GetRaster(), [&](int x, int, int r, int g, int b) {
        if (test(r, g, b)) ++t.pixels, t.meanX += x;
    });
    if (t.pixels) t.meanX /= t.pixels;
    return t;
}

bool grey(int r, int g, int b) { return std::abs(r - g) < 8 && std::abs(g - b) < 8; }

// The shot of the grid (grid.tarn in the run's work folder) draped with
// the texture of the file named, and the program's messages in `err`.
Shot drapedShot(ProgramRun& run, const std::string& texture, std::string& err)
{
    run.write("work/scene.kyx", "<KY>\n<Texture filename=\"" + texture +
                                    "\" label=\"drape\"/>\n<Object filename=\"grid.tarn\" texture=\"drape\"/>\n</KY>\n");
    // Empty until the picture loads: a run that left none fails the checks
    // instead of ending the test.
    Shot shot(boost::make_shared<Shot::RasterType>());
    PictureTools::photographScene(run, "scene.kyx");
    err = run.err;
    EXPECT_NO_THROW(shot.Load(run.path("work/shot.png"))) << texture << "\n" << run.out << run.err;
    return shot;
}

// Red lies west of green in the shot, each over a good part of it.
void expectRedWestOfGreen(const Shot& shot)
{
    const Tally red = tally(shot, [](int r, int g, int b) { return r > 120 && g < 50 && b < 50; });
    const Tally green = tally(shot, [](int r, int g, int b) { return g > 120 && r < 50 && b < 50; });
    EXPECT_GT(red.pixels, 2000);
    EXPECT_GT(green.pixels, 2000);
    EXPECT_LT(red.meanX, green.meanX);
}

TEST(GeoTiffDrapeProgram, GdalPicturesDrapeQuietlyWithTheirSamplesInOrder)
{
    REQUIRE_PROGRAM();
    if (!PictureTools::need("gdal_translate"))
        return;
    ProgramRun run;
    run.ownDisplay = true;
    // A flat grid of 200 x 150 cells of 5 units from (1000, 2000).
    run.write("work/grid.tarn", flatGridText(200, 150, 5, "1000 2000 -50", "20"));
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
    // The colours with an infrared band of their own, dark in the east (as
    // over water): GDAL marks it as an extra sample of unspecified data.
    ASSERT_TRUE(PictureTools::run("gdal_translate -q -b 1 -b 2 -b 3 -b 1 -co PHOTOMETRIC=RGB" + corners +
                                  run.path("work/halves.ppm") + " " + run.path("work/infrared.tif")));
    for (const char* name : {"colour", "signed", "infrared"}) {
        SCOPED_TRACE(name);
        std::string err;
        const Shot shot = drapedShot(run, std::string(name) + ".tfw", err);
        EXPECT_EQ(err.find("Unknown field"), std::string::npos) << err;
        EXPECT_EQ(err.find("TIFF"), std::string::npos) << err;
        if (std::string(name) != "signed") {
            expectRedWestOfGreen(shot);
        } else {
            const Tally dark = tally(shot, [](int r, int g, int b) { return grey(r, g, b) && r > 20 && r < 100; });
            const Tally light = tally(shot, [](int r, int g, int b) { return grey(r, g, b) && r > 140; });
            EXPECT_GT(dark.pixels, 2000);
            EXPECT_GT(light.pixels, 2000);
            // West is left in the framed view.
            EXPECT_LT(dark.meanX, light.meanX);
        }
    }
}

// GeoTIFFs made by gdal_translate without world files (tests/data/geotiff):
// a tie point with a pixel scale, the same marked PixelIsPoint, and a
// picture stored south up, which GDAL places by a model transformation.
// Each is red in its western half and green in its eastern half and lies
// over the grid as gdalinfo places it; named by itself in the scene, it
// drapes the grid with its halves in order, where without its own
// placement it would lie at the origin, far from the grid; a chart of it
// lies over the grid the same way.
TEST(GeoTiffDrapeProgram, GeoTiffsWithoutWorldFilesLieWhereTheirTagsPlaceThem)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    run.ownDisplay = true;
    run.write("work/grid.tarn", flatGridText(200, 150, 5, "1000 2000 -50", "20"));
    for (const char* name : {"placed", "point", "southup"}) {
        SCOPED_TRACE(name);
        const std::string picture = std::string(name) + ".tif";
        boost::filesystem::copy_file(boost::filesystem::path(KYRX_TESTDATA) / "geotiff" / picture,
                                     run.path("work/" + picture),
                                     boost::filesystem::copy_option::overwrite_if_exists);
        std::string err;
        const Shot shot = drapedShot(run, picture, err);
        EXPECT_EQ(err.find("TIFF"), std::string::npos) << err;
        expectRedWestOfGreen(shot);
        // A chart of the picture, without a world file, over the grid.
        run.write("work/scene.kyx", "<KY>\n<Object type=\"Chart\" imagefile=\"" + picture +
                                        "\"/>\n<Object filename=\"grid.tarn\"/>\n</KY>\n");
        ASSERT_TRUE(PictureTools::photographScene(run, "scene.kyx"));
        EXPECT_EQ(run.err.find("Chart::LoadXML"), std::string::npos) << run.err;
        Shot chart;
        ASSERT_NO_THROW(chart.Load(run.path("work/shot.png")));
        expectRedWestOfGreen(chart);
    }
}

// A GeoTIFF's empty cells (its GDAL_NODATA value) are hidden as a
// picture's transparent pixels are: nodata.tif (tests/data/geotiff), Int16
// heights of -9999, its no-data value, in the western half and 16000 in
// the eastern, drapes the grid as a PNG does whose western half is
// transparent and whose eastern half has the heights' grey; drawn as a
// colour, the empty half would cover the grid in dark grey.
TEST(GeoTiffDrapeProgram, NoDataCellsAreHiddenAsTransparentPixelsAre)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    run.ownDisplay = true;
    run.write("work/grid.tarn", flatGridText(200, 150, 5, "1000 2000 -50", "20"));
    boost::filesystem::copy_file(boost::filesystem::path(KYRX_TESTDATA) / "geotiff" / "nodata.tif",
                                 run.path("work/nodata.tif"));
    // The grey of 16000 and of -9999 (the high byte with the sign bit
    // flipped), the second where the picture is transparent.
    kyrx::TypedImage<kyrx::Pixel<kyrx::RGBA8>> halves(boost::make_shared<kyrx::Raster<kyrx::Pixel<kyrx::RGBA8>>>());
    halves.GetRaster().Allocate(8, 6);
    for (unsigned y = 0; y < 6; ++y)
        for (unsigned x = 0; x < 8; ++x) {
            const unsigned char g = x < 4 ? 88 : 190;
            const unsigned char rgba[4] = {g, g, g, static_cast<unsigned char>(x < 4 ? 0 : 255)};
            for (int k = 0; k < 4; ++k) halves.GetRaster().GetRow(y)[x][k] = rgba[k];
        }
    ASSERT_NO_THROW(halves.Save(run.path("work/halves.png")));
    run.write("work/halves.pgw", "125\n0\n0\n-125\n1062.5\n2687.5\n");
    std::string err;
    const Shot transparent = drapedShot(run, "halves.pgw", err);
    const Shot hidden = drapedShot(run, "nodata.tif", err);
    EXPECT_EQ(err.find("TIFF"), std::string::npos) << err;
    const Tally light = tally(hidden, [](int r, int g, int b) { return grey(r, g, b) && r > 140; });
    EXPECT_GT(light.pixels, 2000);
    long differing = 0;
    PictureTools::eachPixel(hidden.GetRaster(), [&](int x, int y, int r, int g, int b) {
        const auto& p = transparent.GetRaster().GetRow(static_cast<unsigned>(y))[x];
        if (std::abs(r - p[0]) > 6 || std::abs(g - p[1]) > 6 || std::abs(b - p[2]) > 6) ++differing;
    });
    EXPECT_LT(differing, 50) << "of " << light.pixels << " pixels of the eastern half";
}

// Pictures whose world files GDAL writes as .wld (PNG and JPEG, in
// tests/data/worldfiles) drape the grid by them, their halves in order.
TEST(GeoTiffDrapeProgram, WldWorldFilesPlaceTheirPictures)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    run.ownDisplay = true;
    run.write("work/grid.tarn", flatGridText(200, 150, 5, "1000 2000 -50", "20"));
    for (const char* picture : {"map.png", "photo.jpg"}) {
        SCOPED_TRACE(picture);
        const boost::filesystem::path world = boost::filesystem::path(picture).replace_extension(".wld");
        for (const boost::filesystem::path& file : {boost::filesystem::path(picture), world})
            boost::filesystem::copy_file(boost::filesystem::path(KYRX_TESTDATA) / "worldfiles" / file,
                                         run.path("work/" + file.string()),
                                         boost::filesystem::copy_option::overwrite_if_exists);
        std::string err;
        const Shot shot = drapedShot(run, world.string(), err);
        EXPECT_EQ(err.find("Error"), std::string::npos) << err;
        expectRedWestOfGreen(shot);
    }
}

// A picture of four coloured quarters draped on a grid that is coloured by
// its alternate values, or on one in a scene with a tide, lies where its
// world file places it, as on a plain grid; the colour heights of such a
// grid would otherwise give all of it the picture's one texel.
TEST(GeoTiffDrapeProgram, PicturesDrapeGridsColouredByAlternateValuesOrTideAsPlainGrids)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    run.ownDisplay = true;
    const std::string header = "BEGIN TARN 1.1\nCOLS_ROWS 200 150\nCELLSIZE 5\nSHAPE FULLGRID\n";
    std::string alternate = header + "USE_ALTERNATE_DATA\nLOCAL_ORIGIN 1000 2000 -50\n";
    for (int i = 0; i < 200 * 150; ++i) alternate += "20 " + std::to_string(i % 7) + "\n";
    run.write("work/grid.tarn", flatGridText(200, 150, 5, "1000 2000 -50", "20"));
    run.write("work/alternate.tarn", alternate);
    // South-west red, south-east green, north-west blue, north-east yellow.
    kyrx::TypedImage<kyrx::Pixel<kyrx::RGBA8>> quarters(boost::make_shared<kyrx::Raster<kyrx::Pixel<kyrx::RGBA8>>>());
    quarters.GetRaster().Allocate(100, 76);
    for (unsigned y = 0; y < 76; ++y)
        for (unsigned x = 0; x < 100; ++x) {
            const bool north = y < 38, east = x >= 50;
            const unsigned char rgba[4] = {static_cast<unsigned char>(north == east ? 255 : 0),
                                           static_cast<unsigned char>(east ? 255 : 0),
                                           static_cast<unsigned char>(north && !east ? 255 : 0), 255};
            for (int k = 0; k < 4; ++k) quarters.GetRaster().GetRow(y)[x][k] = rgba[k];
        }
    ASSERT_NO_THROW(quarters.Save(run.path("work/quarters.png")));
    run.write("work/quarters.pgw", "10\n0\n0\n-10\n1000\n2760\n");
    const std::string texture = "<Texture filename=\"quarters.pgw\" label=\"drape\"/>\n";
    struct Case {
        const char* name;
        std::string objects;
    };
    const Case cases[] = {
        {"plain", "<Object filename=\"grid.tarn\" texture=\"drape\"/>\n"},
        {"alternate values", "<Object filename=\"alternate.tarn\" texture=\"drape\"/>\n"},
        {"tide", "<Object type=\"Tide\" label=\"tide\"/>\n<Object filename=\"grid.tarn\" texture=\"drape\"/>\n"},
    };
    Shot plain;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        run.write("work/scene.kyx", "<KY>\n" + texture + c.objects + "</KY>\n");
        ASSERT_TRUE(PictureTools::photographScene(run, "scene.kyx"));
        Shot shot;
        ASSERT_NO_THROW(shot.Load(run.path("work/shot.png")));
        const Tally red = tally(shot, [](int r, int g, int b) { return r > 120 && g < 50 && b < 50; });
        const Tally green = tally(shot, [](int r, int g, int b) { return g > 120 && r < 50 && b < 50; });
        const Tally blue = tally(shot, [](int r, int g, int b) { return b > 120 && r < 50 && g < 50; });
        const Tally yellow = tally(shot, [](int r, int g, int b) { return r > 120 && g > 120 && b < 50; });
        for (const Tally* quarter : {&red, &green, &blue, &yellow}) EXPECT_GT(quarter->pixels, 1000);
        EXPECT_LT(red.meanX, green.meanX);
        EXPECT_LT(blue.meanX, yellow.meanX);
        if (std::string(c.name) == "plain") {
            plain = shot;
            continue;
        }
        EXPECT_LT(PictureTools::differingPixels(shot.GetRaster(), plain.GetRaster(), 6), 50);
    }
}

} // namespace
