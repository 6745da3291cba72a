/*
 * Loads a grouping node with geographic coordinates and an optional origin, and draws its children
 * between a push and a pop of the matrix stack.
 */
#include "kyrx/x3d/X3DGeoLocation.h"

#include "kyrx/x3d/X3DMatrixStack.h"

#include "kyrx/x3d/X3DGeoOrigin.h"

#include <GL/glew.h>

namespace kyrx {

X3DGeoLocation::~X3DGeoLocation() = default;

void X3DGeoLocation::Load(Element element, X3D* model)
{
    LoadItem(element, "geoCoords", geoCoords);
    LoadArray(element, "geoSystem", geoSystem);
    // Only the first GeoOrigin child is used for the field.
    Element const origin = element.GetFirstNode("GeoOrigin");
    if (origin)
        geoOrigin = SFNode(new X3DGeoOrigin, origin, model);
    X3DGroupingNode::Load(element, model);
}

void X3DGeoLocation::renderIn(ViewState const& state)
{
    if (preDraw(state))
        return;
    // Comes after the early return above, so that each push is matched by the pop below.
    X3DMatrixStack::Push();
    X3DGroupingNode::renderIn(state);
    X3DMatrixStack::Pop();
}

} // namespace kyrx
