/*
 * Checks the fixed-size vector and the point type built on it, with the numeric helpers, stream
 * extraction, the polygon container and the non-owning deleter. Most vector tests compare through
 * expectComponents, which is exact, so their inputs are chosen to give exactly representable
 * results or to match the same rounding. Several static_asserts also fix sizes and result types at
 * compile time.
 */
#include "kyrx/math/Vector.h"
#include "kyrx/math/NullDeleter.h"
#include "kyrx/math/Numeric.h"
#include "kyrx/math/Point.h"
#include "kyrx/math/Polygon.h"

#include <gtest/gtest.h>

#include <boost/shared_ptr.hpp>

#include <sstream>
#include <string>
#include <type_traits>

using kyrx::Point;
using kyrx::Vector;

typedef Vector<float, 3> F3;
typedef Vector<double, 3> D3;
typedef Vector<int, 2> I2;

namespace {

// Components are compared exactly, except that an expected NaN is tested with IsNan, since NaN
// never equals itself. The length assertion has to come first because the loop indexes v by the
// length of the list.
template <class T, unsigned N>
void expectComponents(const Vector<T, N>& v, std::initializer_list<T> expected)
{
    ASSERT_EQ(expected.size(), N);
    unsigned i = 0;
    for (T e : expected) {
        if (kyrx::IsNan(e))
            EXPECT_TRUE(kyrx::IsNan(v[i])) << "component " << i;
        else
            EXPECT_EQ(v[i], e) << "component " << i;
        ++i;
    }
}

} // namespace

TEST(Vector, LayoutIsJustTheComponents)
{
    static_assert(sizeof(Vector<double, 3>) == 3 * sizeof(double), "no extra members");
    static_assert(sizeof(Vector<float, 16>) == 16 * sizeof(float), "no extra members");
    static_assert(sizeof(Vector<unsigned char, 3>) == 3, "no extra members");
    static_assert(sizeof(Point<float>) == 3 * sizeof(float), "no extra members");
    // A virtual function would add a hidden table pointer to every object, and the sizes asserted
    // above would no longer hold.
    static_assert(!std::is_polymorphic<Point<double>>::value, "no virtual operations");

    Vector<float, 3> v(1.0f, 2.0f, 3.0f);
    EXPECT_EQ(v.front(), &v[0]);
    EXPECT_EQ(v.front() + 2, &v[2]);
}

TEST(Vector, Constructors)
{
    expectComponents(Vector<double, 3>(), {0.0, 0.0, 0.0});
    expectComponents(Vector<float, 4>(2.5f), {2.5f, 2.5f, 2.5f, 2.5f});
    // The literal 0 is also a null pointer constant. This call has to fill the vector with the
    // value and not pick the constructor that reads from an array.
    expectComponents(Vector<unsigned short, 1>(0), {static_cast<unsigned short>(0)});
    expectComponents(Vector<int, 2>(3, -4), {3, -4});
    expectComponents(Vector<float, 4>(1, 2, 3, 4), {1.0f, 2.0f, 3.0f, 4.0f});

    // The array is longer than the vector; only the first three values are taken.
    const double raw[] = {7, 8, 9, 10};
    expectComponents(Vector<double, 3>(raw), {7.0, 8.0, 9.0});

    // Element conversion: double to int truncates toward zero, to float rounds.
    expectComponents(Vector<int, 2>(Vector<double, 2>(-1.7, 2.9)), {-1, 2});
    // 0.1 rounds to the nearest float, and 1e300, far beyond the float range, becomes infinity.
    expectComponents(Vector<float, 2>(Vector<double, 2>(0.1, 1e300)),
                     {0.1f, std::numeric_limits<float>::infinity()});
}

