#include "engine/pose/InverseCubicSpline.h"

#include "engine/pose/ClampedSpline.h"

#include <cmath>

InverseCubicSpline::InverseCubicSpline(const float* v, int n)
    : bracketHigh(1), bracketLow(0), values(nullptr), count(-1), dirty(false)
{
    setControlPoints(v, n);
}

void InverseCubicSpline::setControlPoints(const float* v, int n)
{
    count = n;
    values = v;
    bracketLow = 0;
    bracketHigh = 1;
    if (!v || n <= 0) return;
    differences.assign(static_cast<size_t>(n), 0.0f);
    second.assign(static_cast<size_t>(n), 0.0f);
    for (int i = 1; i < n; ++i) differences[i] = v[i] - v[i - 1];
    dirty = true;
}

void InverseCubicSpline::pointUpdated(int i)
{
    if (!values || i < 0 || i >= count) return;
    if (i > 0) differences[i] = values[i] - values[i - 1];
    if (i < count - 1) differences[i + 1] = values[i + 1] - values[i];
    dirty = true;
}

void InverseCubicSpline::recalculate2ndDerivative()
{
    if (!values || count <= 0) return;
    ClampedSpline::indexSecondDerivatives<float>(differences.data(), second.data(), count);
    dirty = false;
}

bool InverseCubicSpline::interpolateAt(float v, float& out)
{
    if (!values || count <= 0 || std::isnan(v)) return false;
    if (dirty) recalculate2ndDerivative();
    if (v < values[0] || v > values[count - 1]) return false;
    ClampedSpline::hunt<float>(values, count, bracketLow, bracketHigh, v);
    out = ClampedSpline::indexValue<float>(values, second.data(), bracketLow, bracketHigh, v);
    return true;
}
