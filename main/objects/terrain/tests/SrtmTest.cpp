// SRTM tiles: the corner from the name, the projection into the scene's
// UTM zone (checked against GDAL), shading, drawing steps and refinement,
// and files that are not tiles.
#include "objects/terrain/Srtm.h"

#include "testsupport/ObjectTestSupport.h"

#include "kyrx/testsupport/CommandOutput.h"
#include "kyrx/testsupport/GLTest.h"
#include "utilities/CLocale.h"
#include "utilities/Report.h"

#include <GL/glew.h>
#include <ogr_spatialref.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A tile of heights h(r, c) = 100 + 2 c - r (falling to the west and
// south... rising east, falling south), big-endian.
std::string tileBytes(bool (*isVoid)(int r, int c) = nullptr)
{
    std::string bytes(2u * Srtm::columns * Srtm::rowCount, '\0');
    std::size_t k = 0;
    for (int r = 0; r < Srtm::rowCount; ++r)
        for (int c = 0; c < Srtm::columns; ++c) {
            auto v = static_cast<std::uint16_t>(
                static_cast<std::int16_t>(isVoid && isVoid(r, c) ? -32768 : (c * 7 + r * 3) % 3000 - 500));
            bytes[k++] = static_cast<char>(v >> 8);
            bytes[k++] = static_cast<char>(v & 0xff);
        }
    return bytes;
}

short height(int r, int c) { return static_cast<short>((c * 7 + r * 3) % 3000 - 500); }

TEST(SrtmCorner, TheFileNameGivesTheNorthWestCorner)
{
    struct Case {
        const char* name;
        bool ok;
        float west, north;
    } cases[] = {
        {"w140n40.srtm", true, -140, 40},
        {"e010s20.srtm", true, 10, -20},
        {"E020n05", true, 20, 5},
        // The tiles come named in capitals (W140N40.DEM): W is west there
        // too, and N or S the hemisphere.
        {"W140N40", true, -140, 40},
        {"w140N40", true, -140, 40},
        {"E020S10", true, 20, -10},
        {"W140", false, 0, 0},
        {"x", false, 0, 0},
    };
    for (const Case& c : cases) {
        float west = 0, north = 0;
        EXPECT_EQ(Srtm::cornerOf(c.name, west, north), c.ok) << c.name;
        if (!c.ok) continue;
        EXPECT_EQ(west, c.west) << c.name;
        EXPECT_EQ(north, c.north) << c.name;
    }
}

TEST(SrtmSkip, TheStepFollowsDetailPixelSizeAndRecording)
{
    EXPECT_EQ(Srtm::lowResSkip(0, 999, false), 1);
    EXPECT_EQ(Srtm::lowResSkip(0.2f, 10, false), 6);
    EXPECT_EQ(Srtm::lowResSkip(0, 12500, false), 12);
    EXPECT_EQ(Srtm::lowResSkip(2, 0, false), 35) << "51 is capped";
    EXPECT_EQ(Srtm::lowResSkip(0, 1e9, false), 35);
    EXPECT_EQ(Srtm::lowResSkip(0, 0, true), 4);
    EXPECT_EQ(Srtm::lowResSkip(0.2f, 0, true), 6);
}

TEST(SrtmSkip, HugeInfiniteAndNonNumericSizesKeepTheStepInRange)
{
    const float inf = INFINITY, nan = NAN;
    struct Case {
        float detail;
        double pixelSize;
        int expected;
    } cases[] = {
        {1e20f, 0, 35}, {-1e20f, 0, 1}, {inf, 0, 35}, {-inf, 0, 1}, {nan, 0, 1},
        {0, 1e20, 35},  {0, -1e20, 1},  {0, inf, 35}, {0, -inf, 1}, {0, nan, 1},
        {nan, nan, 1},  {0, 34999, 34}, {0, 35000, 35},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Srtm::lowResSkip(c.detail, c.pixelSize, false), c.expected) << c.detail << " " << c.pixelSize;
        EXPECT_EQ(Srtm::lowResSkip(c.detail, c.pixelSize, true), std::max(c.expected, 4)) << c.detail << " " << c.pixelSize;
    }
}

