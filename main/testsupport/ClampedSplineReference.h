#ifndef KYRX_TESTSUPPORT_CLAMPEDSPLINEREFERENCE_H
#define KYRX_TESTSUPPORT_CLAMPEDSPLINEREFERENCE_H

#include <vector>

/// SciPy's CubicSpline(bc_type='clamped') (first derivative 0 at both ends)
/// through (knots, values), evaluated at the points: the reference of the
/// spline tests, computed by clamped_spline.py beside this file with the
/// system's python3 and SciPy (Debian python3-scipy). Fails the running
/// test and answers nothing when the reference cannot be computed.
std::vector<double> scipyClamped(const std::vector<double>& knots, const std::vector<double>& values,
                                 const std::vector<double>& points);

#endif
