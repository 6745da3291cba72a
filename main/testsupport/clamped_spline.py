#!/usr/bin/env python3
"""Reference values of clamped cubic splines for the pose spline tests.

Reads three lines from standard input: the knots, the values at the knots
and the points at which to evaluate, each a list of numbers separated by
blanks. Writes one value per line: SciPy's CubicSpline(bc_type='clamped')
(first derivative 0 at both ends) at each point, with 17 significant digits.
"""
import sys

try:
    import numpy
    from scipy.interpolate import CubicSpline
except ImportError as error:
    sys.stderr.write("clamped_spline.py needs SciPy (Debian package python3-scipy): %s\n" % error)
    sys.exit(3)

lines = sys.stdin.read().splitlines()
knots, values, points = (numpy.array([float(w) for w in line.split()]) for line in lines[:3])
spline = CubicSpline(knots, values, bc_type="clamped")
for v in spline(points):
    print("%.17g" % v)
