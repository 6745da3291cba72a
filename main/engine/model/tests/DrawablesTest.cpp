// Simple drawables and segments: the pieces a collection holds and the
// order and slices it draws them in, the segment's angles, rings and caps,
// and the segments a time line's line makes as samples arrive.
#include "testsupport/DrawingTestSupport.h"

#include "engine/model/Polyline.h"
#include "engine/model/Segment.h"
#include "engine/model/SimpleObject.h"
#include "engine/model/SimpleObjectCollection.h"
#include "engine/model/TimeLine.h"

#include "kyrx/testsupport/GLTest.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using PointF = kyrx::Point<float>;
using Point = kyrx::Point<double>;

// A piece that writes down its drawing in a shared log.
class LoggedPiece : public SimpleObject {
public:
    // The log is held by reference and must outlive the piece, because the destructor writes to it
    // too. Without a box argument the member keeps the state its default constructor gives it.
    LoggedPiece(int n, std::vector<std::pair<int, float>>& log, const BBox* box = nullptr) : number(n), log(log)
    {
        if (box) this->box = *box;
    }
    // Destruction is logged as the negated number, so one log shows draws and deletions in order.
    // Piece 0 has no sign to tell them apart, so tests that look at deletions number their pieces
    // from 1.
    ~LoggedPiece() override { log.emplace_back(-number, 0.0f); }
    void Draw(float detail, const DrawContext&) override { log.emplace_back(number, detail); }
    BBox getBBox() const override { return box; }
    int number;
    std::vector<std::pair<int, float>>& log;
    BBox box;
};

// The least a collection needs to be made in a test: it answers the registration entry with null
// and names deleteObject in its public part so the tests can call it.
class Pieces : public SimpleObjectCollection {
public:
    Pieces() : SimpleObjectCollection(1, 0x201) {}
    ObjectRegistrationEntry* getRegistrationEntry() override { return nullptr; }
    using SimpleObjectCollection::deleteObject;
};

// Drops the detail from each entry, leaving the order of draws (positive) and deletions (negative)
// to compare in one expectation.
std::vector<int> numbers(const std::vector<std::pair<int, float>>& log)
{
    std::vector<int> n;
    for (auto& e : log) n.push_back(e.first);
    return n;
}

