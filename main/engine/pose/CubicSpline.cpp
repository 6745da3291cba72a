/*
 * Evaluates a spline through 3-D points in two stages: a change refreshes the differences between
 * neighbours and sets stale, and the next interpolateAt solves for the second derivatives before
 * it blends the two surrounding points. A caller that writes through getControlPoints must call
 * pointUpdated, or the old derivatives stay in use.
 */
#include "engine/pose/CubicSpline.h"

#include "engine/pose/ClampedSpline.h"

#include <cmath>

CubicSpline::CubicSpline(const std::vector<kyrx::Point<double>>& p) : stale(false)
{
    setControlPoints(p);
}

void CubicSpline::setControlPoints(const std::vector<kyrx::Point<double>>& p)
{
    points = p;
    if (points.empty()) return;
    const size_t n = points.size();
    differences.assign(n, kyrx::Point<double>());
    second.assign(n, kyrx::Point<double>());
    for (size_t i = 1; i < n; ++i) differences[i] = points[i] - points[i - 1];
    stale = true;
}

void CubicSpline::pointUpdated(unsigned int i)
{
    const size_t n = points.size();
    if (i >= n || differences.size() != n) return;
    // Point i ends one difference and starts the next, so both change.
    if (i > 0) differences[i] = points[i] - points[i - 1];
    if (i + 1 < n) differences[i + 1] = points[i + 1] - points[i];
    stale = true;
}

void CubicSpline::recalculate2ndDerivative()
{
    const int n = static_cast<int>(points.size());
    if (n > 0) ClampedSpline::unitSecondDerivatives<double, kyrx::Point<double>>(differences.data(), second.data(), n);
    stale = false;
}

bool CubicSpline::interpolateAt(double u, kyrx::Point<double>& out)
{
    if (stale) recalculate2ndDerivative();
    if (!out.IsValid() || std::isnan(u)) return false;
    const int n = static_cast<int>(points.size());
    const double lo = std::floor(u), hi = std::ceil(u);
    if (u < 0 || hi >= n) return false;
    const int i0 = static_cast<int>(lo), i1 = static_cast<int>(hi);
    // unitValue needs lo < hi; at a whole u both its weights would be 0.
    if (i0 == i1) {
        out = points[i0];
        return true;
    }
    out = ClampedSpline::unitValue<double, kyrx::Point<double>>(points.data(), second.data(), i0, i1, u);
    return true;
}

bool CubicSpline::resample(std::vector<kyrx::Point<double>>& out)
{
    if (out.empty()) return true;
    const unsigned m = static_cast<unsigned>(out.size());
    // 5 points and 4 samples give a step of 1: parameters 0, 1, 2 and 3, not 4.
    const float step = static_cast<float>(static_cast<int>(points.size()) - 1) / static_cast<float>(m);
    bool all = true;
    for (unsigned i = 0; i < m; ++i)
        if (!interpolateAt(static_cast<float>(i) * step, out[i])) all = false;
    return all;
}
