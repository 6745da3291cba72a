#ifndef KYRX_OGR_LAYER_H
#define KYRX_OGR_LAYER_H

#include "kyrx/ogr/Envelope.h"
#include "kyrx/ogr/Feature.h"
#include "kyrx/ogr/SpatialReference.h"

#include <boost/shared_ptr.hpp>

#include <utility>

class OGRLayer;

namespace kyrx {
namespace ogr {

/// One layer of a data source, read sequentially. Every operation of an
/// empty handle gives an empty result.
class Layer {
public:
    Layer() = default;
    explicit Layer(OGRLayer* layer);
    explicit Layer(boost::shared_ptr<OGRLayer> layer) : layer_(std::move(layer)) {}

    explicit operator bool() const { return static_cast<bool>(layer_); }

    /// The next feature read is the first.
    void ResetReading();
    /// Empty after the last feature.
    Feature GetNextFeature();
    Feature::Definition GetDefinition() const;
    /// The exact number of features, even when the driver must scan.
    int size() const;
    /// Empty when the layer has no reference.
    SpatialReference GetSpatialRef() const;
    /// True when the geometry's reference is the layer's own (as it is for
    /// most features), so that the layer's wrapped reference serves it.
    bool SharesReferenceWith(const Geometry& geometry) const;
    /// Converts to false when OGR cannot compute the extent.
    Envelope GetExtent(bool force) const;

private:
    boost::shared_ptr<OGRLayer> layer_;
};

} // namespace ogr
} // namespace kyrx

#endif
