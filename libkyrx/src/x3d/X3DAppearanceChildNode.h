#ifndef KYRX_X3D_X3DAPPEARANCECHILDNODE_H
#define KYRX_X3D_X3DAPPEARANCECHILDNODE_H

#include "kyrx/x3d/X3DNode.h"

namespace kyrx {

/// Base of the nodes an Appearance holds.
class X3DAppearanceChildNode : public X3DNode {
};

} // namespace kyrx

#endif
