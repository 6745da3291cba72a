// Grid and lattice textures: description files, the images they draw and
// how they are enabled.
#include "engine/texture/Grid.h"
#include "engine/texture/LatTexture.h"
#include "utilities/RealRand.h"
#include "testsupport/ReportCatcher.h"

#include "kyrx/testsupport/GLTest.h"
#include "kyrx/testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <GL/glew.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// The alpha of pixel (x, y) of an RGBA image w pixels wide.
int alpha(const unsigned char* image, int w, int x, int y)
{
    // Pixels are stored row after row, four bytes each, with alpha as the fourth. For w = 512,
    // pixel (1, 2) has its alpha at (2 * 512 + 1) * 4 + 3 = 4103. The cast comes before the
    // multiplication so that the product is computed in size_t, not int.
    return image[(static_cast<std::size_t>(y) * w + x) * 4 + 3];
}

// Rows (or columns) in 0..n-1 that hold the colour's alpha at column (row) 300.
std::vector<int> linesAt(const Grid& g, bool rows)
{
    // Works only on a 512 by 512 image that has been built. The fixed coordinate 300 must lie
    // between the lines that cross the scan: if it fell on one, all 512 indices would be returned.
    std::vector<int> found;
    for (int i = 0; i < 512; ++i) {
        const int a = rows ? alpha(g.getImage(), 512, 300, i) : alpha(g.getImage(), 512, i, 300);
        if (a != 0)
            found.push_back(i);
    }
    return found;
}

std::vector<int> range(int from, int to)
{
    // Both ends are included, so range(0, 4) gives five values; from > to gives an empty vector.
    std::vector<int> r;
    for (int i = from; i <= to; ++i)
        r.push_back(i);
    return r;
}

// Googletest builds a new fixture, and so a new folder, for each test. The loaders put the header
// line in front of the body, so a body starts at the second line of the file. They return what
// Load returns: 0 for success, 1 for a refused file. Each call in a test reuses the same file
// name.
struct Procedural : ::testing::Test {
    kyrx::test::TempFolder folder{"kyproc"};
    int loadGrid(Grid& g, const std::string& body)
    {
        g.SetFilename(folder.write("g.grid", "BEGIN GRID 1.0\n" + body));
        return g.Load();
    }
    int loadLattice(LatTexture& l, const std::string& body)
    {
        l.SetFilename(folder.write("l.lat", "BEGIN LATTICE 1.0\n" + body));
        return l.Load();
    }
};

TEST_F(Procedural, GridLinesLieWhereTheDivisionsPutThem)
{
    Grid g;
    g.BuildImage(512, 512);
    ASSERT_TRUE(g.getImage());
    EXPECT_EQ(alpha(g.getImage(), 512, 300, 300), 0); // transparent background
    std::vector<int> border = range(0, 4);
    // A grid with nothing loaded has its main lines along the image edges, five pixels on either
    // side. Where repeated tiles meet, the two bands join into one line of ten.
    for (int i = 507; i < 512; ++i)
        border.push_back(i);
    EXPECT_EQ(linesAt(g, true), border);
    EXPECT_EQ(linesAt(g, false), border);

    // The same Grid is loaded again after it has built an image, so the new description has to
    // replace the old lines at the next BuildImage.
    ASSERT_EQ(loadGrid(g, "IMAGE WIDTH 512 HEIGHT 512 COLOR 0 0 0 0\nMAINGRID HSIZE 12.5 VSIZE 10 LINEWIDTH 7\n"
                          "SUBGRID HDIVS 4 VDIVS 4 LINEWIDTH 5 COLOR 1 1 1 1\n"),
              0);
    // The 12.5 of the file comes back as 12: the fraction of a size is dropped.
    EXPECT_FLOAT_EQ(g.getExtentX(), 12);
    g.BuildImage(512, 512);
    std::vector<int> expected = range(0, 3);
    // Four divisions of 512 pixels put lines at 128, 256 and 384. A width of 5 covers two pixels
    // on either side of the centre, so the first runs from 126 to 130.
    for (int start : {126, 254, 382})
        for (int i = start; i <= start + 4; ++i)
            expected.push_back(i);
    // The main line of width 7 is split over the tile's edge: four pixels at the start (0 to 3)
    // and three at the end (509 to 511).
    for (int i = 509; i < 512; ++i)
        expected.push_back(i);
    EXPECT_EQ(linesAt(g, false), expected);
    EXPECT_EQ(linesAt(g, true), expected);
}

