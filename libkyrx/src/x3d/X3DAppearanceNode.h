#ifndef KYRX_X3D_X3DAPPEARANCENODE_H
#define KYRX_X3D_X3DAPPEARANCENODE_H

#include "kyrx/x3d/X3DNode.h"

namespace kyrx {

/// Base of appearance nodes.
class X3DAppearanceNode : public X3DNode {
};

} // namespace kyrx

#endif
