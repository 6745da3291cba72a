#!/usr/bin/env python3
"""Reference velocities of a current model for the current layer tests.

Arguments: a classic netCDF model file, the layer's sigma index (-1 for a
model without levels) and the grid's origin x and y. Reads points from
standard input, one "x y time" line each, and writes for each point the
line "u v" of SciPy's RegularGridInterpolator (linear, over time, row and
column) on the file's grids, with every value of exactly -999 read as 0,
or "none" where the point lies outside the grid or the time range; 17
significant digits.
"""
import sys

try:
    import numpy
    from scipy.interpolate import RegularGridInterpolator
    from scipy.io import netcdf_file
except ImportError as error:
    sys.stderr.write("current_interpolation.py needs SciPy (Debian package python3-scipy): %s\n" % error)
    sys.exit(3)

path, index, x0, y0 = sys.argv[1], int(sys.argv[2]), float(sys.argv[3]), float(sys.argv[4])
f = netcdf_file(path, "r", mmap=False)
cell = float(f.cellsize)
times = numpy.array(f.variables["time"][:], dtype=float)


def grid(name):
    g = numpy.array(f.variables[name][:], dtype=numpy.float32)
    if index >= 0:
        g = g[:, index]
    g[g == numpy.float32(-999)] = 0
    return g.astype(float)


u, v = grid("u"), grid("v")
rows = numpy.arange(u.shape[1]) * cell
cols = numpy.arange(u.shape[2]) * cell
iu = RegularGridInterpolator((times, rows, cols), u, bounds_error=False, fill_value=numpy.nan)
iv = RegularGridInterpolator((times, rows, cols), v, bounds_error=False, fill_value=numpy.nan)
for line in sys.stdin.read().splitlines():
    x, y, t = (float(w) for w in line.split())
    p = [(t, y - y0, x - x0)]
    a, b = iu(p)[0], iv(p)[0]
    print("none" if numpy.isnan(a) else "%.17g %.17g" % (a, b))
