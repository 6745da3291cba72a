// Where GeoTIFFs made by gdal_translate lie by their own files, against the
// corners gdalinfo gives them.
#include "utilities/FileExtension.h"
#include "utilities/PicturePlacement.h"

#include "testsupport/PictureTools.h"
#include "testsupport/ReportCatcher.h"

#include "kyrx/testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <boost/filesystem/operations.hpp>

#include <regex>
#include <string>
#include <vector>

namespace fs = boost::filesystem;

namespace {

// The corners of gdalinfo -json (upper left, lower left, upper right, lower
// right), x then y; empty when it gives none.
std::vector<double> gdalCorners(const std::string& file)
{
    std::string json = PictureTools::output("gdalinfo -json '" + file + "' 2>/dev/null");
    json = std::regex_replace(json, std::regex("\\s+"), "");
    std::vector<double> corners;
    for (const char* corner : {"upperLeft", "lowerLeft", "upperRight", "lowerRight"}) {
        std::smatch m;
        const std::string pattern = std::string("\"") + corner + "\":\\[([-0-9.eE+]+),([-0-9.eE+]+)\\]";
        if (!std::regex_search(json, m, std::regex(pattern)))
            return {};
        corners.push_back(std::stod(m[1]));
        corners.push_back(std::stod(m[2]));
    }
    return corners;
}

// The same corners of a placement of a picture of w x h pixels.
std::vector<double> cornersOf(const double* t, int w, int h)
{
    std::vector<double> corners;
    for (const auto& p : {std::make_pair(0, 0), std::make_pair(0, h), std::make_pair(w, 0), std::make_pair(w, h)}) {
        corners.push_back(t[0] + p.first * t[1] + p.second * t[2]);
        corners.push_back(t[3] + p.first * t[4] + p.second * t[5]);
    }
    return corners;
}

} // namespace

