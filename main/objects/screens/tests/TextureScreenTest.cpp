// Texture screens: SCREEN files and scene elements, sizes from the image or
// a world file, panel geometry, the distortion grid's frames and the words.
#include "objects/screens/TextureScreen.h"

#include "objects/ObjectTypes.h"

#include "engine/event/EventType.h"
#include "engine/event/InputInfo.h"
#include "engine/event/InputMediator.h"
#include "engine/model/ObjectCollection.h"
#include "engine/pose/PosableStateBase.h"
#include "engine/pose/RelationshipManager.h"
#include "engine/texture/ImageMap.h"

#include "testsupport/ReportCatcher.h"
#include "testsupport/PictureTools.h"

#include "kyrx/testsupport/TempFolder.h"
#include "kyrx/XmlDoc.h"
#include "kyrx/image/PictureSizeLimit.h"

#include <gtest/gtest.h>

#include <tcl.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace fs = boost::filesystem;

namespace {

using namespace PictureTools;

struct Screens : ::testing::Test {
    void SetUp() override { installObjectTypes(); }
    // A screen read from a SCREEN file with the body; 0 when it loaded.
    int loadScreen(TextureScreen& s, const std::string& body)
    {
        s.SetFilename(folder.write("s.screen", "BEGIN SCREEN 1.0\n" + body));
        ReportCatcher caught;
        return s.Load();
    }
    void image(const std::string& name, int w, int h)
    {
        writePPM(folder.file(name + ".ppm"), w, h, pattern(w, h));
        run("convert " + folder.file(name + ".ppm") + " " + folder.file(name));
    }
    // A screen read from a scene element whose distortion grid is the CDL
    // text made into <name>.nc by ncgen (not yet initialised).
    void readGridScreen(TextureScreen& s, const std::string& name, const std::string& cdl)
    {
        folder.write(name + ".cdl", cdl);
        ASSERT_TRUE(run("ncgen -o " + folder.file(name + ".nc") + " " + folder.file(name + ".cdl")));
        folder.write(name + ".kyx", "<KY><Object type=\"TextureScreen\" distortion_grid_file=\"" + name + ".nc\"/></KY>");
        kyrx::xml::Doc doc;
        doc.ParseFile(folder / (name + ".kyx"));
        s.LoadXML(doc.GetFirstNode("KY").GetFirstNode("Object"), folder.path(), kyrx::netcdf::File());
    }
    kyrx::test::TempFolder folder{"kyscreen"};
};

TEST_F(Screens, SizesComeFromTheFileOrTheImage)
{
    if (!need("convert"))
        return;
    image("wide.png", 400, 200);
    // A screen whose sizes are both given leaves its image unprobed: it
    // loads when clicked.
    struct {
        std::string body;
        float width, height;
        bool probed;
    } cases[] = {{"SCREEN_HEIGHT 3\nLOCAL_ORIGIN 0 0 0\nwide.png\n", 6, 3, true},
                 {"LOCAL_ORIGIN 0 0 0\nwide.png\n", 1, 0.5f, true},
                 {"SCREEN_WIDTH 4\nSCREEN_HEIGHT 1\nLOCAL_ORIGIN 0 0 0\n  wide.png  \n", 4, 1, false}};
    for (const auto& c : cases) {
        TextureScreen s;
        ASSERT_EQ(loadScreen(s, c.body), 0) << c.body;
        EXPECT_FLOAT_EQ(s.getScreenWidth(), c.width) << c.body;
        EXPECT_FLOAT_EQ(s.getScreenHeight(), c.height) << c.body;
        ASSERT_TRUE(s.getTexture());
        EXPECT_EQ(s.getTexture()->Type(), 2);
        // Probed, not loaded: the cache loads it when it is first drawn.
        EXPECT_EQ(dynamic_cast<ImageMap&>(*s.getTexture()).isCacheable(), c.probed);
        EXPECT_EQ(s.getTexture()->isLoaded(), 0);
    }
    image("shout.JPG", 20, 10);
    TextureScreen caps;
    EXPECT_EQ(loadScreen(caps, "LOCAL_ORIGIN 1 2 3\nshout.JPG\nab\n"), 0);
    EXPECT_FALSE(caps.getRightTexture()); // a line shorter than four characters
    EXPECT_DOUBLE_EQ(caps.GetPosition(2), 3);
    ReportCatcher m;
    TextureScreen jpeg;
    EXPECT_EQ(loadScreen(jpeg, "LOCAL_ORIGIN 0 0 0\nshout.JPEG\n"), 1);
    TextureScreen blank;
    EXPECT_EQ(loadScreen(blank, "LOCAL_ORIGIN 0 0 0\n\n"), 1);
    TextureScreen none;
    EXPECT_EQ(loadScreen(none, "SCREEN_WIDTH 2\nLOCAL_ORIGIN 0 0 0\n"), 0);
    EXPECT_FALSE(none.getTexture());
    EXPECT_FLOAT_EQ(none.getScreenWidth(), 2);
    TextureScreen unknown;
    ReportCatcher messages;
    EXPECT_EQ(loadScreen(unknown, "WIDE 2\nLOCAL_ORIGIN 0 0 0\n"), 1);
    EXPECT_EQ(messages.count("Invalid keyword WIDE"), 1) << messages.all();
}

TEST_F(Screens, BordersPanelsAndWritingBack)
{
    struct {
        const char* word;
        bool border;
    } cases[] = {{"ON", true}, {"OFF", false}, {"on", false}};
    for (const auto& c : cases) {
        TextureScreen s;
        ASSERT_EQ(loadScreen(s, std::string("BORDER ") + c.word + "\nLOCAL_ORIGIN 0 0 0\n"), 0);
        EXPECT_EQ(s.showsBorder(), c.border) << c.word;
    }
    // The default geometry: one flat panel, 1 x 1 about the origin.
    TextureScreen fresh;
    const std::vector<double> expected = {-0.5, 0, 0.5, -0.5, 0, -0.5, 0.5, 0, 0.5, 0.5, 0, -0.5};
    EXPECT_EQ(fresh.getVertices(), expected);
    EXPECT_EQ(fresh.getTexCoords(), (std::vector<float>{0, 1, 0, 0, 1, 1, 1, 0}));
    EXPECT_FLOAT_EQ(fresh.getScreenWidth(), 0);

    TextureScreen curved;
    ASSERT_EQ(loadScreen(curved, "SCREEN_WIDTH 3\nSCREEN_HEIGHT 1\nPANELS 3\nPANEL_ANGLE 30\nYAW 10\nPITCH 5\n"
                                 "BORDER OFF\nLOCAL_ORIGIN 0 0 0\n"),
              0);
    const std::vector<double>& v = curved.getVertices();
    ASSERT_EQ(v.size(), 8u * 3);
    const double angles[] = {-45, -15, 15, 45};
    for (int k = 0; k < 4; ++k) {
        const double r = std::hypot(v[k * 6], v[k * 6 + 1]);
        EXPECT_NEAR(r, 1.9318516525781368, 1e-9);
        EXPECT_NEAR(std::atan2(v[k * 6], v[k * 6 + 1]) * 180 / M_PI, angles[k], 1e-9);
    }
    EXPECT_DOUBLE_EQ(curved.getOrientationRecord().axis[1], 10);
    EXPECT_DOUBLE_EQ(curved.getOrientationRecord().axis[0], 5);

    curved.getPosable()->setScale(2, PoseMask::CurrentScale);
    ASSERT_EQ(curved.SaveAs(folder / "back.screen"), 0);
    TextureScreen back;
    back.SetFilename(folder / "back.screen");
    {
        ReportCatcher caught;
        ASSERT_EQ(back.Load(), 0);
    }
    EXPECT_FLOAT_EQ(back.getScreenWidth(), 6);
    EXPECT_FLOAT_EQ(back.getScreenHeight(), 2);
    EXPECT_EQ(back.getPanels(), 3);
    EXPECT_FALSE(back.showsBorder()); // the hidden border comes back hidden

    // A screen that shows its border writes no line for it and reads back
    // the same.
    TextureScreen bordered;
    ASSERT_EQ(loadScreen(bordered, "BORDER ON\nLOCAL_ORIGIN 0 0 0\n"), 0);
    ASSERT_EQ(bordered.SaveAs(folder / "bordered.screen"), 0);
    std::ifstream written((folder / "bordered.screen").string());
    const std::string text((std::istreambuf_iterator<char>(written)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text.find("BORDER"), std::string::npos) << text;
    TextureScreen again;
    again.SetFilename(folder / "bordered.screen");
    {
        ReportCatcher caught;
        ASSERT_EQ(again.Load(), 0);
    }
    EXPECT_TRUE(again.showsBorder());
}

TEST_F(Screens, WorldFilesLayTheImageOnTheGround)
{
    if (!need("convert"))
        return;
    image("site.png", 200, 100);
    folder.write("site.pgw", "0.5\n0\n0\n-0.5\n1000\n2000\n");
    folder.write("tilted.pgw", "0.5\n0.1\n0\n-0.5\n1000\n2000\n");
    image("tilted.png", 200, 100);
    TextureScreen s;
    s.loadTexture(folder / "site.pgw");
    EXPECT_TRUE(s.isGeoreferenced());
    // The numbers are the upper-left pixel's centre; the screen lies from
    // its outer corner.
    EXPECT_DOUBLE_EQ(s.GetPosition(0), 999.75);
    EXPECT_DOUBLE_EQ(s.GetPosition(1), 2000.25);
    EXPECT_FLOAT_EQ(s.getScreenWidth(), 100);
    EXPECT_FLOAT_EQ(s.getScreenHeight(), 50);
    const std::vector<double>& v = s.getVertices();
    ASSERT_EQ(v.size(), 12u);
    EXPECT_DOUBLE_EQ(v[0], 0); // left, top
    EXPECT_DOUBLE_EQ(v[1], 0);
    EXPECT_DOUBLE_EQ(v[9], 100); // right, bottom
    EXPECT_DOUBLE_EQ(v[10], -50);
    BBox box = s.GetBoundingBox();
    EXPECT_DOUBLE_EQ(box.north, 2000.25);
    EXPECT_DOUBLE_EQ(box.south, 1950.25);

    TextureScreen upright;
    upright.loadTexture(folder / "tilted.pgw");
    EXPECT_FALSE(upright.isGeoreferenced());
    EXPECT_DOUBLE_EQ(upright.GetPosition(0), 1000);
    EXPECT_FLOAT_EQ(upright.getScreenHeight(), 0.5f);
}

// The image's first row and column lie at the world file's reference point
// whichever way its pixel sizes run: a north-down file (positive y size)
// has its first row at the southern edge, a negative x size its first
// column at the eastern edge. Texture t is 1 at the image's first row
// (GetTexT(0) of a 256 x 128 image that fills its texture), s is 0 at its
// first column.
TEST_F(Screens, WorldFilesOfEveryDirectionPutTheFirstPixelAtTheirPoint)
{
    if (!need("convert"))
        return;
    image("site.png", 256, 128);
    struct {
        const char* world;
        double x0, y0, x1, y1; // vertices 0 (left, top) and 3 (right, bottom)
        float s0, t0, s3, t3;
    } cases[] = {
        {"0.5\n0\n0\n-0.5\n1000\n2000\n", 0, 0, 128, -64, 0, 1, 1, 0},
        {"0.5\n0\n0\n0.5\n1000\n2000\n", 0, 64, 128, 0, 0, 0, 1, 1},
        {"-0.5\n0\n0\n-0.5\n1000\n2000\n", -128, 0, 0, -64, 1, 1, 0, 0},
        {"-0.5\n0\n0\n0.5\n1000\n2000\n", -128, 64, 0, 0, 1, 0, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.world);
        folder.write("site.pgw", c.world);
        TextureScreen s;
        ReportCatcher caught;
        s.loadTexture(folder / "site.pgw");
        ASSERT_TRUE(s.isGeoreferenced());
        const std::vector<double>& v = s.getVertices();
        const std::vector<float>& t = s.getTexCoords();
        ASSERT_EQ(v.size(), 12u);
        EXPECT_DOUBLE_EQ(v[0], c.x0);
        EXPECT_DOUBLE_EQ(v[1], c.y0);
        EXPECT_DOUBLE_EQ(v[9], c.x1);
        EXPECT_DOUBLE_EQ(v[10], c.y1);
        EXPECT_FLOAT_EQ(t[0], c.s0);
        EXPECT_FLOAT_EQ(t[1], c.t0);
        EXPECT_FLOAT_EQ(t[6], c.s3);
        EXPECT_FLOAT_EQ(t[7], c.t3);
        EXPECT_EQ(caught.errors, "");
    }
}

// World files and pictures named in capitals, as DOS and Windows tools name
// them: the screen takes SITE.PGW for a world file, and its image texture
// reads it and the picture of its name in the same letters (SITE.PNG), as
// it does for the same files in small letters; a GeoTIFF named SITE.TIF
// lies where SITE.TFW beside it places it rather than by its own tags.
TEST_F(Screens, WorldFilesInCapitalsPlaceTheirPictures)
{
    if (!need("convert"))
        return;
    const std::string world = "0.5\n0\n0\n-0.5\n1000\n2000\n";
    struct {
        const char* world;   // named to the screen
        const char* picture; // written beside it
    } cases[] = {
        {"SITE.PGW", "SITE.PNG"},
        {"SITE.TFW", "SITE.TIF"},
        {"SITE.JGW", "SITE.JPG"},
        {"SITE.WLD", "SITE.TIF"},
        {"site.tfw", "site.tif"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.world);
        kyrx::test::TempFolder here{"kyscreencaps"};
        writePPM(here.file("site.ppm"), 200, 100, pattern(200, 100));
        ASSERT_TRUE(run("convert " + here.file("site.ppm") + " " + here.file(c.picture)));
        here.write(c.world, world);
        TextureScreen s;
        ReportCatcher caught;
        s.loadTexture(here / c.world);
        EXPECT_TRUE(s.isGeoreferenced());
        EXPECT_DOUBLE_EQ(s.GetPosition(0), 999.75);
        EXPECT_FLOAT_EQ(s.getScreenWidth(), 100);
        EXPECT_FLOAT_EQ(s.getScreenHeight(), 50);
        ImageMap* image = dynamic_cast<ImageMap*>(s.getTexture().get());
        ASSERT_NE(image, nullptr);
        image->allowCacheing(false);
        EXPECT_EQ(image->Load(), 0);
        EXPECT_EQ(image->GetWidth(), 200);
        // The picture read is the one beside the world file, and nothing
        // else is said.
        EXPECT_EQ(caught.errors, "Loading " + here.file(c.picture) + "\n200x100\n");
    }
    // A GeoTIFF's tags put it at x 1000; the world file beside it at 999.75.
    for (const char* name : {"SITE", "site"}) {
        SCOPED_TRACE(name);
        kyrx::test::TempFolder here{"kyscreencaps"};
        const std::string upper = std::string(name) == "SITE" ? ".TIF" : ".tif";
        ASSERT_TRUE(run("cp " + std::string(KYRX_TESTDATA) + "/geotiff/placed.tif " + here.file(name + upper)));
        here.write(name + std::string(upper == ".TIF" ? ".TFW" : ".tfw"), world);
        TextureScreen s;
        ReportCatcher caught;
        s.loadTexture(here / (name + upper));
        EXPECT_TRUE(s.isGeoreferenced());
        EXPECT_DOUBLE_EQ(s.GetPosition(0), 999.75);
        EXPECT_DOUBLE_EQ(s.GetPosition(1), 2000.25);
    }
}

// A GeoTIFF whose world file beside it cannot place it (short of numbers,
// numbers that do not read, turned) lies where its own tags put it, as an
// image texture of it does, and the screen says once which file it did not
// take and why.
TEST_F(Screens, AGeoTiffBesideAFaultyWorldFileLiesByItsOwnTags)
{
    const struct {
        const char* world;
        const char* says;
    } cases[] = {
        {"125\n0\n0\n", "holds 3 of its six numbers"},
        {"125\nzero\n0\n-125\n1000\n2750\n", "holds 1 of its six numbers"},
        {"125\n0.5\n0\n-125\n1000\n2750\n", "turns its picture (its rotation terms are not 0)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.world);
        kyrx::test::TempFolder here{"kyscreenfaulty"};
        ASSERT_TRUE(run("cp " + std::string(KYRX_TESTDATA) + "/geotiff/placed.tif " + here.file("site.tif")));
        here.write("site.tfw", c.world);
        TextureScreen s;
        ReportCatcher caught;
        s.loadTexture(here / "site.tif");
        EXPECT_TRUE(s.isGeoreferenced());
        EXPECT_DOUBLE_EQ(s.GetPosition(0), 1000);
        EXPECT_DOUBLE_EQ(s.GetPosition(1), 2750);
        EXPECT_FLOAT_EQ(s.getScreenWidth(), 1000);
        EXPECT_FLOAT_EQ(s.getScreenHeight(), 750);
        ImageMap* image = dynamic_cast<ImageMap*>(s.getTexture().get());
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->GetFilename(), here / "site.tif");
        image->allowCacheing(false);
        EXPECT_EQ(image->Load(), 0);
        const std::string says =
            "World file " + here.file("site.tfw") + " " + c.says + "; the picture is placed by its own tags\n";
        EXPECT_NE(caught.errors.find(says), std::string::npos) << caught.errors;
        EXPECT_EQ(caught.errors.find(says), caught.errors.rfind(says)) << caught.errors;
    }
}

// A world file the screen cannot lay on the ground (turned, or short of
// numbers) leaves an upright screen whose picture the image texture refuses
// as well; the screen says why instead of showing nothing without a word.
TEST_F(Screens, WorldFilesThatCannotLieOnTheGroundSayWhy)
{
    if (!need("convert"))
        return;
    image("site.png", 200, 100);
    struct {
        const char* world;
        const char* says;
    } cases[] = {
        {"0.5\n0.1\n0\n-0.5\n1000\n2000\n", "turns its picture (its rotation terms are not 0)"},
        {"0.5\n0\n-0.2\n-0.5\n1000\n2000\n", "turns its picture (its rotation terms are not 0)"},
        {"0.5\n0\n0\n-0.5\n", "holds 4 of its six numbers"},
        {"", "holds 0 of its six numbers"},
        // Numbers that are not finite place nothing.
        {"nan\n0\n0\n-0.5\n1000\n2000\n", "holds 0 of its six numbers"},
        {"0.5\n0\n0\n-0.5\n1000\ninf\n", "holds 5 of its six numbers"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.world);
        folder.write("site.pgw", c.world);
        TextureScreen s;
        ReportCatcher caught;
        s.loadTexture(folder / "site.pgw");
        EXPECT_FALSE(s.isGeoreferenced());
        EXPECT_NE(caught.errors.find("World file " + (folder / "site.pgw").string() + " " + c.says),
                  std::string::npos)
            << caught.errors;
        EXPECT_NE(caught.errors.find("the screen shows no picture"), std::string::npos) << caught.errors;
    }
}

TEST_F(Screens, DistortionGridsFollowTheSceneTime)
{
    if (!need("ncgen"))
        return;
    folder.write(
        "grid.cdl", "netcdf grid {\ndimensions:\n row = 3 ;\n column = 4 ;\n two = 2 ;\n time = 3 ;\n"
                    "variables:\n float grids(time, row, column, two) ;\n double time(time) ;\ndata:\n"
                    " grids = " +
            [] {
                std::string s;
                for (int i = 0; i < 72; ++i)
                    s += std::to_string(i) + (i == 71 ? " ;\n" : ", ");
                return s;
            }() +
            " time = 0, 10, 20 ;\n}\n");
    ASSERT_TRUE(run("ncgen -o " + folder.file("grid.nc") + " " + folder.file("grid.cdl")));
    folder.write("scene.kyx", "<KY><Object type=\"TextureScreen\" distortion_grid_file=\"grid.nc\"/></KY>");
    kyrx::xml::Doc doc;
    doc.ParseFile(folder / "scene.kyx");
    TextureScreen s;
    s.LoadXML(doc.GetFirstNode("KY").GetFirstNode("Object"), folder.path(), kyrx::netcdf::File());
    s.init();
    ASSERT_TRUE(s.isGridLoaded());
    EXPECT_EQ(s.getGridRows(), 3);
    EXPECT_EQ(s.getGridColumns(), 4);
    struct {
        double t;
        int frame;
        int outside;
    } cases[] = {{-1, 0, 1}, {10, 1, 0}, {19.9, 1, 0}, {20, 2, 1}};
    for (const auto& c : cases) {
        EXPECT_EQ(s.findDistortionGridTimeIndex(c.t), c.frame) << c.t;
        EXPECT_EQ(s.isOutsideTimeBounds(), c.outside) << c.t;
    }
    s.Idle(15);
    EXPECT_EQ(s.getGridTimeIndex(), 1);
    EXPECT_FLOAT_EQ(s.getGridNodes()[0], 24);

    folder.write("notime.cdl", "netcdf g {\ndimensions:\n row = 2 ;\n column = 2 ;\n two = 2 ;\n frame = 1 ;\n"
                               "variables:\n float grids(frame, row, column, two) ;\n}\n");
    ASSERT_TRUE(run("ncgen -o " + folder.file("notime.nc") + " " + folder.file("notime.cdl")));
    folder.write("b.kyx", "<KY><Object type=\"TextureScreen\" distortion_grid_file=\"notime.nc\"/></KY>");
    kyrx::xml::Doc other;
    other.ParseFile(folder / "b.kyx");
    TextureScreen panelsOnly;
    panelsOnly.LoadXML(other.GetFirstNode("KY").GetFirstNode("Object"), folder.path(), kyrx::netcdf::File());
    ReportCatcher m;
    panelsOnly.init();
    EXPECT_FALSE(panelsOnly.isGridLoaded());
    EXPECT_NE(m.all().find("Error finding time dimension in netcdf file."), std::string::npos) << m.all();
}

// A distortion grid that cannot be read says why: a variable of another
// shape, times in a calendar the program does not know, more nodes than
// the share of memory that grids read from netCDF may take (here 50000
// bytes; the file declares them without writing them).
TEST_F(Screens, DistortionGridsThatCannotBeReadSayWhy)
{
    if (!need("ncgen"))
        return;
    kyrx::image::PictureSizeLimit::Set(50000);
    struct {
        const char *name, *cdl, *says;
    } cases[] = {
        {"shape",
         "netcdf g {\ndimensions:\n row = 2 ;\n column = 2 ;\n three = 3 ;\n time = 1 ;\n"
         "variables:\n float grids(time, row, column, three) ;\n double time(time) ;\n}\n",
         "grids is not of time x row x column x 2"},
        {"calendar",
         "netcdf g {\ndimensions:\n row = 2 ;\n column = 2 ;\n two = 2 ;\n time = 1 ;\n"
         "variables:\n float grids(time, row, column, two) ;\n double time(time) ;\n"
         "  time:units = \"days since 2000-01-01\" ;\n  time:calendar = \"lunar\" ;\n}\n",
         "the calendar \"lunar\" is not one of"},
        {"large",
         "netcdf g {\ndimensions:\n row = 100 ;\n column = 100 ;\n two = 2 ;\n time = 1 ;\n"
         "variables:\n float grids(time, row, column, two) ;\n double time(time) ;\n}\n",
         "a grid of 100 x 100 nodes does not fit in memory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TextureScreen s;
        readGridScreen(s, c.name, c.cdl);
        ReportCatcher caught;
        s.init();
        EXPECT_FALSE(s.isGridLoaded());
        EXPECT_NE(caught.errors.find("Error loading first grid in netcdf file. " + folder.file(std::string(c.name) + ".nc") + ": "),
                  std::string::npos)
            << caught.errors;
        EXPECT_NE(caught.errors.find(c.says), std::string::npos) << caught.errors;
    }
    kyrx::image::PictureSizeLimit::Set(kyrx::image::PictureSizeLimit::Default());
}

// A distortion grid packed as netCDF writers pack it: its nodes and times
// stand for stored x scale_factor + add_offset, a node that is the fill has
// no value, and a time that is the fill leaves the grid at its first frame.
TEST_F(Screens, DistortionGridsUnpackTheirNodesAndTimes)
{
    if (!need("ncgen"))
        return;
    auto cdl = [](const std::string& times) {
        std::string s = "netcdf packed {\ndimensions:\n row = 2 ;\n column = 2 ;\n two = 2 ;\n time = 3 ;\n"
                        "variables:\n short grids(time, row, column, two) ;\n  grids:scale_factor = 0.5 ;\n"
                        "  grids:add_offset = 10. ;\n  grids:_FillValue = -999s ;\n"
                        " int time(time) ;\n  time:scale_factor = 60. ;\n  time:add_offset = 1000000000. ;\n"
                        "  time:_FillValue = -1 ;\ndata:\n grids = ";
        for (int i = 0; i < 24; ++i)
            s += (i == 3 ? std::string("-999") : std::to_string(2 * i)) + (i == 23 ? " ;\n" : ", ");
        return s + " time = " + times + " ;\n}\n";
    };
    struct {
        const char* name;
        std::string times;
        int frameAt90;
        const char* says;
    } cases[] = {
        {"packed", "0, 1, 2", 1, ""},
        {"unfilled", "0, _, 2", 0, ": frame 1 has no time; the screen shows its first grid"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = c.name;
        TextureScreen s;
        readGridScreen(s, name, cdl(c.times));
        ReportCatcher caught;
        s.init();
        ASSERT_TRUE(s.isGridLoaded()) << caught.all();
        // Stored 0, 2, 4, fill: 10, 11, 12 and no value.
        ASSERT_EQ(s.getGridNodes().size(), 8u);
        EXPECT_FLOAT_EQ(s.getGridNodes()[0], 10);
        EXPECT_FLOAT_EQ(s.getGridNodes()[1], 11);
        EXPECT_FLOAT_EQ(s.getGridNodes()[2], 12);
        EXPECT_TRUE(std::isnan(s.getGridNodes()[3]));
        // Times 1e9, 1e9 + 60 and 1e9 + 120 s.
        s.Idle(1000000090);
        EXPECT_EQ(s.getGridTimeIndex(), c.frameAt90);
        if (c.frameAt90 == 1) {
            EXPECT_FLOAT_EQ(s.getGridNodes()[0], 18);
            EXPECT_EQ(s.findDistortionGridTimeIndex(1000000120), 2);
        }
        if (*c.says)
            EXPECT_NE(caught.errors.find("Distortion grid " + folder.file(name + ".nc") + c.says), std::string::npos)
                << caught.errors;
        else
            EXPECT_EQ(caught.errors, "");
    }
}

TEST_F(Screens, WordsAnswerAndPlaybackAnnouncesItself)
{
    Tcl_Interp* interp = Tcl_CreateInterp();
    TextureScreen s;
    auto tell = [&](std::vector<const char*> words) {
        Tcl_ResetResult(interp);
        int code = s.perform(static_cast<int>(words.size()), words.data(), interp);
        return std::to_string(code) + " " + Tcl_GetStringResult(interp);
    };
    EXPECT_EQ(tell({"showborder"}), "0 1");
    EXPECT_EQ(tell({"showborder", "0"}), "0 0");
    EXPECT_EQ(tell({"borderColor", "0", "1", "0"}), "0 0.000000 1.000000 0.000000");
    EXPECT_EQ(tell({"borderColor", "1", "1"}), "0 0.000000 1.000000 0.000000");
    EXPECT_EQ(tell({"borderWidth", "3.7"}), "0 3.000000");
    EXPECT_EQ(tell({"screenWidth", "12abc"}), "0 12.000000");
    EXPECT_EQ(tell({"seeThrough", "x"}), "0 0");
    EXPECT_EQ(tell({"fusionTransparency", "0.25"}), "0 0.250000");
    EXPECT_EQ(tell({"emphasisFactor"}), "0 1.000000");
    EXPECT_EQ(tell({"ignoreHeightExaggeration"}), "0 ");
    Tcl_ResetResult(interp);
    s.list(interp);
    EXPECT_EQ(std::string(Tcl_GetStringResult(interp)).rfind("play stop pause loop showborder fusionTransparency "
                                                             "refresh screenWidth screenHeight seeThrough "
                                                             "borderColor borderWidth emphasisFactor hide show",
                                                             0),
              0u);

    // The event carries the screen's address and the word.
    struct Listener : Interactor {
        Listener() : Interactor(0) {}
        int HandleInput(unsigned code, InputInfo* info) override
        {
            if (code == TextureScreen::textureScreenEvent())
                words.push_back(info->value2.string);
            return 0;
        }
        std::vector<std::string> words;
    } listener;
    InputMediator* saved = highLevelEventMediator;
    InputMediator mediator("screenEvents", 0);
    highLevelEventMediator = &mediator;
    mediator.PushInteractor(&listener, -1);
    tell({"play"});
    tell({"pause"});
    tell({"stop"});
    s.Stop(); // as the idle cycle stops a stack that did not move
    tell({"stop"});
    EXPECT_EQ(listener.words, (std::vector<std::string>{"play", "pause", "stop", "stop"}));
    mediator.RemoveInteractor(&listener, -1);
    highLevelEventMediator = saved;
    Tcl_DeleteInterp(interp);
}

TEST_F(Screens, SceneElementsSaveAsTheyLoad)
{
    folder.write("scene.kyx",
                 "<KY><Object type=\"TextureScreen\" label=\"wall\" texturefile=\"movie.nc\" local_origin=\"1 2 3\" "
                 "screen_width=\"4\" screen_height=\"2\" yaw=\"30\" pitch=\"5\" roll=\"1\" load=\"false\" "
                 "twoFaced=\"yes\" border=\"no\" panels=\"2\" panel_angle=\"20\" pbuffer=\"1\" colorNybbles=\"1\" "
                 "allowTransparency=\"true\" screen_width_typo=\"x\"/></KY>");
    kyrx::xml::Doc doc;
    doc.ParseFile(folder / "scene.kyx");
    TextureScreen s;
    s.LoadXML(doc.GetFirstNode("KY").GetFirstNode("Object"), folder.path(), kyrx::netcdf::File());
    EXPECT_EQ(s.getTextureFile(), folder / "movie.nc");
    EXPECT_FLOAT_EQ(s.getScreenWidth(), 4);
    EXPECT_FALSE(s.showsBorder());
    EXPECT_EQ(s.getPanels(), 2);
    EXPECT_EQ(s.convertFormat(), 1);
    std::FILE* out = std::fopen(folder.file("saved.xml").c_str(), "w");
    s.SaveXML(out, folder.path());
    std::fclose(out);
    std::ifstream in(folder.file("saved.xml"));
    std::string line;
    std::getline(in, line);
    folder.write("again.kyx", "<KY>" + line + "</KY>");
    kyrx::xml::Doc again;
    again.ParseFile(folder / "again.kyx");
    TextureScreen t;
    t.LoadXML(again.GetFirstNode("KY").GetFirstNode("Object"), folder.path(), kyrx::netcdf::File());
    EXPECT_EQ(t.getTextureFile(), s.getTextureFile()) << line;
    EXPECT_FLOAT_EQ(t.getScreenHeight(), 2);
    EXPECT_DOUBLE_EQ(t.getOrientationRecord().axis[1], 30);
    EXPECT_FALSE(t.showsBorder());
    EXPECT_EQ(t.getPanels(), 2);
    EXPECT_EQ(t.convertFormat(), 1);
    EXPECT_DOUBLE_EQ(t.GetPosition(1), 2);
    EXPECT_NE(line.find("type=\"TextureScreen\""), std::string::npos);
}

TEST_F(Screens, SceneFlagsOfOtherWordsAreReportedAndReadAsFalse)
{
    folder.write("scene.kyx", "<KY><Object type=\"TextureScreen\" label=\"wall\" border=\"maybe\" twoFaced=\"nope\" "
                              "allowTransparency=\"off\" panels=\"2\"/></KY>");
    kyrx::xml::Doc doc;
    doc.ParseFile(folder / "scene.kyx");
    TextureScreen s;
    ReportCatcher caught;
    s.LoadXML(doc.GetFirstNode("KY").GetFirstNode("Object"), folder.path(), kyrx::netcdf::File());
    EXPECT_FALSE(s.showsBorder());
    EXPECT_EQ(s.getPanels(), 2);
    EXPECT_EQ(caught.count("Attribute border=\"maybe\" is neither true nor false; it is read as false"), 1)
        << caught.all();
    EXPECT_EQ(caught.count("Attribute twoFaced=\"nope\" is neither true nor false; it is read as false"), 1)
        << caught.all();
    EXPECT_EQ(caught.count("allowTransparency"), 0) << caught.all();
}

TEST(QuadTree, RolesAndCopies)
{
    installObjectTypes();
    TextureScreen s;
    EXPECT_TRUE(s.renderedOnMostRecentTry());
    EXPECT_FALSE(s.getTile().lock());
    EXPECT_EQ(s.getRoles(), 0);
    s.actAsRoot();
    s.actAsRoot();
    s.QuadTreeObject::actAsPotentialEdge();
    EXPECT_EQ(s.getRoles(), 4 | 8);
    EXPECT_TRUE(s.setXMLattribute("filename", "/abs/x.png", "/dir"));
    EXPECT_EQ(s.GetFilename(), "/abs/x.png");
    EXPECT_TRUE(s.setXMLattribute("filename", "rel/x.png", "/dir"));
    EXPECT_EQ(s.GetFilename(), "/dir/rel/x.png");
    EXPECT_FALSE(s.setXMLattribute("colour", "red", "/dir"));
    s.SetPosition(100, 200, 3);
    std::unique_ptr<QuadTreeObject> copy(s.offsetCopy(10, -5, 0.5f));
    EXPECT_DOUBLE_EQ(copy->GetPosition(0), 110);
    EXPECT_DOUBLE_EQ(copy->GetPosition(1), 195);
    EXPECT_DOUBLE_EQ(copy->GetPosition(2), 3);
    EXPECT_EQ(copy->getRoles(), QuadTreeObject::Pattern);
    EXPECT_FALSE(s.combineChildrenOfTile()); // no tile
}

// A tile copied from a screen in a collection gets no share of the
// screen's coupling: both go without deleting it twice.
TEST(QuadTree, ACopyOfACoupledScreenOwnsNoneOfItsCoupling)
{
    installObjectTypes();
    bool (*probe)() = RelationshipManager::contextProbe;
    RelationshipManager::contextProbe = [] { return true; };
    {
        ObjectCollection holder(1, 0);
        TextureScreen s;
        s.setParent(&holder);
        ASSERT_NE(s.getParentLock(), nullptr);
        std::unique_ptr<QuadTreeObject> copy(s.offsetCopy(10, -5, 0.5f));
        EXPECT_NE(copy->getParentLock(), s.getParentLock());
        copy.reset();
    }
    RelationshipManager::contextProbe = probe;
}

} // namespace
