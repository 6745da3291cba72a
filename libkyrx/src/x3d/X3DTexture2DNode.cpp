/*
 * Reads the two repeat flags from the element, then hands it to X3DNode::Load.
 */
#include "kyrx/x3d/X3DTexture2DNode.h"

namespace kyrx {

X3DTexture2DNode::~X3DTexture2DNode() = default;

void X3DTexture2DNode::Load(Element element, X3D* model)
{
    LoadItem(element, "repeatS", repeatS);
    LoadItem(element, "repeatT", repeatT);
    X3DNode::Load(element, model);
}

} // namespace kyrx
