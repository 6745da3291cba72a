// Simple drawables, segments and lines: the pieces a collection holds and
// the order and slices it draws them in, the segment's angles, rings and
// caps, and the Line object read from a scene element, restyled through
// its shared colours and radii, and drawn from its display lists.
#include "testsupport/ObjectTestSupport.h"

#include "engine/model/Line.h"
#include "engine/model/Segment.h"
#include "engine/model/SimpleObject.h"
#include "engine/model/SimpleObjectCollection.h"
#include "engine/pose/TimeLine.h"

#include "GLTest.h"
#include "XmlDoc.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using PointF = kyrx::Point<float>;
using Point = kyrx::Point<double>;

// A piece that writes down its drawing in a shared log.
class LoggedPiece : public SimpleObject {
public:
    LoggedPiece(int n, std::vector<std::pair<int, float>>& log, const BBox* box = nullptr) : number(n), log(log)
    {
        if (box) bbox = *box;
    }
    void Draw(float detail, Window3D*) override { log.emplace_back(number, detail); }
    int number;
    std::vector<std::pair<int, float>>& log;
};

class Pieces : public SimpleObjectCollection {
public:
    Pieces() : SimpleObjectCollection(1, 0x201) {}
    ObjectRegistrationEntry* getRegistrationEntry() override { return nullptr; }
};

std::vector<int> numbers(const std::vector<std::pair<int, float>>& log)
{
    std::vector<int> n;
    for (auto& e : log) n.push_back(e.first);
    return n;
}

TEST(SimpleObjectCollection, DrawsNewestFirstAndRefinesTenAtATime)
{
    std::vector<std::pair<int, float>> log;
    Pieces empty;
    EXPECT_TRUE(empty.IsEmpty());
    empty.DrawLowRes(0, nullptr);
    empty.ResetHighRes();
    EXPECT_TRUE(empty.DrawHighRes(0, nullptr)) << "nothing to refine";

    Pieces three;
    for (int i = 1; i <= 3; ++i) three.addObject(new LoggedPiece(i, log));
    three.DrawLowRes(0.25f, nullptr);
    EXPECT_EQ(numbers(log), (std::vector<int>{3, 2, 1}));
    EXPECT_FLOAT_EQ(log[0].second, 0.25f);
    log.clear();
    three.ResetHighRes();
    EXPECT_TRUE(three.DrawHighRes(0, nullptr));
    EXPECT_EQ(numbers(log), (std::vector<int>{3, 2, 1}));
    EXPECT_FLOAT_EQ(log[0].second, 0.0f) << "refinement draws at full detail";

    for (int count : {10, 25}) {
        Pieces many;
        for (int i = 0; i < count; ++i) many.addObject(new LoggedPiece(i, log));
        many.ResetHighRes();
        std::vector<int> answers;
        std::vector<std::size_t> drawn;
        do {
            log.clear();
            answers.push_back(many.DrawHighRes(0, nullptr));
            drawn.push_back(log.size());
        } while (!answers.back() && answers.size() < 10);
        if (count == 10) {
            EXPECT_EQ(answers, std::vector<int>{1});
        } else {
            EXPECT_EQ(answers, (std::vector<int>{0, 0, 1}));
            EXPECT_EQ(drawn, (std::vector<std::size_t>{10, 10, 5}));
        }
    }

    // Boxes merge as they are added: a reset box counts for nothing in an
    // empty collection and stretches one with a volume to the origin.
    Pieces boxes;
    BBox reset;
    boxes.addObject(new LoggedPiece(1, log, &reset));
    EXPECT_FALSE(boxes.GetBoundingBoxPtr()->hasVolume());
    BBox away;
    away.set(Point(10, 10, 10));
    away.expand(Point(12, 12, 12));
    boxes.addObject(new LoggedPiece(2, log, &away));
    boxes.addObject(new LoggedPiece(3, log, &reset));
    EXPECT_DOUBLE_EQ(boxes.GetBoundingBoxPtr()->west, 0);
    EXPECT_DOUBLE_EQ(boxes.GetBoundingBoxPtr()->east, 12);

    EXPECT_EQ(boxes.pickAction(32, nullptr, nullptr, 0), 0) << "the view is not locked to simple pieces";
}

