#ifndef KYRX_GEO_PROJECTION_H
#define KYRX_GEO_PROJECTION_H

#include "kyrx/geo/Position.h"
#include "kyrx/math/Point.h"
#include "kyrx/ogr/CoordinateTransformation.h"
#include "kyrx/ogr/SpatialReference.h"

#include <string>

namespace kyrx {
namespace geo {

/// A forward and an inverse transformation between two references, called
/// latitude (northing) first: projection(latitude, longitude, height) gives
/// (easting, northing, height). A point that cannot be converted, or any
/// call on a projection that converts to false, gives Point<double>::Invalid()
/// or a NaN Position.
class Projection {
public:
    Projection() = default;
    /// From geographic WGS84 to the system the PROJ.4 text defines.
    explicit Projection(const std::string& proj4);
    Projection(const ogr::SpatialReference& source, const ogr::SpatialReference& target);

    /// a is the source's y (latitude), b its x (longitude).
    Point<double> operator()(double a, double b, double z) const;
    /// p in the source's (x, y, z) order; nothing is swapped.
    Point<double> operator()(const Point<double>& p) const;
    /// As operator()(a, b, z), with whatever GDAL or PROJ would say of the
    /// point left unsaid: for callers that tell in words of their own what
    /// they could not convert.
    Point<double> quietly(double a, double b, double z) const;
    /// The target's (x, y) back to the source: (latitude, longitude).
    Position<double> inverse(double x, double y) const;
    /// As inverse, with nothing said of a point that cannot be converted.
    Position<double> inverseQuietly(double x, double y) const;

    /// The PROJ.4 text the projection was built from; "" otherwise.
    const std::string& GetDefinition() const { return definition_; }

    explicit operator bool() const { return static_cast<bool>(forward_); }

private:
    /// The conversions, saying through GDAL what cannot be converted unless
    /// quiet.
    Point<double> convert(double a, double b, double z, bool quiet) const;
    Position<double> invert(double x, double y, bool quiet) const;

    ogr::CoordinateTransformation forward_;
    ogr::CoordinateTransformation inverse_;
    std::string definition_;
};

/// The UTM zone (1 to 60) of a longitude in degrees; a longitude on a zone
/// boundary belongs to the zone west of it.
int UTMZone(double longitude);

/// The WGS84 UTM projection of a zone, southern when north is false.
Projection UTMProjection(int zone, bool north);

} // namespace geo
} // namespace kyrx

#endif
