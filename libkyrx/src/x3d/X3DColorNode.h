/*
 * Common base type for nodes that supply colours to a geometry.
 */
#ifndef KYRX_X3D_X3DCOLORNODE_H
#define KYRX_X3D_X3DCOLORNODE_H

#include "kyrx/x3d/X3DGeometricPropertyNode.h"

namespace kyrx {

class X3DColorNode : public X3DGeometricPropertyNode {
};

} // namespace kyrx

#endif
