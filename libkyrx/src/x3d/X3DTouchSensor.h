#ifndef KYRX_X3D_X3DTOUCHSENSOR_H
#define KYRX_X3D_X3DTOUCHSENSOR_H

#include "kyrx/x3d/X3DTouchSensorNode.h"

namespace kyrx {

/// A TouchSensor element.
class X3DTouchSensor : public X3DTouchSensorNode {
};

} // namespace kyrx

#endif
