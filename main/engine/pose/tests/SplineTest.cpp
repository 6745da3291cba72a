/*
 * Compares cubic splines that are flat at both ends with the reference from scipyClamped, then
 * checks their ends, very short inputs and changed values. The equations in ClampedSpline come
 * first: second derivatives are worked out from the differences between neighbours, and a value is
 * then read between two bracketing knots. ForwardCubicSpline goes from an index to a float value,
 * InverseCubicSpline from a value back to an index, and CubicSpline from an index to a point in
 * space. After a value is changed in place, pointUpdated must be called before the next
 * interpolation.
 */
#include "engine/pose/ClampedSpline.h"
#include "engine/pose/CubicSpline.h"
#include "engine/pose/ForwardCubicSpline.h"
#include "engine/pose/InverseCubicSpline.h"

#include "testsupport/ClampedSplineReference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// Both ends are included, so count must be at least 2. Multiplying before dividing lets the last
// point hit the end exactly, as in 8 * 999 / 999 = 8; a point just past it would be refused by
// interpolateAt.
std::vector<double> evenly(double from, double to, int count)
{
    std::vector<double> points;
    for (int i = 0; i < count; ++i) points.push_back(from + (to - from) * i / (count - 1));
    return points;
}

std::vector<double> indexes(size_t n)
{
    std::vector<double> knots;
    for (size_t i = 0; i < n; ++i) knots.push_back(static_cast<double>(i));
    return knots;
}

const std::vector<double> someValues = {0.5, 2.0, -1.25, 3.0, 3.5, 0.0, -2.0, 1.0, 4.25};
// Increasing, unevenly spaced: the times of the samples of an animal's track.
const std::vector<double> unevenKnots = {0.0, 0.4, 2.5, 3.0, 7.75, 8.0, 11.5, 20.0};

TEST(ClampedSplineEquations, UnitSpacingAgreesWithSciPyInDoublePrecision)
{
    const int n = static_cast<int>(someValues.size());
    std::vector<double> d(someValues.size(), 0.0), m(someValues.size());
    // d[i] is the step from the value before, 2.0 - 0.5 = 1.5 for i = 1; d[0] has no predecessor
    // and stays 0.
    for (int i = 1; i < n; ++i) d[i] = someValues[i] - someValues[i - 1];
    ClampedSpline::unitSecondDerivatives<double, double>(d.data(), m.data(), n);
    const std::vector<double> points = evenly(0, n - 1, 1000);
    const std::vector<double> expected = scipyClamped(indexes(someValues.size()), someValues, points);
    ASSERT_EQ(expected.size(), points.size());
    for (size_t k = 0; k < points.size(); ++k) {
        const double x = points[k];
        const int lo = static_cast<int>(std::floor(x)), hi = static_cast<int>(std::ceil(x));
        // At a whole x, here 0 and 8, floor and ceil meet and the bracket has no width, so the
        // value itself is taken.
        const double value = lo == hi ? someValues[lo] : ClampedSpline::unitValue<double, double>(someValues.data(), m.data(), lo, hi, x);
        EXPECT_NEAR(value, expected[k], 1e-9) << "at " << x;
    }
}

TEST(ClampedSplineEquations, UnevenKnotsOfTheIndexAgreeWithSciPyInDoublePrecision)
{
    const int n = static_cast<int>(unevenKnots.size());
    std::vector<double> d(unevenKnots.size(), 0.0), y2(unevenKnots.size());
    // Here the knots are the x values and their indexes the y values, so the differences are the
    // uneven widths of the intervals, while y rises by 1 across each.
    for (int i = 1; i < n; ++i) d[i] = unevenKnots[i] - unevenKnots[i - 1];
    ClampedSpline::indexSecondDerivatives<double>(d.data(), y2.data(), n);
    const std::vector<double> points = evenly(unevenKnots.front(), unevenKnots.back(), 1000);
    const std::vector<double> expected = scipyClamped(unevenKnots, indexes(unevenKnots.size()), points);
    ASSERT_EQ(expected.size(), points.size());
    int low = 0, high = 1;
    for (size_t k = 0; k < points.size(); ++k) {
        ClampedSpline::hunt<double>(unevenKnots.data(), n, low, high, points[k]);
        const double index = ClampedSpline::indexValue<double>(unevenKnots.data(), y2.data(), low, high, points[k]);
        EXPECT_NEAR(index, expected[k], 1e-9) << "at " << points[k];
    }
}

