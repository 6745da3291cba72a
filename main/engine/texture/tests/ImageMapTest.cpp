// Image textures: world files (with GDAL as the reference for the place),
// plain pictures, netCDF stacks, the cache's side, building and combining.
#include "engine/texture/ImageMap.h"
#include "engine/scene/Scene3D.h"
#include "engine/texture/Cache.h"
#include "engine/texture/Clut.h"
#include "engine/texture/TextureScene.h"
#include "utilities/RGBAPicture.h"
#include "utilities/Report.h"

#include "testsupport/PictureTools.h"
#include "testsupport/ReportCatcher.h"

#include "kyrx/image/PictureSizeLimit.h"
#include "kyrx/testsupport/GLTest.h"
#include "kyrx/testsupport/LyingPictures.h"
#include "kyrx/testsupport/TempFolder.h"

#include <boost/filesystem/operations.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace PictureTools;

// A picture of w x h pixels in the folder, in the format of its extension.
std::string picture(const kyrx::test::TempFolder& folder, const std::string& name, int w, int h)
{
    const std::string ppm = folder.file(name + ".ppm");
    writePPM(ppm, w, h, pattern(w, h));
    const std::string out = folder.file(name);
    run("convert " + ppm + " " + out);
    return out;
}

// The netCDF file in the folder that ncgen makes of the CDL text (with its
// options, such as "-k nc4 "), named after the name.
boost::filesystem::path ncgen(const kyrx::test::TempFolder& folder, const std::string& name, const std::string& cdl,
                              const std::string& options = "")
{
    folder.write(name + ".cdl", cdl);
    EXPECT_TRUE(run("ncgen " + options + "-o " + folder.file(name + ".nc") + " " + folder.file(name + ".cdl")));
    return folder / (name + ".nc");
}

std::string cdlStack(int frames, bool times)
{
    std::ostringstream cdl;
    cdl << "netcdf stack {\ndimensions:\n row = 2 ;\n column = 3 ;\n channel = 4 ;\n frame = " << frames << " ;\n";
    if (times)
        cdl << " time = " << frames << " ;\n";
    cdl << "variables:\n byte images(frame, row, column, channel) ;\n";
    if (times)
        cdl << " double time(time) ;\n";
    cdl << "data:\n images = ";
    for (int f = 0; f < frames; ++f)
        for (int p = 0; p < 6; ++p)
            cdl << (f * 10 + p) << ", 0, " << -f << ", 100" << (f == frames - 1 && p == 5 ? " ;\n" : ", ");
    if (times) {
        cdl << " time = ";
        for (int f = 0; f < frames; ++f)
            cdl << f * 10 << (f == frames - 1 ? " ;\n" : ", ");
    }
    cdl << "}\n";
    return cdl.str();
}

struct ImageFiles : ::testing::Test {
    kyrx::test::TempFolder folder{"kyimage"};
};

// The x and y of gdalinfo's corner named (such as "Lower Left").
void gdalCorner(const std::string& info, const char* name, double& x, double& y)
{
    x = y = NAN;
    const std::size_t at = info.find(name);
    ASSERT_NE(at, std::string::npos) << info;
    ASSERT_EQ(std::sscanf(info.c_str() + info.find('(', at), "( %lf , %lf )", &x, &y), 2) << info;
}

TEST_F(ImageFiles, WorldFilesPlaceTheImageWhereGdalDoes)
{
    if (!need("convert"))
        return;
    // The numbers are the centre of the upper-left pixel: its outer corner
    // is half a pixel west and north of them.
    picture(folder, "site.tif", 200, 100);
    folder.write("site.tfw", "0.5\n0\n0\n-0.5\n1000\n2000\n");
    ImageMap map;
    map.SetFilename(folder / "site.tfw");
    ASSERT_EQ(map.Load(), 0);
    EXPECT_FLOAT_EQ(map.getExtentX(), 100);
    EXPECT_FLOAT_EQ(map.getExtentY(), 50);
    EXPECT_FLOAT_EQ(map.getPixelSizeY(), 0.5f);
    EXPECT_DOUBLE_EQ(map.getOriginX(), 999.75);
    EXPECT_DOUBLE_EQ(map.getOriginY(), 1950.25);
    EXPECT_EQ(map.GetWidth(), 200);
    EXPECT_FALSE(map.repeats());
    EXPECT_EQ(ImageMap::imageFileOf("a/site.jgw"), "a/site.jpg");
    EXPECT_EQ(ImageMap::imageFileOf("site.pgw"), "site.png");

    // GeoTIFFs that GDAL writes with their world files, north up and north
    // down, at a northing where a float is half a unit apart: the picture's
    // corners are gdalinfo's, to the millimetre.
    if (!need("gdal_create") || !need("gdalinfo"))
        return;
    for (const char* corners : {"499999.9 4500100.3 500099.9 4500050.3", "499999.9 4500050.3 500099.9 4500100.3"}) {
        SCOPED_TRACE(corners);
        ASSERT_TRUE(run(std::string("gdal_create -q -of GTiff -outsize 200 100 -bands 3 -burn 128 -co TFW=YES "
                                    "-a_srs EPSG:32632 -a_ullr ") +
                        corners + " " + folder.file("utm.tif")));
        ImageMap utm;
        utm.SetFilename(folder / "utm.tfw");
        ASSERT_EQ(utm.Load(), 0);
        const std::string info = output("gdalinfo " + folder.file("utm.tif"));
        double west = 0, south = 0, east = 0, north = 0;
        gdalCorner(info, "Lower Left", west, south);
        gdalCorner(info, "Upper Right", east, north);
        const double x0 = std::min(west, east), y0 = std::min(south, north);
        EXPECT_NEAR(utm.getOriginX(), x0, 1e-6);
        EXPECT_NEAR(utm.getOriginY(), y0, 1e-6);
        EXPECT_NEAR(utm.getOriginX() + utm.getExtentX(), std::max(west, east), 1e-6);
        EXPECT_NEAR(utm.getOriginY() + utm.getExtentY(), std::max(south, north), 1e-6);
        std::remove(folder.file("utm.tif").c_str());
    }
}

// Loads the 8 x 6 picture of the file (tests/data) and expects it at
// gdalinfo's corners, (1000, 2000) to (2000, 2750), without a word on its
// world file or its TIFF tags.
void expectPlacedAsGdalSays(const boost::filesystem::path& file)
{
    SCOPED_TRACE(file.string());
    ImageMap map;
    map.SetFilename(file);
    ReportCatcher caught;
    ASSERT_EQ(map.Load(), 0) << caught.all();
    EXPECT_EQ(map.GetWidth(), 8);
    EXPECT_DOUBLE_EQ(map.getOriginX(), 1000);
    EXPECT_DOUBLE_EQ(map.getOriginY(), 2000);
    EXPECT_FLOAT_EQ(map.getExtentX(), 1000);
    EXPECT_FLOAT_EQ(map.getExtentY(), 750);
    EXPECT_FLOAT_EQ(map.getPixelSizeY(), 125);
    EXPECT_EQ(caught.errors.find("TIFF"), std::string::npos) << caught.errors;
    EXPECT_EQ(caught.errors.find("World file"), std::string::npos) << caught.errors;
}

