/*
 * Forwards reads to an OGR layer held by a counted reference, and answers with empty values when
 * there is none.
 */
#include "kyrx/ogr/Layer.h"

#include "kyrx/ogr/GdalCompat.h"
#include "kyrx/ogr/SharedFromOgr.h"

#include <ogrsf_frmts.h>

namespace kyrx {
namespace ogr {

Layer::Layer(OGRLayer* layer) : layer_(make_shared_from_ogr(layer))
{
}

void Layer::ResetReading()
{
    if (layer_)
        layer_->ResetReading();
}

Feature Layer::GetNextFeature()
{
    return layer_ ? Feature(layer_->GetNextFeature()) : Feature();
}

Feature::Definition Layer::GetDefinition() const
{
    if (!layer_)
        return Feature::Definition();
    // The layer goes along as keeper, so the definition stays usable after this handle is gone.
    return Feature::Definition(make_shared_from_ogr(layer_->GetLayerDefn(), layer_));
}

int Layer::size() const
{
    return layer_ ? compat::featureCount(*layer_) : 0;
}

SpatialReference Layer::GetSpatialRef() const
{
    return layer_ ? SpatialReference(layer_->GetSpatialRef()) : SpatialReference();
}

bool Layer::SharesReferenceWith(const Geometry& geometry) const
{
    const OGRSpatialReference* own = layer_ ? layer_->GetSpatialRef() : nullptr;
    // Compares addresses, so equal systems held in two objects give false, as does a layer without
    // a reference.
    return own && geometry.getSpatialReferenceHandle() == own;
}

Envelope Layer::GetExtent(bool force) const
{
    if (!layer_)
        return Envelope();
    Envelope extent;
    // Without force, OGR may refuse an extent that needs a full scan.
    if (layer_->GetExtent(&extent.get(), force ? TRUE : FALSE) != OGRERR_NONE)
        return Envelope();
    return extent;
}

} // namespace ogr
} // namespace kyrx