TEST(CubicSpline, ThreeDimensionalSplineAgreesWithSciPyPerCoordinate)
{
    std::vector<kyrx::Point<double>> control;
    for (size_t i = 0; i < someValues.size(); ++i)
        control.emplace_back(someValues[i], std::sin(0.7 * i) * 10, 100.0 + 3.0 * i * i);
    CubicSpline spline(control);
    const std::vector<double> points = evenly(0, static_cast<double>(control.size() - 1), 1000);
    for (int axis = 0; axis < 3; ++axis) {
        std::vector<double> values;
        for (const auto& p : control) values.push_back(p[axis]);
        const std::vector<double> expected = scipyClamped(indexes(control.size()), values, points);
        ASSERT_EQ(expected.size(), points.size());
        for (size_t k = 0; k < points.size(); ++k) {
            kyrx::Point<double> out(0, 0, 0);
            ASSERT_TRUE(spline.interpolateAt(points[k], out));
            EXPECT_NEAR(out[axis], expected[k], 1e-9) << "axis " << axis << " at " << points[k];
        }
    }
}

TEST(ForwardCubicSpline, SinglePrecisionSplinesFollowSciPyToFloatRounding)
{
    std::vector<float> values(someValues.begin(), someValues.end());
    ForwardCubicSpline forward(values.data(), static_cast<int>(values.size()));
    const std::vector<double> points = evenly(0, values.size() - 1, 1000);
    const std::vector<double> expected = scipyClamped(indexes(values.size()), someValues, points);
    ASSERT_EQ(expected.size(), points.size());
    for (size_t k = 0; k < points.size(); ++k) {
        float out = 0;
        ASSERT_TRUE(forward.interpolateAt(static_cast<float>(points[k]), out));
        EXPECT_NEAR(out, expected[k], 2e-5) << "at " << points[k];
    }

    // 0.4 has no exact float, so these knots already differ a little from the reference; the
    // tolerance is 2e-5 instead of 1e-9 for such rounding.
    std::vector<float> knots(unevenKnots.begin(), unevenKnots.end());
    InverseCubicSpline inverse(knots.data(), static_cast<int>(knots.size()));
    const std::vector<double> times = evenly(unevenKnots.front(), unevenKnots.back(), 1000);
    const std::vector<double> index = scipyClamped(unevenKnots, indexes(knots.size()), times);
    ASSERT_EQ(index.size(), times.size());
    for (size_t k = 0; k < times.size(); ++k) {
        float out = 0;
        ASSERT_TRUE(inverse.interpolateAt(static_cast<float>(times[k]), out));
        EXPECT_NEAR(out, index[k], 2e-5) << "at " << times[k];
    }
}

