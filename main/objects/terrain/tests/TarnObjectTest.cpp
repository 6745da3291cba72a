/*
 * Checks a terrain grid object from its file, text or binary, to its drawn picture. The loading
 * tests write small grid files into a temporary folder, load them through the object registry and
 * compare heights, saved text and messages with what is expected. The pass tests call the step and
 * strip calculations directly and need no window. The drawing tests need a GL context: they fill a
 * grid by formula, set the matrices, draw, and then read back pixels or the object's progress.
 * Tarn::useHighResZone is static and so shared by these tests, which set it back to 0 after use.
 */
#include "objects/terrain/Tarn.h"

#include "objects/ObjectTypes.h"

#include "engine/texture/Clut.h"
#include "engine/window/ToglWindow.h"
#include "engine/window/Window3D.h"
#include "testsupport/ReportCatcher.h"
#include "testsupport/TestDrawContext.h"

#include "kyrx/testsupport/GLTest.h"
#include "kyrx/image/Pixel.h"
#include "kyrx/image/Raster.h"
#include "kyrx/image/TypedImage.h"

#include "kyrx/testsupport/TempFolder.h"
#include <boost/filesystem.hpp>
#include <boost/make_shared.hpp>

#include <gtest/gtest.h>

#include <GL/glu.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace fs = boost::filesystem;

