#ifndef KYRX_X3D_X3DGEOLOCATION_H
#define KYRX_X3D_X3DGEOLOCATION_H

#include "kyrx/x3d/X3DGroupingNode.h"

#include <string>
#include <vector>

namespace kyrx {

/// A GeoLocation element: children placed at geographic coordinates. The
/// coordinates do not move the drawing; users place the model themselves.
class X3DGeoLocation : public X3DGroupingNode {
public:
    X3DGeoLocation() = default;
    ~X3DGeoLocation() override;

    void Load(Element element, X3D* model) override;
    void renderIn(ViewState const& state) override;

    Vector<double, 3> const& getGeoCoords() const { return geoCoords; }
    std::vector<std::string> const& getGeoSystem() const { return geoSystem; }
    SFNode const& getGeoOrigin() const { return geoOrigin; }

private:
    Vector<double, 3> geoCoords;
    SFNode geoOrigin;
    std::vector<std::string> geoSystem;
};

} // namespace kyrx

#endif
