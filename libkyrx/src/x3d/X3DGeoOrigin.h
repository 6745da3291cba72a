/*
 * Plain data holder: Load fills a string list and a flag, and the accessors hand them out
 * unchanged. Before any Load the list is empty and the flag false.
 */
#ifndef KYRX_X3D_X3DGEOORIGIN_H
#define KYRX_X3D_X3DGEOORIGIN_H

#include "kyrx/x3d/X3DNode.h"

#include <string>
#include <vector>

namespace kyrx {

/// The GeoOrigin of a GeoLocation; kept, never drawn.
class X3DGeoOrigin : public X3DNode {
public:
    X3DGeoOrigin() : rotateYUp(false) {}
    ~X3DGeoOrigin() override;

    void Load(Element element, X3D* model) override;

    std::vector<std::string> const& getGeoSystem() const { return geoSystem; }
    bool getRotateYUp() const { return rotateYUp; }

private:
    std::vector<std::string> geoSystem;
    bool rotateYUp;
};

} // namespace kyrx

#endif
