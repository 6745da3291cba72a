// The sounding quadtree: growth from the first sample's lattice, half-open
// squares, values and normals, area insertion and cleaning, rows and the
// triangles each row draws.
#include "objects/soundings/EK500.h"
#include "objects/soundings/FishSchool.h"
#include "objects/soundings/QPN_Quadtree.h"
#include "objects/soundings/SwathStream.h"
#include "objects/terrain/XYZPoint.h"
#include "objects/terrain/XYZPointAvg.h"
#include "objects/terrain/XYZPointWA.h"

#include "kyrx/testsupport/GLTest.h"

#include <gtest/gtest.h>

#include <GL/glew.h>

#include <cmath>

namespace {

bool add(QPN_Quadtree& t, double x, double y, float z)
{
    XYZPointAvg s(static_cast<float>(x), static_cast<float>(y), z, NAN);
    return t.AddNode(s, x, y);
}

TEST(Quadtree, GrowsFromTheFirstSampleAndKeepsItsLattice)
{
    QPN_Quadtree t(1.0);
    EXPECT_EQ(t.GetTopLevelResolution(), 0);
    EXPECT_EQ(t.GetData(0, 0), nullptr);
    ASSERT_TRUE(add(t, 100.3, 200.7, -4));
    EXPECT_EQ(t.GetTopLevelResolution(), 1);
    ASSERT_NE(t.GetData(100.3, 200.7), nullptr);
    EXPECT_DOUBLE_EQ(t.GetData(100.3, 200.7)->centerX, 100.3);
    ASSERT_TRUE(add(t, 101.2, 200.7, -6));
    EXPECT_EQ(t.GetTopLevelResolution(), 2);
    QPN_QuadtreeNode* second = t.GetData(101.2, 200.7);
    ASSERT_NE(second, nullptr);
    EXPECT_NEAR(second->centerX, 101.3, 1e-9);
    EXPECT_NEAR(second->centerY, 200.7, 1e-9);
    // The parent is the mean of its leaves; the west leaf's east neighbour
    // is the new leaf.
    EXPECT_DOUBLE_EQ(t.getRoot()->value, -5);
    EXPECT_EQ(t.GetData(100.3, 200.7)->east, second);
    EXPECT_EQ(second->west, t.GetData(100.3, 200.7));
    // Leaves without an east or a south neighbour point straight up.
    EXPECT_EQ(second->normal[2], 32767);
    // The upper edge of the root's square lies outside it.
    const QPN_QuadtreeNode* root = t.getRoot();
    const double edge = root->centerX + t.levelSize(root->level - 1);
    EXPECT_EQ(t.FindNode(root->level, edge, root->centerY), nullptr);
    ASSERT_TRUE(add(t, edge, root->centerY, -1));
    EXPECT_GT(t.GetTopLevelResolution(), 2);
    // Positions that are no numbers change nothing.
    const std::size_t nodes = t.nodeCount();
    EXPECT_FALSE(add(t, NAN, 0, -1));
    EXPECT_FALSE(add(t, 1e300, 0, -1));
    EXPECT_EQ(t.nodeCount(), nodes);
}

TEST(Quadtree, NormalsAndNaNSpreadUpward)
{
    QPN_Quadtree t(2.0);
    add(t, 0, 0, 0);
    add(t, 2, 0, -2);
    add(t, 0, -2, 2);
    add(t, 2, -2, 0);
    QPN_QuadtreeNode* nw = t.GetData(0, 0);
    ASSERT_NE(nw, nullptr);
    ASSERT_NE(nw->east, nullptr);
    ASSERT_NE(nw->south, nullptr);
    // a = 0 - (-2) = 2, b = 2 - 0 = 2, s = 2: (1, 1, 1) / sqrt 3.
    const short k = static_cast<short>(32767 / std::sqrt(3.0));
    EXPECT_EQ(nw->normal[0], k);
    EXPECT_EQ(nw->normal[1], k);
    EXPECT_EQ(nw->normal[2], k);

    QPN_Quadtree n(1.0);
    add(n, 0, 0, -4);
    XYZPointWA empty(1, 0, -3, NAN, 0);
    n.AddNode(empty, 1, 0);
    EXPECT_TRUE(std::isnan(n.getRoot()->value));
}

TEST(Quadtree, AreaInsertionLeavesNoEmptyCells)
{
    QPN_Quadtree t(1.0);
    XYZPointWA none(0, 0, -5, NAN, 0);
    ASSERT_TRUE(t.AddNodeToArea(none, -2, -2, 2, 2));
    EXPECT_EQ(t.GetData(0, 0), nullptr);
    EXPECT_EQ(t.rowsOf(1).size(), 0u);

    QPN_Quadtree w(1.0);
    XYZPointWA s(0, 0, -5, NAN, 2.0f);
    ASSERT_TRUE(w.AddNodeToArea(s, -2, -2, 2, 2));
    // Cells whose centre lies within the footprint hold the sounding, the
    // corners beyond it are gone.
    ASSERT_NE(w.GetData(0.2, 0.2), nullptr);
    EXPECT_NEAR(w.GetData(0.2, 0.2)->value, -5, 1e-6);
    EXPECT_EQ(w.GetData(-1.9, -1.9), nullptr);
    EXPECT_EQ(w.GetData(1.9, 1.9), nullptr);
    for (QPN_QuadtreeNode* first : w.rowsOf(1))
        for (QPN_QuadtreeNode* n = first; n; n = n->nextInRow) {
            ASSERT_NE(n->handler, nullptr);
            EXPECT_FALSE(std::isnan(n->value));
            if (n->nextInRow) {
                EXPECT_LT(n->centerX, n->nextInRow->centerX);
            }
        }
}

// The triangles each leaf row draws, counted through feedback.
class QuadtreeDrawing : public kyrx::test::GLTest {};

TEST_F(QuadtreeDrawing, RowsDrawTheirTrianglesAndRefineOneRowPerCall)
{
    QPN_Quadtree pair(1.0);
    add(pair, 0, 0, -1);
    add(pair, 1, 0, -1);
    const long before = pair.trianglesDrawn();
    pair.Draw(1, 1.0f);
    pair.DrawLine(2, 0);
    EXPECT_EQ(pair.trianglesDrawn(), before) << "two leaves on one row make no triangle";

    QPN_Quadtree block(1.0);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) add(block, c, -r, -1.0f - c);
    ASSERT_EQ(block.rowsOf(1).size(), 3u);
    // Three rows: 0, 0, 1 when every call advances; the next call starts
    // again.
    const long start = block.trianglesDrawn();
    EXPECT_EQ(block.DrawLine(2, 0), 0);
    EXPECT_EQ(block.trianglesDrawn() - start, 4) << "a full row of three over the next draws four";
    EXPECT_EQ(block.DrawLine(2, 0), 0);
    EXPECT_EQ(block.DrawLine(2, 0), 1);
    EXPECT_EQ(block.trianglesDrawn() - start, 8);
    EXPECT_EQ(block.DrawLine(2, 0), 0);
    // An eye that is neither 2 nor the dominant one never advances.
    block.Draw(1, 1.0f);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(block.DrawLine(7, 0), 0);
    // Asking for a level at or above the top draws the one below it.
    const long drawn = block.trianglesDrawn();
    block.Draw(200, 1.0f);
    EXPECT_GE(block.trianglesDrawn(), drawn);
    EXPECT_EQ(takeError(), static_cast<GLenum>(GL_NO_ERROR));
}

} // namespace

