/*
 * Gives views of a polygon's rings and copies them into the library's own polygon type. Ring views
 * are tied to the polygon's count, while the copied points no longer depend on OGR.
 */
#include "kyrx/ogr/Polygon.h"

#include <ogr_geometry.h>

#include <boost/pointer_cast.hpp>

#include <algorithm>
#include <vector>

namespace kyrx {
namespace ogr {

namespace {

std::vector<kyrx::Point<double>> ringPoints(const LinearRing& ring)
{
    std::vector<kyrx::Point<double>> points;
    points.reserve(ring.size());
    for (LineString::const_iterator it = ring.begin(); it != ring.end(); ++it)
        points.push_back(*it);
    // Clockwise (0,0) (0,1) (1,1) (0,0) becomes (0,0) (1,1) (0,1) (0,0), still closed because its
    // first and last points are equal.
    if (ring.isClockwise())
        std::reverse(points.begin(), points.end());
    return points;
}

} // namespace

Polygon::Polygon(const Geometry& geometry)
    : Geometry(geometry), polygon_(boost::dynamic_pointer_cast<OGRPolygon>(geometry_))
{
}

LinearRing Polygon::ring(OGRLinearRing* ring) const
{
    // The ring lives inside the polygon: its view shares the polygon's
    // count, and so the polygon view's owner.
    if (!ring)
        return LinearRing();
    // Without polygon_ as owner the view would hold nothing alive, and the ring would dangle once
    // the polygon went.
    return LinearRing(Geometry(ring, polygon_));
}

LinearRing Polygon::getExteriorRing() const
{
    return polygon_ ? ring(polygon_->getExteriorRing()) : LinearRing();
}

LinearRing Polygon::getInteriorRing(int index) const
{
    if (!polygon_ || index < 0 || index >= polygon_->getNumInteriorRings())
        return LinearRing();
    return ring(polygon_->getInteriorRing(index));
}

int Polygon::getNumInteriorRings() const
{
    return polygon_ ? polygon_->getNumInteriorRings() : 0;
}

Polygon::operator kyrx::Polygon<kyrx::Point<double>>() const
{
    kyrx::Polygon<kyrx::Point<double>> result;
    LinearRing exterior = getExteriorRing();
    if (exterior)
        result.outer = ringPoints(exterior);
    const int count = getNumInteriorRings();
    for (int i = 0; i < count; ++i) {
        LinearRing interior = getInteriorRing(i);
        // A missing ring is skipped, so positions in inner can differ from OGR's ring indices.
        if (interior)
            result.inner.push_back(ringPoints(interior));
    }
    return result;
}

} // namespace ogr
} // namespace kyrx