// GeoTIFFs named by themselves lie where their own tags place them, at
// gdalinfo's corners (1000, 2000) to (2000, 2750) for each of the three
// forms GDAL writes (tests/data/geotiff); a world file beside one places
// it instead, and a TIFF without tags stays a plain picture.
TEST_F(ImageFiles, GeoTiffsWithoutWorldFilesArePlacedByTheirTags)
{
    const boost::filesystem::path data = boost::filesystem::path(KYRX_TESTDATA) / "geotiff";
    for (const char* name : {"placed.tif", "point.tif", "southup.tif"})
        expectPlacedAsGdalSays(data / name);
    // The same picture with a world file beside it that moves it 500 east.
    boost::filesystem::copy_file(data / "placed.tif", folder / "beside.tif");
    folder.write("beside.tfw", "125\n0\n0\n-125\n1562.5\n2687.5\n");
    ImageMap beside;
    beside.SetFilename(folder / "beside.tif");
    ASSERT_EQ(beside.Load(), 0);
    EXPECT_DOUBLE_EQ(beside.getOriginX(), 1500);
    EXPECT_DOUBLE_EQ(beside.getOriginY(), 2000);
    if (!need("convert"))
        return;
    picture(folder, "plain.tif", 20, 10);
    ImageMap plain;
    plain.SetFilename(folder / "plain.tif");
    ASSERT_EQ(plain.Load(), 0);
    EXPECT_DOUBLE_EQ(plain.getOriginX(), 0);
    EXPECT_DOUBLE_EQ(plain.getOriginY(), 0);
    EXPECT_FLOAT_EQ(plain.getExtentX(), 20);
}