TEST(PicturePlacement, GeoTiffsLieWhereGdalinfoPutsTheirCorners)
{
    if (!PictureTools::need("gdal_translate") || !PictureTools::need("gdalinfo"))
        return;
    kyrx::test::TempFolder dir("kyrx-placement");
    PictureTools::writePPM(dir.file("p.ppm"), 8, 6, PictureTools::pattern(8, 6));
    // A north-up picture turned by a model transformation of GDAL's order.
    dir.write("turned.vrt", "<VRTDataset rasterXSize=\"8\" rasterYSize=\"6\"><SRS>EPSG:32632</SRS>"
                            "<GeoTransform>1000, 100, 20, 2750, 30, -125</GeoTransform>"
                            "<VRTRasterBand dataType=\"Byte\" band=\"1\"><SimpleSource>"
                            "<SourceFilename relativeToVRT=\"1\">p.ppm</SourceFilename><SourceBand>1</SourceBand>"
                            "</SimpleSource></VRTRasterBand></VRTDataset>\n");
    const std::string translate = "gdal_translate -q -a_srs EPSG:32632 ";
    const std::string ppm = " '" + dir.file("p.ppm") + "' ";
    ASSERT_TRUE(PictureTools::run(translate + "-a_ullr 1000 2750 2000 2000" + ppm + dir.file("area.tif")));
    ASSERT_TRUE(PictureTools::run(translate + "-a_ullr 1000 2750 2000 2000 -mo AREA_OR_POINT=Point" + ppm +
                                  dir.file("point.tif")));
    ASSERT_TRUE(PictureTools::run(translate + "-a_ullr 1000 2000 2000 2750" + ppm + dir.file("southup.tif")));
    ASSERT_TRUE(PictureTools::run("gdal_translate -q '" + dir.file("turned.vrt") + "' " + dir.file("turned.tif")));
    // A TIFF placed by its world file alone, whose world file then lies in
    // capitals beside a GeoTIFF of other tags named in capitals.
    ASSERT_TRUE(PictureTools::run(translate + "-co PROFILE=BASELINE -co TFW=YES -a_ullr 500 900 740 600" + ppm +
                                  dir.file("world.tif")));
    fs::remove(dir / "world.tif.aux.xml");
    fs::copy_file(dir / "area.tif", dir / "TAGGED.TIF");
    fs::copy_file(dir / "world.tfw", dir / "TAGGED.TFW");
    const struct {
        const char* file;
        const char* reference; // the file gdalinfo is asked of
        bool turns;
    } cases[] = {
        {"area.tif", "area.tif", false},       {"point.tif", "point.tif", false},
        {"southup.tif", "southup.tif", false}, {"turned.tif", "turned.tif", true},
        {"TAGGED.TIF", "world.tif", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        PicturePlacement place;
        ASSERT_TRUE(PicturePlacement::find(dir / c.file, place));
        EXPECT_TRUE(place.tagged);
        EXPECT_EQ(place.picture, dir / c.file);
        EXPECT_EQ(place.worldFile, std::string(c.file) == "TAGGED.TIF" ? dir / "TAGGED.TFW" : fs::path());
        EXPECT_EQ(place.takeWorldFile(), "");
        EXPECT_EQ(place.turns(), c.turns);
        const std::vector<double> expected = gdalCorners(dir.file(c.reference));
        ASSERT_EQ(expected.size(), 8u);
        const std::vector<double> got = cornersOf(place.transform, 8, 6);
        for (std::size_t i = 0; i < 8; ++i)
            EXPECT_NEAR(got[i], expected[i], 1e-9) << i;
    }
    // A TIFF without tags, and a picture that is no TIFF, are not placed by
    // their own files, whatever lies beside them.
    PicturePlacement place;
    EXPECT_FALSE(PicturePlacement::find(dir / "world.tif", place));
    EXPECT_FALSE(place.tagged);
    EXPECT_TRUE(place.worldFile.empty());
    EXPECT_FALSE(PicturePlacement::find(dir / "p.ppm", place));
    // A world file beside that cannot place the picture leaves its tags.
    dir.write("TAGGED.TFW", "10\n0.5\n0\n-10\n");
    ASSERT_TRUE(PicturePlacement::find(dir / "TAGGED.TIF", place));
    EXPECT_EQ(place.takeWorldFile(), "holds 4 of its six numbers");
    EXPECT_EQ(place.cornerX(), 1000);
    EXPECT_EQ(place.pixelSizeY(), -125);
    // Refused, it is named with why, and the tags place the picture; tags
    // that turn it place it no better, and that is not promised.
    fs::copy_file(dir / "TAGGED.TFW", dir / "turned.tfw");
    const struct {
        const char *file, *tail;
    } refused[] = {{"TAGGED.TIF", "; the picture is placed by its own tags"}, {"turned.tif", ""}};
    for (const auto& r : refused) {
        const char* file = r.file;
        SCOPED_TRACE(file);
        ReportCatcher caught;
        PicturePlacement refusing;
        ASSERT_TRUE(PicturePlacement::find(dir / file, refusing));
        ASSERT_FALSE(refusing.worldFile.empty());
        const std::string world = refusing.worldFile.string();
        EXPECT_TRUE(refusing.refuseFaultyWorldFile());
        EXPECT_TRUE(refusing.worldFile.empty());
        EXPECT_FALSE(refusing.refuseFaultyWorldFile());
        EXPECT_EQ(caught.errors, "World file " + world + " holds 4 of its six numbers" + r.tail + "\n");
    }
}

// Extensions lower-cased whole or in their first letters, and written in
// the letters of another file's.
TEST(PicturePlacement, ExtensionsInSmallLettersOrInTheLettersOfAnother)
{
    const struct {
        const char* path;
        std::size_t letters;
        const char* lowered;
    } lowered[] = {
        {"a/SITE.TIFF", std::string::npos, ".tiff"}, {"a/SITE.TIFF", 4, ".tifF"}, {"site.Tfw", 2, ".tfw"},
        {"site", std::string::npos, ""},             {"a.b/site", 4, ""},        {"site.PNG", 0, ".PNG"},
    };
    for (const auto& c : lowered)
        EXPECT_EQ(lowerExtension(c.path, c.letters), c.lowered) << c.path << " " << c.letters;
    EXPECT_EQ(extensionInLettersOf("SITE.TIF", ".tfw"), ".TFW");
    EXPECT_EQ(extensionInLettersOf("site.Tif", ".tfw"), ".tfw");
    EXPECT_EQ(extensionInLettersOf("site.tif", ".tfw"), ".tfw");
    EXPECT_EQ(extensionInLettersOf("SITE", ".tfw"), ".tfw");
}