TEST(Vector, ResizingWithAnOffset)
{
    const Vector<float, 3> v3(1, 2, 3);
    const Vector<float, 4> v4(1, 2, 3, 4);
    // Component i comes from source component i + offset, and positions past the end of the source
    // are zero. With v4 and offset 2, components 0 and 1 are 3 and 4 and component 2 is 0; offset
    // 4 leaves nothing to copy.
    expectComponents(Vector<float, 4>(v3, 0), {1.0f, 2.0f, 3.0f, 0.0f});
    expectComponents(Vector<float, 3>(v4, 0), {1.0f, 2.0f, 3.0f});
    expectComponents(Vector<float, 3>(v4, 2), {3.0f, 4.0f, 0.0f});
    expectComponents(Vector<double, 2>(v4, 4), {0.0, 0.0});
    expectComponents(Vector<double, 16>(v4, 1),
                     {2.0, 3.0, 4.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0});
}

TEST(Vector, CompoundOperators)
{
    // The steps build on each other, so each expected value starts from the result of the step
    // before.
    Vector<double, 3> v(1, 2, 3);
    v += Vector<double, 3>(1, 1, 1);
    expectComponents(v, {2.0, 3.0, 4.0});
    v -= Vector<double, 3>(2, 0, 1);
    expectComponents(v, {0.0, 3.0, 3.0});
    // The product of two vectors is taken component by component: 0 * 5, 3 * 2, 3 * -1.
    v *= Vector<double, 3>(5, 2, -1);
    expectComponents(v, {0.0, 6.0, -3.0});
    v += 1.0;
    expectComponents(v, {1.0, 7.0, -2.0});
    v *= 2.0;
    expectComponents(v, {2.0, 14.0, -4.0});
    v /= 4.0;
    expectComponents(v, {0.5, 3.5, -1.0});
}

TEST(Vector, MixedTypeArithmeticKeepsTheLeftType)
{
    const Vector<double, 3> d(1.0, 2.0, 3.0);
    const Point<float> pf(0.5f, 0.25f, 0.125f);

    // The float point is widened to double first.
    auto diff = d - pf;
    static_assert(std::is_same<decltype(diff), Vector<double, 3>>::value, "left type");
    expectComponents(diff, {0.5, 1.75, 2.875});

    // A point on the left stays a point.
    auto moved = pf + Vector<float, 3>(1, 1, 1);
    static_assert(std::is_same<decltype(moved), Point<float>>::value, "left type");
    expectComponents(moved, {1.5f, 1.25f, 1.125f});

    // A double scalar is converted to float before it multiplies: 0.3 as a
    // float times 3 differs from the double product rounded to float.
    const Vector<float, 3> f(3.0f, 3.0f, 3.0f);
    auto scaled = f * 0.3;
    static_assert(std::is_same<decltype(scaled), Vector<float, 3>>::value, "left type");
    EXPECT_EQ(scaled[0], 3.0f * 0.3f);
    EXPECT_NE(scaled[0], static_cast<float>(3.0 * 0.3));

    expectComponents(d * d, {1.0, 4.0, 9.0});
    expectComponents(d + 1, {2.0, 3.0, 4.0});
    expectComponents(d - 1, {0.0, 1.0, 2.0});
    expectComponents(d / 2, {0.5, 1.0, 1.5});
    expectComponents(-d, {-1.0, -2.0, -3.0});
    // Integer elements divide as integers and truncate toward zero: -7 / 2 is -3, not -4.
    expectComponents(Vector<int, 2>(7, -7) / 2, {3, -3});
}

TEST(Vector, EqualityAndDot)
{
    EXPECT_TRUE(F3(1, 2, 3) == F3(1, 2, 3));
    EXPECT_FALSE(F3(1, 2, 3) == F3(1, 2, 4));
    EXPECT_TRUE(F3(1, 2, 3) != F3(0, 2, 3));
    // The comparison is by value and not by identity, so a vector with a NaN differs even from
    // itself.
    const Vector<double, 2> withNan(kyrx::Nan<double>(), 1.0);
    EXPECT_FALSE(withNan == withNan);

    // 1 * 4 + 2 * -5 + 3 * 6 = 4 - 10 + 18 = 12.
    EXPECT_EQ(D3(1, 2, 3).dot(D3(4, -5, 6)), 12.0);
    EXPECT_EQ(I2(2, 3).dot(I2(4, 5)), 23);
}

