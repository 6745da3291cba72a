#ifndef KYRX_GEO_WGS84PROJECTION_H
#define KYRX_GEO_WGS84PROJECTION_H

#include "kyrx/geo/Projection.h"
#include "kyrx/math/Point.h"
#include "kyrx/ogr/SpatialReference.h"

#include <memory>

namespace kyrx {
namespace geo {

/// WGS84 latitudes and longitudes into one target reference, for callers
/// that place many points one at a time: the numbers of
/// Projection(WGS84, target) to the last bit. A target that is a UTM zone
/// on WGS84 (how a scene's projection is usually made) goes straight
/// through PROJ's pipeline for that zone, without GDAL's transformation
/// being made or called; any other target, and any point PROJ refuses,
/// goes through GDAL's transformation, which then also reports what it
/// refused. Copies share one pipeline; one object serves one thread.
class WGS84Projection {
public:
    WGS84Projection() = default;
    explicit WGS84Projection(const ogr::SpatialReference& target);

    /// (easting, northing, 0), or Point<double>::Invalid() for a point that
    /// cannot be converted or when there is no target.
    Point<double> operator()(double latitude, double longitude) const;
    /// The same, with nothing said of a point that cannot be converted.
    Point<double> quietly(double latitude, double longitude) const;
    /// The latitude and longitude of a target point (easting, northing),
    /// invalid where it has none or when there is no target.
    Position<double> inverse(double x, double y) const;
    /// The same, with nothing said of a point that cannot be converted.
    Position<double> inverseQuietly(double x, double y) const;

    /// Whether points take the pipeline of a UTM zone.
    bool direct() const { return static_cast<bool>(pipeline_); }
    explicit operator bool() const;

private:
    struct Pipeline;
    const Projection& general() const;
    Point<double> convert(double latitude, double longitude, bool quiet) const;
    Position<double> invert(double x, double y, bool quiet) const;

    ogr::SpatialReference target_;
    std::shared_ptr<Pipeline> pipeline_;
    /// GDAL's transformation, made when first needed.
    mutable std::shared_ptr<Projection> general_;
};

} // namespace geo
} // namespace kyrx

#endif
