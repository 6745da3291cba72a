// Pose arithmetic: adding, subtracting and scaling pose records component
// by component, turning a direction into heading and pitch, and aiming a
// pose at a point. Only the component bits of the masks count.
#include "engine/pose/PosableStateBase.h"

#include <cmath>

namespace {

constexpr double pi = 3.141592653589793;

// The axis holds angles for one type and a rotation axis for the others, so records of different
// types cannot be combined; adding and subtracting then leave the orientation as it was.
bool sameOrientation(const OrientationInfo& a, const OrientationInfo& b)
{
    return a.type == b.type;
}

// Applies op to each selected component of the orientation: the selected
// angles of three angles, all three axis components otherwise.
template <class Op>
void eachAngle(OrientationInfo& a, const OrientationInfo* b, long mask, Op op)
{
    if (a.type == OrientationInfo::YawPitchRoll) {
        const long bits[3] = {PoseMask::Pitch, PoseMask::Heading, PoseMask::Roll};
        for (int i = 0; i < 3; ++i)
            if (mask & bits[i]) a.axis[i] = op(a.axis[i], b ? b->axis[i] : 0.0);
    } else {
        for (int i = 0; i < 3; ++i) a.axis[i] = op(a.axis[i], b ? b->axis[i] : 0.0);
    }
    // No angle bit guards the magnitude, so it changes even when a single angle is selected.
    a.magnitude = op(a.magnitude, b ? b->magnitude : 0.0);
}

// Without b the operation gets 0 as its second operand, which lets scaling share this loop with
// adding and subtracting.
template <class Op>
void eachPosition(PosableStateInfo& a, const PosableStateInfo* b, long mask, Op op)
{
    const long bits[3] = {PoseMask::X, PoseMask::Y, PoseMask::Z};
    for (int i = 0; i < 3; ++i)
        if (mask & bits[i]) a.position[i] = op(a.position[i], b ? b->position[i] : 0.0);
}

// Heading (0 along +y, 90 along +x) and pitch (negative when rising) of a
// direction whose horizontal length is given.
void aim(OrientationInfo& orientation, double x, double y, double z, double horizontal)
{
    // x comes first so that the angle is measured from +y: x = 1, y = 0 gives 90, and x = -1, y =
    // 0 gives -90.
    orientation.axis[1] = std::atan2(x, y) * 180.0 / pi;
    orientation.axis[0] = std::atan2(z, horizontal) * -180.0 / pi;
    orientation.axis[2] = 0;
    orientation.type = OrientationInfo::YawPitchRoll;
}

} // namespace

// Scale combines as a factor, so a neutral increment has scale 1, not 0. Angles are not wrapped:
// heading 350 plus 20 becomes 370.
void PosableStateBase::incrementPoseInfo(PosableStateInfo& a, const PosableStateInfo& b, long mask)
{
    auto add = [](double x, double y) { return x + y; };
    eachPosition(a, &b, mask, add);
    if ((mask & PoseMask::Orientation) && sameOrientation(a.orientation, b.orientation))
        eachAngle(a.orientation, &b.orientation, mask, add);
    if (mask & PoseMask::Scale) a.scale *= b.scale;
}

// Undoes incrementPoseInfo for the same b and mask, up to rounding; scale 2 incremented by 3 is 6,
// and 6 / 3 is 2 again. The scale of b must not be 0 when Scale is selected.
void PosableStateBase::decrementPoseInfo(PosableStateInfo& a, const PosableStateInfo& b, long mask)
{
    auto subtract = [](double x, double y) { return x - y; };
    eachPosition(a, &b, mask, subtract);
    if ((mask & PoseMask::Orientation) && sameOrientation(a.orientation, b.orientation))
        eachAngle(a.orientation, &b.orientation, mask, subtract);
    if (mask & PoseMask::Scale) a.scale /= b.scale;
}

// Scale is multiplied like the other components here: factor 0.5 turns position 10, heading 90 and
// scale 4 into 5, 45 and 2.
void PosableStateBase::multiplyPoseInfo(PosableStateInfo& a, float factor, long mask)
{
    const double f = factor;
    auto times = [f](double x, double) { return x * f; };
    eachPosition(a, nullptr, mask, times);
    if (mask & PoseMask::Orientation) eachAngle(a.orientation, nullptr, mask, times);
    if (mask & PoseMask::Scale) a.scale *= f;
}

// Works in single precision and writes just the three angles and the type, so the position, scale
// and magnitude of out survive. The direction (0, 1, 1) has horizontal length 1 and gives heading
// 0, pitch -45. A zero vector gives zero angles, since atan2 of two zeros is 0.
void PosableStateBase::vectorToAnglePoseInfo(PosableStateInfo& out, const PosableStateInfo& in)
{
    const float x = static_cast<float>(in.position[0]);
    const float y = static_cast<float>(in.position[1]);
    const float z = static_cast<float>(in.position[2]);
    const float horizontal = std::sqrt(x * x + y * y);
    const float toDegrees = static_cast<float>(180.0 / pi);
    out.orientation.axis[1] = std::atan2(x, y) * toDegrees;
    out.orientation.axis[0] = std::atan2(z, horizontal) * -toDegrees;
    out.orientation.axis[2] = 0;
    out.orientation.type = OrientationInfo::YawPitchRoll;
}

void PosableStateBase::approachToPosition(OrientationInfo& orientation, double& distance,
                                          const kyrx::Point<double>& target)
{
    approach(orientation, distance, target, 1.0);
}

// The flipped sign reverses the direction, from the target towards this pose; a target straight
// along +x gives heading -90 here and 90 in approachToPosition. The distance is the same for both,
// as the components are squared.
void PosableStateBase::approachFromPosition(OrientationInfo& orientation, double& distance,
                                            const kyrx::Point<double>& target)
{
    approach(orientation, distance, target, -1.0);
}

void PosableStateBase::approach(OrientationInfo& orientation, double& distance, const kyrx::Point<double>& target,
                                double direction)
{
    const kyrx::Point<double> p = getPosition(PoseMask::CurrentPosition);
    // On an invalid point both outputs keep what the caller put in them, so they need meaningful
    // values beforehand.
    if (!target.IsValid() || !p.IsValid()) return;
    const double x = direction * (target[0] - p[0]), y = direction * (target[1] - p[1]),
                 z = direction * (target[2] - p[2]);
    distance = std::sqrt(x * x + y * y + z * z);
    aim(orientation, x, y, z, distance);
}
