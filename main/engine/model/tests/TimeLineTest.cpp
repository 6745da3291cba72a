/*
 * Pins down how samples are kept in time order and read back. The first two tests drive
 * TimeSequence alone, with bare pointers as payloads. The last two drive TimeLine, which mirrors
 * its samples as nodes of a Polyline, first directly and then through a TranslatableWrapper that
 * stands on one sample. Within a test the steps build on each other, since the samples and the
 * cursor carry over from one check to the next.
 */
#include "testsupport/ObjectTestSupport.h"
#include "testsupport/PoseTestSupport.h"

#include "engine/model/Polyline.h"
#include "engine/model/TimeLine.h"
#include "engine/pose/TimeLineNode.h"
#include "engine/pose/TimeSequence.h"
#include "engine/pose/TranslatableWrapper.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using Point = kyrx::Point<double>;

// Payloads that name themselves.
int tags[16];
void* tag(int i) { return &tags[i]; }

// Follows the next links only, so the previous links need the separate check in the insertion
// test.
std::vector<void*> payloads(TimeSequence& s)
{
    std::vector<void*> all;
    for (auto* n = s.getHead(); n; n = n->next) all.push_back(n->payload);
    return all;
}

TEST(TimeSequence, InsertionKeepsTimeOrderAndEqualTimesTheirRule)
{
    TimeSequence s;
    s.insert(1, tag(1));
    s.insert(3, tag(3));
    s.insert(2, tag(2));
    s.insert(2, tag(4)); // before the first node of time 2
    EXPECT_EQ(payloads(s), (std::vector<void*>{tag(1), tag(4), tag(2), tag(3)}));
    s.insert(3, tag(5)); // at the tail's time: after it
    EXPECT_EQ(payloads(s).back(), tag(5));
    // NaN compares false with every time, yet the node must land somewhere: it goes to the front,
    // and the tail keeps tag 5.
    s.insert(std::nan(""), tag(6));
    EXPECT_EQ(payloads(s).front(), tag(6));
    // Each back link has to mirror its forward link, or a walk with previous() would go astray.
    for (auto* n = s.getHead(); n && n->next; n = n->next) EXPECT_EQ(n->next->previous, n);
    EXPECT_EQ(s.getTail()->payload, tag(5));
}

TEST(TimeSequence, LookupsInterpolationAndTheCursor)
{
    TimeSequence empty;
    double fraction = -1;
    void* next = nullptr;
    EXPECT_EQ(empty.get(1.0), nullptr);
    EXPECT_EQ(empty.get(1.0, fraction, next), nullptr);
    EXPECT_EQ(empty.startIteration(1.0), nullptr);
    EXPECT_TRUE(std::isnan(empty.getStartTime()));
    std::stringstream html;
    empty.getHtmlInfo(html, 3);
    EXPECT_EQ(html.str(), "<h3>TimeSequence</h3>(empty)<br>");

    TimeSequence s;
    s.insert(1, tag(1));
    s.insert(2, tag(2));
    s.insert(3, tag(3));
    // Without a fraction, times outside the range are clamped to the first or last node; inside it
    // the node at or before the time is taken, so 2.5 gives the one at 2.
    EXPECT_EQ(s.get(0.5), tag(1));
    EXPECT_EQ(s.get(2.5), tag(2));
    EXPECT_EQ(s.get(4), tag(3));
    EXPECT_EQ(s.get(1.5), tag(1));
    EXPECT_EQ(s.getTime(), 1);

    TimeSequence two;
    two.insert(1, tag(1));
    two.insert(3, tag(3));
    EXPECT_EQ(two.get(2, fraction, next), tag(1));
    EXPECT_DOUBLE_EQ(fraction, 0.5);
    EXPECT_EQ(next, tag(3));
    // At the last time there is no later node, so the last one stands as its own successor with
    // fraction 1.
    EXPECT_EQ(two.get(3, fraction, next), tag(3));
    EXPECT_DOUBLE_EQ(fraction, 1.0);
    EXPECT_EQ(next, tag(3));
    // Reset to a value no interpolation gives, so that the checks below show that a lookup outside
    // 1 .. 3 leaves fraction untouched.
    fraction = -1;
    EXPECT_EQ(two.get(4, fraction, next), nullptr);
    EXPECT_EQ(two.get(0.5, fraction, next), nullptr);
    EXPECT_EQ(fraction, -1);

    // The cursor: iteration, the interval test, and walks both ways.
    EXPECT_EQ(s.startIteration(2), tag(2));
    // With the cursor on 2, times in 2 <= t < 3 still belong to it; 1.9 and 3 lie outside, so
    // isNext is true for both.
    EXPECT_FALSE(s.isNext(2));
    EXPECT_FALSE(s.isNext(2.9));
    EXPECT_TRUE(s.isNext(1.9));
    EXPECT_TRUE(s.isNext(3));
    EXPECT_EQ(s.getNextTime(), 3);
    EXPECT_EQ(s.next(), tag(3));
    EXPECT_EQ(s.next(), nullptr);
    EXPECT_EQ(s.next(), tag(1)); // past the end the next one starts again at the head
    EXPECT_EQ(s.previous(), nullptr);
    EXPECT_EQ(s.previous(), tag(3));
    TimeSequence::TimeSequenceNode* after = nullptr;
    EXPECT_EQ(s.find(0.5, after), nullptr);
    EXPECT_EQ(after, s.getHead());
    EXPECT_EQ(s.find(2.2, after)->payload, tag(2));
    EXPECT_EQ(after->payload, tag(3));
    EXPECT_EQ(s.startIteration(std::nan("")), tag(1));

    // A removed node under the cursor hands the cursor to its successor.
    s.startIteration(2);
    s.remove(s.getCursor());
    EXPECT_EQ(s.getCursor()->payload, tag(3));
    s.insert(5, tag(1));
    // Tag 1 stands at times 1 and 5 here; removal by payload takes out both nodes.
    s.remove(tag(1));
    EXPECT_EQ(payloads(s), (std::vector<void*>{tag(3)}));
}