// World files named .wld, as GDAL writes them beside PNG and JPEG pictures
// (tests/data/worldfiles): the picture of the same name is found, whatever
// its format, and placed at gdalinfo's corners, (1000, 2000) to (2000,
// 2750), and its size is probed.
TEST_F(ImageFiles, WldWorldFilesPlaceThePictureOfTheirName)
{
    const boost::filesystem::path data = boost::filesystem::path(KYRX_TESTDATA) / "worldfiles";
    for (const char* name : {"map.wld", "photo.wld"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(ImageMap::imageFileOf(data / name).extension(), std::string(name) == "map.wld" ? ".png" : ".jpg");
        expectPlacedAsGdalSays(data / name);
        ImageMap map;
        map.SetFilename(data / name);
        map.InitDims();
        EXPECT_EQ(map.GetWidth(), 8);
        EXPECT_EQ(map.GetHeight(), 6);
    }
    // Named by its own world file, which moves it 500 east, the picture is
    // placed by that, a .wld beside it notwithstanding.
    boost::filesystem::copy_file(data / "map.png", folder / "map.png");
    boost::filesystem::copy_file(data / "map.wld", folder / "map.wld");
    folder.write("map.pgw", "125\n0\n0\n-125\n1562.5\n2687.5\n");
    ImageMap own;
    own.SetFilename(folder / "map.pgw");
    ASSERT_EQ(own.Load(), 0);
    EXPECT_DOUBLE_EQ(own.getOriginX(), 1500);
    // Without a picture of its name, a .wld fails the load.
    folder.write("lone.wld", "1\n0\n0\n-1\n0\n0\n");
    ImageMap lone;
    lone.SetFilename(folder / "lone.wld");
    ReportCatcher caught;
    EXPECT_EQ(lone.Load(), 1);
    EXPECT_NE(caught.all().find("Error loading image"), std::string::npos) << caught.all();
}

// A phone photo named as a plain picture is probed and loaded the way up
// its EXIF orientation says: tests/data/images/exif/turned6.jpg stores 8 x
// 6 pixels to be seen turned a quarter clockwise, 6 wide and 8 high.
TEST_F(ImageFiles, PhotosAreMeasuredAndLoadedTheWayUpTheyAreSeen)
{
    const boost::filesystem::path data = boost::filesystem::path(KYRX_TESTDATA) / "images" / "exif";
    for (const char* name : {"turned6.jpg", "turned8.jpg"}) {
        SCOPED_TRACE(name);
        ImageMap probed;
        probed.SetFilename(data / name);
        probed.InitDims();
        EXPECT_EQ(probed.GetWidth(), 6);
        EXPECT_EQ(probed.GetHeight(), 8);
        ImageMap loaded;
        loaded.SetFilename(data / name);
        ASSERT_EQ(loaded.Load(), 0);
        EXPECT_EQ(loaded.GetWidth(), 6);
        EXPECT_FLOAT_EQ(loaded.getExtentY(), 8);
    }
    ImageMap upright;
    upright.SetFilename(data / "upright.jpg");
    upright.InitDims();
    EXPECT_EQ(upright.GetWidth(), 8);
    EXPECT_EQ(upright.GetHeight(), 6);
}

TEST_F(ImageFiles, WorldFileFailuresAndRepeat)
{
    if (!need("convert"))
        return;
    picture(folder, "p.png", 20, 10);
    struct {
        const char* text;
        int result;
        bool repeat;
        // What a refused world file says, after its name.
        const char* says;
    } cases[] = {{"1 0 0 -1 0 0 REPEATED\n", 0, true, nullptr},
                 {"1 0 0 -1 0 0 repeat\n", 0, false, nullptr},
                 {"1 0.001 0 -1 0 0\n", 1, false, " turns its picture (its rotation terms are not 0)"},
                 {"1 0 0 -1 0\n", 1, false, " holds 5 of its six numbers; the picture is not placed"}};
    for (const auto& c : cases) {
        folder.write("p.pgw", c.text);
        ImageMap map;
        map.SetFilename(folder / "p.pgw");
        ReportCatcher caught;
        EXPECT_EQ(map.Load(), c.result) << c.text;
        EXPECT_EQ(map.repeats(), c.repeat) << c.text;
        if (c.says)
            EXPECT_NE(caught.errors.find("World file " + (folder / "p.pgw").string() + c.says), std::string::npos)
                << caught.errors;
        else
            EXPECT_EQ(caught.errors.find("World file"), std::string::npos) << caught.errors;
    }
    // Init falls back to the default grey image.
    folder.write("p.pgw", "1 0.001 0 -1 0 0\n");
    ImageMap fallback;
    fallback.SetFilename(folder / "p.pgw");
    ReportCatcher caught;
    fallback.Init();
    EXPECT_NE(caught.errors.find("Creating default image"), std::string::npos);
    EXPECT_EQ(fallback.GetWidth(), 510);
    EXPECT_FLOAT_EQ(fallback.getExtentX(), 1000);
    if (fallback.getPixels())
        EXPECT_EQ(fallback.getPixels()[0], 127);
    else
        EXPECT_EQ(fallback.isBuilt(), 1);

    // A plain picture: one unit a pixel from the origin; a reference set
    // before the load stays.
    ImageMap plain;
    plain.SetFilename(folder / "p.png");
    ASSERT_EQ(plain.Load(), 0);
    EXPECT_FLOAT_EQ(plain.getOriginX(), 0);
    EXPECT_FLOAT_EQ(plain.getExtentX(), 20);
    ImageMap placed;
    placed.SetFilename(folder / "p.png");
    placed.SetRef(5, 6, 2, 2);
    ASSERT_EQ(placed.Load(), 0);
    EXPECT_FLOAT_EQ(placed.getOriginY(), 6);
    EXPECT_FLOAT_EQ(placed.getExtentX(), 40);

    ReportCatcher m;
    ImageMap missing;
    missing.SetFilename(folder / "none.png");
    EXPECT_EQ(missing.Load(), 1);
    EXPECT_NE(m.all().find("Error loading image"), std::string::npos) << m.all();
}

TEST_F(ImageFiles, StacksStepThroughTheirFrames)
{
    if (!need("ncgen"))
        return;
    ImageMap map;
    map.SetFilename(ncgen(folder, "stack", cdlStack(4, true)));
    ASSERT_EQ(map.Load(), 0);
    EXPECT_EQ(map.getFrameCount(), 4);
    EXPECT_TRUE(map.IsPlaying());
    EXPECT_EQ(map.usesMipmaps(), 0);
    EXPECT_EQ(map.GetWidth(), 3);
    ASSERT_TRUE(map.getPixels());
    EXPECT_EQ(map.getPixels()[4], 1);
    struct {
        double t;
        int frame;
    } cases[] = {{-5, 0}, {10, 1}, {19.9, 1}, {30, 3}, {100, 3}, {1e20, 3}, {-1e20, 0}, {INFINITY, 3}, {-INFINITY, 0}, {NAN, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(map.findTimeIndex(c.t), c.frame) << c.t;

    ImageMap still;
    still.SetFilename(ncgen(folder, "still", cdlStack(1, false)));
    ASSERT_EQ(still.Load(), 0);
    EXPECT_FALSE(still.IsPlaying());
    EXPECT_EQ(still.usesMipmaps(), 1);

    // netCDF-4 writers keep pixels as unsigned bytes: they come as stored.
    ImageMap wide;
    wide.SetFilename(ncgen(folder, "unsigned",
                           "netcdf u {\ndimensions: frame = 1 ; row = 1 ; column = 2 ; channel = 4 ;\n"
                           "variables: ubyte images(frame, row, column, channel) ;\n"
                           "data: images = 200, 0, 128, 255, 0, 127, 255, 1 ;\n}\n",
                           "-k nc4 "));
    ASSERT_EQ(wide.Load(), 0);
    ASSERT_TRUE(wide.getPixels());
    const unsigned char stored[8] = {200, 0, 128, 255, 0, 127, 255, 1};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(static_cast<unsigned char>(wide.getPixels()[i]), stored[i]) << i;

    // Frame times packed as integers with a scale_factor and add_offset
    // unpack; a stack with a frame whose time is the fill plays none of its
    // times, says so and shows its first frame.
    const std::string timed = "netcdf t {\ndimensions: frame = 3 ; time = 3 ; row = 1 ; column = 1 ; channel = 4 ;\n"
                              "variables: byte images(frame, row, column, channel) ;\n"
                              "  int time(time) ; time:scale_factor = 60. ; time:add_offset = 1000. ;\n"
                              "  time:_FillValue = -1 ;\n"
                              "data: images = 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3 ;\n  time = ";
    ImageMap packed;
    packed.SetFilename(ncgen(folder, "packed", timed + "0, 1, 2 ;\n}\n"));
    ASSERT_EQ(packed.Load(), 0);
    EXPECT_EQ(packed.getFrameCount(), 3);
    EXPECT_EQ(packed.findTimeIndex(1059), 0);
    EXPECT_EQ(packed.findTimeIndex(1060), 1);
    EXPECT_EQ(packed.findTimeIndex(1130), 2);
    ImageMap untimed;
    untimed.SetFilename(ncgen(folder, "untimed", timed + "0, _, 2 ;\n}\n"));
    {
        ReportCatcher said;
        ASSERT_EQ(untimed.Load(), 0);
        EXPECT_NE(said.errors.find("frame 1 has no time"), std::string::npos) << said.errors;
    }
    EXPECT_FALSE(untimed.IsPlaying());
    ASSERT_TRUE(untimed.getPixels());
    EXPECT_EQ(untimed.getPixels()[0], 1);
    // Times count in the unit and from the date their units name; units
    // that cannot be read leave a still picture and say why.
    const std::string dated = "netcdf d {\ndimensions: frame = 2 ; time = 2 ; row = 1 ; column = 1 ; channel = 4 ;\n"
                              "variables: byte images(frame, row, column, channel) ;\n  double time(time) ;\n"
                              "  time:units = \"";
    const std::string frames = "\" ;\ndata: images = 1, 1, 1, 1, 2, 2, 2, 2 ;\n  time = 0, 1 ;\n}\n";
    ImageMap inHours;
    inHours.SetFilename(ncgen(folder, "dated", dated + "hours since 2026-01-01" + frames));
    ASSERT_EQ(inHours.Load(), 0);
    EXPECT_EQ(inHours.findTimeIndex(1767225600 + 3599), 0);
    EXPECT_EQ(inHours.findTimeIndex(1767225600 + 3600), 1);
    ImageMap unread;
    unread.SetFilename(ncgen(folder, "fortnights", dated + "fortnights since 2026-01-01" + frames));
    {
        ReportCatcher said;
        ASSERT_EQ(unread.Load(), 0);
        EXPECT_NE(said.errors.find("\"fortnights since 2026-01-01\""), std::string::npos) << said.errors;
    }
    EXPECT_EQ(unread.getFrameCount(), 0);

    folder.write("bad.cdl", "netcdf bad {\ndimensions:\n row = 2 ;\n column = 3 ;\nvariables:\n int x ;\n}\n");
    ASSERT_TRUE(run("ncgen -o " + folder.file("bad.nc") + " " + folder.file("bad.cdl")));
    ReportCatcher m;
    ImageMap bad;
    bad.SetFilename(folder / "bad.nc");
    EXPECT_EQ(bad.Load(), 1);
    EXPECT_NE(m.all().find("the variable images is missing"), std::string::npos) << m.all();
    ImageMap none;
    none.SetFilename(folder / "none.nc");
    EXPECT_EQ(none.Load(), 1);
    EXPECT_NE(m.all().find("Error opening netcdf file"), std::string::npos);
}

TEST_F(ImageFiles, TheCacheLoadsProbedImages)
{
    if (!need("convert"))
        return;
    picture(folder, "c.jpg", 100, 50);
    folder.write("c.jgw", "1 0 0 -1 0 50\n");
    Cache cache;
    cache.setTargetSize(1e9f);
    cache.setMaxSize(1e9f);
    Scene3D::imageCache = &cache;
    ImageMap map;
    map.SetFilename(folder / "c.jgw");
    map.InitDims();
    EXPECT_TRUE(map.isCacheable());
    EXPECT_EQ(map.GetWidth(), 100);
    EXPECT_EQ(map.Load(), 0);
    EXPECT_EQ(map.isLoaded(), 0);
    EXPECT_TRUE(cache.hasLoadRequest(&map));
    EXPECT_FLOAT_EQ(map.getFullSize(), 20000);
    ASSERT_TRUE(cache.processRequest());
    EXPECT_EQ(map.isLoaded(), 1);
    EXPECT_FLOAT_EQ(map.getCurrentSize(), 20000);
    // Never built: unloading leaves it as it is.
    EXPECT_FLOAT_EQ(map.unload(1, 0), 0);
    EXPECT_EQ(map.isLoaded(), 1);
    map.boostCachePriority(5);
    EXPECT_DOUBLE_EQ(*map.getMeasures(0), map.getCacheMeasure());

    // A broken file is refused once, not read again every cycle.
    ImageMap broken;
    folder.write("b.jpg", "not a picture");
    broken.SetFilename(folder / "b.jpg");
    broken.allowCacheing(true);
    ReportCatcher caught;
    EXPECT_EQ(broken.load(1, 1, 0), -1.0f);
    EXPECT_EQ(broken.load(1, 1, 0), -1.0f);
    ImageMap plain;
    EXPECT_EQ(plain.load(1, 1, 0), -1.0f);
    EXPECT_EQ(plain.getMeasures(0), nullptr);
    map.Destroy();
    broken.Destroy();
    Scene3D::imageCache = nullptr;
}

// What the images tell the scene, told to a stand-in: the time span of a
// stack, the loads of the cache, the threshold every window redraws for;
// and the images stay quiet when the interface wants no informational lines.
// With no scene installed an image loads when asked and tells nobody.
TEST_F(ImageFiles, ImagesTellTheInstalledScene)
{
    if (!need("ncgen") || !need("convert"))
        return;
    struct StandIn : TextureScene {
        Cache* cache = nullptr;
        std::vector<std::pair<double, double>> spans;
        int sceneChanges = 0, objectChanges = 0;
        Cache* imageCache() override { return cache; }
        void sceneChanged() override { ++sceneChanges; }
        void objectChanged() override { ++objectChanges; }
        void takeInTimes(double first, double last) override { spans.emplace_back(first, last); }
        bool informational() override { return false; }
    } scene;
    struct Restore {
        TextureScene* saved = &TextureScene::installed();
        float threshold = TextureMap::transparentBlendThreshold;
        ~Restore()
        {
            TextureScene::install(saved);
            TextureMap::transparentBlendThreshold = threshold;
        }
    } restore;
    TextureScene::install(&scene);

    folder.write("stack.cdl", cdlStack(4, true));
    ASSERT_TRUE(run("ncgen -o " + folder.file("stack.nc") + " " + folder.file("stack.cdl")));
    folder.write("still.cdl", cdlStack(1, false));
    ASSERT_TRUE(run("ncgen -o " + folder.file("still.nc") + " " + folder.file("still.cdl")));
    ImageMap stack, still;
    stack.SetFilename(folder / "stack.nc");
    still.SetFilename(folder / "still.nc");
    ASSERT_EQ(stack.Load(), 0);
    ASSERT_EQ(still.Load(), 0);
    EXPECT_EQ(scene.spans, (std::vector<std::pair<double, double>>{{0, 30}}));

    picture(folder, "c.jpg", 100, 50);
    folder.write("c.jgw", "1 0 0 -1 0 50\n");
    Cache cache;
    cache.setTargetSize(1e9f);
    cache.setMaxSize(1e9f);
    scene.cache = &cache;
    ImageMap cached;
    cached.SetFilename(folder / "c.jgw");
    cached.InitDims();
    EXPECT_EQ(cached.Load(), 0);
    EXPECT_TRUE(cache.hasLoadRequest(&cached));
    EXPECT_EQ(scene.objectChanges, 0);
    ReportCatcher quiet;
    ASSERT_TRUE(cache.processRequest());
    EXPECT_EQ(cached.isLoaded(), 1);
    EXPECT_EQ(scene.objectChanges, 1);
    EXPECT_EQ(quiet.all().find("Loading"), std::string::npos) << quiet.all();
    cached.Destroy();

    TextureMap::setTransparentBlendThreshold(0.25f);
    EXPECT_EQ(scene.sceneChanges, 1);

    TextureScene::install(nullptr);
    ReportCatcher told;
    ImageMap direct;
    direct.SetFilename(folder / "c.jgw");
    direct.InitDims();
    EXPECT_TRUE(direct.isCacheable());
    EXPECT_EQ(direct.Load(), 0);
    EXPECT_EQ(direct.isLoaded(), 1);
    EXPECT_NE(told.all().find("Loading"), std::string::npos) << told.all();
    ImageMap again;
    again.SetFilename(folder / "stack.nc");
    EXPECT_EQ(again.Load(), 0);
    TextureMap::setTransparentBlendThreshold(0.5f);
    EXPECT_EQ(scene.spans.size(), 1u);
    EXPECT_EQ(scene.objectChanges + scene.sceneChanges, 2);
    direct.Destroy();
}

class ImageBuild : public kyrx::test::GLTest {
protected:
    kyrx::test::TempFolder folder{"kyimagegl"};
};

TEST_F(ImageBuild, PowerOfTwoTexturesHoldThePictureInTheirCorner)
{
    if (!need("convert"))
        return;
    picture(folder, "a.png", 300, 200);
    ImageMap map;
    map.SetFilename(folder / "a.png");
    ASSERT_EQ(map.Load(), 0);
    ASSERT_TRUE(map.Enable());
    EXPECT_EQ(map.getTextureWidth(), 512);
    EXPECT_EQ(map.getTextureHeight(), 256);
    EXPECT_FLOAT_EQ(map.getSScale(), 0.5859375f);
    EXPECT_FLOAT_EQ(map.getTScale(), 0.78125f);
    EXPECT_FLOAT_EQ(map.GetTexT(0.25f), 0.75f); // Enable() applies tScale
    // Every level of the chain exists, down to 1 x 1, with the picture in
    // its lower-left part and transparent black beside it.
    GLint w = 0, h = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 9, GL_TEXTURE_WIDTH, &w);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 9, GL_TEXTURE_HEIGHT, &h);
    EXPECT_EQ(w, 1);
    EXPECT_EQ(h, 1);
    std::vector<unsigned char> level(64 * 32 * 4);
    glGetTexImage(GL_TEXTURE_2D, 3, GL_RGBA, GL_UNSIGNED_BYTE, level.data());
    EXPECT_GT(level[3], 200);                    // inside the picture
    EXPECT_EQ(level[(10 * 64 + 60) * 4 + 3], 0); // right of it
    EXPECT_EQ(level[(30 * 64 + 10) * 4 + 3], 0); // above it
    // The column and the row next to the picture repeat its last ones, the
    // texels past them the same colours, transparent.
    std::vector<unsigned char> first(512 * 256 * 4);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, first.data());
    auto texel = [&](int x, int y) {
        const unsigned char* t = &first[(static_cast<std::size_t>(y) * 512 + x) * 4];
        return std::vector<int>(t, t + 4);
    };
    for (int y : {0, 77, 199}) {
        EXPECT_EQ(texel(300, y), texel(299, y)) << y;
        std::vector<int> past = texel(299, y);
        past[3] = 0;
        EXPECT_EQ(texel(301, y), past) << y;
        EXPECT_EQ(texel(511, y), past) << y;
    }
    for (int x : {0, 150, 299, 300}) {
        EXPECT_EQ(texel(x, 200), texel(x, 199)) << x;
        std::vector<int> past = texel(x, 199);
        past[3] = 0;
        EXPECT_EQ(texel(x, 201), past) << x;
        EXPECT_EQ(texel(x, 255), past) << x;
    }
    map.Disable();
    EXPECT_EQ(map.getPixels(), nullptr); // released after the upload
    ReportCatcher printed;
    map.Print();
    EXPECT_EQ(printed.output, "image dimensions: [200, 300] texture dimensions: [256, 512] ");

    // A square power of two fills its texture.
    picture(folder, "s.png", 64, 64);
    ImageMap square;
    square.SetFilename(folder / "s.png");
    ASSERT_EQ(square.Load(), 0);
    ASSERT_TRUE(square.Enable());
    EXPECT_EQ(square.getTextureWidth(), 64);
    EXPECT_FLOAT_EQ(square.getSScale(), 1.0f);
    square.Disable();
    square.Disable(); // a second one changes nothing
}