TEST(SimpleObjectCollection, DrawsNewestFirstAndRefinesTenAtATime)
{
    // Declared before the collections so that it is destroyed after them: their pieces still write
    // to it while they are being deleted.
    std::vector<std::pair<int, float>> log;
    Pieces empty;
    EXPECT_TRUE(empty.IsEmpty());
    empty.DrawLowRes(0, DrawContext());
    empty.ResetHighRes();
    EXPECT_TRUE(empty.DrawHighRes(0, DrawContext())) << "nothing to refine";

    Pieces three;
    // The collection takes over each new piece and deletes it with itself, so nothing here is
    // freed by hand.
    for (int i = 1; i <= 3; ++i) three.addObject(new LoggedPiece(i, log));
    three.DrawLowRes(0.25f, DrawContext());
    EXPECT_EQ(numbers(log), (std::vector<int>{3, 2, 1}));
    EXPECT_FLOAT_EQ(log[0].second, 0.25f);
    log.clear();
    // Refinement keeps its place between calls; the reset sends it back to the newest piece.
    three.ResetHighRes();
    EXPECT_TRUE(three.DrawHighRes(0, DrawContext()));
    EXPECT_EQ(numbers(log), (std::vector<int>{3, 2, 1}));
    EXPECT_FLOAT_EQ(log[0].second, 0.0f) << "refinement draws at full detail";

    for (int count : {10, 25}) {
        Pieces many;
        for (int i = 0; i < count; ++i) many.addObject(new LoggedPiece(i, log));
        many.ResetHighRes();
        std::vector<int> answers;
        std::vector<std::size_t> drawn;
        // DrawHighRes answers true once the last piece is drawn. With 10 pieces the first call
        // already reaches the end and answers 1; with 25 the calls draw 10, 10 and 5. The limit of
        // ten answers ends the loop if the refinement never reports its end.
        do {
            log.clear();
            answers.push_back(many.DrawHighRes(0, DrawContext()));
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
    // Piece 2 gives the box 10 to 12; the reset box of piece 3 then pulls the west side to 0 and
    // leaves the east side at 12.
    EXPECT_DOUBLE_EQ(boxes.GetBoundingBoxPtr()->west, 0);
    EXPECT_DOUBLE_EQ(boxes.GetBoundingBoxPtr()->east, 12);

    EXPECT_EQ(boxes.pickAction(32, nullptr, nullptr, 0), 0) << "the view is not locked to simple pieces";
}

// Pieces taken out at the head, in the middle, at the end and where the
// refinement goes on: the others stay in order, the refinement resumes at
// the piece after the one deleted, and each piece is deleted once.
TEST(SimpleObjectCollection, DeletingPiecesKeepsTheOthersAndTheRefinement)
{
    std::vector<std::pair<int, float>> log;
    // Pieces are numbered from 1, so piece n is made[n - 1]. The pointers stay in the vector after
    // a piece is deleted and must not be followed then.
    auto filled = [&](Pieces& pieces, std::vector<LoggedPiece*>& made) {
        for (int i = 1; i <= 14; ++i) {
            made.push_back(new LoggedPiece(i, log));
            pieces.addObject(made.back());
        }
    };
    {
        Pieces pieces;
        std::vector<LoggedPiece*> made;
        filled(pieces, made);
        // Declared after the collection in this block, so it is destroyed first; that is why -99
        // leads the deletions expected below.
        LoggedPiece stranger(99, log);
        EXPECT_FALSE(pieces.deleteObject(&stranger)) << "not one of its pieces";
        // Newest first: 14 is the head, 1 the end.
        for (int n : {14, 7, 1}) EXPECT_TRUE(pieces.deleteObject(made[n - 1]));
        EXPECT_EQ(pieces.countPieces(), 11);
        // Drops the entries -14, -7 and -1 that the three deletions have just written.
        log.clear();
        pieces.DrawLowRes(0.5f, DrawContext());
        EXPECT_EQ(numbers(log), (std::vector<int>{13, 12, 11, 10, 9, 8, 6, 5, 4, 3, 2}));

        pieces.ResetHighRes();
        log.clear();
        // Eleven pieces are left. This pass draws ten of them, 13 down to 3 without 7, so it
        // answers false with only piece 2 to come.
        EXPECT_FALSE(pieces.DrawHighRes(0, DrawContext()));
        EXPECT_EQ(log.size(), 10u);
        // The piece the next pass starts at (2) goes: the pass ends at once.
        EXPECT_TRUE(pieces.deleteObject(made[1]));
        log.clear();
        EXPECT_TRUE(pieces.DrawHighRes(0, DrawContext()));
        EXPECT_EQ(numbers(log), std::vector<int>{}) << "nothing after the deleted piece";
        log.clear();
    }
    EXPECT_EQ(numbers(log), (std::vector<int>{-99, -13, -12, -11, -10, -9, -8, -6, -5, -4, -3}))
        << "the collection deletes the pieces it holds, newest first, once each";

    Pieces pieces;
    std::vector<LoggedPiece*> made;
    filled(pieces, made);
    pieces.ResetHighRes();
    // The first pass draws 14 down to 5 and would go on at piece 4, which is made[3], the one
    // deleted next.
    EXPECT_FALSE(pieces.DrawHighRes(0, DrawContext()));
    EXPECT_TRUE(pieces.deleteObject(made[3]));
    log.clear();
    EXPECT_TRUE(pieces.DrawHighRes(0, DrawContext()));
    EXPECT_EQ(numbers(log), (std::vector<int>{3, 2, 1})) << "the pass goes on after the deleted piece";
}

// Heading is the turn about z away from the +y axis, pitch the rise above the horizontal. From
// (0,0,0) to (3,0,4) the horizontal run is 3 and the rise 4, giving length 5, pitch 53.13 and
// heading -90, as +x lies a quarter turn clockwise from +y. Vertical and zero-length segments get
// heading 0.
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
    // Detail 0 is the finest and uses each ring point; a larger detail value skips more of them.
    EXPECT_EQ(Segment::ringStep(0), 1);
    EXPECT_EQ(Segment::ringStep(0.25f), 5);
    EXPECT_EQ(Segment::ringStep(0.49f), 9);
    const float(*ring)[3] = Segment::getCircle();
    // The last ring point repeats the first in x and z, which is what closes the tube without a
    // seam.
    EXPECT_FLOAT_EQ(ring[59][0], ring[0][0]);
    EXPECT_FLOAT_EQ(ring[59][2], ring[0][2]);
    EXPECT_NEAR(ring[15][0], 1, 1e-6) << "90 degrees";
    // The latitudes lie 9 degrees apart, so index 9 stands at 81 degrees. The dome bulges towards
    // -y, and the pole is not in the table: a drawing has to add it itself.
    const float(*cap)[3] = Segment::getCap();
    EXPECT_NEAR(cap[9][1], -std::sin(81 * M_PI / 180), 1e-6) << "the last latitude lies 9 degrees from the pole";
}

TEST_F(LineDrawing, SegmentDrawsItsLineAndBelowHalfDetailItsTube)
{
    float w = 1, h = 0.5f;
    Segment s;
    s.setPositions(PointF(0, 0, 0), PointF(0, 5, 0));
    s.setScales(&w, &h, &w, &h);
    const Tokens coarse = feedback([&] { s.Draw(0.5f, DrawContext()); });
    EXPECT_EQ(coarse.lines, 1);
    EXPECT_EQ(coarse.polygons, 0);
    // Without caps the polygon counts below are those of the tube alone.
    s.setCapTypes(Segment::NoCap, Segment::NoCap);
    const Tokens fine = feedback([&] { s.Draw(0, DrawContext()); });
    const Tokens thin = feedback([&] { s.Draw(0.25f, DrawContext()); });
    EXPECT_EQ(fine.lines, 1);
    EXPECT_EQ(fine.polygons, 2 * 59) << "a closed ring of 59 quads, split in triangles";
    // A step of 5 visits points 0, 5 and so on to 55, which are 12 points. The closing pair at
    // point 59 makes 13 pairs, so 12 quads or 24 triangles.
    EXPECT_EQ(thin.polygons, 2 * 12) << "every fifth ring point, then back to the start";
    s.setCapTypes(Segment::FlatCap, Segment::RoundedCap);
    const Tokens capped = feedback([&] { s.Draw(0, DrawContext()); });
    EXPECT_GT(capped.polygons, fine.polygons + 59);
}


// Everything a drawing sends through the feedback buffer, lit colours
// included.
template <class Draw>
std::vector<GLfloat> fedBack(Draw draw)
{
    std::vector<GLfloat> buffer(1 << 20);
    // OpenGL wants the feedback buffer named before feedback mode is entered. GL_3D_COLOR adds the
    // colour after lighting to each vertex, so a wrong normal shows up as well as a wrong
    // position.
    glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D_COLOR, buffer.data());
    glRenderMode(GL_FEEDBACK);
    draw();
    // Leaving feedback mode returns the number of values written, or a negative number if the
    // buffer overflowed; an overflow therefore comes back as an empty vector.
    const GLint n = glRenderMode(GL_RENDER);
    buffer.resize(n > 0 ? n : 0);
    return buffer;
}

