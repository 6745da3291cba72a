/*
 * Puts a member-less level between pointing device sensors and touch sensors.
 */
#ifndef KYRX_X3D_X3DTOUCHSENSORNODE_H
#define KYRX_X3D_X3DTOUCHSENSORNODE_H

#include "kyrx/x3d/X3DPointingDeviceSensorNode.h"

namespace kyrx {

class X3DTouchSensorNode : public X3DPointingDeviceSensorNode {
};

} // namespace kyrx

#endif
