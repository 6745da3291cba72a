/*
 * Keeps the differences in step with the caller's array; second is only sized and zeroed, and
 * dirty marks it as outdated.
 */
#include "engine/pose/SplineKnots.h"

#include <cstddef>

void SplineKnots::setControlPoints(const float* v, int n)
{
    count = n;
    values = v;
    if (!ready()) return;
    differences.assign(static_cast<std::size_t>(n), 0.0f);
    second.assign(static_cast<std::size_t>(n), 0.0f);
    // differences[0] stays 0, having no predecessor.
    for (int i = 1; i < n; ++i) differences[i] = v[i] - v[i - 1];
    dirty = true;
}

void SplineKnots::pointUpdated(int i)
{
    if (!ready() || i < 0 || i >= count) return;
    // A value enters two differences: with 1, 4, 9 they are 3 and 5; changing 4 to 6 makes them 5
    // and 3.
    if (i > 0) differences[i] = values[i] - values[i - 1];
    if (i < count - 1) differences[i + 1] = values[i + 1] - values[i];
    dirty = true;
}
