/*
 * Narrows a line string view to a ring by dynamic cast; a plain line string leaves ring_ null.
 */
#include "kyrx/ogr/LinearRing.h"

#include <ogr_geometry.h>

#include <boost/pointer_cast.hpp>

namespace kyrx {
namespace ogr {

LinearRing::LinearRing(const Geometry& geometry)
    : LineString(geometry), ring_(boost::dynamic_pointer_cast<OGRLinearRing>(geometry_))
{
}

bool LinearRing::isClockwise() const
{
    return ring_ && ring_->isClockwise() != 0;
}

} // namespace ogr
} // namespace kyrx
