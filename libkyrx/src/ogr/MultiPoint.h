#ifndef KYRX_OGR_MULTIPOINT_H
#define KYRX_OGR_MULTIPOINT_H

#include "kyrx/ogr/DerivedGeometryCollection.h"
#include "kyrx/ogr/Point.h"

#include <ogr_geometry.h>

namespace kyrx {
namespace ogr {

/// View of a multipoint (S-57 soundings among them), iterated as Point views.
class MultiPoint : public DerivedGeometryCollection<Point, OGRMultiPoint> {
public:
    MultiPoint() = default;
    MultiPoint(const Geometry& geometry) : DerivedGeometryCollection<Point, OGRMultiPoint>(geometry) {}
};

} // namespace ogr
} // namespace kyrx

#endif
