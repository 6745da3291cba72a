#ifndef KYRX_OGR_GEOMETRY_H
#define KYRX_OGR_GEOMETRY_H

#include "kyrx/ogr/Envelope.h"
#include "kyrx/ogr/SpatialReference.h"

#include <boost/shared_ptr.hpp>

#include <ogr_core.h>

class OGRGeometry;
class OGRGeometryCollection;

namespace kyrx {
namespace ogr {

/// A view of a geometry that OGR owns (normally through a feature). The view
/// keeps its owner alive; the typed views (Point, LineString, Polygon, ...)
/// are built from any Geometry and convert to false when it is not of their
/// type. Reads through a view that converts to false give empty results.
class Geometry {
public:
    Geometry() = default;
    /// A view that does not own the geometry; the owner lives as long as
    /// the view (and every view or ring taken from it).
    Geometry(OGRGeometry* geometry, boost::shared_ptr<void> owner);
    /// The member at that index of a collection (converts to false outside
    /// the collection); the collection is the owner.
    Geometry(const boost::shared_ptr<OGRGeometryCollection>& collection, int index);

    /// True when there is a geometry.
    explicit operator bool() const { return static_cast<bool>(geometry_); }

    /// Empty for a missing geometry or one without a reference.
    SpatialReference getSpatialReference() const;
    /// The reference OGR gives the geometry, unwrapped, for comparisons
    /// (wrapping may copy it); null when there is none.
    const OGRSpatialReference* getSpatialReferenceHandle() const;
    /// Converts to false for a missing or empty geometry.
    Envelope getEnvelope() const;
    /// The geometry's type without its dimensions (wkbPoint for a point
    /// with a height too); wkbNone when there is none.
    OGRwkbGeometryType flatType() const;

protected:
    // The geometry pointer shares the owner's count (or owns nothing when
    // there is no owner), so every downcast of it keeps the owner too.
    boost::shared_ptr<OGRGeometry> geometry_;
    boost::shared_ptr<void> owner_;
};

} // namespace ogr
} // namespace kyrx

#endif