TEST(SrtmNormals, SurfacesLeanTowardsTheirDownhillSide)
{
    // Rising 100 m a cell eastwards and falling 100 m a row southwards.
    std::vector<short> h(static_cast<std::size_t>(Srtm::columns) * Srtm::rowCount);
    for (int r = 0; r < Srtm::rowCount; ++r)
        for (int c = 0; c < Srtm::columns; ++c) h[static_cast<std::size_t>(r) * Srtm::columns + c] = 0;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) h[static_cast<std::size_t>(r) * Srtm::columns + c] = static_cast<short>(100 * c - 100 * r);
    std::vector<short> n(3 * h.size());
    Srtm::computeNormals(h.data(), n.data(), 0, 2);
    // Cell (0, 0): b = h - hE = -100, a = hS - h = -100, length sqrt(1020000).
    const int expected = static_cast<int>(-100 / std::sqrt(1020000.0) * 32767);
    EXPECT_EQ(n[0], expected) << "the normal leans west, away from the rise";
    EXPECT_EQ(n[1], expected) << "and south, down the slope";
    EXPECT_EQ(n[2], static_cast<int>(1000 / std::sqrt(1020000.0) * 32767));
    // The last column copies its western neighbour.
    const std::size_t last = 3 * (Srtm::columns - 1);
    EXPECT_EQ(n[last], n[last - 3]);
    EXPECT_EQ(n[last + 2], n[last - 1]);
}

class SrtmLoad : public ObjectFixture {
protected:
    void SetUp() override
    {
        ObjectFixture::SetUp();
        previous = setReportSink([this](Severity, const std::string& t) { messages += t + "\n"; });
    }
    void TearDown() override
    {
        setReportSink(previous);
        ObjectFixture::TearDown();
    }
    std::unique_ptr<Srtm> load(const std::string& name, int& result)
    {
        std::unique_ptr<Object> o(Object::createFromExtension(".srtm"));
        std::unique_ptr<Srtm> tile(dynamic_cast<Srtm*>(o.release()));
        EXPECT_TRUE(tile);
        tile->SetFilename(dir / name);
        result = tile->Load();
        return tile;
    }
    Scene3D scene;
    std::string messages;
    ReportSink previous;
};

TEST_F(SrtmLoad, FilesThatAreNoTilesAreRefused)
{
    write("e010s20.srtm", std::string(1000, '\0'));
    write("e010x20.srtm", std::string(2u * Srtm::columns * Srtm::rowCount, '\0'));
    write("w001n01.srtm", std::string(2u * Srtm::columns * Srtm::rowCount + 2, '\0'));
    int result = 0;
    load("e010s20.srtm", result);
    EXPECT_EQ(result, 1);
    load("w001n01.srtm", result);
    EXPECT_EQ(result, 1);
    load("e010x20.srtm", result);
    EXPECT_EQ(result, 1);
    load("missing.srtm", result);
    EXPECT_NE(result, 0);
    EXPECT_NE(messages.find("e010s20.srtm is not an SRTM tile: a tile holds 57600000 bytes (4800 x 6000 heights), the "
                            "file 1000"),
              std::string::npos)
        << messages;
    EXPECT_NE(messages.find("the file 57600002"), std::string::npos) << messages;
    EXPECT_NE(messages.find("e010x20.srtm: the name of an SRTM tile gives its north-west corner"), std::string::npos)
        << messages;
}

class SrtmTile : public kyrx::test::GLTest {};

