// The Line object read from a scene element, restyled through its shared
// colours and radii, and drawn from its display lists.
#include "testsupport/DrawingTestSupport.h"

#include "engine/model/Segment.h"
#include "engine/model/TimeLine.h"
#include "objects/annotations/Line.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using PointF = kyrx::Point<float>;
using Point = kyrx::Point<double>;

// These tests build a Line from scene text and follow its linked nodes from firstNode. A node
// holds the segment that leads to its successor, so the last node has none and the pieces number
// one fewer than the nodes. Segments reach width, height and colour through pointers, which lets a
// change on the Line show in them without a reload. The drawing test uses OpenGL feedback and
// pixel reads to tell a reused display list from a recompiled one.
TEST_F(LineDrawing, SceneElementMakesNodesSegmentsAndSharedStyles)
{
    Line line;
    load(line, "<Object type='Line' color='1 0 0' width='0.5' height='0.25'>"
               "<Node>1 2 3</Node><Node>4 5</Node><Node height='2'>4 6 3</Node><Node>7 6 3</Node></Object>");
    // Kept are (1, 2, 3), (4, 6, 3) and (7, 6, 3), so the two pieces bridge the skipped node.
    ASSERT_EQ(line.countNodes(), 3) << "the node with two numbers is skipped";
    EXPECT_EQ(line.countPieces(), 2);
    EXPECT_EQ(line.GetPosition(), Point(1, 2, 3)) << "the first node places the line";
    LineNodeType* first = line.firstNode;
    ASSERT_NE(first->segment, nullptr);
    // Segment ends are relative to the line's position: (4, 6, 3) less (1, 2, 3) gives (3, 4, 0).
    EXPECT_EQ(first->segment->getStart(), PointF(0, 0, 0));
    EXPECT_EQ(first->segment->getEnd(), PointF(3, 4, 0));
    EXPECT_EQ(first->segment->getStartCap(), Segment::RoundedCap);
    EXPECT_FLOAT_EQ(*first->segment->getEndHeight(), 2) << "the node's own height at its end";
    EXPECT_FLOAT_EQ(*first->segment->getStartHeight(), 0.25f) << "the line's where the node has none";
    // The height of 2 belongs to the shared node, so it ends the first segment and also starts the
    // second.
    EXPECT_FLOAT_EQ(*first->next->segment->getStartHeight(), 2);
    EXPECT_FLOAT_EQ(*first->next->segment->getEndWidth(), 0.5f);
    EXPECT_EQ(first->next->next->segment, nullptr);
    EXPECT_FALSE(line.GetBoundingBoxPtr()->hasVolume()) << "segments keep reset boxes";

    // One colour object for every segment: one change restyles them all.
    EXPECT_FLOAT_EQ((*first->segment->getStartColor())[0], 1);
    EXPECT_FLOAT_EQ((*first->segment->getStartColor())[1], 0);
    line.setColor(kyrx::Color(0, 1, 0, 1));
    EXPECT_FLOAT_EQ((*first->next->segment->getEndColor())[1], 1);
    line.setSize(0.02f);
    EXPECT_FLOAT_EQ(*first->segment->getStartWidth(), 0.02f);
    EXPECT_FLOAT_EQ(*first->next->segment->getEndWidth(), 0.02f);

    std::stringstream html;
    line.getHtmlInfo(html, 2);
    EXPECT_EQ(html.str(), "<h2>Line</h2>First node: 1, 2, 3<br>");

    // Removing the middle node joins its neighbours.
    line.remove(first->next);
    EXPECT_EQ(line.countNodes(), 2);
    EXPECT_EQ(line.countPieces(), 1);
    // The surviving segment now ends at the old third node: (7, 6, 3) less (1, 2, 3) is (6, 4, 0).
    EXPECT_EQ(first->segment->getEnd(), PointF(6, 4, 0));
}

