#ifndef KYRX_SCENE_GEOORIGIN_H
#define KYRX_SCENE_GEOORIGIN_H

#include "kyrx/math/Point.h"

namespace kyrx {

/// An origin on the Earth: latitude and longitude in degrees, height in
/// metres on WGS84.
class GeoOrigin {
public:
    GeoOrigin() = default;
    explicit GeoOrigin(Point<double> const& coords) : geoCoords(coords) {}
    virtual ~GeoOrigin();

    virtual Point<double> getGeoCoords() const { return geoCoords; }

private:
    Point<double> geoCoords;
};

} // namespace kyrx

#endif
