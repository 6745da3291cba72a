#ifndef KYRX_X3D_X3DCHILDNODE_H
#define KYRX_X3D_X3DCHILDNODE_H

#include "kyrx/x3d/X3DNode.h"

namespace kyrx {

/// A node that may stand among the children of a grouping node.
class X3DChildNode : public X3DNode {
};

} // namespace kyrx

#endif
