/*
 * Reads coordinates through a second pointer cast from geometry_, which shares its count and is
 * null for other geometry types.
 */
#include "kyrx/ogr/Point.h"

#include "kyrx/math/Numeric.h"

#include <ogr_geometry.h>

#include <boost/pointer_cast.hpp>

namespace kyrx {
namespace ogr {

Point::Point()
{
    // The view itself owns this point: geometry_ deletes it and owner_ stays empty.
    geometry_.reset(new OGRPoint(0.0, 0.0));
    point_ = boost::dynamic_pointer_cast<OGRPoint>(geometry_);
}

Point::Point(const Geometry& geometry)
    : Geometry(geometry), point_(boost::dynamic_pointer_cast<OGRPoint>(geometry_))
{
}

// Geometry checks the index; a bad one leaves the cast null, so coordinates read as NaN.
Point::Point(const boost::shared_ptr<OGRMultiPoint>& multipoint, int index)
    : Point(Geometry(boost::shared_ptr<OGRGeometryCollection>(multipoint), index))
{
}

double Point::getX() const
{
    return point_ ? point_->getX() : Nan<double>();
}

double Point::getY() const
{
    return point_ ? point_->getY() : Nan<double>();
}

double Point::getZ() const
{
    return point_ ? point_->getZ() : Nan<double>();
}

Point::operator kyrx::Point<double>() const
{
    if (!point_)
        return kyrx::Point<double>::Invalid();
    return kyrx::Point<double>(point_->getX(), point_->getY(), point_->getZ());
}

} // namespace ogr
} // namespace kyrx
