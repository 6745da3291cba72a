#ifndef KYRX_OGR_POLYGON_H
#define KYRX_OGR_POLYGON_H

#include "kyrx/math/Point.h"
#include "kyrx/math/Polygon.h"
#include "kyrx/ogr/LinearRing.h"

#include <boost/shared_ptr.hpp>

class OGRPolygon;

namespace kyrx {
namespace ogr {

/// View of a polygon. Its rings are views that keep the same owner.
class Polygon : public Geometry {
public:
    Polygon() = default;
    Polygon(const Geometry& geometry);

    explicit operator bool() const { return static_cast<bool>(polygon_); }

    LinearRing getExteriorRing() const;
    /// Converts to false for an index outside the interior rings.
    LinearRing getInteriorRing(int index) const;
    int getNumInteriorRings() const;

    /// Every ring counter-clockwise: clockwise rings are copied in reverse
    /// order, the others as stored (closing points included).
    operator kyrx::Polygon<kyrx::Point<double>>() const;

private:
    LinearRing ring(OGRLinearRing* ring) const;

    boost::shared_ptr<OGRPolygon> polygon_;
};

} // namespace ogr
} // namespace kyrx

#endif
