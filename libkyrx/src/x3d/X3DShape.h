#ifndef KYRX_X3D_X3DSHAPE_H
#define KYRX_X3D_X3DSHAPE_H

#include "kyrx/x3d/X3DShapeNode.h"

namespace kyrx {

/// A Shape element.
class X3DShape : public X3DShapeNode {
};

} // namespace kyrx

#endif