// A segment drawn point by point, each strip of its caps on its own: what
// the segment's drawing sends must be the same, to the bit.
void drawPointByPoint(const Segment& s, float detail, float w, float h, const float* rgba)
{
    const int step = Segment::ringStep(detail);
    // The cast cuts off the fraction: detail 0.1 gives 0.47 and a step of 1, detail 0.25 gives
    // 1.17 and a step of 2.
    const int latitudeStep = static_cast<int>(detail * 2 * 7 / 3) + 1;
    const float(*circle)[3] = Segment::getCircle();
    const float(*cap)[3] = Segment::getCap();
    auto roundCap = [&] {
        // The smaller of the two scales sets how far the dome bulges, so a flat, wide segment gets
        // a shallow cap.
        const float r = std::min(w, h);
        auto strip = [&](int a, int b) {
            glBegin(GL_QUAD_STRIP);
            for (int j = 0; j < Segment::capLatitudes; j += latitudeStep)
                for (int m : {a, b}) {
                    const float* k = cap[m * Segment::capLatitudes + j];
                    glNormal3f(w * k[0], r * k[1], h * k[2]);
                    glVertex3f(w * k[0], r * k[1], h * k[2]);
                }
            // Each strip ends at the pole, sent twice because a quad strip takes its vertices in
            // pairs; the last quad shrinks to a triangle.
            glNormal3f(0, -r, 0);
            glVertex3f(0, -r, 0);
            glVertex3f(0, -r, 0);
            glEnd();
        };
        // The last strip goes back to column 0 instead of on to i + step, which would run past the
        // table. With a step of 5 the loop ends after the strip from 50 to 55, and the closing
        // strip joins 55 to 0.
        int i = 0;
        for (; i < Segment::ringSize - step; i += step) strip(i, i + step);
        strip(i, 0);
    };
    const PointF a = s.getStart(), b = s.getEnd();
    glDisable(GL_LIGHTING);
    glBegin(GL_LINES);
    glColor4fv(rgba);
    glVertex3f(a[0], a[1], a[2]);
    glColor4fv(rgba);
    glVertex3f(b[0], b[1], b[2]);
    glEnd();
    glEnable(GL_LIGHTING);
    glPushMatrix();
    glTranslatef(a[0], a[1], a[2]);
    // The transform issued last acts first: pitch tilts the tube, built along +y, and heading then
    // turns the tilted tube about z.
    glRotatef(s.getHeading(), 0, 0, 1);
    glRotatef(s.getPitch(), 1, 0, 0);
    glColor4fv(rgba);
    roundCap();
    // Scaling comes after the first cap, which would otherwise be stretched along the segment. The
    // tube is one unit long in y, so the scale gives it the segment's length.
    glScalef(1, s.getLength(), 1);
    glBegin(GL_QUAD_STRIP);
    auto pair = [&](int i) {
        const float* e = circle[i];
        glColor4fv(rgba);
        glNormal3f(w * e[0], e[1], h * e[2]);
        glVertex3f(w * e[0], e[1], h * e[2]);
        glColor4fv(rgba);
        glNormal3f(w * e[0], e[1], h * e[2]);
        glVertex3f(w * e[0], e[1] + 1, h * e[2]);
    };
    int last = 0;
    for (int i = 0; i < Segment::ringSize; i += step) {
        pair(i);
        last = i;
    }
    // Closes the ring when the step does not land on its last point: a step of 5 stops at 55 and
    // needs this pair, a step of 1 has already reached 59.
    if (last < Segment::ringSize - 1) pair(Segment::ringSize - 1);
    glEnd();
    glPopMatrix();
    glPushMatrix();
    glTranslatef(b[0], b[1], b[2]);
    glRotatef(s.getHeading(), 0, 0, 1);
    glRotatef(s.getPitch(), 1, 0, 0);
    // The half turn points the dome, which bulges towards -y, outwards at the far end.
    glRotatef(180, 0, 0, 1);
    glColor4fv(rgba);
    roundCap();
    glPopMatrix();
}