// A picture tells what it loads, builds and unloads on the error stream as
// information, as the names of loaded files are told: none of it is a
// warning.
TEST_F(ImageBuild, APictureTellsItsProgressAsInformation)
{
    if (!need("convert"))
        return;
    picture(folder, "told.png", 30, 20);
    std::vector<std::pair<Severity, std::string>> said;
    const ReportSink previous =
        setReportSink([&said](Severity severity, const std::string& text) { said.emplace_back(severity, text); });
    ImageMap map;
    map.SetFilename(folder / "told.png");
    EXPECT_EQ(map.Load(), 0);
    EXPECT_TRUE(map.Enable());
    map.Disable();
    map.allowCacheing(true);
    map.unload(1, 0);
    setReportSink(previous);
    const std::string name = (folder / "told.png").string();
    const std::vector<std::string> expected = {"Loading " + name, "30x20", "Build", "Texture size:32x32", "Done Build",
                                               "Unloading " + name};
    std::vector<std::string> texts;
    for (const auto& s : said) {
        texts.push_back(s.second);
        EXPECT_EQ(s.first, Severity::Info) << s.second;
    }
    EXPECT_EQ(texts, expected);
}

// A TIFF or JPEG loaded with a current context has its texture's chain laid
// out while it is decoded; the build fills that chain with what a picture
// built without it (a PNG of the same pixels) gets, level by level. A
// picture whose coded data breaks off leaves no texture behind.
TEST_F(ImageBuild, PicturesDecodedBesideTheirLayoutBuildTheSameChain)
{
    if (!need("convert"))
        return;
    // A large file is decoded on a thread of its own while its storage is
    // laid out, a small one on the loading thread before: both build the
    // chain a plain load builds.
    struct {
        int w, h, levels;
    } cases[] = {{300, 200, 10}, {40, 30, 7}};
    for (const auto& c : cases) {
        const std::string size = std::to_string(c.w) + "x" + std::to_string(c.h);
        picture(folder, size + ".png", c.w, c.h);
        picture(folder, size + ".tif", c.w, c.h);
        ImageMap plain, laidOut;
        plain.SetFilename(folder / (size + ".png"));
        laidOut.SetFilename(folder / (size + ".tif"));
        ASSERT_EQ(plain.Load(), 0);
        ASSERT_EQ(laidOut.Load(), 0);
        EXPECT_EQ(plain.getTextureName(), 0u);
        ASSERT_NE(laidOut.getTextureName(), 0u) << size;
        const int tw = 1 << (c.levels - 1), th = tw / 2;
        GLint w = 0, h = 0;
        glBindTexture(GL_TEXTURE_2D, laidOut.getTextureName());
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, c.levels - 1, GL_TEXTURE_HEIGHT, &h);
        EXPECT_EQ(w, tw) << size;
        EXPECT_EQ(h, 1) << size;
        glBindTexture(GL_TEXTURE_2D, 0);
        auto chain = [&](ImageMap& map) {
            std::vector<std::vector<unsigned short>> levels;
            if (!map.Enable())
                return levels;
            for (int level = 0, lw = tw, lh = th; level < c.levels;
                 ++level, lw = std::max(1, lw / 2), lh = std::max(1, lh / 2)) {
                levels.emplace_back(static_cast<std::size_t>(lw) * lh * 4);
                glGetTexImage(GL_TEXTURE_2D, level, GL_RGBA, GL_UNSIGNED_SHORT, levels.back().data());
            }
            map.Disable();
            return levels;
        };
        const auto expected = chain(plain), built = chain(laidOut);
        ASSERT_EQ(expected.size(), static_cast<std::size_t>(c.levels));
        ASSERT_EQ(built.size(), static_cast<std::size_t>(c.levels));
        for (std::size_t level = 0; level < expected.size(); ++level)
            EXPECT_TRUE(built[level] == expected[level]) << size << " level " << level;
        EXPECT_GT(expected[3][3], 50000); // the picture is there, opaque
    }

    // Cut inside the coded data: the header reads, the pixels do not.
    picture(folder, "b.jpg", 300, 200);
    std::ifstream in(folder.file("b.jpg"), std::ios::binary);
    const std::string whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(whole.size(), 1000u);
    folder.write("cut.jpg", whole.substr(0, whole.size() * 2 / 3));
    ImageMap cut;
    cut.SetFilename(folder / "cut.jpg");
    {
        ReportCatcher printed;
        EXPECT_NE(cut.Load(), 0);
    }
    EXPECT_EQ(cut.getTextureName(), 0u);
}

