#ifndef KYRX_OGR_POINT_H
#define KYRX_OGR_POINT_H

#include "kyrx/math/Point.h"
#include "kyrx/ogr/Geometry.h"

#include <boost/shared_ptr.hpp>

class OGRMultiPoint;
class OGRPoint;

namespace kyrx {
namespace ogr {

/// View of a point geometry. The default view owns a point of its own at
/// (0, 0). Coordinates of a view that converts to false are NaN.
class Point : public Geometry {
public:
    Point();
    Point(const Geometry& geometry);
    /// The member at that index of a multipoint, which becomes the owner.
    Point(const boost::shared_ptr<OGRMultiPoint>& multipoint, int index);

    explicit operator bool() const { return static_cast<bool>(point_); }

    double getX() const;
    double getY() const;
    double getZ() const;
    /// (x, y, z); invalid for a view that converts to false.
    operator kyrx::Point<double>() const;

private:
    friend class LineString;
    boost::shared_ptr<OGRPoint> point_;
};

} // namespace ogr
} // namespace kyrx

#endif