// One tile (loading takes seconds: 28.8 million projected vertices) for
// the projection, the heights and the drawing.
TEST_F(SrtmTile, IsProjectedIntoItsUtmZoneAsGdalDoesAndDrawnCoarseThenRowByRow)
{
    installObjectTypes();
    Scene3D scene;
    kyrx::test::TempFolder folder{"srtm-tile"};
    const boost::filesystem::path dir = folder.path();
    folder.write("e010s20.srtm", tileBytes());
    std::string messages;
    ReportSink previous = setReportSink([&](Severity, const std::string& t) { messages += t + "\n"; });
    std::unique_ptr<Object> o(Object::createFromExtension(".srtm"));
    std::unique_ptr<Srtm> tile(dynamic_cast<Srtm*>(o.release()));
    ASSERT_TRUE(tile);
    tile->SetFilename(dir / "e010s20.srtm");
    int result = tile->Load();
    setReportSink(previous);
    ASSERT_EQ(result, 0) << messages;
    EXPECT_EQ(messages.find("north:-20\twest: 10\nProjecting...\ndone!\nCalculating normals...\ndone!\n"), 0u)
        << messages;
    // The zone of the tile's central longitude, 30° E, on a zone boundary:
    // the zone west of it, 35, south.
    kyrx::ogr::SpatialReference sr = scene.getSpatialReference();
    ASSERT_TRUE(sr);
    int north = 1;
    EXPECT_EQ(sr.get()->GetUTMZone(&north), 35);
    EXPECT_EQ(north, 0);
    EXPECT_EQ(tile->getSampleCount(), Srtm::columns * Srtm::rowCount);
    for (auto rc : {std::pair<int, int>{0, 0}, {17, 4799}, {5999, 1234}})
        EXPECT_EQ(tile->getSamples()[static_cast<std::size_t>(rc.first) * Srtm::columns + rc.second],
                  height(rc.first, rc.second));

    // GDAL reads the same heights through its EHdr driver and a header of
    // our own, and projects the same nodes (the vertices are floats from
    // the tile's corner, good to half a metre thousands of kilometres away).
    ASSERT_EQ(std::system("command -v gdallocationinfo > /dev/null 2>&1"), 0) << "needs gdallocationinfo (gdal-bin)";
    boost::filesystem::copy_file(dir / "e010s20.srtm", dir / "tile.bil");
    folder.write("tile.hdr", "BYTEORDER M\nLAYOUT BIL\nNROWS 6000\nNCOLS 4800\nNBANDS 1\nNBITS 16\nPIXELTYPE SIGNEDINT\n"
                             "ULXMAP 10\nULYMAP -20\nXDIM 0.00833333333333\nYDIM 0.00833333333333\n");
    for (auto rc : {std::pair<int, int>{0, 0}, {17, 4799}, {2999, 2400}, {5999, 1234}}) {
        int status = -1;
        std::string said = kyrx::test::commandOutput("gdallocationinfo -valonly '" + (dir / "tile.bil").string() + "' " +
                                                         std::to_string(rc.second) + " " + std::to_string(rc.first),
                                                     &status);
        ASSERT_EQ(status, 0) << said;
        EXPECT_EQ(std::atoi(said.c_str()), height(rc.first, rc.second)) << rc.first << " " << rc.second;
    }
    const kyrx::Point<double> origin = tile->GetPosition();
    std::string points;
    std::vector<std::pair<int, int>> nodes = {{0, 0}, {0, 4799}, {5999, 0}, {3000, 2400}, {5999, 4799}};
    for (auto rc : nodes) points += formatC("%.10f %.10f\n", 10 + rc.second / 120.0, -20 - rc.first / 120.0);
    folder.write("points.txt", points);
    int status = -1;
    std::string projected = kyrx::test::commandOutput(
        "gdaltransform -s_srs EPSG:4326 -t_srs EPSG:32735 -output_xy < '" + (dir / "points.txt").string() + "'", &status);
    ASSERT_EQ(status, 0) << projected;
    std::istringstream in(projected);
    for (auto rc : nodes) {
        double x, y;
        ASSERT_TRUE(in >> x >> y) << projected;
        std::size_t i = static_cast<std::size_t>(rc.first) * Srtm::columns + rc.second;
        EXPECT_NEAR(origin[0] + tile->getVertices()[2 * i], x, 0.5) << rc.first << " " << rc.second;
        EXPECT_NEAR(origin[1] + tile->getVertices()[2 * i + 1], y, 0.5) << rc.first << " " << rc.second;
    }

    tile->DrawLowRes(2, DrawContext());
    EXPECT_EQ(tile->lastSkip, 35);
    // Rows 0, 35, ... 5950 pair with the next: 171 strips, and one more
    // from 5985 to the last row; each strip 138 columns and the last.
    EXPECT_EQ(tile->stripsDrawn, 171 + 1);
    EXPECT_EQ(tile->verticesSent, (171 + 1) * 2 * (138 + 1));
    tile->DrawLowRes(0.2f, DrawContext());
    EXPECT_EQ(tile->lastSkip, 6);
    EXPECT_EQ(tile->stripsDrawn, 1000) << "rows 0 to 5994 by 6, and 5994 to the last";
    int passes = 0;
    while (!tile->DrawHighRes(0, DrawContext()) && passes < 7000) ++passes;
    EXPECT_EQ(passes + 1, 5999) << "every pass refines a row, whatever the eye";
    EXPECT_EQ(tile->getHighResRow(), 5999);
    tile->DrawLowRes(0.5f, DrawContext());
    EXPECT_EQ(tile->getHighResRow(), 0) << "a low-resolution pass starts refinement again";
}