namespace {

class TarnObject : public ::testing::Test {
protected:
    // The registry has to know the object types before load() asks it for the extension .tarn.
    void SetUp() override { installObjectTypes(); }
    fs::path write(const std::string& name, const std::string& text) { return folder.write(name, text); }
    // Loads through the registry and the object's own Load; the messages of
    // both streams go to out and err.
    std::unique_ptr<Tarn> load(const fs::path& p, int* result = nullptr)
    {
        // Ownership moves from the Object pointer to the Tarn pointer by release(), so that a
        // single unique_ptr deletes the object. The cast is checked first, while the object still
        // has its owner.
        std::unique_ptr<Object> object(Object::createFromExtension(".tarn"));
        EXPECT_NE(dynamic_cast<Tarn*>(object.get()), nullptr);
        std::unique_ptr<Tarn> tarn(dynamic_cast<Tarn*>(object.release()));
        tarn->SetFilename(p);
        ReportCatcher caught;
        int r = tarn->Load();
        // Another load overwrites out and err, so a test has to check the messages of one load
        // before it starts the next.
        out = caught.output;
        err = caught.errors;
        if (result) *result = r;
        return tarn;
    }
    // folder is declared before dir because dir refers to its path and members are initialised in
    // the order of their declaration.
    kyrx::test::TempFolder folder{"tarn-obj"};
    const fs::path& dir = folder.path();
    std::string out, err;
};

// Holds no BEGIN line, so that a test can put its own version or extra keywords in front. The rows
// run from south to north and a row from west to east: the node in column 2, row 1 holds 6.
const std::string grid3x3 = "COLS_ROWS 3 3\nCELLSIZE 10\nSHAPE FULLGRID\nLOCAL_ORIGIN 500 600 -5\n"
                            "1 2 3\n4 5 6\n7 8 9\n";

TEST_F(TarnObject, LoadsWithItsMessagesAndAnswersHeights)
{
    int result = 1;
    std::unique_ptr<Tarn> t = load(write("g.tarn", "BEGIN TARN 1.1\n" + grid3x3), &result);
    ASSERT_EQ(result, 0) << err;
    EXPECT_NE(out.find("Loading " + (dir / "g.tarn").string() + " ...\n"), std::string::npos);
    EXPECT_NE(out.find("loading...\nCalculating normals...\n"), std::string::npos);
    EXPECT_EQ(t->GetPosition(0), 500);
    EXPECT_EQ(t->GetPosition(2), -5);
    // Three cells of 10 from the origin 500, 600 end at 530 and 630. Top and bottom are the plain
    // heights 9 and 1, without the origin's -5, which the height queries below do add.
    BBox box = t->GetBoundingBox();
    EXPECT_EQ(box.west, 500);
    EXPECT_EQ(box.east, 530);
    EXPECT_EQ(box.north, 630);
    EXPECT_EQ(box.top, 9);
    EXPECT_EQ(box.bottom, 1);
    // The centre is the middle of the box at the interpolated height.
    kyrx::Point<double> c = t->getPreferredOffset();
    EXPECT_EQ(c[0], 515);
    EXPECT_EQ(c[1], 615);
    // The centre lies 1.5 cells east and north of the node holding 1. Heights grow by 1 a column
    // and by 3 a row, hence 1 + 1.5 + 4.5, and the origin's -5 makes it 2.
    EXPECT_NEAR(c[2], 1 + 1.5 + 4.5 - 5, 1e-5);
    EXPECT_FLOAT_EQ(t->GetHeightAt(505, 600, nullptr, 0), 1.5f - 5);
    // x = 400 is west of the grid, and a point off the grid answers with this large negative
    // number instead of a height.
    EXPECT_EQ(t->GetHeightAt(400, 600, nullptr, 0), -10000000.0f);
    double p[3];
    // With a point to fill, the answer is a node's height and not an interpolated one: 519, 611 is
    // 1.9 columns and 1.1 rows from the origin, and p receives the node's own position, x = 520.
    EXPECT_FLOAT_EQ(t->GetHeightAt(519, 611, p, 0), 6 - 5); // the nearest node (2, 1)
    EXPECT_EQ(p[0], 520);
    EXPECT_FLOAT_EQ(t->GetHeightNear(515, 615, 10, 1), 1 - 5);
    // The double arguments are world coordinates, and the origin's -5 is included.
    // TarnGrid::GetValue, used further down, takes a column and a row and gives the bare height.
    EXPECT_EQ(t->GetValue(525.0, 625.0), 9 - 5);
}

// What a grid tells while it is read or made, as the file it comes from
// and its size, is information on the error stream (or a notice on
// standard output), never a warning.
TEST_F(TarnObject, AGridTellsItsProgressAsInformation)
{
    // Keeps the severity beside the text, which out and err of the fixture do not.
    std::vector<std::pair<Severity, std::string>> said;
    const ReportSink previous =
        setReportSink([&said](Severity severity, const std::string& text) { said.emplace_back(severity, text); });
    int result = 1;
    std::unique_ptr<Tarn> loaded = load(write("told.tarn", "BEGIN TARN 1.1\n" + grid3x3), &result);
    Tarn made(0);
    // Rows come before columns here, the other way round from COLS_ROWS in a file.
    made.Initialize(3, 4, 10, false);
    // The sink refers to said, a local, so the previous one goes back before the test ends.
    setReportSink(previous);
    EXPECT_EQ(result, 0);
    // Without this flag the test would also pass if the message never came.
    bool initializing = false;
    for (const auto& s : said) {
        EXPECT_NE(s.first, Severity::Warning) << s.second;
        if (s.second.rfind("Initializing TARN with 3 rows and 4 columns", 0) == 0) {
            initializing = true;
            EXPECT_EQ(s.first, Severity::Info) << s.second;
        }
    }
    EXPECT_TRUE(initializing);
}

TEST_F(TarnObject, HeaderVersionsAndRefusals)
{
    // The header under test stands before the COLS_ROWS line of grid3x3. An empty message is found
    // in any text, so for those cases only the result counts, as for the stray FULLGRID, which has
    // to be refused.
    struct {
        std::string begin;
        bool loads;
        const char* message;
    } cases[] = {
        {"BEGIN TARN 1.0", true, ""},
        {"BEGIN TARN 0.9", true, ""},
        {"BEGIN TARN 1", true, ""},
        {"BEGIN TARN 1.2", false, "Incorrect version or revision! Expecting 1.1 in v.tarn!"},
        {"BEGIN SURFACE 1.1", false, "Incorrect file type! Expecting TARN in v.tarn!"},
        {"BEGIN TARN 1.1\nPROJECT utm", false, "PROJECT no longer supported, use SPATIAL_REFERENCE"},
        {"BEGIN TARN 1.1\n12 3", false, "Number 12 where a keyword is expected: the keywords end with LOCAL_ORIGIN"},
        {"BEGIN TARN 1.1\nFULLGRID", false, ""},
    };
    for (const auto& c : cases) {
        int result = 0;
        std::unique_ptr<Tarn> t = load(write("v.tarn", c.begin + "\n" + grid3x3), &result);
        EXPECT_EQ(result == 0, c.loads) << c.begin << err;
        EXPECT_NE(err.find(c.message), std::string::npos) << c.begin << ": " << err;
    }
    int refused = 0;
    load(write("c.tarn", "BEGIN TARN 1.1\nCOLS_ROWS -3 5\nCELLSIZE 1\nLOCAL_ORIGIN 0 0 0\n1 2\n"), &refused);
    EXPECT_EQ(refused, 1);
    EXPECT_NE(err.find("Invalid grid size -3 x 5"), std::string::npos);

    // SHAPE with a word outside the table: the lookup's message, rows PARTIAL.
    int result = 1;
    std::unique_ptr<Tarn> t = load(write("s.tarn", "BEGIN TARN 1.1\nCOLS_ROWS 3 1\nCELLSIZE 1\nSHAPE ROUND\n"
                                                   "LOCAL_ORIGIN 0 0 0\n1 2 7\n"),
                                   &result);
    ASSERT_EQ(result, 0);
    EXPECT_NE(err.find("Invalid keyword ROUND"), std::string::npos);
    EXPECT_EQ(t->shape, TarnGrid::PARTIAL);
    // Read as PARTIAL, the row "1 2 7" means first column 1, end column 2 (not included) and the
    // height 7, so column 1 is the one cell filled. As FULLGRID it would have been three heights.
    EXPECT_EQ(t->TarnGrid::GetValue(1, 0), 7);
    // No LOCAL_ORIGIN: the header ends at the end of the file, every cell empty.
    t = load(write("n.tarn", "BEGIN TARN 1.1\nCOLS_ROWS 4 4\nCELLSIZE 1\n"), &result);
    ASSERT_EQ(result, 0) << err;
    // The range of a grid without heights is inverted, its top far below its bottom.
    EXPECT_EQ(t->GetBoundingBox().top, -100000000.0);
    EXPECT_EQ(t->GetBoundingBox().bottom, 100000000.0);
}

TEST_F(TarnObject, SavedGridsLoadBackTheSame)
{
    int result = 1;
    std::unique_ptr<Tarn> t;
    // With alternate data a row holds its column range and then pairs of height and alternate
    // value. Row 0 covers columns 0 to 3, starting with the pairs 1, 2 and -3.5, 4.123456789; row
    // 1 covers columns 1 and 2 with 9, 10 and 11, 12.
    t = load(write("h.tarn", "BEGIN TARN 1.1\nCOLS_ROWS 4 2\nCELLSIZE 0.5\nUSE_ALTERNATE_DATA OFFSET 10\n"
                             "DEGRADATION OFF\nLOCAL_ORIGIN 1.25 2.5 -3\n"
                             "0 4 1 2 -3.5 4.123456789 5 6 7 8\n1 3 9 10 11 12\n"),
             &result);
    ASSERT_EQ(result, 0) << err;
    fs::path saved = dir / "saved.tarn";
    {
        ReportCatcher caught;
        ASSERT_EQ(t->SaveAs(saved), 0);
    }
    std::ifstream in(saved.string());
    std::stringstream text;
    text << in.rdbuf();
    // Position 0 means the saved text starts with exactly this header. SHAPE PARTIAL is written
    // although the source named no shape, and numbers get six decimals, so 4.123456789 becomes
    // 4.123457.
    EXPECT_EQ(text.str().find("BEGIN TARN 1.1\nCOLS_ROWS 4 2\nCELLSIZE 0.500000\nSHAPE PARTIAL\n"
                              "USE_ALTERNATE_DATA OFFSET 10.000000\nDEGRADATION OFF\nLOCAL_ORIGIN 1.250000 2.500000 -3.000000\n"
                              "0 4\n1.000000 2.000000\n-3.500000 4.123457\n"),
              0u)
        << text.str();
    std::unique_ptr<Tarn> back = load(saved, &result);
    ASSERT_EQ(result, 0) << err;
    for (int r = 0; r < 2; ++r) {
        EXPECT_EQ(back->getFirstColumn(r), t->getFirstColumn(r));
        EXPECT_EQ(back->getLastColumn(r), t->getLastColumn(r));
        // Runs over the full width, so columns 0 and 3 of row 1, which lie outside that row's
        // range, must also answer alike in both grids.
        for (int c = 0; c < 4; ++c) {
            EXPECT_EQ(back->TarnGrid::GetValue(c, r), t->TarnGrid::GetValue(c, r)) << c << "," << r;
            EXPECT_EQ(back->GetAlternate(c, r), t->GetAlternate(c, r)) << c << "," << r;
        }
    }
    EXPECT_EQ(back->TarnGrid::GetValue(1, 0), -3.5f); // hidden cells keep their sign
    EXPECT_EQ(back->GetPosition(0), 1.25);
    EXPECT_EQ(back->getDegradationFlag(), t->getDegradationFlag());
}

TEST(TarnPasses, StepsAndZoneLayout)
{
    int nearStep = 0, farStep = 0;
    // The expected steps fit 5 / 0.5 + 1 = 11, and twice that for the far step. In the finer case
    // below, the root of 0.25 gives 0.5 / 0.5 + 1 = 2, where 0.25 itself would give only 1.5.
    Tarn::lowResSteps(5, 1, 0, 0, 0.5, nearStep, farStep);
    EXPECT_EQ(nearStep, 11);
    EXPECT_EQ(farStep, 22);
    Tarn::lowResSteps(0.25, 1, 0, 0, 0.5, nearStep, farStep); // finer than a cell: the square root
    EXPECT_EQ(nearStep, 2);

    std::vector<std::tuple<int, int, int, int>> strips;
    // A strip is kept as first row, first column, end column and step; the std::get indices below
    // rely on this order.
    auto keep = [&](int r, int a, int b, int s) { strips.emplace_back(r, a, b, s); };
    Tarn::Zone z = Tarn::zoneStrips(400, 400, 1, 1, 1, 2000, 200, 200, keep);
    // The half width of 1998 cells exceeds the grid of 400, so the zone takes in the whole grid.
    // The coarse step is six times the fine one, here 12 for 2 and below 6 for 1.
    EXPECT_EQ(z.half, 1998);
    EXPECT_EQ(z.step, 2);
    EXPECT_EQ(z.coarse, 12);

    // Whether the strips cover every cell of a grid of n x n, as the strip
    // drawing reads them: rows r to r + step (at most the last row), the
    // columns from a up to b - 1.
    auto uncovered = [&](int n) {
        std::vector<char> covered(static_cast<std::size_t>(n) * n, 0);
        for (const auto& s : strips) {
            // A cell lies between two nodes, so the last row and the last column of nodes start no
            // cell. In a grid of 300, a strip from row 0 with step 6 and columns 0 to 300 marks
            // rows 0 to 5 and columns 0 to 298.
            const int r = std::max(0, std::get<0>(s)), top = std::min(std::get<0>(s) + std::get<3>(s), n - 1);
            const int a = std::max(0, std::get<1>(s)), b = std::min(std::get<2>(s), n) - 1;
            for (int i = r; i < top; ++i)
                for (int j = a; j < b; ++j) covered[static_cast<std::size_t>(i) * n + j] = 1;
        }
        int missing = 0;
        for (int i = 0; i + 1 < n; ++i)
            for (int j = 0; j + 1 < n; ++j) missing += !covered[static_cast<std::size_t>(i) * n + j];
        return missing;
    };

    // A small zone in a large grid: the zone's strips at its step, the ring
    // coarse, and the ring reaching every edge of the grid, its first rows
    // in a strip of their own.
    strips.clear();
    z = Tarn::zoneStrips(300, 300, 1, 1, 0, 20, 150, 150, keep);
    EXPECT_EQ(z.step, 1);
    EXPECT_EQ(z.coarse, 6);
    int fine = 0;
    for (const auto& s : strips) {
        // The bottom strip takes the remainder, so that whole coarse steps then lead up to r1: for
        // r1 = 130 and a coarse step of 6 it is 4 rows high, leaving 126 = 21 x 6. It is passed
        // over because a remainder of 1 would make it look like a strip of the zone.
        if (std::get<0>(s) == 0 && std::get<3>(s) == z.r1 % z.coarse) continue;
        if (std::get<3>(s) == 1) {
            ++fine;
            EXPECT_GE(std::get<0>(s), z.r1);
            EXPECT_LT(std::get<0>(s), z.r2);
        } else {
            EXPECT_EQ(std::get<3>(s), z.coarse);
        }
    }
    // One fine strip for each row of the zone, no row missing or drawn twice.
    EXPECT_EQ(fine, z.r2 - z.r1);
    EXPECT_EQ(uncovered(300), 0);
    for (double x : {10.0, 150.0, 290.0})
        for (double y : {3.0, 150.0, 297.0}) {
            // keep only appends, so strips left from the previous point could hide a gap. The
            // points near the edges make the zone reach beyond the grid.
            strips.clear();
            z = Tarn::zoneStrips(300, 300, 1, 1, 0, 20, x, y, keep);
            EXPECT_EQ(uncovered(300), 0) << x << " " << y;
        }

    // A reference point far off the grid, or none at all, leaves the zone
    // empty and the ring on the grid.
    for (double far : {1e20, -1e20, 3e10, static_cast<double>(INFINITY), static_cast<double>(NAN)}) {
        // These values test the conversion to whole cells: 3e10 is beyond a 32-bit integer, 1e20
        // beyond a 64-bit one as well, and infinity and NaN have no integer at all.
        strips.clear();
        z = Tarn::zoneStrips(300, 300, 1, 1, 0, 20, far, far, keep);
        EXPECT_EQ(z.r1, z.r2) << far;
        for (const auto& s : strips) {
            EXPECT_NE(std::get<3>(s), 1) << far;
            EXPECT_GE(std::get<0>(s), 0) << far;
            EXPECT_LT(std::get<0>(s), 300) << far;
        }
        EXPECT_EQ(uncovered(300), 0) << far;
    }
}

// A window whose view the test sets up.
class TestWindow : public Window3D {
public:
    TestWindow() : Window3D("") {}
};

// Draws into a square of size x size pixels. A test calls look(), draws, reads pixels() and ends
// with restore(), so that the next one does not inherit lights or matrices.
class TarnDrawing : public kyrx::test::GLTest {
protected:
    static constexpr int size = 256;

