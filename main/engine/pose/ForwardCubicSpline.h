#ifndef KYRX_ENGINE_FORWARDCUBICSPLINE_H
#define KYRX_ENGINE_FORWARDCUBICSPLINE_H

#include "engine/pose/SplineKnots.h"

/// The value of a float attribute at a fractional point index: a cubic
/// spline through the values at the indexes 0, 1, 2, … with first
/// derivative 0 at both ends, in single precision. It keeps a pointer into
/// the caller's array, which the caller hands again whenever it reallocates
/// or resizes it; the second derivatives are recomputed when a value is
/// asked for after a change.
class ForwardCubicSpline : public SplineKnots {
public:
    ForwardCubicSpline(const float* values, int n);

    void recalculate2ndDerivative();
    /// The value at x; false when x lies outside 0 .. n-1.
    bool interpolateAt(float x, float& out);
};

#endif
