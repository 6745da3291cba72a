#include "objects/terrain/TarnFootprint.h"
#include "objects/terrain/TarnGrid.h"
#include "objects/terrain/TarnStrip.h"
#include "testsupport/ReportCatcher.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace {

// Writes down what a strip sends.
struct Recorder {
    void begin() { text += "["; }
    void end() { text += "]"; }
    void normal(const short*) {}
    void colourHeight(double h) { heights.push_back(h); }
    void vertex(float x, float y, float) { text += "(" + std::to_string(int(x)) + "," + std::to_string(int(y)) + ")"; }
    std::string text;
    std::vector<double> heights;
};

std::unique_ptr<TarnGrid> filled(int cols, int rows, float value = 1)
{
    std::unique_ptr<TarnGrid> g(new TarnGrid(0));
    g->cols = cols;
    g->rows = rows;
    g->cellSize = 1;
    g->shape = TarnGrid::FULLGRID;
    EXPECT_EQ(g->AllocateGrid(true), 0);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) g->cell(c, r) = value;
    return g;
}

TEST(TarnStrip, VerticesOnlyForCellsWithData)
{
    std::unique_ptr<TarnGrid> g = filled(12, 3);
    Recorder steps;
    drawTarnStrip(*g, steps, 0, 0, 10, 4, false);
    EXPECT_EQ(steps.text, "[(0,0)(0,2)(4,0)(4,2)(8,0)(8,2)(9,0)(9,2)]");

    Recorder lastRow;
    drawTarnStrip(*g, lastRow, 2, 0, 12, 1, false);
    EXPECT_EQ(lastRow.text, "");

    std::unique_ptr<TarnGrid> holes = filled(5, 2, 0);
    Recorder empty;
    drawTarnStrip(*holes, empty, 0, 0, 5, 1, false);
    EXPECT_EQ(empty.text, "");
    holes->cell(0, 0) = 3;
    holes->cell(1, 1) = 3;
    holes->cell(3, 0) = -3; // hidden
    holes->cell(4, 0) = 2;
    holes->cell(4, 1) = 2;
    Recorder gaps;
    drawTarnStrip(*holes, gaps, 0, 0, 5, 1, false);
    EXPECT_EQ(gaps.text, "[(0,0)(1,1)][(4,0)(4,1)]");
    // Column ranges beyond the row are held to the grid.
    Recorder wide;
    drawTarnStrip(*holes, wide, 0, -3, 99, 1, false);
    EXPECT_EQ(wide.text, gaps.text);
}

TEST(TarnStrip, AlternateValuesColourTheVertices)
{
    std::unique_ptr<TarnGrid> g(new TarnGrid(0));
    g->cols = 2;
    g->rows = 2;
    g->cellSize = 1;
    g->useAlternateData = true;
    ASSERT_EQ(g->AllocateGrid(true), 0);
    for (int i = 0; i < 4; ++i) {
        g->cell(i % 2, i / 2) = 1;
        g->SetAltValue(i % 2, i / 2, 10.0f * i);
    }
    Recorder r;
    drawTarnStrip(*g, r, 0, 0, 2, 1, true);
    EXPECT_EQ(r.heights, (std::vector<double>{0, 20, 10, 30}));
}

TarnFootprint::Grid gridOf(int cols, int rows)
{
    return TarnFootprint::Grid{rows, cols, 1.0f, 0, 0, 0, 1.0f, 0, 10, 1.0f};
}

TarnViewInfo viewAt(double x, double y)
{
    TarnViewInfo v{};
    v.eyeValid = true;
    v.position[0] = x;
    v.position[1] = y;
    return v;
}

using Strips = std::vector<std::tuple<int, int, int, int>>;

Strips scan(TarnFootprint& f, int footprint, int step, const TarnViewInfo& v, const TarnFootprint::Grid& g)
{
    Strips out;
    f.renderWithinBounds(footprint, step, 0, -1, v, g,
                         [&](int r, int a, int b, int s) { out.emplace_back(r, a, b, s); });
    return out;
}

TEST(TarnFootprintScan, OffGridFootprintsAndLevelEdges)
{
    TarnFootprint f;
    TarnFootprint::Grid g = gridOf(100, 100);
    // Entirely west of the grid.
    f.setVertex(2, 0, -30, 40);
    f.setVertex(2, 1, -10, 40);
    f.setVertex(2, 2, -10, 10);
    f.setVertex(2, 3, -30, 10);
    EXPECT_FALSE(f.generateBoundingLines(2, g));
    // A rectangle: its lowest edge is level, so the scan starts from the next vertex.
    f.setVertex(1, 0, 10, 20);
    f.setVertex(1, 1, 30, 20);
    f.setVertex(1, 2, 30, 5);
    f.setVertex(1, 3, 10, 5);
    ASSERT_TRUE(f.generateBoundingLines(1, g));
    EXPECT_EQ(f.getMinRow(), 5);
    EXPECT_EQ(f.getMaxRow(), 20);
    TarnViewInfo v = viewAt(-50, -50); // the patch under the viewer lies off the grid
    f.nearPatchDrawn = true;
    Strips s = scan(f, 1, 1, v, g);
    ASSERT_FALSE(s.empty());
    for (const auto& strip : s) {
        EXPECT_GE(std::get<1>(strip), 9);
        EXPECT_LE(std::get<2>(strip), 33);
    }
    // From the strip below the first row to the strip above the last.
    EXPECT_EQ(std::get<0>(s.front()), 4);
    EXPECT_EQ(std::get<0>(s.back()), 21);
}