    void SetUp() override
    {
        GLTest::SetUp();
        // A skip in the base SetUp returns only from that function, so this one has to stop by
        // itself before it creates the colour table.
        if (IsSkipped()) return;
        *Object::defaulttextureptr = boost::shared_ptr<TextureMap>(new Clut());
    }
    void TearDown() override
    {
        // Goes in the reverse order of SetUp: the shared default texture is dropped first, then
        // the GL fixture.
        Object::defaulttextureptr->reset();
        GLTest::TearDown();
    }

    // A harbour-like grid: depths from -90 at the channel to -10 on shoals.
    static std::unique_ptr<Tarn> surface(int cols, int rows, float cellSize)
    {
        std::unique_ptr<Tarn> t(new Tarn(0));
        // The cells get heights of 50 - 40 = 10 to 50 + 40 = 90, which this position lowers to -90
        // and -10. look() shifts the model by the same -100, and the two must stay equal.
        t->SetPosition(0, 0, -100);
        t->Initialize(rows, cols, cellSize, false);
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c)
                t->cell(c, r) = 50 + 40 * std::sin(c * 0.05) * std::cos(r * 0.03);
        // The loop writes straight into the cells, so the range, the normals and the centre are
        // worked out afterwards from the filled grid.
        t->resetDataRange();
        t->CalculateNormals(1, 0);
        t->calculateCenter();
        return t;
    }

