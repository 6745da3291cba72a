/*
 * Holds a view's current, home, minimum and maximum records and turns the current one into OpenGL
 * transforms. Callers get a record through pointerForMask(), write to it and announce the change;
 * NotifyPose() then notes which limit or home components now count as set, clamps the current
 * values and passes the news on. A limit written without an announcement therefore has no effect.
 */
#include "engine/pose/WindowPoseState.h"

#include "engine/pose/PosableStateUser.h"
#include "utilities/Contract.h"

#include <GL/gl.h>

#include <cmath>

namespace {

// Gives the pose that changes nothing: no offset, no turn, scale 1. A quaternion needs magnitude 1
// for that, the other types an angle of 0.
void resetRecord(PosableStateInfo& info, OrientationInfo::Type type)
{
    info.position = kyrx::Point<double>(0, 0, 0);
    info.orientation.type = type;
    info.orientation.axis = kyrx::Point<double>(0, 0, 0);
    info.orientation.magnitude = type == OrientationInfo::Quaternion ? 1 : 0;
    info.scale = 1;
}

} // namespace

WindowPoseState::WindowPoseState(PosableStateUser* user, std::string name, OrientationInfo::Type type)
    : PosableStateBase(user, name),
      PoseState(user, name, type),
      homeSet(0),
      minimumSet(0),
      maximumSet(0),
      unsetting(false)
{
    unsetPoseInfo(0xffffff);
    // These three are kept as angles whatever type the current pose has, because clamp() compares
    // axis entries as pitch, heading and roll.
    resetRecord(home, OrientationInfo::YawPitchRoll);
    resetRecord(minimum, OrientationInfo::YawPitchRoll);
    resetRecord(maximum, OrientationInfo::YawPitchRoll);
}

WindowPoseState::~WindowPoseState() = default;

long WindowPoseState::supportMask(long mask)
{
    // A mask naming several classes is answered for the first of current, home, maximum, minimum;
    // pointerForMask() uses the same order.
    if (mask & PoseMask::Current)
        return mask & 0xbf3f3f;
    if (mask & PoseMask::Home)
        return mask & 0x7f3f3f;
    if (mask & PoseMask::Maximum)
        return mask & 0x3f3fbf;
    if (mask & PoseMask::Minimum)
        return mask & 0x3f3f7f;
    return 0;
}

PosableStateInfo* WindowPoseState::pointerForMask(long mask)
{
    askingPointerForSet = false;
    if (mask & PoseMask::Current)
        return &current;
    if (mask & PoseMask::Home)
        return &home;
    if (mask & PoseMask::Maximum)
        return &maximum;
    if (mask & PoseMask::Minimum)
        return &minimum;
    return nullptr;
}

void WindowPoseState::unsetPoseInfo(long mask)
{
    if (mask & PoseMask::Minimum)
        minimumSet &= ~mask;
    if (mask & PoseMask::Maximum)
        maximumSet &= ~mask;
    if (mask & PoseMask::Home)
        homeSet &= ~mask;
    // Keeps NotifyPose() from taking the reset for a new value: unsetting the minimum of X would
    // otherwise put X straight back into minimumSet.
    unsetting = true;
    PoseState::unsetPoseInfo(mask);
    unsetting = false;
}

void WindowPoseState::clamp(long mask)
{
    const long lower = mask & minimumSet;
    const long upper = mask & maximumSet;
    // The upper limit is tested last and wins over a contradicting lower one: with low 10 and high
    // 5, a value of 7 becomes 10 and then 5.
    auto limit = [lower, upper](long bits, double& value, double low, double high) {
        if ((lower & bits) && value < low)
            value = low;
        if ((upper & bits) && value > high)
            value = high;
    };
    limit(PoseMask::X, current.position[0], minimum.position[0], maximum.position[0]);
    limit(PoseMask::Y, current.position[1], minimum.position[1], maximum.position[1]);
    limit(PoseMask::Z, current.position[2], minimum.position[2], maximum.position[2]);
    limit(PoseMask::Pitch, current.orientation.axis[0], minimum.orientation.axis[0], maximum.orientation.axis[0]);
    limit(PoseMask::Heading, current.orientation.axis[1], minimum.orientation.axis[1],
          maximum.orientation.axis[1]);
    limit(PoseMask::Roll, current.orientation.axis[2], minimum.orientation.axis[2], maximum.orientation.axis[2]);
    limit(PoseMask::Scale, current.scale, minimum.scale, maximum.scale);
}

void WindowPoseState::NotifyPose(long mask)
{
    // A window pose passes on only announcements that name a component.
    if (!(mask & PoseMask::Components))
        return;
    if (!unsetting) {
        // Recorded just for a mask of exactly one class; a mixed mask marks nothing as set.
        const long classes = mask & PoseMask::Classes;
        const long components = mask & PoseMask::Components;
        if (classes == PoseMask::Maximum)
            maximumSet |= components;
        else if (classes == PoseMask::Home)
            homeSet |= components;
        else if (classes == PoseMask::Minimum)
            minimumSet |= components;
    }
    // Clamping comes before the news goes out, so listeners read limited values. During
    // accumulation it is left out.
    if (!isAccumulating())
        clamp(mask);
    PosableStateBase::NotifyPose(mask);
}

void WindowPoseState::applyTransforms(const DrawContext&)
{
    const double s = current.scale;
    glScaled(s, s, s);
    const OrientationInfo& o = current.orientation;
    switch (o.type) {
    case OrientationInfo::YawPitchRoll:
        glRotated(o.axis[2], 0, 0, 1);
        glRotated(o.axis[0], 1, 0, 0);
        glRotated(o.axis[1], 0, 1, 0);
        break;
    case OrientationInfo::PseudoQuaternion:
        glRotated(o.magnitude, o.axis[0], o.axis[1], o.axis[2]);
        break;
    default:
        KY_CONTRACT(o.type == OrientationInfo::YawPitchRoll || o.type == OrientationInfo::PseudoQuaternion);
    }
    // OpenGL applies the last call to the vertices first, so this turn precedes heading, pitch,
    // roll and scale. It takes (x, y, z) to (x, z, -y): scene up (0, 0, 1) becomes eye up (0, 1,
    // 0).
    glRotated(90, 1, 0, 0);
    glScaled(1, -1, -1);
}

float WindowPoseState::viewToObjectPoseInfo(const PosableStateInfo& view, const PosableStateInfo& object)
{
    float sum = 0;
    for (int i = 0; i < 3; ++i) {
        // Subtracting in double before narrowing keeps small distances between large coordinates.
        // A difference of (3, 4, 0) at scale 2 gives 2 * 5 / 0.25 = 40.
        const float d = static_cast<float>(view.position[i] - object.position[i]);
        sum += d * d;
    }
    return static_cast<float>(view.scale) * std::sqrt(sum) / 0.25f;
}