TEST(ForwardCubicSpline, KnotsEndsAndChangedValues)
{
    float squares[] = {0, 1, 4, 9};
    ForwardCubicSpline spline(squares, 4);
    float out = -1;
    struct Case {
        float x;
        bool answers;
        float value;
    };
    // The range includes both ends, 0 and 3. Beyond it there is no extrapolation: the call returns
    // false, and the value in the table is not compared.
    for (const Case& c : {Case{2, true, 4}, Case{3, true, 9}, Case{0, true, 0}, Case{3.5f, false, 0}, Case{-0.1f, false, 0}}) {
        EXPECT_EQ(spline.interpolateAt(c.x, out), c.answers) << c.x;
        if (c.answers) {
            EXPECT_EQ(out, c.value) << c.x;
        }
    }

    // With flat ends and values 0 and 1 the curve is 3x^2 - 2x^3: at 0.25 that is 0.1875 - 0.03125
    // = 0.15625. Its second derivative 6 - 12x gives 6 and -6 at the ends.
    float two[] = {0, 1};
    ForwardCubicSpline line(two, 2);
    ASSERT_TRUE(line.interpolateAt(0.25f, out));
    EXPECT_FLOAT_EQ(out, 0.15625f);
    ASSERT_TRUE(line.interpolateAt(0.5f, out));
    EXPECT_FLOAT_EQ(out, 0.5f);
    EXPECT_FLOAT_EQ(line.getSecondDerivatives()[0], 6);
    EXPECT_FLOAT_EQ(line.getSecondDerivatives()[1], -6);

    // A value changed in place and announced gives what a new spline gives.
    squares[2] = 7;
    // Only the index is passed, so the spline reads the new 7 from the caller's array, which must
    // therefore outlive it.
    spline.pointUpdated(2);
    ForwardCubicSpline fresh(squares, 4);
    float a = 0, b = 0;
    for (float x : {0.3f, 1.5f, 2.25f, 2.9f}) {
        ASSERT_TRUE(spline.interpolateAt(x, a));
        ASSERT_TRUE(fresh.interpolateAt(x, b));
        EXPECT_EQ(a, b) << x;
    }

    // One value can only be asked for at its own index; none at all, never.
    float one[] = {5};
    ForwardCubicSpline single(one, 1);
    EXPECT_TRUE(single.interpolateAt(0, out));
    EXPECT_EQ(out, 5);
    EXPECT_FALSE(single.interpolateAt(0.5f, out));
    ForwardCubicSpline none(nullptr, 3);
    EXPECT_FALSE(none.interpolateAt(1, out));
}

TEST(InverseCubicSpline, IndexesOfValuesAndTheBracketFollowsTheValue)
{
    float even[] = {0, 10, 20, 30};
    InverseCubicSpline spline(even, 4);
    float out = -1;
    ASSERT_TRUE(spline.interpolateAt(20, out));
    EXPECT_FLOAT_EQ(out, 2);
    ASSERT_TRUE(spline.interpolateAt(30, out));
    EXPECT_FLOAT_EQ(out, 3);
    EXPECT_EQ(spline.bracketLow, 3); // the bracket collapses onto the last knot
    ASSERT_TRUE(spline.interpolateAt(15, out));
    EXPECT_FLOAT_EQ(out, 1.5f);
    ASSERT_TRUE(spline.interpolateAt(5, out));
    // A straight line would give 0.5. With second derivatives 3.6 and -1.2 per squared knot step
    // at the first two knots, the middle is 0.5 - (3.6 - 1.2) / 16 = 0.35.
    EXPECT_NEAR(out, 0.35, 0.01); // the slope at the first knot is 0
    EXPECT_FALSE(spline.interpolateAt(31, out));
    EXPECT_FALSE(spline.interpolateAt(-1, out));

    float uneven[] = {0, 10, 30};
    InverseCubicSpline three(uneven, 3);
    ASSERT_TRUE(three.interpolateAt(10, out));
    EXPECT_FLOAT_EQ(out, 1);
    float previous = -1;
    // Steps of 0.5 are exact in float, so 30 itself is reached; starting previous at -1 lets the
    // index 0 pass.
    for (float v = 0; v <= 30; v += 0.5f) {
        ASSERT_TRUE(three.interpolateAt(v, out));
        EXPECT_GT(out, previous) << v;
        previous = out;
    }

    // Played forward, each value is found next to the bracket of the one
    // before: the bracket moves by at most one knot per step.
    std::vector<float> times;
    for (int i = 0; i < 1000; ++i) times.push_back(i * 1.5f);
    InverseCubicSpline track(times.data(), static_cast<int>(times.size()));
    int lastLow = 0;
    // Steps of 0.7 are shorter than the 1.5 between knots, so a step cannot skip an interval.
    // Stopping before the last knot keeps the bracket from collapsing, so its width stays 1.
    for (float t = 0; t < times.back(); t += 0.7f) {
        ASSERT_TRUE(track.interpolateAt(t, out));
        EXPECT_EQ(track.bracketHigh - track.bracketLow, 1);
        EXPECT_LE(track.bracketLow - lastLow, 1) << t;
        EXPECT_GE(track.bracketLow, lastLow) << t;
        lastLow = track.bracketLow;
    }

    // A bracket beyond the data (as after the data shrank) is not trusted.
    float one[] = {7};
    InverseCubicSpline single(one, 1);
    ASSERT_TRUE(single.interpolateAt(7, out));
    EXPECT_FLOAT_EQ(out, 0);
}

