#ifndef KYRX_SCENE_GEOVIEWPOINT_H
#define KYRX_SCENE_GEOVIEWPOINT_H

#include "kyrx/scene/GeoOrigin.h"
#include "kyrx/scene/ViewpointNode.h"

#include <boost/shared_ptr.hpp>

namespace kyrx {

/// A viewpoint whose position is latitude (degrees), longitude (degrees)
/// and height (metres) on WGS84, placed in the east-north-up frame of its
/// geo origin; the identity orientation looks north, horizontally.
class GeoViewpoint : public ViewpointNode {
public:
    GeoViewpoint() = default;
    ~GeoViewpoint() override;

    /// Replaces the origin; does not stamp the modification time.
    void set_geoOrigin(boost::shared_ptr<GeoOrigin> const& origin) { geoOrigin = origin; }
    boost::shared_ptr<GeoOrigin> get_geoOrigin() const { return geoOrigin; }

private:
    boost::shared_ptr<GeoOrigin> geoOrigin;
};

} // namespace kyrx

#endif
