/*
 * Evaluates a single-precision spline over the caller's array, solving for the second derivatives
 * only when dirty is set and the knots are ready.
 */
#include "engine/pose/ForwardCubicSpline.h"

#include "engine/pose/ClampedSpline.h"

#include <cmath>

ForwardCubicSpline::ForwardCubicSpline(const float* v, int n)
{
    setControlPoints(v, n);
}

void ForwardCubicSpline::recalculate2ndDerivative()
{
    if (!ready()) return;
    ClampedSpline::unitSecondDerivatives<float, float>(differences.data(), second.data(), count);
    dirty = false;
}

bool ForwardCubicSpline::interpolateAt(float x, float& out)
{
    if (!ready() || std::isnan(x)) return false;
    if (dirty) recalculate2ndDerivative();
    const float lo = std::floor(x), hi = std::ceil(x);
    if (lo < 0 || hi >= static_cast<float>(count)) return false;
    const int l = static_cast<int>(lo), h = static_cast<int>(hi);
    // At a whole x both weights in unitValue would be 0, so the knot's own value is returned.
    if (l == h) {
        out = values[l];
        return true;
    }
    out = ClampedSpline::unitValue<float, float>(values, second.data(), l, h, x);
    return true;
}
