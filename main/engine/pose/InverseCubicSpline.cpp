/*
 * Looks up the fractional index for an attribute value by bracketing it between knots and
 * evaluating there, with second derivatives rebuilt only when a lookup finds them dirty.
 */
#include "engine/pose/InverseCubicSpline.h"

#include "engine/pose/ClampedSpline.h"

#include <cmath>

InverseCubicSpline::InverseCubicSpline(const float* v, int n)
{
    setControlPoints(v, n);
}

void InverseCubicSpline::setControlPoints(const float* v, int n)
{
    SplineKnots::setControlPoints(v, n);
    // A bracket kept from a longer array could point past the end of the new one.
    bracketLow = 0;
    bracketHigh = 1;
}

void InverseCubicSpline::recalculate2ndDerivative()
{
    if (!ready()) return;
    ClampedSpline::indexSecondDerivatives<float>(differences.data(), second.data(), count);
    dirty = false;
}

bool InverseCubicSpline::interpolateAt(float v, float& out)
{
    // NaN needs its own test, since both range comparisons below are false for it.
    if (!ready() || std::isnan(v)) return false;
    if (dirty) recalculate2ndDerivative();
    if (v < values[0] || v > values[count - 1]) return false;
    ClampedSpline::hunt<float>(values, count, bracketLow, bracketHigh, v);
    out = ClampedSpline::indexValue<float>(values, second.data(), bracketLow, bracketHigh, v);
    return true;
}
