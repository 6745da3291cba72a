/*
 * Checks how timed samples of position, orientation and scale are stored and read back, on a
 * sample, between two and outside them all. Samples go in through insert, which sorts them by time
 * and moves a sample already at that time; getPositionOrientation then interpolates at the asked
 * time plus the time offset. The drawn line is made apart from this, by the first getLine, so
 * several tests feed the same samples to a history without its line and to a twin that has one,
 * and compare the two. The last test drives a history through its object, with a told command and
 * idle calls.
 */
#include "testsupport/ObjectTestSupport.h"
#include "testsupport/PoseTestSupport.h"
#include "testsupport/SceneTestSupport.h"

#include "engine/model/ObjectHistory.h"
#include "engine/model/Polyline.h"
#include "engine/model/Segment.h"
#include "engine/pose/PosableStateBase.h"
#include "engine/pose/PoseSnapshotNode.h"
#include "engine/pose/TranslatableWrapper.h"

#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <string>
#include <vector>

namespace {

using Point = kyrx::Point<double>;

// Axis 0 is pitch, 1 heading and 2 roll; the checks below read headings as axis[1].
OrientationInfo angles(double pitch, double heading, double roll)
{
    OrientationInfo o;
    o.axis = Point(pitch, heading, roll);
    return o;
}

TEST(ObjectHistory, ScaleAndAnglesInterpolateBetweenSnapshots)
{
    registerTestTypes();
    struct Case {
        // The scales of the samples at times 0 and 10, and the scale expected at 5. A negative
        // scale means the sample has none: 1 and 3 give 2, but 1 and -1 give 1, and two of -1 give
        // -1.
        float a, b;
        double at5;
    };
    for (const Case& c : {Case{1, 3, 2}, Case{1, -1, 1}, Case{-1, 3, 3}, Case{-1, -1, -1}}) {
        ObjectHistory h(nullptr);
        // From 350 to 10 the shorter arc is 20 degrees and passes north at its middle. Averaging
        // the plain numbers would give 180, facing backwards.
        h.insert(0, 0, 0, 0, angles(0, 350, 0), c.a);
        h.insert(10, 10, 0, 0, angles(20, 10, 0), c.b);
        Point p;
        OrientationInfo o;
        double scale = 0;
        ASSERT_TRUE(h.getPositionOrientation(5, p, o, scale));
        EXPECT_DOUBLE_EQ(scale, c.at5) << c.a << " " << c.b;
        EXPECT_EQ(p, Point(5, 0, 0));
        // Adding 360 before the remainder makes 0 and 360 both count as north.
        EXPECT_NEAR(std::fmod(o.axis[1] + 360, 360), 0, 1e-9) << "the shorter arc through north";
        EXPECT_NEAR(o.axis[0], 10, 1e-6);
    }

    ObjectHistory h(nullptr);
    h.insert(0, 0, 0, 0, angles(0, 0, 0), 1.0f);
    h.insert(10, 10, 0, 0, angles(0, 90, 0), 1.0f);
    Point p;
    OrientationInfo o;
    double scale;
    // Times beyond the last sample or before the first find nothing; the history does not
    // extrapolate.
    EXPECT_FALSE(h.getPositionOrientation(11, p, o, scale));
    EXPECT_FALSE(h.getPositionOrientation(-1, p, o, scale));
    // A snapshot at the last time moves the last sample, orientation and all.
    EXPECT_EQ(h.insert(10, 20, 0, 0, angles(0, 45, 0), 2.0f), nullptr);
    // No node was added, which is also why insert returned null: the sample at time 10 now holds
    // the new place, heading and scale.
    EXPECT_EQ(h.size(), 2u);
    ASSERT_TRUE(h.getPositionOrientation(10, p, o, scale));
    EXPECT_EQ(p, Point(20, 0, 0));
    EXPECT_NEAR(o.axis[1], 45, 1e-6);
    EXPECT_DOUBLE_EQ(scale, 2);
    ASSERT_NE(h.getOrientation(), nullptr);

    // With a time offset the history is read that much later.
    h.setTimeOffset(100);
    // Time 5 is now looked up at 105, past the last sample at 10, so nothing is found until later
    // samples come.
    EXPECT_FALSE(h.getPositionOrientation(5, p, o, scale));
    h.insert(105, 7, 7, 7, angles(0, 0, 0), 1.0f);
    h.insert(110, 9, 9, 9, angles(0, 0, 0), 1.0f);
    // 7.5 is read at 107.5, halfway between the samples at 105 and 110, so 7 and 9 give 8.
    ASSERT_TRUE(h.getPositionOrientation(7.5, p, o, scale));
    EXPECT_EQ(p, Point(8, 8, 8));
}

// A heading told as 1e400 (infinite) or too large to turn back is played
// without an endless loop: the idle that played it never ended.
// A history makes its line when the path is first needed; the line it
// makes then is the one a line there from the start would be: the same
// nodes in time order, placed alike, with the same segments.
TEST(ObjectHistory, ItsLineMadeWhenNeededIsTheLineTheSamplesWouldHaveMade)
{
    registerTestTypes();
    struct Sample {
        double t, x, y;
    };
    struct Case {
        const char* what;
        std::vector<Sample> samples;
        int removed; // the sample taken out of the line (from 1), or 0
    };
    const Case cases[] = {
        {"one sample", {{5, 3, 4}}, 0},
        {"in time order", {{0, 1, 2}, {10, 11, 12}, {20, 31, 2}}, 0},
        {"the first moved before the second came", {{0, 1, 2}, {0, 5, 6}, {10, 11, 12}}, 0},
        {"an earlier sample first", {{10, 10, 20}, {0, 0, 0}, {5, 7, 7}}, 0},
        {"the last moved", {{0, 1, 1}, {10, 2, 2}, {10, 4, 4}}, 0},
        {"a sample taken out", {{0, 1, 1}, {10, 2, 2}, {20, 3, 3}}, 2},
        {"the first taken out", {{0, 1, 1}, {10, 2, 2}, {20, 3, 3}}, 1},
    };
    for (const Case& c : cases) {
        // ObjectHistory puts off its line, while the plain TimeLine serves as the model that has
        // its line as the samples come.
        ObjectHistory waits(nullptr);
        TimeLine there(nullptr);
        for (const Sample& s : c.samples) {
            waits.insert(s.t, s.x, s.y, 0, angles(0, 0, 0), -1.0f);
            there.insert(s.t, s.x, s.y, 0);
        }
        if (c.removed) {
            TimeSequence::TimeSequenceNode* a = waits.getHead();
            TimeSequence::TimeSequenceNode* b = there.getHead();
            // Nodes are counted from 1 in time order, so 2 takes one step from the head. Both
            // lists are walked alike to remove the same sample from each.
            for (int i = 1; i < c.removed; ++i) a = a->next, b = b->next;
            waits.removeFromLine(a);
            there.removeFromLine(b);
        }
        Point p;
        // The position is read before hasLine is asked, so the next check also shows that reading
        // makes no line. It must stay ahead of getLine, which makes one.
        EXPECT_EQ(waits.getPosition(c.samples.back().t, p), there.getPosition(c.samples.back().t, p)) << c.what;
        EXPECT_FALSE(waits.hasLine()) << c.what << ": the samples alone make no line";
        Polyline* made = waits.getLine();
        Polyline* line = there.getLine();
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->GetPosition(), line->GetPosition()) << c.what;
        EXPECT_EQ(made->getTimeLine(), &waits);
        EXPECT_EQ(made->getSize(), line->getSize());
        // Each node's position is followed by the end of its segment, so a single comparison
        // covers order, places and segments. The segment's end gives x and y here, and its z is
        // filled with 0 on both sides.
        std::vector<Point> ours, theirs;
        for (LineNodeType* n = made->firstNode; n; n = n->next) {
            ours.push_back(n->position);
            EXPECT_EQ(n->segment != nullptr, n->next != nullptr) << c.what << ": a segment to each next node";
            if (n->segment) ours.push_back(Point(n->segment->getEnd()[0], n->segment->getEnd()[1], 0));
        }
        for (LineNodeType* n = line->firstNode; n; n = n->next) {
            theirs.push_back(n->position);
            if (n->segment) theirs.push_back(Point(n->segment->getEnd()[0], n->segment->getEnd()[1], 0));
        }
        EXPECT_EQ(ours, theirs) << c.what;
    }
}

