// Chart images: the world file places the picture where GDAL reads it,
// unusable world files and pictures are refused with their messages, and
// fusing with a terrain grid clears exactly the pixels over its data.
#include "objects/annotations/Chart.h"

#include "testsupport/PictureTools.h"
#include "testsupport/ReportCatcher.h"

#include "engine/texture/ImageMap.h"
#include "kyrx/testsupport/OffscreenContext.h"
#include "kyrx/testsupport/TempFolder.h"
#include "kyrx/XmlDoc.h"
#include "kyrx/image/Pixel.h"
#include "kyrx/image/TypedImage.h"
#include "objects/ObjectTypes.h"
#include "objects/annotations/Reference.h"
#include "objects/terrain/Tarn.h"
#include "utilities/XmlElement.h"

#include <gtest/gtest.h>

#include <GL/glx.h>

#include <cstdio>
#include <memory>
#include <string>

namespace {

typedef kyrx::TypedImage<kyrx::Pixel<kyrx::RGBA8>> Picture;

// A picture of w x h pixels, each pixel's red its column and green its row
// from the top.
void writePicture(const boost::filesystem::path& path, unsigned w, unsigned h)
{
    boost::shared_ptr<Picture::RasterType> raster(new Picture::RasterType);
    raster->Resize(w, h);
    Picture picture(raster);
    unsigned char* p = static_cast<unsigned char*>(raster->raw());
    for (unsigned row = 0; row < h; ++row)
        for (unsigned c = 0; c < w; ++c, p += 4) {
            // Raster row 0 is the bottom row.
            p[0] = static_cast<unsigned char>(c);
            p[1] = static_cast<unsigned char>(h - 1 - row);
            p[2] = 200;
            p[3] = 255;
        }
    picture.Save(path);
}

class ChartFiles : public ::testing::Test {
protected:
    void SetUp() override { installObjectTypes(); }

    // A chart from an element with the attributes; null when refused.
    Chart* load(const std::string& attributes)
    {
        kyrx::xml::Doc doc;
        doc.Parse("<Object type=\"Chart\" " + attributes + "/>");
        Chart* chart = new Chart;
        return static_cast<Chart*>(chart->LoadXML(doc.GetFirstNode(), folder.path(), kyrx::netcdf::File()));
    }

    kyrx::test::TempFolder folder{"kyrx-chart"};
};

} // namespace

