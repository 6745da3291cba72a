#ifndef KYRX_ENGINE_ORIENTATIONINFO_H
#define KYRX_ENGINE_ORIENTATIONINFO_H

#include "kyrx/math/Point.h"

/// The orientation of one value class of a pose. For YawPitchRoll the axis
/// holds the angles in degrees: index 0 pitch, 1 heading, 2 roll; for the
/// other types it is the rotation axis and magnitude the angle (degrees,
/// PseudoQuaternion) or the scalar part (Quaternion).
struct OrientationInfo {
    enum Type { Quaternion = 1,
                PseudoQuaternion = 2,
                YawPitchRoll = 3 };

    Type type = YawPitchRoll;
    double magnitude = 0;
    kyrx::Point<double> axis = kyrx::Point<double>(0, 0, 0);
};

#endif
