#ifndef KYRX_OGR_CURVE_H
#define KYRX_OGR_CURVE_H

#include "kyrx/ogr/Geometry.h"

#include <boost/pointer_cast.hpp>
#include <boost/shared_ptr.hpp>

#include <ogr_geometry.h>

namespace kyrx {
namespace ogr {

/// View of a curve (line strings and rings among them).
class Curve : public Geometry {
public:
    Curve() = default;
    Curve(const Geometry& geometry)
        : Geometry(geometry), curve_(boost::dynamic_pointer_cast<OGRCurve>(geometry_))
    {
    }

    explicit operator bool() const { return static_cast<bool>(curve_); }

private:
    boost::shared_ptr<OGRCurve> curve_;
};

} // namespace ogr
} // namespace kyrx

#endif