    // A view from the south-west above the grid, looking north-east and down.
    void look(const double eye[3], const double at[3])
    {
        glViewport(0, 0, size, size);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        gluPerspective(50, 1, 10, 100000);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        gluLookAt(eye[0], eye[1], eye[2], at[0], at[1], at[2], 0, 0, 1);
        glTranslated(0, 0, -100); // the object's frame
        // covered() takes black for background, so the clear colour has to remain black. Clearing
        // the depth as well lets a test draw several pictures one after another.
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_LIGHTING);
        glEnable(GL_LIGHT0);
        // Under lighting, glColor has an effect only with colour material on; without it the depth
        // colours would be lost.
        glEnable(GL_COLOR_MATERIAL);
        glEnable(GL_NORMALIZE);
    }
    void restore()
    {
        // Switches off what look() switched on; a new glEnable there needs its counterpart here.
        glDisable(GL_LIGHTING);
        glDisable(GL_LIGHT0);
        glDisable(GL_COLOR_MATERIAL);
        glDisable(GL_NORMALIZE);
        glDisable(GL_DEPTH_TEST);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }
    std::vector<unsigned char> pixels()
    {
        std::vector<unsigned char> p(size * size * 3);
        // Rows are packed without padding, as the buffer of size * size * 3 bytes expects. The
        // first row read is the bottom one.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, size, size, GL_RGB, GL_UNSIGNED_BYTE, p.data());
        return p;
    }
    static void savePicture(const std::vector<unsigned char>& p, const std::string& name)
    {
        kyrx::Raster<kyrx::Pixel<kyrx::RGB8>> raster;
        raster.Resize(size, size);
        // The bytes are copied as they are, which needs a raster of the same size with three bytes
        // a pixel.
        std::memcpy(raster.raw(), p.data(), p.size());
        kyrx::TypedImage<kyrx::Pixel<kyrx::RGB8>> picture(boost::make_shared<kyrx::Raster<kyrx::Pixel<kyrx::RGB8>>>(raster));
        picture.Save(fs::path(KYRX_BINARY_DIR) / "tests" / name);
    }
    static int covered(const std::vector<unsigned char>& p)
    {
        int n = 0;
        // Adds 1 for a pixel with any channel above 0, so ground lit to pure black would not
        // count.
        for (std::size_t i = 0; i < p.size(); i += 3) n += p[i] || p[i + 1] || p[i + 2];
        return n;
    }
};