// SRTM's voids (-32768, where the radar saw nothing) are missing cells: no
// quad that touches one is drawn, the box spans the heights that are
// there, and their neighbours are shaded by those heights alone. The
// tile's voids: a block of rows 2000 to 2999 and columns 1000 to 1999, and
// one sample at row 4000, column 3100. The coarse pass is taken in GL's
// feedback mode under a projection that puts a height of h metres at the
// depth (1 - h / 40000) / 2: the tile's heights, -500 to 2500 m, lie from
// 0.47 to 0.51, a void would lie at 0.91.
bool voidBlock(int r, int c) { return (r >= 2000 && r < 3000 && c >= 1000 && c < 2000) || (r == 4000 && c == 3100); }

TEST_F(SrtmTile, VoidsAreMissingCellsNotHeights)
{
    installObjectTypes();
    Scene3D scene;
    kyrx::test::TempFolder folder{"srtm-voids"};
    folder.write("e010s20.srtm", tileBytes(voidBlock));
    std::string messages;
    ReportSink previous = setReportSink([&](Severity, const std::string& t) { messages += t + "\n"; });
    std::unique_ptr<Object> o(Object::createFromExtension(".srtm"));
    std::unique_ptr<Srtm> tile(dynamic_cast<Srtm*>(o.release()));
    ASSERT_TRUE(tile);
    tile->SetFilename(folder.path() / "e010s20.srtm");
    const int result = tile->Load();
    setReportSink(previous);
    ASSERT_EQ(result, 0) << messages;
    EXPECT_EQ(tile->GetBoundingBoxPtr()->bottom, -500);
    EXPECT_EQ(tile->GetBoundingBoxPtr()->top, 2499);
    // Beside the block, north and west of it, and beside the lone void:
    // shaded as the gentle slope they lie on (a normal of 0.99 upwards).
    for (auto rc : {std::pair<int, int>{1999, 1500}, {2500, 999}, {3999, 3100}, {4000, 3099}}) {
        const short* n = tile->getNormals() + 3 * (static_cast<std::size_t>(rc.first) * Srtm::columns + rc.second);
        EXPECT_GT(n[2], 32000) << rc.first << " " << rc.second;
    }
    float box[4] = {1e30f, -1e30f, 1e30f, -1e30f};
    const float* v = tile->getVertices();
    for (std::size_t i = 0; i < static_cast<std::size_t>(Srtm::columns) * Srtm::rowCount; ++i) {
        box[0] = std::min(box[0], v[2 * i]), box[1] = std::max(box[1], v[2 * i]);
        box[2] = std::min(box[2], v[2 * i + 1]), box[3] = std::max(box[3], v[2 * i + 1]);
    }
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(box[0] - 1000, box[1] + 1000, box[2] - 1000, box[3] + 1000, -40000, 40000);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    std::vector<GLfloat> feedback(8u << 20);
    glFeedbackBuffer(static_cast<GLsizei>(feedback.size()), GL_3D, feedback.data());
    glRenderMode(GL_FEEDBACK);
    tile->DrawLowRes(2, DrawContext());
    const GLint used = glRenderMode(GL_RENDER);
    ASSERT_GT(used, 0) << "the feedback buffer holds the pass";
    long polygons = 0, vertices = 0;
    float deepest = 0;
    for (GLint i = 0; i < used;) {
        const GLint token = static_cast<GLint>(feedback[i++]);
        if (token == GL_POLYGON_TOKEN) {
            const int n = static_cast<int>(feedback[i++]);
            for (int k = 0; k < n; ++k, i += 3) deepest = std::max(deepest, feedback[i + 2]);
            ++polygons, vertices += n;
        } else if (token == GL_PASS_THROUGH_TOKEN) {
            ++i;
        } else {
            ADD_FAILURE() << "feedback token " << token;
            break;
        }
    }
    EXPECT_GT(polygons, 10000);
    EXPECT_LT(deepest, 0.6f) << "a void drawn as a height";
    EXPECT_LT(tile->verticesSent, (171 + 1) * 2 * (138 + 1)) << "the strips pass over the voids";
}

} // namespace