TEST(Vector, NormCrossNormalize)
{
    // 4 + 9 + 36 = 49, whose root is exactly 7.
    EXPECT_EQ(kyrx::norm(Vector<double, 3>(2, 3, 6)), 7.0);
    EXPECT_EQ(kyrx::norm(Point<float>(0, 3, 4)), 5.0f);

    expectComponents(kyrx::cross(Vector<float, 3>(1, 0, 0), Vector<float, 3>(0, 1, 0)),
                     {0.0f, 0.0f, 1.0f});
    // The first component is 2 * 6 - 3 * 5 = -3, the second 3 * 4 - 1 * 6 = 6, the third 1 * 5 - 2
    // * 4 = -3.
    expectComponents(kyrx::cross(Vector<float, 3>(1, 2, 3), Vector<float, 3>(4, 5, 6)),
                     {-3.0f, 6.0f, -3.0f});

    expectComponents(kyrx::normalize(Vector<float, 3>(0, 0, -2)), {0.0f, 0.0f, -1.0f});
    const float nan = kyrx::Nan<float>();
    // A zero vector has no direction: 0 / 0 gives NaN in every component, so callers have to check
    // for it themselves.
    expectComponents(kyrx::normalize(Vector<float, 3>()), {nan, nan, nan});
}

TEST(Vector, NumericHelpers)
{
    EXPECT_TRUE(kyrx::IsNan(kyrx::Nan<double>()));
    EXPECT_TRUE(kyrx::IsNan(kyrx::Nan<float>()));
    EXPECT_FALSE(kyrx::IsNan(0.0));
    EXPECT_FALSE(kyrx::IsNan(std::numeric_limits<float>::infinity()));

    EXPECT_EQ(kyrx::Radians(180.0), 3.141592653589793);
    EXPECT_EQ(kyrx::Radians(90.0f), static_cast<float>(90.0 * 0.017453292519943295));
    EXPECT_EQ(kyrx::Radians(-45.0), -0.7853981633974483);
}

TEST(Point, ValidityAndHomogeneousForms)
{
    // A single NaN in any position makes a point invalid. A default point is the origin, which is
    // valid.
    EXPECT_FALSE(Point<double>::Invalid().IsValid());
    EXPECT_TRUE(Point<double>().IsValid());
    EXPECT_FALSE(Point<double>(1, 2, kyrx::Nan<double>()).IsValid());
    EXPECT_FALSE(Point<double>(kyrx::Nan<double>(), 2, 3).IsValid());
    EXPECT_FALSE(Point<float>::Invalid().IsValid());

    // A point turns into four components with w = 1 appended. The way back divides by w, so (2, 4,
    // 6, 2) gives (1, 2, 3).
    const Vector<float, 4> h = Point<float>(1, 2, 3);
    expectComponents(h, {1.0f, 2.0f, 3.0f, 1.0f});
    expectComponents(Point<float>(Vector<float, 4>(2, 4, 6, 2)), {1.0f, 2.0f, 3.0f});

    // Division by w = 0 follows IEEE arithmetic.
    const Point<float> atInfinity(Vector<float, 4>(1, -1, 0, 0));
    EXPECT_EQ(atInfinity[0], std::numeric_limits<float>::infinity());
    EXPECT_EQ(atInfinity[1], -std::numeric_limits<float>::infinity());
    EXPECT_TRUE(kyrx::IsNan(atInfinity[2]));
}

// One text to read into three floats. When it fails, count is the number of components read before
// the failure, and expected shows what is left in the vector.
struct ExtractionCase {
    const char* text;
    int count; // -1: no exception expected
    const char* message;
    float expected[3];
};