TEST_F(Procedural, GridFilesAndTheirFaults)
{
    Grid g;
    ReportCatcher caught;
    // A line that starts with an unknown keyword is reported but Load still returns 0, unlike the
    // faults in the table below, which return 1.
    EXPECT_EQ(loadGrid(g, "IMAGE\nwidth 100\nHEIGHT 3\n"), 0); // stops at the first bad line
    std::string err = caught.errors;
    EXPECT_NE(err.find("Invalid keyword width"), std::string::npos) << err;
    EXPECT_EQ(g.GetWidth(), 0);
    // Each body breaks one rule about which keyword may follow which section, and is paired with a
    // part of the message it must produce.
    struct {
        std::string body;
        const char* message;
    } faults[] = {{"MAINGRID WIDTH 3\n", "width and height only specified for image!"},
                  {"HSIZE 3\n", "hsize and vsize only specified for main grid!"},
                  {"LINEWIDTH 3\n", "linewidth and color only specified for a grid!"},
                  {"MAINGRID HDIVS 2\n", "hdivs and vdivs only specified for a subgrid!"},
                  {"IMAGE WIDTH 3 BOGUS\n", "Invalid field BOGUS in grid description file!"},
                  {"IMAGE WIDTH 3 7\n", "Invalid field 7 in grid description file!"},
                  {std::string(11 * 8, ' ').replace(0, 88, [] {
                       // "SUBGRID\n" has 8 characters, so eleven of them replace all 88 blanks.
                       // That is one subgrid more than the limit of 10.
                       std::string s;
                       for (int i = 0; i < 11; ++i)
                           s += "SUBGRID\n";
                       return s;
                   }()),
                   "maximum of 10 subgrids can be specified!"}};
    for (const auto& f : faults) {
        Grid bad;
        // Without clearing, a message from an earlier fault would still be in the caught text and
        // could satisfy the search.
        caught.clear();
        EXPECT_EQ(loadGrid(bad, f.body), 1) << f.body;
        err = caught.errors;
        EXPECT_NE(err.find(f.message), std::string::npos) << f.body << err;
    }

    // Saved grids read back the same, colours included.
    Grid a;
    // The green value 0.004 is chosen to sit just above zero: 0.004 * 255 = 1.02, stored as 1. A
    // save that wrote too few decimals would turn it into 0.
    ASSERT_EQ(loadGrid(a, "IMAGE WIDTH 256 HEIGHT 128 COLOR 0.2 0.004 1 0.5\nMAINGRID HSIZE 40 VSIZE 30 LINEWIDTH 3 "
                          "COLOR 1 0 0\nSUBGRID HDIVS 3 VDIVS 2 LINEWIDTH 1 COLOR 0 1 0 1\n"),
              0);
    EXPECT_EQ(a.getMainGrid().color[3], 255); // a missing alpha
    ASSERT_EQ(a.Save(folder / "saved.grid"), 0);
    Grid b;
    b.SetFilename(folder / "saved.grid");
    ASSERT_EQ(b.Load(), 0);
    EXPECT_EQ(b.GetWidth(), 256);
    EXPECT_EQ(std::memcmp(b.getBackground(), a.getBackground(), 4), 0);
    EXPECT_EQ(b.getBackground()[1], 1);
    EXPECT_EQ(std::memcmp(b.getMainGrid().color, a.getMainGrid().color, 4), 0);
    ASSERT_EQ(b.getSubgridCount(), 1);
    EXPECT_EQ(b.getSubgrid(0).hdivs, 3);
    EXPECT_EQ(b.getSubgrid(0).color[1], 255);
}