TEST_F(ChartFiles, TheWorldFilePlacesThePictureWhereGdalReadsIt)
{
    if (!PictureTools::need("gdalinfo")) return;
    writePicture(folder / "site.png", 4, 3);
    struct Case {
        const char* world;
        double west, east, south, north, x, y;
        bool gdal;
    } cases[] = {
        // North up: the numbers are the centre of the upper-left pixel.
        {"10\n0\n0\n-10\n1000\n2000\n", 995, 1035, 1975, 2005, 995, 2005, true},
        {"0.5\n0\n0\n-0.25\n-70.5\n42.25", -70.75, -68.75, 41.625, 42.375, -70.75, 42.375, true},
        // South up and west right: the edges change places.
        {"-10\r\n0\r\n0\r\n10\r\n1000\r\n2000\r\n", 965, 1005, 1995, 2025, 1005, 1995, true},
        // Turned: the rotation is not used, the picture lies along the axes.
        {"10 2 3 -10 1000 2000", 995, 1035, 1975, 2005, 995, 2005, false},
    };
    for (const Case& c : cases) {
        folder.write("site.pgw", c.world);
        Chart* chart = load("imagefile=\"site.png\" worldfile=\"site.pgw\"");
        ASSERT_NE(chart, nullptr) << c.world;
        EXPECT_EQ(chart->getColumns(), 4u);
        EXPECT_EQ(chart->getRows(), 3u);
        const BBox box = chart->GetBoundingBox();
        EXPECT_DOUBLE_EQ(box.west, c.west) << c.world;
        EXPECT_DOUBLE_EQ(box.east, c.east) << c.world;
        EXPECT_DOUBLE_EQ(box.south, c.south) << c.world;
        EXPECT_DOUBLE_EQ(box.north, c.north) << c.world;
        EXPECT_EQ(box.top, 0);
        EXPECT_EQ(box.bottom, 0);
        EXPECT_DOUBLE_EQ(chart->GetPosition(0), c.x);
        EXPECT_DOUBLE_EQ(chart->GetPosition(1), c.y);
        EXPECT_DOUBLE_EQ(chart->GetPosition(2), 0);
        EXPECT_DOUBLE_EQ(chart->getResolution(), std::max(chart->getPixelSizeX(), chart->getPixelSizeY()));
        if (c.gdal) {
            // GDAL's corners of the same picture and world file.
            const std::string info = PictureTools::output("gdalinfo " + folder.file("site.png"));
            double ulx = 0, uly = 0, lrx = 0, lry = 0;
            std::size_t at = info.find("Upper Left");
            ASSERT_NE(at, std::string::npos) << info;
            std::sscanf(info.c_str() + info.find('(', at), "( %lf , %lf )", &ulx, &uly);
            at = info.find("Lower Right");
            ASSERT_NE(at, std::string::npos) << info;
            std::sscanf(info.c_str() + info.find('(', at), "( %lf , %lf )", &lrx, &lry);
            EXPECT_NEAR(std::min(ulx, lrx), box.west, 1e-3) << info;
            EXPECT_NEAR(std::max(ulx, lrx), box.east, 1e-3) << info;
            EXPECT_NEAR(std::min(uly, lry), box.south, 1e-3) << info;
            EXPECT_NEAR(std::max(uly, lry), box.north, 1e-3) << info;
            EXPECT_NEAR(ulx, chart->GetPosition(0), 1e-3);
            EXPECT_NEAR(uly, chart->GetPosition(1), 1e-3);
        }
        delete chart;
    }
}