TEST_F(TarnDrawing, FootprintDrawsWhatTheViewSeesAndLittleElse)
{
    std::unique_ptr<Tarn> t = surface(1000, 1000, 10);
    TestWindow window;
    const double eye[3] = {-300, -300, 600}, at[3] = {1500, 1500, -100};
    look(eye, at);
    t->DrawLowRes(0, drawnIn(&window));
    std::vector<unsigned char> footprint = pixels();
    // Read before DrawHighRes runs, so that the count belongs to the coarse drawing alone.
    long vertices = t->verticesSent;
    savePicture(footprint, "tarn-footprint.png");

    look(eye, at);
    Tarn::useHighResZone = 1;
    t->ResetHighRes();
    // DrawHighRes draws one slice a call and returns non-zero once it has finished; ResetHighRes
    // makes it start from the beginning.
    while (!t->DrawHighRes(2, drawnIn(&window))) {}
    Tarn::useHighResZone = 0;
    std::vector<unsigned char> everything = pixels();
    restore();

    // Far fewer vertices than the whole grid, the same ground covered.
    EXPECT_LT(vertices, 2L * 1000 * 1000 / 10);
    int all = covered(everything), seen = covered(footprint);
    // At least a third of the picture must be ground, or two empty pictures would pass the
    // comparison that follows.
    EXPECT_GT(all, size * size / 3);
    EXPECT_NEAR(seen, all, all / 100);
    // Coloured by depth through the default table: blue-green water.
    const unsigned char* centre = &footprint[3 * (size / 2 * size + size / 2)];
    EXPECT_GT(centre[2], centre[0]);
}

