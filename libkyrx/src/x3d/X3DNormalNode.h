/*
 * An empty class that gives normal nodes a common base type.
 */
#ifndef KYRX_X3D_X3DNORMALNODE_H
#define KYRX_X3D_X3DNORMALNODE_H

#include "kyrx/x3d/X3DGeometricPropertyNode.h"

namespace kyrx {

class X3DNormalNode : public X3DGeometricPropertyNode {
};

} // namespace kyrx

#endif