// A history whose line waits reads as one whose line was there from the
// start, and reading it makes no line: positions and headings at times,
// each sample's position, what a wrapper standing on a sample finds and
// where it moves the sample (which the line shows once it is made).
TEST(ObjectHistory, ItReadsAsItWouldWithItsLineAndMakesNoneToBeRead)
{
    registerTestTypes();
    ContextScope context(true);
    ObjectHistory waits(nullptr);
    ObjectHistory drawn(nullptr);
    // Asking for the line while the history is still empty makes it at once, so every sample below
    // reaches a history that already has its line.
    ASSERT_NE(drawn.getLine(), nullptr);
    struct Sample {
        double t, x, y, heading;
    };
    // Out of time order, and the last moved by a sample at its time.
    for (const Sample& s : {Sample{0, 0, 0, 10}, Sample{20, 10, 10, 20}, Sample{10, 10, 0, 30}, Sample{30, 10, 20, 40},
                            Sample{30, 0, 20, 50}}) {
        waits.insert(s.t, s.x, s.y, 1, angles(0, s.heading, 0), 2.0f);
        drawn.insert(s.t, s.x, s.y, 1, angles(0, s.heading, 0), 2.0f);
    }
    // Five samples leave four, since the two at time 30 share one node.
    EXPECT_EQ(waits.size(), 4u);
    // The times cover both sides outside the samples, places on a sample and places between two.
    for (double t : {-1.0, 0.0, 5.0, 10.0, 15.0, 25.0, 30.0, 31.0}) {
        Point a, b;
        OrientationInfo oa, ob;
        double sa = 0, sb = 0;
        const bool found = waits.getPositionOrientation(t, a, oa, sa);
        ASSERT_EQ(found, drawn.getPositionOrientation(t, b, ob, sb)) << t;
        if (found) {
            EXPECT_EQ(a, b) << t;
            EXPECT_EQ(oa.axis, ob.axis) << t;
        }
        // Both start at -1, so they compare equal also where neither history finds a heading and
        // the values are left alone.
        double ha = -1, hb = -1;
        ASSERT_EQ(waits.headingAlongTrack(t, ha), drawn.headingAlongTrack(t, hb)) << t;
        EXPECT_EQ(ha, hb) << t;
    }
    Point at;
    ASSERT_TRUE(waits.getPosition(25, at));
    // Time 25 lies halfway between 10, 10 at time 20 and the moved last sample 0, 20 at time 30.
    EXPECT_EQ(at, Point(5, 15, 1)) << "toward the moved last sample";
    std::vector<Point> ours, theirs;
    for (TimeSequence::TimeSequenceNode* n = waits.getHead(); n; n = n->next)
        ours.push_back(*ObjectHistory::positionOf(static_cast<PoseSnapshotNode*>(n->payload)));
    for (TimeSequence::TimeSequenceNode* n = drawn.getHead(); n; n = n->next)
        theirs.push_back(*ObjectHistory::positionOf(static_cast<PoseSnapshotNode*>(n->payload)));
    EXPECT_EQ(ours, (std::vector<Point>{Point(0, 0, 1), Point(10, 0, 1), Point(10, 10, 1), Point(0, 20, 1)}));
    EXPECT_EQ(ours, theirs);

    for (ObjectHistory* h : {&waits, &drawn}) {
        TranslatableWrapper w(nullptr, "");
        // Index 2 is the second sample in time order, the one at time 10, although it was inserted
        // third.
        w.setIndex(2, 0);
        w.attachTo(h);
        EXPECT_EQ(w.getPosition(0x803f00), Point(10, 0, 1));
        // The height of 99 differs from the sample's 1 on purpose, to show that it is not taken
        // over.
        w.setPosition(12, 3, 99, 0x803f00);
        w.detach();
        ASSERT_TRUE(h->getPosition(10, at));
        EXPECT_EQ(at, Point(12, 3, 1)) << "moved across the ground, the height kept";
    }
    EXPECT_FALSE(waits.hasLine());
    std::vector<Point> nodes;
    for (LineNodeType* n = waits.getLine()->firstNode; n; n = n->next) nodes.push_back(n->position);
    EXPECT_EQ(nodes, (std::vector<Point>{Point(0, 0, 1), Point(12, 3, 1), Point(10, 10, 1), Point(0, 20, 1)}));
}

