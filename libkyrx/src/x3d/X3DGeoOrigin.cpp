/*
 * Reads geoSystem and rotateYUp from the element; the model argument is not used.
 */
#include "kyrx/x3d/X3DGeoOrigin.h"

namespace kyrx {

X3DGeoOrigin::~X3DGeoOrigin() = default;

void X3DGeoOrigin::Load(Element element, X3D*)
{
    LoadArray(element, "geoSystem", geoSystem);
    LoadItem(element, "rotateYUp", rotateYUp);
}

} // namespace kyrx