TEST(Segment, AnglesLengthAndRingStep)
{
    struct Case {
        PointF start, end;
        float length, heading, pitch;
    };
    for (const Case& c : {Case{{0, 0, 0}, {0, 5, 0}, 5, 0, 0}, Case{{0, 0, 0}, {3, 0, 4}, 5, -90, 53.130102f},
                          Case{{0, 0, 0}, {0, 0, 2}, 2, 0, 90}, Case{{1, 1, 1}, {1, 1, 1}, 0, 0, 0},
                          Case{{1, 1, 0}, {0, 2, 0}, std::sqrt(2.0f), 45, 0}}) {
        Segment s;
        s.setPositions(c.start, c.end);
        EXPECT_FLOAT_EQ(s.getLength(), c.length);
        EXPECT_NEAR(s.getHeading(), c.heading, 1e-4);
        EXPECT_NEAR(s.getPitch(), c.pitch, 1e-4);
    }
    EXPECT_EQ(Segment::ringStep(0), 1);
    EXPECT_EQ(Segment::ringStep(0.25f), 5);
    EXPECT_EQ(Segment::ringStep(0.49f), 9);
    const float(*ring)[3] = Segment::getCircle();
    EXPECT_FLOAT_EQ(ring[59][0], ring[0][0]);
    EXPECT_FLOAT_EQ(ring[59][2], ring[0][2]);
    EXPECT_NEAR(ring[15][0], 1, 1e-6) << "90 degrees";
    const float(*cap)[3] = Segment::getCap();
    EXPECT_NEAR(cap[9][1], -std::sin(81 * M_PI / 180), 1e-6) << "the last latitude lies 9 degrees from the pole";
}

// Counts the primitives that drawing produces, by kind.
struct Tokens {
    int lines = 0, polygons = 0;
};

template <class Draw>
Tokens feedback(Draw draw)
{
    std::vector<GLfloat> buffer(1 << 20);
    glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D_COLOR, buffer.data());
    glRenderMode(GL_FEEDBACK);
    draw();
    const GLint n = glRenderMode(GL_RENDER);
    Tokens t;
    for (GLint i = 0; i < n;) {
        const int token = static_cast<int>(buffer[i++]);
        if (token == GL_LINE_TOKEN || token == GL_LINE_RESET_TOKEN) {
            ++t.lines;
            i += 2 * 7;
        } else if (token == GL_POLYGON_TOKEN) {
            ++t.polygons;
            const int vertices = static_cast<int>(buffer[i++]);
            i += vertices * 7;
        } else if (token == GL_POINT_TOKEN) {
            i += 7;
        } else {
            break;
        }
    }
    return t;
}

class LineDrawing : public kyrx::test::GLTest {
protected:
    void SetUp() override
    {
        kyrx::test::GLTest::SetUp();
        if (IsSkipped()) return;
        registerTestTypes();
        glViewport(0, 0, 64, 64);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-10, 10, -10, 10, -10, 10);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glDisable(GL_CULL_FACE);
    }
    void TearDown() override
    {
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glDisable(GL_LIGHTING);
        kyrx::test::GLTest::TearDown();
    }
    static void load(Line& line, const std::string& xml)
    {
        kyrx::xml::Doc doc;
        doc.Parse(xml);
        line.LoadXML(doc.GetFirstNode(), "", kyrx::netcdf::File());
    }
    int litPixels(float minimum = 0.5f)
    {
        std::vector<unsigned char> rgba(64 * 64 * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, 64, 64, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        int n = 0;
        for (std::size_t i = 0; i < rgba.size(); i += 4) n += rgba[i] > minimum * 255 || rgba[i + 1] > minimum * 255;
        return n;
    }
};

TEST_F(LineDrawing, SegmentDrawsItsLineAndBelowHalfDetailItsTube)
{
    float w = 1, h = 0.5f;
    Segment s;
    s.setPositions(PointF(0, 0, 0), PointF(0, 5, 0));
    s.setScales(&w, &h, &w, &h);
    const Tokens coarse = feedback([&] { s.Draw(0.5f, nullptr); });
    EXPECT_EQ(coarse.lines, 1);
    EXPECT_EQ(coarse.polygons, 0);
    s.setCapTypes(Segment::NoCap, Segment::NoCap);
    const Tokens fine = feedback([&] { s.Draw(0, nullptr); });
    const Tokens thin = feedback([&] { s.Draw(0.25f, nullptr); });
    EXPECT_EQ(fine.lines, 1);
    EXPECT_EQ(fine.polygons, 2 * 59) << "a closed ring of 59 quads, split in triangles";
    EXPECT_EQ(thin.polygons, 2 * 12) << "every fifth ring point, then back to the start";
    s.setCapTypes(Segment::FlatCap, Segment::RoundedCap);
    const Tokens capped = feedback([&] { s.Draw(0, nullptr); });
    EXPECT_GT(capped.polygons, fine.polygons + 59);
}