TEST(ObjectHistory, InfiniteAndHugeHeadingsPlayWithoutEndlessTurns)
{
    registerTestTypes();
    // Turning by 360 at a time never brings infinity into range, and at -1e300 adding 360 does not
    // change a double at all. The position is checked, since a heading between such values has no
    // useful meaning.
    for (double heading : {double(INFINITY), -1e300}) {
        ObjectHistory h(nullptr);
        h.insert(0, 0, 0, 0, angles(0, 10, 0), 1.0f);
        h.insert(10, 10, 0, 0, angles(0, heading, 0), 1.0f);
        Point p;
        OrientationInfo o;
        double scale = 0;
        ASSERT_TRUE(h.getPositionOrientation(5, p, o, scale)) << heading;
        EXPECT_EQ(p, Point(5, 0, 0)) << heading;
    }
}

TEST(ObjectHistory, InformationPageFormsAreWellFormed)
{
    registerTestTypes();
    ObjectHistory h(nullptr);
    std::stringstream page;
    h.getHtmlInfo(page, 2);
    const std::string html = page.str();
    // rfind with position 0 matches at the very start of the page or not at all, which makes it a
    // test of the prefix.
    EXPECT_EQ(html.rfind("<h2>ObjectHistory</h2>Path is off, turn <a href=\"/command/ky/tellObject/0/path/visible/on\">on</a><br>", 0), 0u) << html;
    EXPECT_NE(html.find("<form action=\"/command/ky/tellObject/0/path/timeOffset/tOffset\">Path time offset <input type=\"text\" name=\"tOffset\" value=\"0\"/><input type=\"submit\" value=\"Modify\"/></form><br>"), std::string::npos) << html;
    EXPECT_NE(html.find("/path/color/rValue/gValue/bValue/aValue\">Path color r:<input type=\"text\" name=\"rValue\" value=\"1\"/> g:"), std::string::npos) << html;
    EXPECT_EQ(std::count(html.begin(), html.end(), '<') - std::count(html.begin(), html.end(), '>'), 0);
    // Every form closes.
    const auto count = [&](const std::string& what) {
        // Searching "<form" does not also count closing tags, which have a slash after the
        // bracket, so the two counts are independent.
        size_t n = 0;
        for (size_t at = html.find(what); at != std::string::npos; at = html.find(what, at + 1)) ++n;
        return n;
    };
    EXPECT_EQ(count("<form"), 7u);
    EXPECT_EQ(count("</form>"), 7u);
    EXPECT_NE(html.find("<h2>TimeSequence</h2>(empty)<br><h2>TimeLine</h2><h1>Line</h1><hr><br>"), std::string::npos);
}

