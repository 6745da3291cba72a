/*
 * Common base type for nodes that supply points to a geometry.
 */
#ifndef KYRX_X3D_X3DCOORDINATENODE_H
#define KYRX_X3D_X3DCOORDINATENODE_H

#include "kyrx/x3d/X3DGeometricPropertyNode.h"

namespace kyrx {

class X3DCoordinateNode : public X3DGeometricPropertyNode {
};

} // namespace kyrx

#endif