TEST_F(TarnDrawing, TheEyeIsFoundWhicheverMatrixCarriesTheView)
{
    std::unique_ptr<Tarn> t = surface(60, 100, 10);
    const double eye[3] = {-300, -300, 600}, at[3] = {1500, 1500, -100};
    look(eye, at);
    // No matrix is passed in, so this has to come while those set by look() are current. In the
    // object's frame the eye is at z = 700; the placement's -100 brings it back to the 600
    // expected below.
    TarnViewInfo inModelview = Tarn::viewOf(DrawContext(), t->placement(), 0);
    // The program's windows turn and shift the view on the projection
    // matrix, whose last element is then no longer 0.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(50, 1, 10, 100000);
    gluLookAt(eye[0], eye[1], eye[2], at[0], at[1], at[2], 0, 0, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // Projection times modelview is the same product as after look(), only split differently, so
    // both views must agree.
    glTranslated(0, 0, -100);
    TarnViewInfo inProjection = Tarn::viewOf(DrawContext(), t->placement(), 0);
    restore();
    for (const TarnViewInfo& v : {inModelview, inProjection}) {
        ASSERT_TRUE(v.eyeValid);
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(v.eye[k], eye[k], 1e-3) << k; // float matrices
    }
    EXPECT_NEAR(inProjection.pixelSize, inModelview.pixelSize, 1e-3 * inModelview.pixelSize);
    EXPECT_NEAR(inProjection.alpha, inModelview.alpha, 0.01);
}

TEST_F(TarnDrawing, FootprintRefinementFollowsTheViewDirection)
{
    // The grid spans 600 x 1000 units. The first eye stands south of it looking north, the second
    // north of it looking south, and the refinement has to begin at the near side: rows go up by
    // 10 a call for the first and down by 10 for the second.
    std::unique_ptr<Tarn> t = surface(60, 100, 10);
    TestWindow window;
    struct {
        double eye[3], at[3];
        bool ascending;
    } cases[] = {{{300, -300, 400}, {300, 500, -100}, true}, {{300, 1300, 400}, {300, 500, -100}, false}};
    for (const auto& c : cases) {
        look(c.eye, c.at);
        t->ResetHighRes();
        std::vector<int> rows;
        int calls = 0;
        while (!t->DrawHighRes(2, drawnIn(&window)) && ++calls < 100) rows.push_back(t->highResRow);
        // The limit of 100 calls turns a refinement that never finishes into a failure instead of
        // a hang.
        ASSERT_LT(calls, 100);
        // With fewer than two rows the loop below would compare nothing.
        ASSERT_GE(rows.size(), 2u);
        for (std::size_t i = 1; i < rows.size(); ++i)
            EXPECT_EQ(rows[i] - rows[i - 1], c.ascending ? 10 : -10) << (c.ascending ? "north" : "south");
    }
    restore();
}

TEST_F(TarnDrawing, RefinementCompletesInTenRowSlicesOfTheDominantEye)
{
    std::unique_ptr<Tarn> t = surface(20, 100, 1);
    TestWindow window;
    const double eye[3] = {10, -50, 80}, at[3] = {10, 50, -100};
    look(eye, at);
    ToglWindow::dominantEye = 0;
    Tarn::useHighResZone = 1;
    t->ResetHighRes();
    int calls = 0;
    while (!t->DrawHighRes(0, drawnIn(&window)) && calls < 50) {
        ++calls;
        // Returns 0 and must not move the refinement on. If it did, the 100 rows would be used up
        // in about half the calls.
        EXPECT_EQ(t->DrawHighRes(1, drawnIn(&window)), 0); // the other eye draws the same slice
    }
    // The call that finishes ends the loop uncounted, hence the + 1: 100 rows in slices of 10 make
    // 10 calls.
    EXPECT_EQ(calls + 1, 10);
    Tarn::useHighResZone = 0;
    restore();
}

} // namespace