// A JPEG that covers its whole chain (both sides powers of two) has the
// chain filled band by band while it is decoded, before any build: level by
// level what a picture of the same pixels built at once gets, also where a
// level is one texel high. One whose coded data breaks off after some bands
// leaves no texture behind.
TEST_F(ImageBuild, PicturesThatCoverTheirChainFillItWhileTheyAreDecoded)
{
    if (!need("convert"))
        return;
    const int width = 512, height = 256, levels = 10; // more lines than one band
    picture(folder, "p.jpg", width, height);
    ImageMap::RGBAImage(RGBAPicture::load(folder / "p.jpg")).Save(folder / "p.png");
    auto chain = [&](unsigned name) {
        std::vector<std::vector<unsigned short>> all;
        glBindTexture(GL_TEXTURE_2D, name);
        for (int level = 0, lw = width, lh = height; level < levels;
             ++level, lw = std::max(1, lw / 2), lh = std::max(1, lh / 2)) {
            all.emplace_back(static_cast<std::size_t>(lw) * lh * 4);
            glGetTexImage(GL_TEXTURE_2D, level, GL_RGBA, GL_UNSIGNED_SHORT, all.back().data());
        }
        glBindTexture(GL_TEXTURE_2D, 0);
        return all;
    };
    ImageMap plain, banded;
    plain.SetFilename(folder / "p.png");
    banded.SetFilename(folder / "p.jpg");
    ASSERT_EQ(plain.Load(), 0);
    ASSERT_EQ(banded.Load(), 0);
    ASSERT_NE(banded.getTextureName(), 0u);
    const auto filled = chain(banded.getTextureName());
    ASSERT_TRUE(plain.Enable());
    plain.Disable();
    const auto expected = chain(plain.getTextureName());
    for (int level = 0; level < levels; ++level)
        EXPECT_TRUE(filled[level] == expected[level]) << "level " << level;
    EXPECT_GT(expected[0][3], 50000); // the picture is there, opaque
    // Each texel is the rounded mean of the 2 x 2 it covers in the level
    // above (the 8-bit samples stored as 16-bit ones, times 257); where a
    // level is one texel high, of the 2 x 1.
    int mismatches = 0;
    for (int level = 1, lw = width / 2, lh = height / 2; level < levels;
         ++level, lw = std::max(1, lw / 2), lh = std::max(1, lh / 2)) {
        const int uw = lw * 2, uh = std::max(1, height >> (level - 1));
        for (int y = 0; y < lh; ++y)
            for (int x = 0; x < lw; ++x)
                for (int k = 0; k < 4; ++k) {
                    unsigned sum = 0, n = 0;
                    for (int v = 2 * y; v < std::min(2 * y + 2, uh); ++v)
                        for (int u = 2 * x; u < 2 * x + 2; ++u, ++n)
                            sum += filled[level - 1][(static_cast<std::size_t>(v) * uw + u) * 4 + k] / 257u;
                    const unsigned mean = (sum + n / 2) / n;
                    if (filled[level][(static_cast<std::size_t>(y) * lw + x) * 4 + k] != mean * 257u && ++mismatches < 5)
                        ADD_FAILURE() << "level " << level << " texel " << x << "," << y << " channel " << k;
                }
    }
    EXPECT_EQ(mismatches, 0);
    ASSERT_TRUE(banded.Enable());
    banded.Disable();
    EXPECT_TRUE(chain(banded.getTextureName()) == expected);
    EXPECT_FLOAT_EQ(banded.getSScale(), 1.0f);
    EXPECT_FLOAT_EQ(banded.getTScale(), 1.0f);
    EXPECT_EQ(banded.getPixels(), nullptr); // released after the build

    picture(folder, "b.jpg", width, width);
    std::ifstream in(folder.file("b.jpg"), std::ios::binary);
    const std::string whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    folder.write("cut.jpg", whole.substr(0, whole.size() * 2 / 3));
    ImageMap cut;
    cut.SetFilename(folder / "cut.jpg");
    {
        ReportCatcher printed;
        EXPECT_NE(cut.Load(), 0);
    }
    EXPECT_EQ(cut.getTextureName(), 0u);
}

