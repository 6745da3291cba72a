/*
 * Reads the enabled flag, which stays true when the attribute is absent.
 */
#include "kyrx/x3d/X3DSensorNode.h"

namespace kyrx {

X3DSensorNode::~X3DSensorNode() = default;

void X3DSensorNode::Load(Element element, X3D*) { LoadItem(element, "enabled", enabled); }

} // namespace kyrx