TEST(CubicSpline, EndsResamplingAndChangedPoints)
{
    CubicSpline two({{0, 0, 0}, {1, 0, 0}});
    kyrx::Point<double> out(0, 0, 0);
    ASSERT_TRUE(two.interpolateAt(0.5, out));
    EXPECT_DOUBLE_EQ(out[0], 0.5);
    ASSERT_TRUE(two.interpolateAt(0.25, out));
    EXPECT_DOUBLE_EQ(out[0], 0.15625);
    EXPECT_DOUBLE_EQ(two.getSecondDerivatives()[0][0], 6);
    EXPECT_DOUBLE_EQ(two.getSecondDerivatives()[1][0], -6);
    ASSERT_TRUE(two.interpolateAt(1.0, out));
    EXPECT_EQ(out, kyrx::Point<double>(1, 0, 0));
    EXPECT_FALSE(two.interpolateAt(1.01, out));
    EXPECT_FALSE(two.interpolateAt(-0.01, out));
    // The point passed in is read as well as written: an invalid one makes the call fail even at
    // 0.5, which was answered above.
    kyrx::Point<double> invalid = kyrx::Point<double>::Invalid();
    EXPECT_FALSE(two.interpolateAt(0.5, invalid));

    CubicSpline three({{0, 0, 0}, {2, 1, 0}, {4, 0, 1}});
    std::vector<kyrx::Point<double>> samples(4, kyrx::Point<double>(0, 0, 0));
    ASSERT_TRUE(three.resample(samples));
    // Three points span 0 to 2, and four samples advance by 2 / 4 = 0.5, so the last control point
    // is not sampled.
    const double us[] = {0, 0.5, 1, 1.5};
    for (int i = 0; i < 4; ++i) {
        kyrx::Point<double> p(0, 0, 0);
        ASSERT_TRUE(three.interpolateAt(us[i], p));
        EXPECT_EQ(samples[i], p) << i;
    }

    three.getControlPoints()[1] = kyrx::Point<double>(2, 5, -1);
    // Writing through the reference does not tell the spline, and pointUpdated brings the second
    // derivatives in line; the result must equal a rebuilt spline exactly, not nearly.
    three.pointUpdated(1);
    CubicSpline rebuilt({{0, 0, 0}, {2, 5, -1}, {4, 0, 1}});
    for (double u : {0.2, 0.9, 1.7}) {
        kyrx::Point<double> a(0, 0, 0), b(0, 0, 0);
        ASSERT_TRUE(three.interpolateAt(u, a));
        ASSERT_TRUE(rebuilt.interpolateAt(u, b));
        EXPECT_EQ(a, b) << u;
    }

    // Without points not even 0 is in range, and resample fails although room for two samples is
    // ready.
    CubicSpline empty({});
    EXPECT_FALSE(empty.interpolateAt(0, out));
    std::vector<kyrx::Point<double>> none(2, kyrx::Point<double>(0, 0, 0));
    EXPECT_FALSE(empty.resample(none));
}

} // namespace
