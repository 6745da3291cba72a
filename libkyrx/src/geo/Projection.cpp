/*
 * Converts points between two spatial references through a pair of OGR transformations, one for
 * each direction, made together in the constructor. The public calls end in convert or invert,
 * which exchange the latitude-first order of the callers with the x, y order given to OGR. Both
 * turn a failure into an invalid value instead of throwing.
 */
#include "kyrx/geo/Projection.h"

#include <cmath>

namespace kyrx {
namespace geo {

Projection::Projection(const std::string& proj4) : definition_(proj4)
{
    ogr::SpatialReference source;
    source.SetWellKnownGeogCS("WGS84");
    ogr::SpatialReference target;
    target.importFromProj4(proj4);
    forward_ = ogr::CoordinateTransformation(source, target);
    inverse_ = ogr::CoordinateTransformation(target, source);
}

Projection::Projection(const ogr::SpatialReference& source, const ogr::SpatialReference& target)
    : forward_(source, target), inverse_(target, source)
{
}

namespace {

bool TransformOne(ogr::CoordinateTransformation const& transformation, bool quiet, double* x, double* y, double* z)
{
    return quiet ? transformation.TransformQuietly(1, x, y, z) : transformation.Transform(1, x, y, z);
}

} // namespace

Point<double> Projection::operator()(double a, double b, double z) const { return convert(a, b, z, false); }

Point<double> Projection::quietly(double a, double b, double z) const { return convert(a, b, z, true); }

Point<double> Projection::convert(double a, double b, double z, bool quiet) const
{
    double x = b;
    double y = a;
    // Reported success is not enough: an infinite or NaN coordinate counts as a failure too.
    if (!TransformOne(forward_, quiet, &x, &y, &z) || !std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z))
        return Point<double>::Invalid();
    return Point<double>(x, y, z);
}

Point<double> Projection::operator()(const Point<double>& p) const
{
    // convert swaps its first two arguments, so they are passed swapped here and p's x and y
    // arrive in their own places.
    return (*this)(p[1], p[0], p[2]);
}

Position<double> Projection::inverse(double x, double y) const { return invert(x, y, false); }

Position<double> Projection::inverseQuietly(double x, double y) const { return invert(x, y, true); }

Position<double> Projection::invert(double x, double y, bool quiet) const
{
    if (!TransformOne(inverse_, quiet, &x, &y, nullptr) || !std::isfinite(x) || !std::isfinite(y))
        return Position<double>();
    return Position<double>(y, x);
}

int UTMZone(double longitude)
{
    double zone = std::ceil((longitude + 180.0) / 6.0);
    // Written as a negation so that NaN, which fails the comparison, gives 1 as well; -180 gives
    // ceil(0) = 0 and also ends here.
    if (!(zone > 0.0))
        return 1;
    if (zone > 60.0)
        return 60;
    return static_cast<int>(zone);
}

Projection UTMProjection(int zone, bool north)
{
    std::string text = "+proj=utm +ellps=WGS84 +zone=" + std::to_string(zone);
    if (!north)
        text += " +south";
    return Projection(text);
}

} // namespace geo
} // namespace kyrx
