/*
 * Each step pushes the resultant a set distance along a direction and turns it to face that way.
 * The direction pose in slot 0 counts by its position, taken as a vector, or by its orientation
 * when that position is zero. The scale of the pose in slot 1 gives the distance. The Tcl words
 * only swap these two poses, and animate reads both afresh on each call.
 */
#include "engine/animation/VectorAnimator.h"

#include "engine/animation/AnimatorRegistrationEntry.h"
#include "engine/pose/PosableStateBase.h"
#include "engine/pose/PosableStateInfo.h"
#include "utilities/CommandTable.h"
#include "utilities/SmallMaths.h"

#include <tcl.h>

#include <cmath>
#include <string>

VectorAnimator::VectorAnimator(PosableStateBase* pose, PosableStateBase* direction) : Animator(pose, 2)
{
    init(direction);
}

VectorAnimator::VectorAnimator(std::string name, PosableStateBase* pose, PosableStateBase* direction)
    : Animator(pose, std::move(name), 2)
{
    init(direction);
}

void VectorAnimator::init(PosableStateBase* direction)
{
    // The order fixes the slots that animate and the Tcl words rely on: direction in 0, speed in
    // 1.
    addOperand(direction);
    addOperand(nullptr);
}

Animator* VectorAnimator::instantiate() { return new VectorAnimator("", nullptr, nullptr); }

AnimatorRegistrationEntry* VectorAnimator::registrationEntry()
{
    static AnimatorRegistrationEntry* entry = registerAnimator("VectorAnimator", &VectorAnimator::instantiate);
    return entry;
}

AnimatorRegistrationEntry* VectorAnimator::getRegistrationEntry() { return registrationEntry(); }

int VectorAnimator::HandleInput(unsigned code, InputInfo* info) { return Animator::HandleInput(code, info); }

int VectorAnimator::animate()
{
    const long M = changeMask;
    // The distance per step when no speed pose is set.
    float s = 1.0f;
    if (PosableStateBase* speedPose = operand(1)) s = static_cast<float>(speedPose->getScale(PoseMask::CurrentScale));
    PosableStateBase* direction = operand(0);
    if (!direction) return 0;

    PosableStateInfo v;
    const kyrx::Point<double> p = direction->getPosition(PoseMask::CurrentPosition);
    float q = 0;
    for (int i = 0; i < 3; ++i) {
        const float c = static_cast<float>(p[i]);
        q += c * c;
    }
    if (q != 0) {
        // Brings the vector to length s. Direction (3, 4, 0) with speed 2 gives q = 25 and s =
        // 0.4, so the step is (1.2, 1.6, 0), of length 2. A vector already close to unit length
        // skips the square root.
        if (q < 0.999f || q > 1.001f) s = s / std::sqrt(q);
        v.position = kyrx::Point<double>(p[0] * s, p[1] * s, p[2] * s);
        PosableStateBase::vectorToAnglePoseInfo(v, v);
    } else {
        const kyrx::Point<double> a = direction->getOrientationAxis(PoseMask::CurrentOrientation);
        const float pitch = static_cast<float>(a[0] * M_PI / 180.0);
        const float heading = static_cast<float>(a[1] * M_PI / 180.0);
        // Heading 0 points along +y and heading 90 along +x, while a positive pitch points down:
        // pitch 90 gives (0, 0, -s).
        v.position = kyrx::Point<double>(std::sin(heading) * std::cos(pitch) * s,
                                         std::cos(heading) * std::cos(pitch) * s, -std::sin(pitch) * s);
        v.orientation.type = OrientationInfo::YawPitchRoll;
        v.orientation.axis = a;
    }

    resultant->AccumulateNotifications();
    // Position is added to the current one, whereas orientation below is set outright.
    if (M & PoseMask::Position) resultant->offsetPoseInfoBy(v, (M & PoseMask::Position) | PoseMask::Current);
    if (M & PoseMask::Orientation) {
        double& heading = v.orientation.axis[1];
        // Brings the heading into -180 to 180, so 270 becomes -90. The finite tests matter because
        // infinity minus 360 is still infinity and the loop would not end. fewerTurns comes first,
        // since subtracting 360 from a very large double leaves it unchanged.
        heading = fewerTurns(heading);
        while (std::isfinite(heading) && heading > 180) heading -= 360;
        while (std::isfinite(heading) && heading < -180) heading += 360;
        resultant->setOrientation(v.orientation, M);
    }
    resultant->ResumeSingularNotification(false);
    return 0;
}

const CommandTable<VectorAnimator>& VectorAnimator::vectorWords()
{
    static const CommandTable<VectorAnimator> table{
        {"direction", 1, -1, "Usage: direction <pose>",
         [](VectorAnimator& a, const CommandWords& w) { return a.operandWord(w, 0); }},
        {"speed", 1, -1, "Usage: speed {usage | <pose>}",
         [](VectorAnimator& a, const CommandWords& w) {
             if (std::string(w[1]) == "usage") return w.error("Usage: speed {usage | <pose>}");
             return a.operandWord(w, 1);
         }},
    };
    return table;
}

[[maybe_unused]] const bool vectorWordsListed = enrolWords("VectorAnimator", &VectorAnimator::vectorWords);

int VectorAnimator::operandWord(const CommandWords& w, int slot)
{
    PosableStateBase* pose = nullptr;
    // A failed lookup returns before the slot is touched, so the old pose stays in use.
    if (lookupPose(w.interp, w[1], pose) != TCL_OK) return TCL_ERROR;
    replaceOperand(pose, slot);
    return TCL_OK;
}

int VectorAnimator::perform(int argc, const char** argv, Tcl_Interp* interp)
{
    int code = TCL_OK;
    if (vectorWords().run(*this, argc, argv, 0, interp, code)) return code;
    return Animator::perform(argc, argv, interp);
}

int VectorAnimator::list(Tcl_Interp* interp)
{
    Tcl_AppendResult(interp, "speed direction ", (char*)nullptr);
    return Animator::list(interp);
}