TEST_F(ImageBuild, RefusedSizesAreHalvedAndWorldCoordinatesFollowThePlace)
{
    if (!need("convert"))
        return;
    auto saved = ImageMap::textureFits;
    ImageMap::textureFits = [](int w, int h, unsigned, unsigned) { return w <= 256 && h <= 128; };
    picture(folder, "big.png", 700, 300);
    folder.write("big.pgw", "0.5 0 0 -0.5 1000.25 1999.75\n");
    ImageMap map;
    map.SetFilename(folder / "big.pgw");
    ASSERT_EQ(map.Load(), 0);
    ASSERT_TRUE(map.Enable(nullptr));
    EXPECT_EQ(map.getTextureWidth(), 256);
    EXPECT_EQ(map.getTextureHeight(), 128);
    EXPECT_FLOAT_EQ(map.getSScale(), 1.0f);
    map.Disable();
    ImageMap::textureFits = saved;
    GLint depth = 0;
    glGetIntegerv(GL_TEXTURE_STACK_DEPTH, &depth);
    EXPECT_EQ(depth, 1);

    // Origin (1000, 1850), repeats 350 x 150: an object at (1175, 1925)
    // shifts the coordinates by half of each.
    double at[3] = {1175, 1925, 0};
    ASSERT_TRUE(map.Enable(at));
    GLfloat m[16];
    glGetFloatv(GL_TEXTURE_MATRIX, m);
    EXPECT_NEAR(m[12], 0.5f, 1e-5);
    EXPECT_NEAR(m[13], 0.5f, 1e-5);
    map.Disable();
}

// A picture larger than the largest texture OpenGL takes is reduced into
// it whole, with or without mipmaps: each texture row holds the picture's
// row from its west edge to its east edge.
TEST_F(ImageBuild, PicturesLargerThanTheirTextureAreReducedIntoItWhole)
{
    if (!need("convert"))
        return;
    auto saved = ImageMap::textureFits;
    ImageMap::textureFits = [](int w, int h, unsigned, unsigned) { return w <= 128 && h <= 64; };
    picture(folder, "large.png", 200, 100);
    for (bool mipmaps : {true, false}) {
        SCOPED_TRACE(mipmaps ? "mipmaps" : "one level");
        ImageMap map;
        map.UseMipmaps(mipmaps);
        map.SetFilename(folder / "large.png");
        ASSERT_EQ(map.Load(), 0);
        ASSERT_TRUE(map.Enable());
        ASSERT_EQ(map.getTextureWidth(), 128);
        ASSERT_EQ(map.getTextureHeight(), 64);
        std::vector<unsigned char> texels(128 * 64 * 4);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
        map.Disable();
        // The pattern's red grows from 0 in the west to 255 in the east, its
        // green from the first row of the file (at the top) to the last.
        for (int y : {0, 1, 31, 63}) {
            const unsigned char* row = &texels[static_cast<std::size_t>(y) * 128 * 4];
            EXPECT_LT(row[0], 10) << y;
            EXPECT_GT(row[127 * 4], 245) << y;
            EXPECT_NEAR(row[1], 255 - y * 255 / 63, 6) << y;
            EXPECT_NEAR(row[127 * 4 + 1], 255 - y * 255 / 63, 6) << y;
        }
    }
    ImageMap::textureFits = saved;
}

