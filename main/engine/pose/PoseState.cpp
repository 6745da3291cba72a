/*
 * Stores one current pose and serves only masks that contain the Current bit; other masks get no
 * support and no pointer.
 */
#include "engine/pose/PoseState.h"

// PosableStateBase is a virtual base, so a class derived further must initialise it itself.
PoseState::PoseState(PosableStateUser* user, std::string name, OrientationInfo::Type type)
    : PosableStateBase(user, name)
{
    current.orientation.type = type;
    // With a zero axis, magnitude 1 makes the identity quaternion.
    current.orientation.magnitude = type == OrientationInfo::Quaternion ? 1 : 0;
}

PoseState::PoseState(PosableStateBase* existing) : PosableStateBase(existing) {}

PoseState::~PoseState() = default;

long PoseState::supportMask(long mask)
{
    return (mask & PoseMask::Current) ? (mask & PoseMask::AllCurrent) : 0;
}

PosableStateInfo* PoseState::pointerForMask(long mask)
{
    askingPointerForSet = false;
    return (mask & PoseMask::Current) ? &current : nullptr;
}

void PoseState::unsetPoseInfo(long mask)
{
    if (mask & PoseMask::Current) {
        if (mask & PoseMask::Position)
            current.position = kyrx::Point<double>(0, 0, 0);
        if (mask & PoseMask::Orientation) {
            OrientationInfo& o = current.orientation;
            o.axis = kyrx::Point<double>(0, 0, 0);
            // For yaw, pitch and roll the magnitude is left as it was.
            if (o.type != OrientationInfo::YawPitchRoll)
                o.magnitude = o.type == OrientationInfo::Quaternion ? 1 : 0;
        }
        if (mask & PoseMask::Scale)
            current.scale = 1;
    }
    // Sent even when the mask lacks Current and nothing was reset.
    NotifyPose(mask);
}
