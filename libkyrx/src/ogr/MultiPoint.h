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

    /// Copies the coordinates of every member, in order, into xs, ys and zs
    /// (size() values each; z is 0 for a member without height), without
    /// making a view per member. Answers size().
    int getPoints(double* xs, double* ys, double* zs) const
    {
        const int n = size();
        for (int i = 0; i < n; ++i) {
            const OGRPoint* p = derived_->getGeometryRef(i);
            xs[i] = p->getX();
            ys[i] = p->getY();
            zs[i] = p->getZ();
        }
        return n;
    }
};

} // namespace ogr
} // namespace kyrx

#endif
