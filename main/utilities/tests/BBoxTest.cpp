/*
 * Checks how BBox merges with other boxes, grows by points and times, and tests overlap. The
 * helpers build a box from plain numbers and compare two boxes side by side; a start and end of 0
 * stand for no time span throughout.
 */
#include "utilities/BBox.h"

#include <gtest/gtest.h>

namespace {

// The sides come in pairs along each axis: west and east, south and north, bottom and top.
BBox box(double w, double e, double s, double n, double b, double t, double start = 0,
         double end = 0)
{
    BBox r;
    r.west = w;
    r.east = e;
    r.south = s;
    r.north = n;
    r.bottom = b;
    r.top = t;
    r.start = start;
    r.end = end;
    return r;
}

// Uses EXPECT, not ASSERT, so that one run reports each side that differs.
void expectSame(const BBox& a, const BBox& b)
{
    EXPECT_EQ(a.west, b.west);
    EXPECT_EQ(a.east, b.east);
    EXPECT_EQ(a.south, b.south);
    EXPECT_EQ(a.north, b.north);
    EXPECT_EQ(a.bottom, b.bottom);
    EXPECT_EQ(a.top, b.top);
    EXPECT_EQ(a.start, b.start);
    EXPECT_EQ(a.end, b.end);
}

TEST(BBox, MergeCopiesIntoEmptyBoxesAndGrowsOthers)
{
    BBox reset;
    const BBox other = box(1, 2, 3, 4, 5, 6, 100, 200);
    EXPECT_TRUE(reset.merge(other));
    expectSame(other, reset);

    // Encloses the other box in space and in time (100 to 200 lies within 50 to 300).
    BBox big = box(0, 10, 0, 10, 0, 10, 50, 300);
    const BBox before = big;
    EXPECT_FALSE(big.merge(other)) << "a box inside changes nothing";
    expectSame(before, big);

    // Grows west and north alone. The merged box has no times, and its zeros must not pull the
    // start down from 50.
    EXPECT_TRUE(big.merge(box(-1, 3, 2, 12, 1, 2)));
    expectSame(box(-1, 10, 0, 12, 0, 10, 50, 300), big);
    EXPECT_TRUE(big.merge(box(0, 1, 0, 1, 0, 1, 10, 20))) << "an earlier start";
    EXPECT_EQ(10, big.start);

    // A box around one point has no volume: the other's extent replaces it.
    BBox point;
    point.set(kyrx::Point<double>(5, 5, 5));
    EXPECT_FALSE(point.hasVolume());
    EXPECT_TRUE(point.merge(box(7, 8, 7, 8, 7, 8)));
    expectSame(box(7, 8, 7, 8, 7, 8), point);
}

TEST(BBox, ExpandOverlapAndTime)
{
    BBox b;
    b.set(kyrx::Point<double>(1, 2, 3));
    b.expand(kyrx::Point<double>(-1, 5, 0));
    expectSame(box(-1, 1, 2, 5, 0, 3), b);
    EXPECT_TRUE(b.contains(kyrx::Point<double>(0, 3, 1)));
    EXPECT_FALSE(b.isInX(1.5));

    EXPECT_FALSE(box(0, 1, 0, 1, 0, 0).overlapps(box(1, 2, 0, 1, 0, 0))) << "sharing an edge";
    // The heights 0 and 9 do not meet, yet the boxes overlap: height is not considered.
    EXPECT_TRUE(box(0, 1, 0, 1, 0, 0).overlapps(box(0.5, 2, 0.5, 1, 9, 9)));

    BBox t;
    t.expandTime(0.0);
    EXPECT_FALSE(t.hasTimeSpan()) << "a time of 0 leaves the span absent";
    // The first time sets both ends.
    t.expandTime(5.0);
    EXPECT_EQ(5.0, t.start);
    EXPECT_EQ(5.0, t.end);
    t.expandTime(2.0);
    t.expandTime(9.0);
    EXPECT_EQ(2.0, t.start);
    EXPECT_EQ(9.0, t.end);
    // A range widens each end separately: 1 moves the start, while 4 lies before the end and
    // leaves it at 9.
    t.expandTime(1.0, 4.0);
    EXPECT_EQ(1.0, t.start);
    EXPECT_EQ(9.0, t.end);
}

} // namespace
