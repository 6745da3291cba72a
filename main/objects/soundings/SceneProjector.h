#ifndef KYRX_SOUNDINGS_SCENEPROJECTOR_H
#define KYRX_SOUNDINGS_SCENEPROJECTOR_H

#include "kyrx/geo/Projection.h"
#include "kyrx/math/Point.h"
#include "kyrx/ogr/SpatialReference.h"

/// Projects geographic positions from an object's spatial reference into
/// the main scene's, keeping the projection until either reference changes
/// (positions arrive by the thousand, projections are slow to make).
class SceneProjector {
public:
    /// (easting, northing, 0) of (lat, lon) given in from; Invalid() when
    /// the position cannot be converted.
    kyrx::Point<double> operator()(const kyrx::ogr::SpatialReference& from, double lat, double lon);

private:
    kyrx::geo::Projection projection;
    const void* projectionFrom = nullptr;
    const void* projectionTo = nullptr;
};

#endif