TEST(Vector, StreamExtraction)
{
    // The vector starts at 9, so a 9 in the expected values marks a component that was not
    // written. That holds for the malformed one too, although a numeric extraction stores 0 in its
    // own target on such a failure since C++11. The message also depends on whether anything was
    // read: "a 1 2" fails at count 0, "1 x 3" at count 1.
    const ExtractionCase cases[] = {
        {"1 2.5 -3", -1, nullptr, {1, 2.5f, -3}},
        {"  4\n5\t6", -1, nullptr, {4, 5, 6}},
        {"1 2", 2, "Incomplete vector extraction", {1, 2, 9}},
        {"1 x 3", 1, "Incomplete vector extraction", {1, 9, 9}},
        {"a 1 2", 0, "Extraction exception.", {9, 9, 9}},
        {"", 0, "Extraction exception.", {9, 9, 9}},
    };
    for (const ExtractionCase& c : cases) {
        SCOPED_TRACE(c.text);
        std::istringstream in(c.text);
        Vector<float, 3> v(9.0f);
        if (c.count < 0) {
            EXPECT_NO_THROW(in >> v);
        } else {
            // Caught by hand because the count and the message are checked, not just the type.
            try {
                in >> v;
                ADD_FAILURE() << "no exception";
            } catch (const kyrx::ExtractionException& e) {
                EXPECT_EQ(e.getCount(), c.count);
                EXPECT_STREQ(e.what(), c.message);
            }
            // The exception does not clear the stream: its fail state stays set, and a caller who
            // goes on reading has to clear it.
            EXPECT_TRUE(in.fail());
        }
        expectComponents(v, {c.expected[0], c.expected[1], c.expected[2]});
    }
}

TEST(Vector, StreamExtractionLeavesTheRestAndHonoursFlags)
{
    std::istringstream four("1 2 3 4");
    Vector<double, 3> v;
    four >> v;
    expectComponents(v, {1.0, 2.0, 3.0});
    double rest = 0;
    four >> rest;
    EXPECT_EQ(rest, 4.0);

    // Several vectors read one after the other from one stream.
    std::istringstream pairs("0.5 1 1.5 2");
    Vector<float, 2> a, b;
    pairs >> a >> b;
    expectComponents(b, {1.5f, 2.0f});

    // Without skipws the blank before the second number stops the reading.
    std::istringstream noSkip("1 2 3");
    noSkip >> std::noskipws;
    // One component more than the text holds, but the read already ends at the first blank, so the
    // count is 1 and not 3.
    Vector<float, 4> w;
    try {
        noSkip >> w;
        ADD_FAILURE() << "no exception";
    } catch (const kyrx::ExtractionException& e) {
        EXPECT_EQ(e.getCount(), 1);
    }

    // The stream's base flags apply too (hex integers).
    std::istringstream hex("10 ff");
    hex >> std::hex;
    Vector<int, 2> iv;
    hex >> iv;
    // In base 16, "10" is 16 and "ff" is 15 * 16 + 15 = 255.
    expectComponents(iv, {16, 255});
}

TEST(Polygon, HoldsRingsAsGiven)
{
    kyrx::Polygon<Point<double>> polygon;
    EXPECT_TRUE(polygon.outer.empty());
    EXPECT_TRUE(polygon.inner.empty());
    polygon.outer = {Point<double>(0, 0, 0), Point<double>(1, 0, 0), Point<double>(0, 1, 0),
                     Point<double>(0, 0, 0)};
    polygon.inner.push_back({Point<double>(0.1, 0.1, 0)});
    kyrx::Polygon<Point<double>> copy = polygon;
    EXPECT_EQ(copy.outer.size(), 4u); // the closing point is kept
    // An assertion, because the next line indexes the first inner ring.
    ASSERT_EQ(copy.inner.size(), 1u);
    EXPECT_EQ(copy.inner[0][0], Point<double>(0.1, 0.1, 0));
}

TEST(NullDeleter, SharedPointerDoesNotOwn)
{
    // The pointer refers to a stack object. The default deleter would call delete on it when view
    // goes out of scope, which is undefined behaviour.
    int owned = 42;
    {
        boost::shared_ptr<int> view(&owned, kyrx::NullDeleter());
        EXPECT_EQ(*view, 42);
    }
    EXPECT_EQ(owned, 42); // still alive, and no double free on the stack object
}