TEST_F(LineDrawing, SceneElementMakesNodesSegmentsAndSharedStyles)
{
    Line line;
    load(line, "<Object type='Line' color='1 0 0' width='0.5' height='0.25'>"
               "<Node>1 2 3</Node><Node>4 5</Node><Node height='2'>4 6 3</Node><Node>7 6 3</Node></Object>");
    ASSERT_EQ(line.countNodes(), 3) << "the node with two numbers is skipped";
    EXPECT_EQ(line.countPieces(), 2);
    EXPECT_EQ(line.GetPosition(), Point(1, 2, 3)) << "the first node places the line";
    LineNodeType* first = line.firstNode;
    ASSERT_NE(first->segment, nullptr);
    EXPECT_EQ(first->segment->getStart(), PointF(0, 0, 0));
    EXPECT_EQ(first->segment->getEnd(), PointF(3, 4, 0));
    EXPECT_EQ(first->segment->getStartCap(), Segment::RoundedCap);
    EXPECT_FLOAT_EQ(*first->segment->getEndHeight(), 2) << "the node's own height at its end";
    EXPECT_FLOAT_EQ(*first->segment->getStartHeight(), 0.25f) << "the line's where the node has none";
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
    EXPECT_EQ(first->segment->getEnd(), PointF(6, 4, 0));
}

TEST_F(LineDrawing, TimedNodesGoThroughATimeLineInTimeOrder)
{
    Line line;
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
    EXPECT_FLOAT_EQ((*line.firstNode->segment->getEndColor())[2], 1);
}

TEST_F(LineDrawing, StripAndTubesComeFromDisplayListsRebuiltWhenStale)
{
    Line line;
    load(line, "<Object type='Line' color='1 0 0' width='0.5' height='0.5'>"
               "<Node>-8 0 0</Node><Node>0 0 0</Node><Node>8 5 0</Node></Object>");
    line.DrawLowRes(0.5f, nullptr);
    const unsigned strip = line.getStripList();
    ASSERT_NE(strip, 0u);
    EXPECT_FALSE(line.stripStale);
    glDisable(GL_LIGHTING);
    EXPECT_GT(litPixels(), 20) << "the strip";
    const Tokens again = feedback([&] { line.DrawLowRes(0.5f, nullptr); });
    EXPECT_EQ(again.lines, 2) << "the same list, called again";
    EXPECT_EQ(line.getStripList(), strip);

    // A section of the nodes: the strip runs on to the node after it.
    const Tokens section = feedback([&] { line.DrawLowResSection(0.5f, nullptr, nullptr, line.firstNode); });
    EXPECT_EQ(section.lines, 1);
    EXPECT_FALSE(line.stripStale);

    line.setColor(kyrx::Color(0, 1, 0, 1));
    EXPECT_TRUE(line.stripStale);
    glClear(GL_COLOR_BUFFER_BIT);
    line.DrawLowRes(0.5f, nullptr);
    glDisable(GL_LIGHTING);
    std::vector<unsigned char> rgba(4 * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(44, 30, 1, 4, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data()); // x 3.75: points are relative to the line
    EXPECT_GT(std::max({rgba[1], rgba[5], rgba[9], rgba[13]}), 200) << "recompiled in the new colour";
    EXPECT_EQ(std::max({rgba[0], rgba[4], rgba[8], rgba[12]}), 0);

    // Tubes at full detail, from their own list.
    const Tokens tubes = feedback([&] { line.DrawLowRes(0, nullptr); });
    EXPECT_GT(tubes.polygons, 200);
    EXPECT_NE(line.getTubeList(), 0u);
    line.drawTube(false);
    const Tokens off = feedback([&] { line.DrawLowRes(0, nullptr); });
    EXPECT_EQ(off.polygons, 0) << "without tubes the strip is drawn at any detail";
    glDisable(GL_LIGHTING);
}

TEST_F(LineDrawing, TimeLinesMakeSegmentsAsSamplesArrive)
{
    TimeLine timeline(nullptr);
    Polyline* line = timeline.getLine();
    EXPECT_EQ(line->getPickMask(), 0) << "a time line's own line is drawn and picked with its owner";
    timeline.insert(0, 1, 1, 0);
    EXPECT_EQ(line->GetPosition(), Point(1, 1, 0));
    timeline.insert(10, 3, 1, 0);
    timeline.insert(20, 3, 4, 0);
    EXPECT_EQ(line->countPieces(), 2);
    EXPECT_EQ(line->firstNode->next->segment->getEnd(), PointF(2, 3, 0));
    // The last sample moves: so does the end of the segment to it.
    timeline.insert(20, 5, 4, 0);
    EXPECT_EQ(line->firstNode->next->segment->getEnd(), PointF(4, 3, 0));
    // A sample inserted between two joins both.
    timeline.insert(5, 2, 0, 0);
    EXPECT_EQ(line->countPieces(), 3);
    EXPECT_EQ(line->firstNode->segment->getEnd(), PointF(1, -1, 0));
    EXPECT_EQ(line->firstNode->next->segment->getEnd(), PointF(2, 0, 0));
    const Tokens whole = feedback([&] { line->DrawLowResSection(0.5f, nullptr, nullptr, nullptr); });
    EXPECT_EQ(whole.lines, 3);
    const Tokens grown = feedback([&] { line->DrawLowRes(0.5f, nullptr); });
    EXPECT_EQ(grown.lines, 1) << "drawn up to the sample of the last history time (0), and the one after it";
}

} // namespace
