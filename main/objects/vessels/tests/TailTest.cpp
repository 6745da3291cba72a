// The wake: its rings, its length and the course made good.
#include "objects/vessels/Tail.h"

#include "engine/pose/ObjectPoseState.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

typedef kyrx::Point<double> P;

TEST(Tail, RingsGrowShrinkAndWrap)
{
    Tail tail(60, 0.5f);
    // One position makes no ring: every slot stands at the origin.
    tail.newPosition(P(1, 0, 0));
    EXPECT_EQ(P(0, 0, 0), tail.ringVertex(0, 5));
    EXPECT_EQ(0.0f, tail.getAverageCourse(3, nullptr));
    tail.newPosition(P(2, 0, 0));
    EXPECT_EQ(0, tail.segmentsToDraw()) << "fewer than three positions draw nothing";
    tail.newPosition(P(3, 0, 0));
    EXPECT_EQ(3, tail.getCount());
    EXPECT_EQ(1, tail.segmentsToDraw());
    // A stop shortens the wake by a ring a repeat, down to nothing.
    tail.newPosition(P(3, 0, 0));
    EXPECT_EQ(2, tail.getCount());
    for (int i = 0; i < 4; ++i) tail.newPosition(P(3, 0, 0));
    EXPECT_EQ(0, tail.getCount());

    Tail full(60, 0.5f);
    for (int i = 1; i <= 61; ++i) full.newPosition(P(i, 0, 0));
    EXPECT_EQ(60, full.getCount());
    EXPECT_EQ(58, full.segmentsToDraw());
    full.truncateTailAt(5);
    EXPECT_EQ(3, full.segmentsToDraw());
    full.truncateTailAt(0);
    EXPECT_EQ(0, full.segmentsToDraw());
    full.truncateTailAt(-1);
    EXPECT_EQ(60, full.getLimit());

    // The rings stand across the direction of travel at the tube's radius.
    P centre(61, 0, 0);
    for (int j = 0; j < Tail::pointsPerRing; ++j) {
        P v = full.ringVertex(0, j);
        EXPECT_NEAR(0.0, v[0] - centre[0], 1e-6) << j;
        EXPECT_NEAR(0.5, std::hypot(v[1], v[2]), 1e-5) << j;
    }
    // The colours fade and come in bands of three.
    EXPECT_FLOAT_EQ(0.7f, full.colorOfSegment(0)[0]);
    EXPECT_FLOAT_EQ(1.0f - 3.0f / 60, full.colorOfSegment(3)[0]);
}

TEST(Tail, TheCourseMadeGoodIsTheBearingOfTheMotion)
{
    // Northwards at 2 units a position: course 0 and level.
    Tail tail(60, 0.5f);
    ObjectPoseState pose(nullptr, "", OrientationInfo::YawPitchRoll);
    EXPECT_EQ(0.0f, tail.getAverageCourse(3, &pose));
    for (int i = 0; i < 6; ++i) tail.newPosition(P(0, 2.0 * i, 0));
    EXPECT_NEAR(2.0f, tail.getAverageCourse(3, &pose), 1e-5);
    P a = pose.getOrientationAxis(PoseMask::CurrentOrientation);
    EXPECT_NEAR(0.0, a[1], 1e-9);
    EXPECT_NEAR(0.0, a[0], 1e-9);

    struct Case {
        P step;
        double heading;
        double pitch;
    } cases[] = {{P(3, 0, 0), 90, 0}, {P(0, -1, 0), 180, 0}, {P(-1, 0, 0), -90, 0}, {P(1, 0, 1), 90, 45}};
    for (const Case& c : cases) {
        Tail t(60, 0.5f);
        for (int i = 1; i <= 5; ++i) t.newPosition(P(c.step[0] * i, c.step[1] * i, c.step[2] * i));
        ObjectPoseState p(nullptr, "", OrientationInfo::YawPitchRoll);
        float speed = t.getAverageCourse(3, &p);
        EXPECT_NEAR(std::sqrt(c.step[0] * c.step[0] + c.step[1] * c.step[1] + c.step[2] * c.step[2]), speed, 1e-5);
        P o = p.getOrientationAxis(PoseMask::CurrentOrientation);
        EXPECT_NEAR(c.heading, o[1], 1e-4);
        EXPECT_NEAR(c.pitch, o[0], 1e-4);
    }
    // Two rings only: the motion is divided by the one step it spans.
    Tail young(60, 0.5f);
    for (int i = 1; i <= 3; ++i) young.newPosition(P(0, 2.0 * i, 0));
    EXPECT_NEAR(2.0f, young.getAverageCourse(3, nullptr), 1e-5);
}

TEST(Tail, EveryRingHeldStandsAtItsPositionAsTheWakeGrowsAndWraps)
{
    // A wake takes room for its frames as it grows: the rings it already
    // holds stay where they were, whichever slot the first ring falls in
    // and however often the buffer wraps.
    struct Case {
        int rings;
        int stops; // moves each followed by a stop, which leave no ring
        int moves;
    } cases[] = {{60, 0, 12}, {60, 9, 5}, {60, 9, 20}, {5, 0, 12}, {60, 0, 70}, {3, 2, 4}};
    for (const Case& c : cases) {
        Tail tail(c.rings, 0.5f);
        double x = 0;
        for (int i = 0; i < c.stops; ++i) {
            tail.newPosition(P(++x, 0, 0));
            tail.newPosition(P(x, 0, 0));
        }
        for (int i = 0; i < c.moves; ++i) {
            x += 1;
            tail.newPosition(P(x, 0.5 * x, 0));
        }
        const int rings = std::min(c.moves, c.rings) - 1;
        for (int k = 0; k < rings; ++k) {
            const P a = tail.ringVertex(k, 0), b = tail.ringVertex(k, Tail::pointsPerRing / 2);
            const double at = x - k;
            EXPECT_NEAR(at, (a[0] + b[0]) / 2, 1e-6) << c.rings << "/" << c.stops << "/" << c.moves << " ring " << k;
            EXPECT_NEAR(0.5 * at, (a[1] + b[1]) / 2, 1e-6) << c.rings << "/" << c.stops << "/" << c.moves << " ring " << k;
        }
        EXPECT_NEAR(std::sqrt(1.25), tail.getAverageCourse(3, nullptr), 1e-5) << c.rings << "/" << c.stops << "/" << c.moves;
    }
}

} // namespace