TEST(TimeLine, PositionsInterpolateAndMirrorIntoTheLine)
{
    registerTestTypes();
    TimeLine line(nullptr);
    EXPECT_FLOAT_EQ(line.getLine()->getSize(), 0.02f);
    EXPECT_EQ(line.getLine()->getTimeLine(), &line);
    line.insert(10, 10, 20, 0);
    EXPECT_EQ(line.getLine()->GetPosition(), Point(10, 20, 0)) << "the line sits at its first sample";
    line.insert(0, 0, 0, 0);
    EXPECT_EQ(line.getLine()->GetPosition(), Point(0, 0, 0)) << "and at the start of its first segment";
    Point p;
    ASSERT_TRUE(line.getPosition(5, p));
    EXPECT_EQ(p, Point(5, 10, 0));
    ASSERT_TRUE(line.getPosition(10, p));
    EXPECT_EQ(p, Point(10, 20, 0));
    EXPECT_FALSE(line.getPosition(11, p));
    EXPECT_FALSE(line.getPosition(-1, p));

    line.insert(5, 7, 7, 7);
    std::vector<Point> order;
    for (LineNodeType* n = line.getLine()->firstNode; n; n = n->next) order.push_back(n->position);
    EXPECT_EQ(order, (std::vector<Point>{Point(0, 0, 0), Point(7, 7, 7), Point(10, 20, 0)}));

    // A sample at the last time moves that sample.
    line.getLine()->stripStale = 0;
    EXPECT_EQ(line.insert(10, 11, 21, 1), nullptr);
    EXPECT_EQ(line.getLine()->countNodes(), 3);
    EXPECT_EQ(line.getLine()->stripStale, 1);
    ASSERT_TRUE(line.getPosition(10, p));
    EXPECT_EQ(p, Point(11, 21, 1));

    // Indexes count from 1: with three samples, 0 and 4 are outside.
    EXPECT_EQ(line.indexNodeAt(0), nullptr);
    EXPECT_EQ(line.indexNodeAt(4), nullptr);
    ASSERT_NE(line.indexNodeAt(2), nullptr);
    EXPECT_EQ(line.indexNodeAt(2)->lineNode->position, Point(7, 7, 7));
    EXPECT_EQ(line.indexNodeAt(1)->lineNode->position, Point(0, 0, 0));
    EXPECT_EQ(line.indexNodeAt(3)->lineNode->position, Point(11, 21, 1));
    // The node reached last may go away; nothing keeps pointing to it.
    TimeSequence::TimeSequenceNode* middle = line.getHead()->next;
    // The sequence node goes last because the payload is reached through it.
    line.removeFromLine(middle);
    delete static_cast<TimeLineNode*>(middle->payload);
    line.TimeSequence::remove(middle);
    EXPECT_EQ(line.indexNodeAt(2)->lineNode->position, Point(11, 21, 1));
    EXPECT_EQ(line.getLine()->countNodes(), 2);

    std::stringstream html;
    line.getHtmlInfo(html, 2);
    EXPECT_NE(html.str().find("<h2>TimeLine</h2><h1>Line</h1>First node: 0, 0, 0<br><hr><br>"), std::string::npos)
        << html.str();

    LineNodeType* previous = nullptr;
    // previous comes back as the line node of the sample before time 20, the one at time 10.
    LineNodeType* added = line.insertFromLine(20, Point(1, 2, 3), previous, nullptr);
    EXPECT_EQ(added->position, Point(1, 2, 3));
    EXPECT_EQ(previous->position, Point(11, 21, 1));
}

TEST(TimeLine, WrappersStandOnSamplesAndMoveThemAcrossTheGround)
{
    registerTestTypes();
    ContextScope context(true);
    TimeLine line(nullptr);
    line.insert(0, 0, 0, 0);
    line.insert(10, 10, 20, 5);
    TranslatableWrapper w(nullptr, "");
    // Index 2 in dimension 0 is the second sample, the one at time 10.
    w.setIndex(2, 0);
    w.attachTo(&line);
    EXPECT_TRUE(line.indexContentsModifiable(&w));
    EXPECT_EQ(w.getPosition(0x803f00), Point(10, 20, 5));
    EXPECT_EQ(line.getLastUpdatedIndex(), 2);

    // Cleared so that the 1 expected below can only come from setPosition.
    line.getLine()->stripStale = 0;
    w.setPosition(12, 22, 99, 0x803f00);
    EXPECT_EQ(line.indexNodeAt(2)->lineNode->position, Point(12, 22, 5)) << "the height stays";
    EXPECT_EQ(line.getLine()->stripStale, 1);

    w.setIndex(3, 0); // beyond the samples
    EXPECT_FALSE(line.indexContentsModifiable(&w));
    w.setIndex(1, 0);
    EXPECT_EQ(w.getPosition(0x803f00), Point(0, 0, 0));
    w.detach();
}

} // namespace
