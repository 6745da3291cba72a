#ifndef KYRX_X3D_X3DMATERIALNODE_H
#define KYRX_X3D_X3DMATERIALNODE_H

#include "kyrx/x3d/X3DAppearanceChildNode.h"

namespace kyrx {

/// Base of material nodes.
class X3DMaterialNode : public X3DAppearanceChildNode {
};

} // namespace kyrx

#endif
