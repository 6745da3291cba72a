#ifndef KYRX_X3D_X3DGEOMETRYNODE_H
#define KYRX_X3D_X3DGEOMETRYNODE_H

#include "x3d/X3DChildNode.h"

namespace kyrx {

/// Base of every geometry node.
class X3DGeometryNode : public X3DChildNode {
};

} // namespace kyrx

#endif