class HistoryOfAnObject : public ObjectFixture {};

TEST_F(HistoryOfAnObject, TheBoundingBoxFollowsTheTimeOffset)
{
    ScenePiece::registerType();
    ScenePiece piece;
    piece.SetPosition(1, 2, 3, 1000.0, -1.0f);
    piece.SetPosition(4, 5, 6, 1060.0, -1.0f);
    EXPECT_EQ(piece.GetBoundingBox().start, 1000.0);
    EXPECT_EQ(piece.GetBoundingBox().end, 1060.0);
    const char* words[] = {"path", "timeOffset", "100"};
    ASSERT_EQ(piece.perform(3, words, interp), TCL_OK);
    // Samples are read 100 later than the scene time, so in scene time they come 100 earlier: 1000
    // becomes 900 and 1060 becomes 960.
    EXPECT_EQ(piece.GetBoundingBox().start, 900.0);
    EXPECT_EQ(piece.GetBoundingBox().end, 960.0);

    // Replayed at a scene time, the object stands where its history says.
    piece.Idle(930.0);
    EXPECT_EQ(piece.getPosable()->getPosition(0x803f00), Point(2.5, 3.5, 4.5));
    // Outside the samples it keeps its place.
    piece.Idle(2000.0);
    EXPECT_EQ(piece.getPosable()->getPosition(0x803f00), Point(2.5, 3.5, 4.5));
    // The pose announces each later change again.
    EXPECT_FALSE(piece.getPosable()->isAccumulating());
}

} // namespace
