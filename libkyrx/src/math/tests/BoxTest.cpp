/*
 * Checks how an axis-aligned box treats emptiness, growth, containment and its derived size and
 * centre, in two dimensions plus one three-dimensional construction. Each test builds its own
 * boxes, but the steps within a test build on each other, so reordering them changes the expected
 * corners. Corners are compared exactly, which works because the expected values are exact in
 * binary floating point.
 */
#include "kyrx/math/Box.h"
#include "kyrx/math/Numeric.h"
#include "kyrx/math/Point.h"

#include <gtest/gtest.h>

using kyrx::Box;
using kyrx::Vector;

typedef Vector<double, 2> V2;
typedef Vector<float, 2> F2;
typedef Vector<float, 3> F3;
typedef Box<double, 2> DBox;

TEST(Box, DefaultIsEmpty)
{
    const Box<double, 2> box;
    EXPECT_TRUE(box.empty());
    EXPECT_EQ(box.getMin(), V2(1, 1));
    EXPECT_EQ(box.getMax(), V2(0, 0));
    // The midpoint formula would give (0.5, 0.5); an empty box returns its minimum instead.
    EXPECT_EQ(box.getCenter(), V2(1, 1));
    EXPECT_FALSE(box.contains(V2(0.5, 0.5)));
    EXPECT_FALSE(box.contains(V2(1, 1)));
    try {
        box.getSizes();
        FAIL() << "no exception";
    } catch (const kyrx::Exception& e) {
        EXPECT_STREQ(e.what(), "Empty box doesn't have a size");
    }
}

TEST(Box, OnlyAxisZeroDecidesEmptiness)
{
    const Box<double, 2> inverted(V2(0, 5), V2(1, 2));
    EXPECT_FALSE(inverted.empty());
    // Axis 1 runs backwards, so its size is 2 - 5 = -3 and its centre 5 - 1.5 = 3.5.
    EXPECT_EQ(inverted.getSizes(), V2(1, -3));
    EXPECT_EQ(inverted.getCenter(), V2(0.5, 3.5));
    EXPECT_FALSE(inverted.contains(V2(0.5, 3))); // no y satisfies 5 <= y <= 2
    EXPECT_TRUE(DBox(V2(1, 1), V2(0, 9)).empty());
}

TEST(Box, Expand)
{
    Box<double, 2> box;
    // The first point replaces both corners; merely growing the default corners would leave the
    // minimum at (1, 1).
    box.expand(V2(3, 4));
    EXPECT_FALSE(box.empty());
    EXPECT_EQ(box.getMin(), V2(3, 4));
    EXPECT_EQ(box.getMax(), V2(3, 4));
    EXPECT_EQ(box.getSizes(), V2(0, 0));

    box.expand(V2(1, 6));
    EXPECT_EQ(box.getMin(), V2(1, 4));
    EXPECT_EQ(box.getMax(), V2(3, 6));

    // Inside points change nothing; NaN changes nothing on its axis.
    box.expand(V2(2, 5));
    // Comparisons with NaN are false, so x stays 1 to 3 while y grows to 10. This needs a
    // non-empty box, since an empty one would copy the NaN into both corners.
    box.expand(V2(kyrx::Nan<double>(), 10));
    EXPECT_EQ(box.getMin(), V2(1, 4));
    EXPECT_EQ(box.getMax(), V2(3, 10));
}

TEST(Box, ContainsIncludesFacesAndCorners)
{
    const Box<double, 2> box(V2(0, 0), V2(2, 1));
    struct Case {
        V2 p;
        bool inside;
    } const cases[] = {
        {V2(1, 0.5), true}, {V2(0, 0), true}, {V2(2, 1), true}, {V2(2, 0.5), true}, {V2(1, 0), true}, {V2(-1e-9, 0.5), false}, {V2(2.0001, 0.5), false}, {V2(1, 1.5), false}, {V2(1, -0.5), false}, {V2(kyrx::Nan<double>(), 0.5), true}, // NaN passes both tests
    };
    for (const Case& c : cases)
        EXPECT_EQ(box.contains(c.p), c.inside) << c.p[0] << ", " << c.p[1];
}

TEST(Box, SizesCenterAndSizesFromMin)
{
    Box<float, 2> box;
    box.setSizesFromMin(F2(2, 3));
    EXPECT_EQ(box.getMin(), F2(0, 0));
    EXPECT_EQ(box.getMax(), F2(2, 3));

    box.setMin(F2(1, 1));
    // The box is no longer empty, so the minimum (1, 1) survives and the maximum becomes (1 + 2, 1
    // + 3).
    box.setSizesFromMin(F2(2, 3));
    EXPECT_EQ(box.getMin(), F2(1, 1));
    EXPECT_EQ(box.getMax(), F2(3, 4));
    EXPECT_EQ(box.getSizes(), F2(2, 3));
    EXPECT_EQ(box.getCenter(), F2(2, 2.5f));

    box.setMax(F2(5, 1));
    EXPECT_EQ(box.getCenter(), F2(3, 1));

    const Box<float, 3> cube(Vector<float, 3>(-1, -2, -3), kyrx::Point<float>(1, 2, 3));
    EXPECT_EQ(cube.getMin(), F3(-1, -2, -3));
    EXPECT_EQ(cube.getMax(), F3(1, 2, 3));
}