// Whether a picture can become a texture is told from its header, before
// it is decoded: one wider than a texture can be here is refused (it would
// be decoded whole only to be reduced), and so is one whose pixels and the
// texture made of them (as large again) pass the picture size limit, in
// the bytes of the texture's colour format; a stack's frames alike.
TEST_F(ImageBuild, PicturesThatCannotBecomeATextureAreRefusedFromTheirHeaders)
{
    if (!need("convert") || !need("ncgen"))
        return;
    GLint largest = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
    ASSERT_GT(largest, 0);
    const std::string wide = folder.write("wide.png", kyrx::test::LyingPictures::DeflatedGreyPng(largest + 1, 2, 9)).string();
    picture(folder, "small.png", 40, 24);
    ncgen(folder, "stack", cdlStack(2, false));
    const std::string side = std::to_string(largest);
    const struct {
        std::string file;
        int colorFormat;
        std::uint64_t limit; // 0: the default
        std::string refusal; // empty: it loads
    } cases[] = {
        {wide, 0, 0,
         "a picture of " + std::to_string(largest + 1) + " x 2 pixels is larger than a texture can be here (" + side +
             " pixels a side)"},
        {folder.file("small.png"), 0, 7679,
         "a picture of 40 x 24 pixels takes 7680 bytes as a texture, more than the limit of 7679 bytes for a picture"},
        {folder.file("small.png"), 0, 7680, ""},
        {folder.file("small.png"), 2, 3839, "takes 3840 bytes as a texture"},
        {folder.file("small.png"), 2, 3840, ""},
        {folder.file("stack.nc"), 0, 47, "a picture of 3 x 2 pixels takes 48 bytes as a texture"},
        {folder.file("stack.nc"), 0, 48, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file + " " + std::to_string(c.limit));
        kyrx::image::PictureSizeLimit::Set(c.limit ? c.limit : kyrx::image::PictureSizeLimit::Default());
        ImageMap map;
        map.setColorFormat(c.colorFormat);
        map.SetFilename(c.file);
        ReportCatcher said;
        EXPECT_EQ(map.Load(), c.refusal.empty() ? 0 : 1) << said.all();
        EXPECT_NE(said.errors.find(c.refusal), std::string::npos) << said.all();
        EXPECT_EQ(map.getPixels() != nullptr, c.refusal.empty());
    }
    kyrx::image::PictureSizeLimit::Set(kyrx::image::PictureSizeLimit::Default());
}