// Tests that enable a texture or build a lattice image use this fixture; the grid's BuildImage
// also runs under the plain one above.
class ProceduralGL : public kyrx::test::GLTest {
protected:
    kyrx::test::TempFolder folder{"kyprocgl"};
};

TEST_F(ProceduralGL, TexturesStayFixedToTheWorld)
{
    Grid g;
    // With the default tile of 100 units, x is more than two tiles out and y is negative, so both
    // the dropping of whole tiles and the sign are tested.
    double at[3] = {250, -30, 0};
    ASSERT_TRUE(g.Enable(at));
    EXPECT_EQ(g.GetWidth(), 512);
    GLfloat m[16];
    // OpenGL returns matrices column by column, so elements 12 and 13 are the x and y translation.
    // The negative one stays -0.3 and is not moved up to 0.7.
    glGetFloatv(GL_TEXTURE_MATRIX, m);
    EXPECT_NEAR(m[12], 0.5f, 1e-6); // 250 / 100: the fraction only
    EXPECT_NEAR(m[13], -0.3f, 1e-6);
    EXPECT_TRUE(glIsEnabled(GL_ALPHA_TEST)); // transparent background
    g.Disable();
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    // An enable without a position pushes no matrix, and its disable pops none.
    ASSERT_TRUE(g.Enable());
    g.Disable();
    // A depth of 1 is the bare stack. It shows that both pairs above are balanced, the one that
    // pushed a matrix as well as the one that did not.
    GLint depth = 0;
    glGetIntegerv(GL_TEXTURE_STACK_DEPTH, &depth);
    EXPECT_EQ(depth, 1);

    // Restarts the random sequence, so that the lattice does not depend on the tests that ran
    // before.
    RealRand::reset();
    LatTexture l;
    ASSERT_TRUE(l.Enable(at));
    ASSERT_TRUE(l.getImage());
    // The default lattice: dots of 0.1 units in cells of 10, the first at
    // (5, 5); at 512 pixels a tile, a dot is about one pixel.
    const int px = static_cast<int>(5 / 100.0 * 512), py = px;
    int marked = 0;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            marked += alpha(l.getImage(), 512, px + dx, py + dy) > 0;
    EXPECT_GT(marked, 0);
    EXPECT_EQ(alpha(l.getImage(), 512, 0, 0), 0);
    l.Disable();
}