namespace {

// The raw bytes of n equal floats in the machine's own byte order, as the BINARY cases need them.
// A std::string can carry the zero bytes among them.
std::string binaryFloats(int n, float v)
{
    std::string s(4 * n, '\0');
    for (int i = 0; i < n; ++i) std::memcpy(&s[4 * i], &v, 4);
    return s;
}

TEST_F(TarnObject, AFileThatEndsEarlySaysHowMuchOfItsDataIsMissing)
{
    // Both headers stop before LOCAL_ORIGIN because that keyword ends the header, and BINARY has
    // to fit in before it.
    const std::string full = "BEGIN TARN 1.1\nCOLS_ROWS 4 3\nCELLSIZE 1\nSHAPE FULLGRID\n";
    const std::string partial = "BEGIN TARN 1.1\nCOLS_ROWS 4 3\nCELLSIZE 1\nSHAPE PARTIAL\n";
    // A binary row starts with two 32-bit integers, its first and end column: 1 and 3 promise two
    // floats, for columns 1 and 2.
    std::int32_t range[2] = {1, 3};
    std::string binaryRange(reinterpret_cast<const char*>(range), 8);
    struct Case {
        const char* name;
        std::string text;
        const char* message; // empty: none
    } cases[] = {
        {"whole.tarn", full + "LOCAL_ORIGIN 0 0 0\n1 2 3 4\n5 6 7 8\n9 10 11 12\n", ""},
        {"text.tarn", full + "LOCAL_ORIGIN 0 0 0\n1 2 3 4\n5 6\n", "text.tarn ends early: 6 of its 12 cells (50.0%) are missing"},
        {"rows.tarn", partial + "LOCAL_ORIGIN 0 0 0\n0 4 1 2 3 4\n1 3 5\n",
         "rows.tarn ends early: 1 of its 3 rows are missing, and 1 cells of the rows it holds"},
        {"binary.tarn", full + "BINARY\nLOCAL_ORIGIN 0 0 0\n" + binaryFloats(7, 2.5f),
         "binary.tarn ends early: 5 of its 12 cells (41.7%) are missing"},
        {"binrows.tarn", partial + "BINARY\nLOCAL_ORIGIN 0 0 0\n" + binaryRange + binaryFloats(2, 1) + binaryRange + binaryFloats(1, 1),
         "binrows.tarn ends early: 1 of its 3 rows are missing, and 1 cells of the rows it holds"},
    };
    // A short file still loads, with result 0. In binary.tarn 7 of 12 floats are there, so 5 are
    // missing, 41.7%. In rows.tarn the row "1 3 5" promises two cells and holds one, and the third
    // row is absent; its cells are not counted, as its range is unknown.
    for (const Case& c : cases) {
        int result = -1;
        auto tarn = load(write(c.name, c.text), &result);
        EXPECT_EQ(result, 0) << c.name << err;
        if (*c.message)
            EXPECT_NE(err.find(std::string(c.message) + "\n"), std::string::npos) << c.name << "\n"
                                                                                  << err;
        else
            EXPECT_EQ(err.find("ends early"), std::string::npos) << c.name << "\n"
                                                                 << err;
    }
}

// A word of the rows that is no number refuses the file, naming the word
// and its line; so does a value spelt out that is no finite number.
TEST_F(TarnObject, AWordThatIsNoNumberRefusesTheFile)
{
    const std::string full = "BEGIN TARN 1.1\nCOLS_ROWS 3 3\nCELLSIZE 10\nSHAPE FULLGRID\nLOCAL_ORIGIN 500 600 -5\n";
    const std::string partial = "BEGIN TARN 1.1\nCOLS_ROWS 3 2\nCELLSIZE 1\nSHAPE PARTIAL\n";
    // Far longer than a message should be: the report shows only its beginning, followed by dots.
    const std::string longWord(5000, 'z');
    struct Case {
        const char* name;
        std::string text;
        const char* message;
    } cases[] = {
        {"five.tarn", full + "1 2 3\n4 five 6\n7 8 9\n", "Line 7 of five.tarn holds \"five\", which is not a number"},
        {"crlf.tarn", "BEGIN TARN 1.1\r\nCOLS_ROWS 3 3\r\nCELLSIZE 10\r\nLOCAL_ORIGIN 0 0 0\r\n0 3 1 2 3\r\n\r\n0 3 4 5 x6\r\n",
         "Line 7 of crlf.tarn holds \"x6\", which is not a number"},
        {"range.tarn", partial + "LOCAL_ORIGIN 0 0 0\n0 3 1 2 3\none 3 4 5\n",
         "Line 7 of range.tarn holds \"one\", which is not a number"},
        {"alternate.tarn", partial + "USE_ALTERNATE_DATA\nLOCAL_ORIGIN 0 0 0\n0 1 5 2,5\n",
         "Line 7 of alternate.tarn holds \"2,5\", which is not a number"},
        {"outside.tarn", partial + "LOCAL_ORIGIN 0 0 0\n2 5 1 2 ?\n", "Line 6 of outside.tarn holds \"?\", which is not a number"},
        {"long.tarn", full + "1 2 3 4 5 6 7 8 " + longWord + "\n",
         "Line 6 of long.tarn holds \"zzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzz...\", which is not a number"},
        {"last.tarn", full + "1 2 3\n4 5 6\n7 8 9-\n", "Line 8 of last.tarn holds \"9-\", which is not a number"},
        {"nan.tarn", full + "1 2 3\n4 nan 6\n", "Line 7 of nan.tarn holds \"nan\", which is not a finite number"},
        {"inf.tarn", full + "1 2 3\n4 5 6\n-inf 8 9\n", "Line 8 of inf.tarn holds \"-inf\", which is not a finite number"},
        {"past.tarn", partial + "LOCAL_ORIGIN 0 0 0\n0 3 1 2 1e999\n",
         "Line 6 of past.tarn holds \"1e999\", which is not a finite number"},
    };
    // A bad word is refused even where its cell lies off the grid: in outside.tarn the range 2 to
    // 5 puts the "?" in column 4 of a grid with 3 columns. 1e999 is written as a number but is too
    // large for a double, so it counts as not finite.
    for (const Case& c : cases) {
        int result = -1;
        auto tarn = load(write(c.name, c.text), &result);
        EXPECT_EQ(result, 1) << c.name;
        EXPECT_NE(err.find(std::string(c.message) + ": the grid is not loaded\n"), std::string::npos)
            << c.name << "\n" << err;
        // nan.tarn also lacks its last row, yet only the bad word may be reported.
        EXPECT_EQ(err.find("ends early"), std::string::npos) << c.name << "\n" << err;
        EXPECT_FALSE(tarn->hasGrid()) << c.name;
    }
}

// A file that ends inside its LOCAL_ORIGIN line is refused (one cut before
// its numbers as an origin without them); one that ends right after that
// line, or has none, loads with its cells empty.
TEST_F(TarnObject, AHeaderCutInsideItsOriginIsRefused)
{
    // cut2.tarn has its three numbers but no line end, and is refused because the last number may
    // itself be cut: -5 could be the start of -50. With the line end, as in ended.tarn, the same
    // header loads.
    const std::string head = "BEGIN TARN 1.1\nCOLS_ROWS 3 3\nCELLSIZE 10\nSHAPE FULLGRID\n";
    const std::string cut = " ends inside its LOCAL_ORIGIN line: the grid is not loaded\n";
    struct Case {
        const char* name;
        std::string text;
        std::string refusal;  // empty: the file loads
    } cases[] = {
        {"cut1.tarn", head + "LOCAL_ORIGIN 500 60", "cut1.tarn" + cut},
        {"cut2.tarn", head + "LOCAL_ORIGIN 500 600 -5", "cut2.tarn" + cut},
        {"cut3.tarn", head + "LOCAL_ORIGIN", "Line 5 of cut3.tarn holds LOCAL_ORIGIN without a number: the file is not loaded\n"},
        {"ended.tarn", head + "LOCAL_ORIGIN 500 600 -5\n", ""},
        {"none.tarn", head, ""},
    };
    for (const Case& c : cases) {
        int result = -1;
        auto tarn = load(write(c.name, c.text), &result);
        EXPECT_EQ(result == 0, c.refusal.empty()) << c.name << err;
        // One check for both kinds: a file that loads must not say "not loaded" anywhere, and a
        // refused one must give its exact message.
        EXPECT_EQ(err.find(c.refusal.empty() ? "not loaded" : c.refusal) != std::string::npos, !c.refusal.empty())
            << c.name << err;
    }
}

} // namespace