// Draped through its world file, a picture's first pixel has its centre at
// the world file's point whichever way its rows and columns run: north-up,
// north-down, east to west, or both.
TEST_F(ImageBuild, WorldFilesOfEveryDirectionLayTheFirstPixelAtTheirPoint)
{
    if (!need("convert"))
        return;
    // Two by two pixels, in the file's order: red, green / blue, white.
    const std::string ppm = folder.file("quad.ppm");
    {
        std::ofstream out(ppm, std::ios::binary);
        out << "P6\n2 2\n255\n";
        const unsigned char rgb[12] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};
        out.write(reinterpret_cast<const char*>(rgb), sizeof rgb);
    }
    run("convert " + ppm + " " + folder.file("quad.png"));
    struct Case {
        const char* world;
        // The colours at the north-west, north-east, south-west and south-east.
        std::vector<int> nw, ne, sw, se;
    } const cases[] = {
        {"10 0 0 -10 1005 1995", {255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}},
        {"10 0 0 10 1005 1985", {0, 0, 255}, {255, 255, 255}, {255, 0, 0}, {0, 255, 0}},
        {"-10 0 0 -10 1015 1995", {0, 255, 0}, {255, 0, 0}, {255, 255, 255}, {0, 0, 255}},
        {"-10 0 0 10 1015 1985", {255, 255, 255}, {0, 0, 255}, {0, 255, 0}, {255, 0, 0}},
    };
    glViewport(0, 0, 16, 16);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // The picture covers 1000 to 1020 east and 1980 to 2000 north.
    glOrtho(1000, 1020, 1980, 2000, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    for (const Case& c : cases) {
        folder.write("quad.pgw", std::string(c.world) + "\n");
        ImageMap map;
        map.SetFilename(folder / "quad.pgw");
        ASSERT_EQ(map.Load(), 0) << c.world;
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glColor4f(1, 1, 1, 1);
        // An object at the south-west corner draws around its own origin.
        double at[3] = {1000, 1980, 0};
        ASSERT_TRUE(map.Enable(at)) << c.world;
        glPushMatrix();
        glTranslated(at[0], at[1], at[2]);
        glBegin(GL_QUADS);
        glVertex2d(0, 0);
        glVertex2d(20, 0);
        glVertex2d(20, 20);
        glVertex2d(0, 20);
        glEnd();
        glPopMatrix();
        map.Disable();
        // Each quarter's middle shows its pixel, give or take the filtering.
        auto colour = [](int x, int y) {
            unsigned char px[4];
            glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
            std::vector<int> rounded;
            for (int i = 0; i < 3; ++i) rounded.push_back(px[i] > 127 ? 255 : 0);
            return rounded;
        };
        EXPECT_EQ(colour(4, 12), c.nw) << c.world;
        EXPECT_EQ(colour(12, 12), c.ne) << c.world;
        EXPECT_EQ(colour(4, 4), c.sw) << c.world;
        EXPECT_EQ(colour(12, 4), c.se) << c.world;
    }
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

// A picture laid by world coordinates shows nothing past its edges, on
// any side, whether its sides are powers of two or not: its edge pixels
// do not spread over what lies beyond, and an odd-sized one does not run
// over its east and north edges. Inside, its colour reaches the edges. A
// glyph drawn with a texture offset shows the picture where the glyph
// stands. Laid over a ground (a colour table, as a grid's own colours),
// the picture shows the same and the ground around it, both lit by the
// surface's colour, and nothing of either stays on after. Seen from above,
// a unit a pixel: the picture covers 1000 to 1020 east and 1980 to 2000
// north.
TEST_F(ImageBuild, PicturesShowNothingPastTheirEdges)
{
    if (!need("convert"))
        return;
    glViewport(0, 0, 40, 40);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(990, 1030, 1970, 2010, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    auto colour = [](int x, int y) {
        unsigned char px[4];
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
        return std::vector<int>(px, px + 3);
    };
    auto red = [&](int x, int y) {
        const std::vector<int> px = colour(x, y);
        return px[0] > 127 && px[1] < 64 && px[2] < 64;
    };
    // Pixel column c covers east c + 990 to c + 991, row r north r + 1970
    // to r + 1971: points inside the picture, and on each side outside it.
    std::vector<std::pair<int, int>> inside, outside;
    for (const int a : {10, 20, 29}) {
        for (const int b : {10, 20, 29}) inside.push_back({a, b});
        for (const int b : {0, 9, 30, 39}) {
            outside.push_back({b, a});
            outside.push_back({a, b});
        }
    }
    folder.write("ground.clut", "clut1.0\n-10 0 0 255\n10 0 0 255\ndone\n");
    Clut ground;
    ground.SetFilename(folder / "ground.clut");
    ASSERT_EQ(ground.Load(), 0);
    auto square = [](const double* at, double from, double to) {
        glPushMatrix();
        glTranslated(at[0], at[1], at[2]);
        glBegin(GL_QUADS);
        glVertex2d(from, from);
        glVertex2d(to, from);
        glVertex2d(to, to);
        glVertex2d(from, to);
        glEnd();
        glPopMatrix();
    };
    for (const int columns : {3, 4}) {
        SCOPED_TRACE(columns);
        const std::string name = "red" + std::to_string(columns);
        {
            std::ofstream out(folder.file(name + ".ppm"), std::ios::binary);
            out << "P6\n" << columns << " 2\n255\n";
            for (int i = 0; i < columns * 2; ++i) out.write("\xff\x00\x00", 3);
        }
        run("convert " + folder.file(name + ".ppm") + " " + folder.file(name + ".png"));
        std::ostringstream world;
        world << 20.0 / columns << " 0 0 -10 " << 1000 + 10.0 / columns << " 1995\n";
        folder.write(name + ".pgw", world.str());
        ImageMap map;
        map.SetFilename(folder / (name + ".pgw"));
        ASSERT_EQ(map.Load(), 0);
        const double at[3] = {990, 1970, 0};
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glColor4f(1, 1, 1, 1);
        ASSERT_TRUE(map.Enable(at));
        square(at, 0, 40);
        map.Disable();
        for (const auto& p : inside) EXPECT_TRUE(red(p.first, p.second)) << p.first << ", " << p.second;
        for (const auto& p : outside) EXPECT_FALSE(red(p.first, p.second)) << p.first << ", " << p.second;
        // Over the blue ground, lit at half.
        glClear(GL_COLOR_BUFFER_BIT);
        glColor4f(0.5f, 0.5f, 0.5f, 1);
        ASSERT_TRUE(map.EnableOverGround(at, &ground));
        square(at, 0, 40);
        map.Disable();
        for (const auto& p : inside) EXPECT_EQ(colour(p.first, p.second), (std::vector<int>{128, 0, 0})) << p.first << ", " << p.second;
        for (const auto& p : outside) EXPECT_EQ(colour(p.first, p.second), (std::vector<int>{0, 0, 128})) << p.first << ", " << p.second;
        glColor4f(0, 1, 0, 1);
        square(at, 0, 40);
        for (const auto& p : inside) EXPECT_EQ(colour(p.first, p.second), (std::vector<int>{0, 255, 0})) << p.first << ", " << p.second;
        glColor4f(1, 1, 1, 1);
        // Glyphs of two units around their points, the one inside the
        // picture at (1010, 1990), the other outside at (995, 1975).
        glClear(GL_COLOR_BUFFER_BIT);
        ASSERT_TRUE(map.Enable(at));
        for (const double point : {20.0, 5.0}) {
            map.beginTextureOffset(static_cast<float>(point), static_cast<float>(point), 0, 1);
            const double glyph[3] = {at[0] + point, at[1] + point, 0};
            square(glyph, -1, 1);
            map.endTextureOffset();
        }
        map.Disable();
        EXPECT_TRUE(red(20, 20));
        EXPECT_FALSE(red(5, 5));
    }
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

TEST_F(ImageBuild, StackFramesFollowTheClockAndFusionMarksCoveredTexels)
{
    if (!need("ncgen"))
        return;
    ImageMap map;
    map.SetFilename(ncgen(folder, "stack", cdlStack(4, true)));
    ASSERT_EQ(map.Load(), 0);
    EXPECT_EQ(map.TextureIdle(21), 0); // not built yet
    ASSERT_TRUE(map.Enable());
    map.Disable();
    EXPECT_EQ(map.TextureIdle(12), 1);
    EXPECT_EQ(map.getCurrentFrame(), 1);
    EXPECT_EQ(map.TextureIdle(15), 0);
    EXPECT_EQ(map.TextureIdle(21), 1);
    EXPECT_EQ(map.getCurrentFrame(), 2);
    ASSERT_TRUE(map.getPixels());
    EXPECT_EQ(map.getPixels()[0], 20);
    EXPECT_EQ(map.TextureIdle(100), 1);
    EXPECT_EQ(map.TextureIdle(200), 0); // the last frame is not read again
    ASSERT_TRUE(map.Enable());
    std::vector<unsigned char> texels(static_cast<std::size_t>(map.getTextureWidth()) * map.getTextureHeight() * 4);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    EXPECT_EQ(texels[0], 30);
    map.Disable();

    // Fusion: covered pixels get the value's alpha, 1.0 held at 255.
    auto saved = ImageMap::gridCovers;
    ImageMap::gridCovers = [](Tarn*, double x1, double, double, double) { return x1 < 1.5; };
    Tarn* grid = reinterpret_cast<Tarn*>(&map);
    map.Fuse(grid, 0.5f);
    EXPECT_EQ(map.getPixels()[3], 128);
    EXPECT_EQ(map.getPixels()[4 + 3], 128);
    EXPECT_EQ(map.getPixels()[8 + 3], 100);
    map.Fuse(grid, 1.0f);
    EXPECT_EQ(map.getPixels()[3], 255);
    ImageMap::gridCovers = saved;
}

TEST(ImageCombine, BlocksOfTilesReduceToTheMeanOfTheirPixels)
{
    std::vector<ImageMap> tiles(4);
    ImageMap* maps[4];
    for (int t = 0; t < 4; ++t) {
        // Each tile is one flat colour: the tile's number times 40.
        tiles[t].SetDims(4, 4);
        tiles[t].SetRef(0, 0, 1, 1);
        maps[t] = &tiles[t];
    }
    ImageMap source;
    for (int t = 0; t < 4; ++t) {
        tiles[t].CombineTextures(&maps[t], 1, 1, 1.0f, 0); // a copy of nothing: all zero
        std::memset(const_cast<unsigned char*>(tiles[t].getPixels()), t * 40, 64);
    }
    ImageMap combined;
    combined.CombineTextures(maps, 2, 2, 0.5f, 0);
    ASSERT_EQ(combined.GetWidth(), 4);
    ASSERT_EQ(combined.GetHeight(), 4);
    const unsigned char* p = combined.getPixels();
    // Row 0 of the maps is the top: tile 0 ends top left, tile 3 bottom right.
    EXPECT_EQ(p[(3 * 4 + 0) * 4], 0);
    EXPECT_EQ(p[(3 * 4 + 3) * 4], 40);
    EXPECT_EQ(p[(0 * 4 + 0) * 4], 80);
    EXPECT_EQ(p[(0 * 4 + 3) * 4], 120);
    EXPECT_EQ(combined.isLoaded(), 1);
    EXPECT_FALSE(combined.isCacheable());
}

} // namespace
