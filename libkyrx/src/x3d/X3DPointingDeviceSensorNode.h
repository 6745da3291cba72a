/*
 * An empty class that sets pointing device sensors apart from other sensors.
 */
#ifndef KYRX_X3D_X3DPOINTINGDEVICESENSORNODE_H
#define KYRX_X3D_X3DPOINTINGDEVICESENSORNODE_H

#include "kyrx/x3d/X3DSensorNode.h"

namespace kyrx {

class X3DPointingDeviceSensorNode : public X3DSensorNode {
};

} // namespace kyrx

#endif