namespace {

// The targets of the school's window draw in every mode without an OpenGL
// error; display lists are reserved once, for the targets held then, and
// later targets are drawn directly.
TEST_F(QuadtreeDrawing, FishEchoSounderAndBoatDrawWithoutErrors)
{
    FishSchool school;
    school.AddFish(500.0, 700.0, -3.0f, 100.0, 0, 0, 127, 200);
    school.AddFish(501.0, 701.0, -4.0f, 101.0, 127, 0, 0, 10);
    school.Idle(1000);
    ASSERT_EQ(school.getLastIndex(), 2u);
    school.DrawLowRes(1.0f, DrawContext());
    school.usePoly = true;
    school.sizeScale = 0.05f;
    school.DrawLowRes(0.1f, DrawContext());
    EXPECT_NE(school.listBase, 0u);
    EXPECT_EQ(school.listIds.size(), 2u);
    school.AddFish(502.0, 702.0, -5.0f, 102.0, 1, 2, 3, 4);
    school.Idle(1000);
    school.extraFormat = 1;
    school.DrawLowRes(0.1f, DrawContext());
    EXPECT_EQ(school.listIds.size(), 2u) << "names are reserved once";
    EXPECT_EQ(takeError(), static_cast<GLenum>(GL_NO_ERROR));

    EK500 e;
    e.addTarget(1000, 1, 2, -3, 1);
    e.Idle(1000);
    e.DrawLowRes(1.0f, DrawContext());
    SwathStream boat;
    boat.DrawShip(DrawContext());
    EXPECT_EQ(takeError(), static_cast<GLenum>(GL_NO_ERROR));
}

} // namespace