TEST_F(ProceduralGL, LatticesDrawTheirMarksAndWrapThem)
{
    // One dot of diameter 8 at x = 1 (wrapped to x = 101, the right edge).
    LatTexture l;
    ASSERT_EQ(0, [&] {
        // One cell of 100 units on 100 pixels makes a unit a pixel. The cell's centre is 50, and
        // the constant jitter of -49 moves the dot to x = 1, where its radius of 4 reaches over
        // the left edge.
        l.SetFilename(folder.write("d.lat", "BEGIN LATTICE 1.0\nIMAGE WIDTH 100 HEIGHT 100 HSIZE 100 VSIZE 100\n"
                                            "LATTICE ROWS 1 COLS 1 COLOR 1 0 0 1\nHJITTER CONSTANT -49\n"
                                            "STYLE DOT 8\n"));
        return l.Load();
    }());
    l.Build();
    ASSERT_TRUE(l.getImage());
    EXPECT_GT(alpha(l.getImage(), 100, 1, 50), 0);
    EXPECT_GT(alpha(l.getImage(), 100, 98, 50), 0); // the wrapped copy
    EXPECT_EQ(alpha(l.getImage(), 100, 50, 50), 0);

    // Probability 0 draws nothing and draws no random number.
    RealRand::reset();
    // Remembers the first number after a reset. If Build used up even one number after the second
    // reset, the next draw would be the second of the sequence and the comparison would fail.
    const double first = RealRand::realrand();
    RealRand::reset();
    LatTexture none;
    none.SetFilename(folder.write("n.lat", "BEGIN LATTICE 1.0\nIMAGE WIDTH 64 HEIGHT 64\nLATTICE PROBABILITY 0\n"));
    ASSERT_EQ(none.Load(), 0);
    none.Build();
    EXPECT_EQ(RealRand::realrand(), first);
    for (int i = 0; i < 64 * 64; ++i)
        ASSERT_EQ(none.getImage()[i * 4 + 3], 0);

    // A Gabor patch near the left edge is drawn again at the right edge.
    LatTexture patch;
    // The centre 64 with a jitter of -59 puts the patch at x = 5, so its copy one tile on is
    // centred at 133, just past the right edge.
    patch.SetFilename(folder.write("g.lat", "BEGIN LATTICE 1.0\nIMAGE WIDTH 128 HEIGHT 128 HSIZE 128 VSIZE 128\n"
                                            "LATTICE ROWS 1 COLS 1 COLOR 1 1 1 1\nHJITTER CONSTANT -59\n"
                                            "VJITTER CONSTANT 0\nSTYLE GABOR 0 8 1\n"));
    ASSERT_EQ(patch.Load(), 0);
    patch.Build();
    ASSERT_TRUE(patch.getImage());
    int wrapped = 0;
    // The patch fades outwards and the last columns are at least 5 pixels from the copy's centre,
    // so one visible pixel among the eight is enough.
    for (int x = 120; x < 128; ++x)
        wrapped += alpha(patch.getImage(), 128, x, 64) > 0;
    EXPECT_GT(wrapped, 0);

    // A jitter past every size, or of no number, places its mark nowhere.
    for (const char* style : {"DOT 8", "LINE 0 8 2", "GABOR 0 8 1"})
        for (const char* jitter : {"HJITTER CONSTANT inf", "VJITTER CONSTANT -inf", "HJITTER CONSTANT nan",
                                   "RJITTER CONSTANT nan", "HJITTER CONSTANT 1e39"}) {
            LatTexture far;
            far.SetFilename(folder.write("f.lat", std::string("BEGIN LATTICE 1.0\nIMAGE WIDTH 64 HEIGHT 64 HSIZE 64 "
                                                              "VSIZE 64\nLATTICE ROWS 1 COLS 1 COLOR 1 1 1 1\n") +
                                                      jitter + "\nSTYLE " + style + "\n"));
            ASSERT_EQ(far.Load(), 0);
            far.Build();
            ASSERT_TRUE(far.getImage());
            int marked = 0;
            for (int i = 0; i < 64 * 64; ++i)
                marked += far.getImage()[i * 4 + 3] != 0;
            // A dot has no rotation to jitter.
            const bool turnsADot = std::strcmp(style, "DOT 8") == 0 && jitter[0] == 'R';
            EXPECT_EQ(marked > 0, turnsADot) << style << ", " << jitter;
        }
}

