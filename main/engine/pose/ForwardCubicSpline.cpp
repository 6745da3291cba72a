#include "engine/pose/ForwardCubicSpline.h"

#include "engine/pose/ClampedSpline.h"

#include <cmath>

ForwardCubicSpline::ForwardCubicSpline(const float* v, int n) : values(nullptr), count(-1), dirty(false)
{
    setControlPoints(v, n);
}

void ForwardCubicSpline::setControlPoints(const float* v, int n)
{
    count = n;
    values = v;
    if (!v || n <= 0) return;
    differences.assign(static_cast<size_t>(n), 0.0f);
    second.assign(static_cast<size_t>(n), 0.0f);
    for (int i = 1; i < n; ++i) differences[i] = v[i] - v[i - 1];
    dirty = true;
}

void ForwardCubicSpline::pointUpdated(int i)
{
    if (!values || i < 0 || i >= count) return;
    if (i > 0) differences[i] = values[i] - values[i - 1];
    if (i < count - 1) differences[i + 1] = values[i + 1] - values[i];
    dirty = true;
}

void ForwardCubicSpline::recalculate2ndDerivative()
{
    if (!values || count <= 0) return;
    ClampedSpline::unitSecondDerivatives<float, float>(differences.data(), second.data(), count);
    dirty = false;
}

bool ForwardCubicSpline::interpolateAt(float x, float& out)
{
    if (!values || count <= 0 || std::isnan(x)) return false;
    if (dirty) recalculate2ndDerivative();
    const float lo = std::floor(x), hi = std::ceil(x);
    if (lo < 0 || hi >= static_cast<float>(count)) return false;
    const int l = static_cast<int>(lo), h = static_cast<int>(hi);
    if (l == h) {
        out = values[l];
        return true;
    }
    out = ClampedSpline::unitValue<float, float>(values, second.data(), l, h, x);
    return true;
}