TEST_F(LineDrawing, RoundedCapsSendThePointsOfTheirStrips)
{
    glEnable(GL_LIGHT0);
    const GLfloat light[4] = {0.3f, -0.5f, 0.8f, 0};
    glLightfv(GL_LIGHT0, GL_POSITION, light);
    glEnable(GL_COLOR_MATERIAL);
    glEnable(GL_DEPTH_TEST);
    float w = 1.5f, h = 0.75f;
    auto colour = std::make_shared<kyrx::Color>(0.2f, 0.6f, 0.9f, 1.0f);
    Segment s;
    s.setPositions(PointF(-3, -2, 1), PointF(4, 3, -2));
    s.setScales(&w, &h, &w, &h);
    s.setColor(colour, colour);
    s.setCapTypes(Segment::RoundedCap, Segment::RoundedCap);
    for (float detail : {0.0f, 0.1f, 0.25f, 0.4f}) {
        const std::vector<GLfloat> drawn = fedBack([&] { s.Draw(detail, DrawContext()); });
        const std::vector<GLfloat> reference = fedBack([&] { drawPointByPoint(s, detail, w, h, &(*colour)[0]); });
        // Two empty buffers would compare equal, so the reference must hold a real drawing before
        // the comparison means anything.
        ASSERT_GT(reference.size(), 1000u) << detail;
        EXPECT_EQ(drawn, reference) << "detail " << detail;
        GLfloat normal[4];
        glGetFloatv(GL_CURRENT_NORMAL, normal);
        EXPECT_FLOAT_EQ(normal[1], -0.75f) << "the normal the last strip leaves current";
    }
}

TEST_F(LineDrawing, TimeLinesMakeSegmentsAsSamplesArrive)
{
    TimeLine timeline(nullptr);
    Polyline* line = timeline.getLine();
    EXPECT_EQ(line->getPickMask(), 0) << "a time line's own line is drawn and picked with its owner";
    timeline.insert(0, 1, 1, 0);
    // The first sample becomes the line's position, and segment ends are kept relative to it: the
    // sample at (3, 4) ends its segment at (2, 3).
    EXPECT_EQ(line->GetPosition(), Point(1, 1, 0));
    timeline.insert(10, 3, 1, 0);
    timeline.insert(20, 3, 4, 0);
    EXPECT_EQ(line->countPieces(), 2);
    EXPECT_EQ(line->firstNode->next->segment->getEnd(), PointF(2, 3, 0));
    // The last sample moves: so does the end of the segment to it.
    timeline.insert(20, 5, 4, 0);
    // The same time, 20, moves the existing sample instead of adding one: (5, 4) less (1, 1) is
    // (4, 3).
    EXPECT_EQ(line->firstNode->next->segment->getEnd(), PointF(4, 3, 0));
    // A sample inserted between two joins both.
    timeline.insert(5, 2, 0, 0);
    EXPECT_EQ(line->countPieces(), 3);
    // Time 5 falls between 0 and 10. The first segment now ends at (2, 0) less (1, 1), which is
    // (1, -1), and a new one leads on to the old end at (2, 0).
    EXPECT_EQ(line->firstNode->segment->getEnd(), PointF(1, -1, 0));
    EXPECT_EQ(line->firstNode->next->segment->getEnd(), PointF(2, 0, 0));
    const Tokens whole = feedback([&] { line->DrawLowResSection(0.5f, DrawContext(), nullptr, nullptr); });
    EXPECT_EQ(whole.lines, 3);
    const Tokens grown = feedback([&] { line->DrawLowRes(0.5f, DrawContext()); });
    EXPECT_EQ(grown.lines, 1) << "drawn up to the sample of the last history time (0), and the one after it";
}

} // namespace
