#ifndef KYRX_ENGINE_CUBICSPLINE_H
#define KYRX_ENGINE_CUBICSPLINE_H

#include "kyrx/math/Point.h"

#include <vector>

/// A cubic spline through 3-D control points, parameterised by the control
/// point index (point i at parameter i), with first derivative 0 at the
/// first and last point. The second derivatives are recomputed at the
/// first evaluation after a change.
class CubicSpline {
public:
    explicit CubicSpline(const std::vector<kyrx::Point<double>>& points);

    void setControlPoints(const std::vector<kyrx::Point<double>>& points);
    /// The caller changed control point i in place (through getControlPoints).
    void pointUpdated(unsigned int i);
    void recalculate2ndDerivative();
    /// The point at parameter u; false outside 0 .. n-1, for an empty
    /// spline, or when out holds a NaN coordinate on entry.
    bool interpolateAt(double u, kyrx::Point<double>& out);
    /// Fills every element of out with points evenly spaced along the
    /// parameter, from the first point to one step short of the last; true
    /// only when every sample succeeded.
    bool resample(std::vector<kyrx::Point<double>>& out);

    std::vector<kyrx::Point<double>>& getControlPoints() { return points; }
    const std::vector<kyrx::Point<double>>& getSecondDerivatives() const { return second; }
    bool isStale() const { return stale; }

private:
    std::vector<kyrx::Point<double>> points;
    std::vector<kyrx::Point<double>> differences;
    std::vector<kyrx::Point<double>> second;
    bool stale;
};

#endif