TEST_F(LineDrawing, TimedNodesGoThroughATimeLineInTimeOrder)
{
    Line line;
    // The node for time 20 stands last in the text, so it must be inserted between two nodes that
    // a segment could already join.
    load(line, "<Object type='Line'><Node time='10'>0 0 0</Node><Node time='30'>2 0 0</Node>"
               "<Node time='20' color='0 0 1'>1 1 0</Node></Object>");
    ASSERT_NE(line.getTimeLine(), nullptr);
    std::vector<Point> order;
    for (LineNodeType* n = line.firstNode; n; n = n->next) order.push_back(n->position);
    EXPECT_EQ(order, (std::vector<Point>{{0, 0, 0}, {1, 1, 0}, {2, 0, 0}}));
    EXPECT_EQ(line.countPieces(), 2) << "one segment per gap, none left over";
    EXPECT_EQ(line.firstNode->segment->getEnd(), PointF(1, 1, 0));
    EXPECT_EQ(line.firstNode->next->segment->getStart(), PointF(1, 1, 0));
    EXPECT_EQ(line.firstNode->next->segment->getEnd(), PointF(2, 0, 0));
    // Index 2 is blue, the colour given on the time 20 node, which ends the first segment.
    EXPECT_FLOAT_EQ((*line.firstNode->segment->getEndColor())[2], 1);
}

TEST_F(LineDrawing, StripAndTubesComeFromDisplayListsRebuiltWhenStale)
{
    Line line;
    load(line, "<Object type='Line' color='1 0 0' width='0.5' height='0.5'>"
               "<Node>-8 0 0</Node><Node>0 0 0</Node><Node>8 5 0</Node></Object>");
    line.DrawLowRes(0.5f, DrawContext());
    const unsigned strip = line.getStripList();
    ASSERT_NE(strip, 0u);
    EXPECT_FALSE(line.stripStale);
    glDisable(GL_LIGHTING);
    EXPECT_GT(litPixels(), 20) << "the strip";
    const Tokens again = feedback([&] { line.DrawLowRes(0.5f, DrawContext()); });
    EXPECT_EQ(again.lines, 2) << "the same list, called again";
    EXPECT_EQ(line.getStripList(), strip);

    // A section of the nodes: the strip runs on to the node after it.
    const Tokens section = feedback([&] { line.DrawLowResSection(0.5f, DrawContext(), nullptr, line.firstNode); });
    // The section stops at the first node, yet one line comes out because the strip continues to
    // the second. The stale flag stays false, so a partial drawing leaves the full list valid.
    EXPECT_EQ(section.lines, 1);
    EXPECT_FALSE(line.stripStale);

    line.setColor(kyrx::Color(0, 1, 0, 1));
    EXPECT_TRUE(line.stripStale);
    // Clearing first keeps red pixels of the earlier drawing out of the read below.
    glClear(GL_COLOR_BUFFER_BIT);
    line.DrawLowRes(0.5f, DrawContext());
    glDisable(GL_LIGHTING);
    std::vector<unsigned char> rgba(4 * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(44, 30, 1, 4, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data()); // x 3.75: points are relative to the line
    // The four pixels are stacked in one column, with green at bytes 1, 5, 9 and 13. Taking the
    // largest lets the line fall on any of the four rows.
    EXPECT_GT(std::max({rgba[1], rgba[5], rgba[9], rgba[13]}), 200) << "recompiled in the new colour";
    EXPECT_EQ(std::max({rgba[0], rgba[4], rgba[8], rgba[12]}), 0);

    // Tubes at full detail, from their own list.
    const Tokens tubes = feedback([&] { line.DrawLowRes(0, DrawContext()); });
    EXPECT_GT(tubes.polygons, 200);
    EXPECT_NE(line.getTubeList(), 0u);
    line.drawTube(false);
    // Detail 0 gave tubes a moment ago, so the missing polygons come from the switch alone.
    const Tokens off = feedback([&] { line.DrawLowRes(0, DrawContext()); });
    EXPECT_EQ(off.polygons, 0) << "without tubes the strip is drawn at any detail";
    glDisable(GL_LIGHTING);
}

} // namespace