// A chart of a GeoTIFF without a world file lies where the picture's own
// tags place it (tests/data/geotiff: (1000, 2000) to (2000, 2750) as
// gdalinfo gives them, north up and stored south up), and is saved
// without a world file; a world file named beside it still wins. A
// picture of no place of its own still needs one.
TEST_F(ChartFiles, GeoTiffsWithoutWorldFilesArePlacedByTheirTags)
{
    const boost::filesystem::path data = boost::filesystem::path(KYRX_TESTDATA) / "geotiff";
    struct {
        const char* file;
        double y;
    } const cases[] = {{"placed.tif", 2750}, {"southup.tif", 2000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        Chart* chart = load("imagefile=\"" + (data / c.file).string() + "\"");
        ASSERT_NE(chart, nullptr);
        const BBox box = chart->GetBoundingBox();
        EXPECT_DOUBLE_EQ(box.west, 1000);
        EXPECT_DOUBLE_EQ(box.east, 2000);
        EXPECT_DOUBLE_EQ(box.south, 2000);
        EXPECT_DOUBLE_EQ(box.north, 2750);
        EXPECT_DOUBLE_EQ(chart->GetPosition(0), 1000);
        EXPECT_DOUBLE_EQ(chart->GetPosition(1), c.y);
        EXPECT_EQ(chart->SaveXMLrefusal(), "");
        XmlElement element("Object");
        chart->SaveXMLattributes(element, folder.path());
        EXPECT_FALSE(element.has("worldfile"));
        EXPECT_TRUE(element.has("imagefile"));
        delete chart;
    }
    folder.write("east.tfw", "125\n0\n0\n-125\n1562.5\n2687.5\n");
    Chart* moved = load("imagefile=\"" + (data / "placed.tif").string() + "\" worldfile=\"east.tfw\"");
    ASSERT_NE(moved, nullptr);
    EXPECT_DOUBLE_EQ(moved->GetPosition(0), 1500);
    delete moved;
}

TEST_F(ChartFiles, UnusableWorldFilesAndPicturesAreRefusedWithTheirMessage)
{
    writePicture(folder / "site.png", 4, 3);
    folder.write("good.pgw", "10 0 0 -10 1000 2000\n");
    folder.write("short.pgw", "10 0 0\n");
    folder.write("flat.pgw", "10 0 0 0 1000 2000\n");
    folder.write("words.pgw", "ten zero zero minus-ten 1000 2000\n");
    folder.write("inf.pgw", "10 0 0 -10 inf 2000\n");
    folder.write("long.pgw", std::string(100000, ' ') + "10 0 0 -10 1000 2000\n");
    folder.write("notes.txt", "not a picture\n");
    struct Case {
        const char* attributes;
        const char* message;
    } cases[] = {
        {"imagefile=\"site.png\"", "Chart::LoadXML - world file filename error"},
        {"imagefile=\"site.png\" worldfile=\"\"", "Chart::LoadXML - world file filename error"},
        {"imagefile=\"site.png\" worldfile=\"gone.pgw\"", "Chart::LoadXML - world file load error"},
        {"imagefile=\"site.png\" worldfile=\"short.pgw\"", "Chart::LoadXML - world file value error"},
        {"imagefile=\"site.png\" worldfile=\"flat.pgw\"", "Chart::LoadXML - world file value error"},
        {"imagefile=\"site.png\" worldfile=\"words.pgw\"", "Chart::LoadXML - world file value error"},
        {"imagefile=\"site.png\" worldfile=\"inf.pgw\"", "Chart::LoadXML - world file value error"},
        // Only the beginning of a world file is read.
        {"imagefile=\"site.png\" worldfile=\"long.pgw\"", "Chart::LoadXML - world file value error"},
        {"worldfile=\"good.pgw\"", "Chart::LoadXML - no imagefile"},
        {"imagefile=\"gone.png\" worldfile=\"good.pgw\"", "Chart::LoadXML - picture load error"},
        {"imagefile=\"notes.txt\" worldfile=\"good.pgw\"", "Chart::LoadXML - picture load error"},
    };
    for (const Case& c : cases) {
        ReportCatcher messages;
        EXPECT_EQ(load(c.attributes), nullptr) << c.attributes;
        EXPECT_EQ(messages.count(c.message), 1) << c.attributes << "\n"
                                                << messages.all();
        EXPECT_EQ(messages.lines.size(), 1u) << messages.all();
    }
    ReportCatcher messages;
    Chart* chart = load("imagefile=\"site.png\" worldfile=\"good.pgw\"");
    EXPECT_NE(chart, nullptr);
    EXPECT_TRUE(messages.lines.empty()) << messages.all();
    delete chart;
    // Charts come from scene elements only.
    ASSERT_NE(Object::getRegistryEntry("Chart"), nullptr);
    EXPECT_EQ(Object::getRegistryEntry("Chart")->extension, "");
}

// A picture larger than a texture can be here (OpenGL stood in for by one
// that takes 2 x 2 pixels at most) is not decoded: with a context to ask as
// the chart loads, the chart is placed and sized from the picture's header
// and holds no pixels; read where no context could be asked, it is
// measured at its first draw, which lets its pixels go. Either way it says
// so once and draws nothing.
TEST_F(ChartFiles, PicturesLargerThanATextureHoldNoPixels)
{
    writePicture(folder / "site.png", 4, 3);
    folder.write("good.pgw", "10 0 0 -10 1005 1995\n");
    kyrx::test::OffscreenContext context;
    ASSERT_TRUE(context.makeCurrent()) << context.error();
    struct Restore {
        decltype(ImageMap::textureFits) saved = ImageMap::textureFits;
        ~Restore() { ImageMap::textureFits = saved; }
    } restore;
    ImageMap::textureFits = [](int w, int h, unsigned, unsigned) { return w <= 2 && h <= 2; };
    const std::string said = "Chart chart: a picture of 4 x 3 pixels is larger than a texture can be here; not drawn";
    for (const bool asked : {true, false}) {
        SCOPED_TRACE(asked ? "asked at the load" : "asked at the first draw");
        if (!asked)
            glXMakeCurrent(glXGetCurrentDisplay(), None, nullptr);
        ReportCatcher messages;
        std::unique_ptr<Chart> chart(load("label=\"chart\" imagefile=\"site.png\" worldfile=\"good.pgw\""));
        ASSERT_TRUE(chart);
        EXPECT_EQ(chart->getRaster() == nullptr, asked);
        EXPECT_EQ(chart->GetBoundingBox().east, 1040);
        EXPECT_EQ(chart->GetBoundingBox().south, 1970);
        ASSERT_TRUE(context.makeCurrent());
        chart->DrawLowRes(1, DrawContext());
        chart->DrawLowRes(1, DrawContext());
        EXPECT_EQ(chart->getRaster(), nullptr);
        EXPECT_EQ(messages.count(said), 1) << messages.all();
    }
}

TEST_F(ChartFiles, FusingClearsThePixelsOverTheGridsDataAndNothingElse)
{
    // 40 x 30 pixels of 10 units over x 1000..1400, y 2000..2300.
    writePicture(folder / "site.png", 40, 30);
    folder.write("site.pgw", "10 0 0 -10 1005 2295\n");
    // A grid of the chart's extent, 5-unit cells, with data only in its
    // south-west quarter (rows run from the south).
    std::string grid = "BEGIN TARN 1.1\nCOLS_ROWS 80 60\nCELLSIZE 5\nSHAPE FULLGRID\nLOCAL_ORIGIN 1000 2000 -50\n";
    for (int r = 0; r < 60; ++r)
        for (int c = 0; c < 80; ++c) grid += std::string(c < 40 && r < 30 ? "20" : "0") + (c == 79 ? "\n" : " ");
    folder.write("quarter.tarn", grid);
    folder.write("beside.tarn", "BEGIN TARN 1.1\nCOLS_ROWS 2 2\nCELLSIZE 5\nSHAPE FULLGRID\n"
                                "LOCAL_ORIGIN 3000 2000 -50\n20 20\n20 20\n");
    auto tarn = [this](const char* name) {
        Tarn* t = new Tarn;
        t->SetFilename(folder / name);
        EXPECT_EQ(t->Load(), 0) << name;
        return t;
    };
    Tarn* quarter = tarn("quarter.tarn");
    Tarn* beside = tarn("beside.tarn");
    ASSERT_TRUE(quarter->HasValueInRange(1001, 2001, 1002, 2002));
    ASSERT_FALSE(quarter->HasValueInRange(1301, 2201, 1302, 2202));

    Chart* chart = load("imagefile=\"site.png\" worldfile=\"site.pgw\"");
    ASSERT_NE(chart, nullptr);
    const std::vector<unsigned char> before(static_cast<const unsigned char*>(chart->getRaster()->raw()),
                                            static_cast<const unsigned char*>(chart->getRaster()->raw()) + 40 * 30 * 4);
    auto pixels = [chart]() {
        const unsigned char* p = static_cast<const unsigned char*>(chart->getRaster()->raw());
        return std::vector<unsigned char>(p, p + 40 * 30 * 4);
    };
    // Not a grid, a grid beside it, the chart itself: nothing changes.
    Reference other;
    chart->Fuse(&other);
    chart->Fuse(beside);
    chart->Fuse(chart);
    chart->Fuse(nullptr);
    EXPECT_EQ(pixels(), before);

    chart->Fuse(quarter);
    const std::vector<unsigned char> after = pixels();
    int cleared = 0;
    for (int j = 0; j < 30; ++j)
        for (int i = 0; i < 40; ++i) {
            const unsigned char* p = &after[(j * 40 + i) * 4];
            const unsigned char* was = &before[(j * 40 + i) * 4];
            // Raster row j lies from y 2000 + 10 j to 2000 + 10 (j + 1).
            const bool inside = i < 20 && j < 15, nearEdge = i == 20 || j == 15;
            if (inside) {
                EXPECT_EQ(p[0] + p[1] + p[2] + p[3], 0) << i << " " << j;
                ++cleared;
            } else if (!nearEdge) {
                EXPECT_EQ(std::vector<unsigned char>(p, p + 4), std::vector<unsigned char>(was, was + 4)) << i << " " << j;
            }
        }
    EXPECT_EQ(cleared, 300);
    // The picture's bottom-left pixel (column 0 of the bottom row) was there.
    EXPECT_EQ(before[1], 29);
    delete chart;
    delete quarter;
    delete beside;
}