TEST_F(Procedural, LatticeFilesFiltersAndRefusals)
{
    LatTexture l;
    // The second IMAGE line overrides the filter of the first. Each LATTICE opens a new entry, and
    // the jitter and style lines after it belong to that entry until the next one.
    ASSERT_EQ(loadLattice(l, "IMAGE FILTER NOFILTER\nIMAGE WIDTH 64 HEIGHT 32 COLOR 0 0 1 1 FILTER BOX 3\n"
                             "LATTICE ROWS 4 COLS 5 PROBABILITY 0.5 COLOR 1 0 0 1\nHJITTER NORMAL 0 2\n"
                             "VJITTER UNIFORM 1 3\nRJITTER CONSTANT 45\nSTYLE LINE 30 5 0.5\n"
                             "LATTICE\nSTYLE GABOR 10 8 1.5\n"),
              0);
    // 2 is the code for BOX, the same number that filterImage takes as its kind further down; 1 is
    // the Gaussian.
    EXPECT_EQ(l.getFilterKind(), 2);
    EXPECT_EQ(l.getFilterWidth(), 3);
    ASSERT_EQ(l.getLatticeCount(), 2);
    EXPECT_EQ(l.getLattice(0).style, 0);
    EXPECT_EQ(l.getLattice(0).vJitter.distribution, 2);
    EXPECT_EQ(l.getLattice(1).style, 2);
    ASSERT_EQ(l.Save(folder / "saved.lat"), 0);
    LatTexture back;
    back.SetFilename(folder / "saved.lat");
    ASSERT_EQ(back.Load(), 0);
    EXPECT_EQ(back.GetWidth(), 64);
    EXPECT_EQ(back.getLattice(0).cols, 5);
    EXPECT_FLOAT_EQ(back.getLattice(0).probability, 0.5f);
    EXPECT_FLOAT_EQ(back.getLattice(0).hJitter.spread, 2);
    EXPECT_EQ(std::memcmp(back.getLattice(0).color, l.getLattice(0).color, 4), 0);
    // The second number after GABOR is the length, here 8, following the angle 10.
    EXPECT_FLOAT_EQ(back.getLattice(1).length, 8);

    // Keywords out of place and an eleventh lattice fail the load and the
    // program goes on.
    std::string eleven;
    for (int i = 0; i < 11; ++i)
        eleven += "LATTICE\n";
    // In turn: an image field inside a lattice, a lattice field before any LATTICE, one lattice
    // too many, a filter name without FILTER and a style name without STYLE.
    for (const std::string& body : {std::string("LATTICE\nWIDTH 3\n"), std::string("ROWS 3\n"), eleven,
                                    std::string("IMAGE GAUSS 3\n"), std::string("LATTICE\nDOT 3\n")}) {
        LatTexture bad;
        ReportCatcher caught;
        EXPECT_EQ(loadLattice(bad, body), 1) << body;
    }

    // Box filters: width 1 keeps the image, width 3 averages across the
    // wrapping edges; an empty Gaussian clears it.
    unsigned char row[4 * 4] = {0};
    row[3] = 90;
    // filterImage changes the buffer in place, so the comparison needs a copy taken first.
    std::vector<unsigned char> copy(row, row + 16);
    l.filterImage(row, 4, 1, 2, 1);
    EXPECT_EQ(std::vector<unsigned char>(row, row + 16), copy);
    l.filterImage(row, 4, 1, 2, 3);
    // Pixel 0 averages the alphas of pixels 3, 0 and 1: (0 + 90 + 0) / 3 = 30. Pixel 2 sees only
    // 1, 2 and 3, which are all 0.
    EXPECT_EQ(row[3], 30);
    EXPECT_EQ(row[4 + 3], 30);
    EXPECT_EQ(row[12 + 3], 30); // wrapped round from pixel 0
    EXPECT_EQ(row[8 + 3], 0);
    // Three alphas are still 30 here, so zeros afterwards show that the call cleared them.
    l.filterImage(row, 4, 1, 1, 0);
    for (unsigned char b : row)
        EXPECT_EQ(b, 0);

    // The patch: the wave's crest at the centre, at most the colour.
    unsigned char patch[33][33][4];
    const unsigned char white[4] = {255, 255, 255, 255};
    gabor(8, 0, white, 1, patch);
    EXPECT_GT(patch[16][16][3], 200);
    // The corner lies about 22.6 pixels from the centre, far out for a patch of size 8, so it has
    // faded almost to nothing.
    EXPECT_LT(patch[0][0][3], 10);
}

} // namespace
