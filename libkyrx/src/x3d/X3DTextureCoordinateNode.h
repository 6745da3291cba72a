/*
 * Gives texture coordinate nodes a common base type, adding no members.
 */
#ifndef KYRX_X3D_X3DTEXTURECOORDINATENODE_H
#define KYRX_X3D_X3DTEXTURECOORDINATENODE_H

#include "kyrx/x3d/X3DGeometricPropertyNode.h"

namespace kyrx {

class X3DTextureCoordinateNode : public X3DGeometricPropertyNode {
};

} // namespace kyrx

#endif