TEST(TarnFootprintScan, CoarseStepsStartOnAMultipleAndThePatchIsDrawnOnce)
{
    TarnFootprint f;
    TarnFootprint::Grid g = gridOf(100, 100);
    f.setVertex(0, 0, 20, 17);
    f.setVertex(0, 1, 60, 17);
    f.setVertex(0, 2, 50, 5);
    f.setVertex(0, 3, 30, 5);
    ASSERT_TRUE(f.generateBoundingLines(0, g));
    TarnViewInfo v = viewAt(80.5, 80.5); // patch: columns 77..84, rows 77..83
    f.nearPatchDrawn = false;
    Strips s = scan(f, 0, 4, v, g);
    Strips patch, coarse;
    for (const auto& strip : s) (std::get<3>(strip) == 1 ? patch : coarse).push_back(strip);
    ASSERT_EQ(patch.size(), 6u);
    EXPECT_EQ(patch.front(), std::make_tuple(77, 77, 84, 1));
    // Scan rows 4 to 16 (5 and 17 lowered to multiples of 4): the strips
    // below each of them, and the one above the last.
    EXPECT_EQ(std::get<0>(coarse.front()), 0);
    EXPECT_EQ(std::get<0>(coarse.back()), 16);
    EXPECT_EQ(coarse.size(), 5u);
    for (const auto& strip : coarse) {
        EXPECT_EQ(std::get<1>(strip) % 4, 0);
        EXPECT_EQ(std::get<2>(strip) % 4, 0);
    }
    // The next scan of the same pass draws no second patch.
    Strips again = scan(f, 0, 4, v, g);
    for (const auto& strip : again) EXPECT_EQ(std::get<3>(strip), 4);
}

TEST(TarnFootprintScan, SteepEdgesStandAtTheirUpperVertex)
{
    TarnFootprint f;
    TarnFootprint::Grid g = gridOf(200, 100);
    // The right edge climbs 45 columns in one row.
    f.setVertex(0, 0, 10, 11);
    f.setVertex(0, 1, 100, 11);
    f.setVertex(0, 2, 55, 10);
    f.setVertex(0, 3, 10, 10.5f);
    ASSERT_TRUE(f.generateBoundingLines(0, g));
    float slope, intercept;
    f.calcBoundingLine(2, 1, slope, intercept);
    EXPECT_FLOAT_EQ(slope, 45);
    f.nearPatchDrawn = true;
    Strips s = scan(f, 0, 1, viewAt(-100, -100), g);
    ASSERT_FALSE(s.empty());
    for (const auto& strip : s) EXPECT_LE(std::get<2>(strip), 102);
}

TEST(TarnFootprintBounds, TopDownViewCoversTheGroundUnderItAndAHiddenPlaneKeepsTheLastFootprint)
{
    // A view straight down from 100 over (50, 50): its near and far planes
    // both lie above the ground, so the footprint is the frustum's cut.
    TarnViewInfo v = viewAt(50, 50);
    v.eye[0] = 50;
    v.eye[1] = 50;
    v.eye[2] = 100;
    v.alpha = 0;
    v.centerToEye = 100;
    v.underPlaneZ = 0;
    v.abovePlaneZ = 0;
    // Near plane at z 90 (half size 9), far plane at z -100 (half size 200);
    // corner i = 4 * right + 2 * top + far.
    for (int i = 0; i < 8; ++i) {
        bool right = i & 4, top = i & 2, far = i & 1;
        double half = far ? 200 : 9;
        v.corner[i][0] = 50 + (right ? half : -half);
        v.corner[i][1] = 50 + (top ? half : -half);
        v.corner[i][2] = far ? -100 : 90;
    }
    TarnFootprint f;
    TarnFootprint::Grid g = gridOf(200, 200);
    g.boxBottom = 0;
    // Up is not at the top of the window here; the corners mirror, so the
    // far edge comes from corners 3 and 1 or their mirror images.
    ASSERT_TRUE(f.renderingBounds(v, g, 0, 0.5));
    float minC = 1e9f, maxC = -1e9f;
    for (int i = 0; i < 4; ++i) {
        minC = std::min(minC, f.vertex(0, i, 0));
        maxC = std::max(maxC, f.vertex(0, i, 0));
    }
    EXPECT_LT(minC, 50);
    EXPECT_GT(maxC, 50);

    // The eye below the plane in the upward case: nothing changes.
    TarnFootprint kept = f;
    TarnViewInfo under = v;
    for (int i = 0; i < 8; ++i) under.corner[i][2] = -500;
    under.eye[2] = -400;
    EXPECT_FALSE(f.renderingBounds(under, g, 0, 0.5));
    for (int k = 0; k < 3; ++k)
        for (int i = 0; i < 4; ++i) EXPECT_EQ(f.vertex(k, i, 0), kept.vertex(k, i, 0));

    TarnViewInfo lost = v;
    lost.eyeValid = false;
    ReportCatcher caught;
    EXPECT_FALSE(f.renderingBounds(lost, g, 0, 0.5));
    EXPECT_EQ(caught.errors, "Failed eyepoint determination.\nScale might be zero!\n");
}

} // namespace
