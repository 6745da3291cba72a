/*
 * Wraps a geometry that belongs to OGR in a pointer that counts on the owner, so that a view holds
 * a feature or collection alive and never deletes the geometry itself.
 */
#include "kyrx/ogr/Geometry.h"

#include "kyrx/math/NullDeleter.h"

#include <ogr_geometry.h>
#include <ogr_spatialref.h>

namespace kyrx {
namespace ogr {

Geometry::Geometry(OGRGeometry* geometry, boost::shared_ptr<void> owner) : owner_(std::move(owner))
{
    if (!geometry)
        return;
    // Pairs the owner's count with this address; a plain shared_ptr here would delete a geometry
    // that OGR still owns.
    if (owner_)
        geometry_ = boost::shared_ptr<OGRGeometry>(owner_, geometry);
    else
        geometry_ = boost::shared_ptr<OGRGeometry>(geometry, NullDeleter());
}

Geometry::Geometry(const boost::shared_ptr<OGRGeometryCollection>& collection, int index)
    : owner_(collection)
{
    // With 3 members, 0 to 2 pass; 3, the end position of an iterator, leaves geometry_ null while
    // owner_ is still set.
    if (collection && index >= 0 && index < collection->getNumGeometries()) {
        OGRGeometry* member = collection->getGeometryRef(index);
        if (member)
            geometry_ = boost::shared_ptr<OGRGeometry>(collection, member);
    }
}

SpatialReference Geometry::getSpatialReference() const
{
    if (!geometry_)
        return SpatialReference();
    // Taking a reference only changes OGR's count, never the definition.
    return SpatialReference(const_cast<OGRSpatialReference*>(geometry_->getSpatialReference()));
}

const OGRSpatialReference* Geometry::getSpatialReferenceHandle() const
{
    return geometry_ ? geometry_->getSpatialReference() : nullptr;
}

Envelope Geometry::getEnvelope() const
{
    Envelope envelope;
    if (geometry_ && !geometry_->IsEmpty())
        geometry_->getEnvelope(&envelope.get());
    return envelope;
}

OGRwkbGeometryType Geometry::flatType() const
{
    return geometry_ ? wkbFlatten(geometry_->getGeometryType()) : wkbNone;
}

} // namespace ogr
} // namespace kyrx
