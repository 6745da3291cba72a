#ifndef KYRX_ENGINE_INVERSECUBICSPLINE_H
#define KYRX_ENGINE_INVERSECUBICSPLINE_H

#include "engine/pose/SplineKnots.h"

/// The fractional point index at which an increasing float attribute (such
/// as time) takes a given value: a cubic spline whose knots are the values
/// and whose value at knot i is i, with first derivative 0 at both ends,
/// in single precision. The search starts from the bracket found last
/// (bracketLow, bracketHigh), so values that move slowly are found at once.
/// It keeps a pointer into the caller's array (see ForwardCubicSpline).
class InverseCubicSpline : public SplineKnots {
public:
    InverseCubicSpline(const float* values, int n);

    /// Takes new data; the bracket starts again at the first interval.
    void setControlPoints(const float* values, int n);
    void recalculate2ndDerivative();
    /// The index at value v; false when v lies outside the values.
    bool interpolateAt(float v, float& out);

    /// The knots of the interval found last; the interpolation support sets
    /// them before a search and reads them back after it.
    int bracketHigh = 1;
    int bracketLow = 0;
};

#endif
