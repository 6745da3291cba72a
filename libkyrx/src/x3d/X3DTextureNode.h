#ifndef KYRX_X3D_X3DTEXTURENODE_H
#define KYRX_X3D_X3DTEXTURENODE_H

#include "kyrx/x3d/X3DAppearanceChildNode.h"

namespace kyrx {

/// Base of texture nodes.
class X3DTextureNode : public X3DAppearanceChildNode {
};

} // namespace kyrx

#endif
