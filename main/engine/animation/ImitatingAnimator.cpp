/*
 * Makes the resultant follow a goal, the pose in slot 0 (base) advanced by the pose in slot 1
 * (offset), or whichever of the two is set. At each step animate takes the difference between goal
 * and resultant, cuts position, orientation and scale separately to what speed allows, and applies
 * the rest. When no difference is left it triggers the imitationStabilized event once, and the
 * moving flag keeps it quiet until the resultant has moved again. Speed comes from the Tcl word or
 * the Up and Down keys.
 */
#include "engine/animation/ImitatingAnimator.h"

#include "engine/animation/AnimatorRegistrationEntry.h"
#include "engine/event/EventType.h"
#include "engine/event/InputInfo.h"
#include "engine/event/InputMediator.h"
#include "engine/pose/PosableStateBase.h"
#include "engine/pose/PosableStateInfo.h"
#include "utilities/CLocale.h"
#include "utilities/CommandTable.h"
#include "utilities/EngineContext.h"
#include "utilities/SmallMaths.h"

#include <tcl.h>

#include <cmath>
#include <string>

// An alias of the pointer in engineContext, so the event type made through it is stored there and
// not in this class.
EventType*& ImitatingAnimator::imitationStabilizedInputType = engineContext.lasting.imitationStabilizedType;

namespace {

int usage(Tcl_Interp* interp, const char* text, int code)
{
    Tcl_SetObjResult(interp, Tcl_NewStringObj(text, -1));
    return code;
}

// An angle difference brought into [-180, 180].
double wrapDegrees(double a)
{
    // Infinity would keep the loops below running for ever, as taking 360 from it changes nothing.
    // For finite input 350 becomes -10, while 180 and -180 stay as they are.
    if (!std::isfinite(a)) return a;
    a = fewerTurns(a);
    while (a > 180) a -= 360;
    while (a < -180) a += 360;
    return a;
}

} // namespace

ImitatingAnimator::ImitatingAnimator(PosableStateBase* pose, PosableStateBase* source) : Animator(pose, 2)
{
    init(source);
}

ImitatingAnimator::ImitatingAnimator(std::string name, PosableStateBase* pose, PosableStateBase* source)
    : Animator(pose, std::move(name), 2)
{
    init(source);
}

// Runs after Animator::init, which the base constructor has already called. Both slots are put in
// use here, null or not, because replaceOperand by index ignores slots not yet in use and the
// words base and offset rely on it. With the base empty, the source itself is the goal.
void ImitatingAnimator::init(PosableStateBase* source)
{
    imitationStabilizedEvent();
    addOperand(nullptr);
    addOperand(source);
    speed = 1.0f;
    // Starting as moving means an animator already at its goal still sends its event on the first
    // step.
    moving = true;
    scaleSpeed = false;
}

Animator* ImitatingAnimator::instantiate() { return new ImitatingAnimator("", nullptr, nullptr); }

AnimatorRegistrationEntry* ImitatingAnimator::registrationEntry()
{
    // The static makes registration happen once, however often the entry is asked for.
    static AnimatorRegistrationEntry* entry = registerAnimator("ImitatingAnimator", &ImitatingAnimator::instantiate);
    return entry;
}

AnimatorRegistrationEntry* ImitatingAnimator::getRegistrationEntry() { return registrationEntry(); }

unsigned ImitatingAnimator::imitationStabilizedEvent()
{
    // Made on first request and then reused, so all callers get the same code.
    if (!imitationStabilizedInputType)
        imitationStabilizedInputType = Interactor::newEventType("imitationStabilized", EventCode::AddressValue);
    return imitationStabilizedInputType->code;
}

int ImitatingAnimator::HandleInput(unsigned code, InputInfo* info)
{
    if (code & EventCode::Custom) return Animator::HandleInput(code, info);
    // Window key events carry an int (value type 1).
    if ((code & 1) && speedKey(code, info, speed)) return 1;
    return Animator::HandleInput(code, info);
}

// Needs a resultant, which both callers in Animator check first. With neither operand set it
// returns without moving anything and without an event.
int ImitatingAnimator::animate()
{
    const long M = changeMask;
    PosableStateBase* base = operand(0);
    PosableStateBase* offset = operand(1);
    PosableStateInfo goal;
    if (base) {
        base->getPoseInfo(goal, M);
        if (offset) {
            PosableStateInfo extra;
            offset->getPoseInfo(extra, M);
            PosableStateBase::incrementPoseInfo(goal, extra, M);
        }
    } else if (offset) {
        offset->getPoseInfo(goal, M);
    } else {
        return 0;
    }
    PosableStateInfo now;
    resultant->getPoseInfo(now, M);
    // The difference still to cover, in the masked components. Position and angles are at rest at
    // 0, but scale is a ratio and is at rest at 1.
    PosableStateInfo d = goal;
    PosableStateBase::decrementPoseInfo(d, now, M);
    bool changed = false;

    if (M & PoseMask::Position) {
        const long bits[3] = {PoseMask::X, PoseMask::Y, PoseMask::Z};
        float squared = 0;
        for (int i = 0; i < 3; ++i)
            if (M & bits[i]) {
                const float c = static_cast<float>(d.position[i]);
                squared += c * c;
            }
        if (squared != 0) {
            const float length = std::sqrt(squared);
            // With scaleSpeed on, the step shrinks as the resultant's scale value grows: at speed
            // 1 it is 1000 for a value of 0 and about 368 for a value of 1.
            const float step =
                scaleSpeed ? static_cast<float>(speed * 1000.0 / std::exp(now.scale)) : speed;
            // One factor for all axes keeps the direction straight. A difference of (3, 4, 0) has
            // length 5, so speed 1 gives the factor 0.2 and a step of (0.6, 0.8, 0). A shorter
            // difference is applied whole and lands on the goal without overshooting.
            if (length > step) PosableStateBase::multiplyPoseInfo(d, step / length, M & PoseMask::Position);
            changed = true;
        }
    }

    if (M & PoseMask::Orientation) {
        float measure = 0;
        if (d.orientation.type == OrientationInfo::YawPitchRoll) {
            const long bits[3] = {PoseMask::Pitch, PoseMask::Heading, PoseMask::Roll};
            float sum = 0;
            for (int i = 0; i < 3; ++i)
                if (M & bits[i]) {
                    // Wrapping first sends the resultant the short way round: a heading difference
                    // of 350 turns it by -10.
                    d.orientation.axis[i] = wrapDegrees(d.orientation.axis[i]);
                    const float a = static_cast<float>(d.orientation.axis[i]);
                    sum += a * a;
                }
            // The factor 10 makes a speed of 1 worth a tenth of a degree: a difference of 2
            // degrees measures 20 and is multiplied by 1/20. The other orientation types compare
            // their magnitude with speed directly.
            measure = 10.0f * std::sqrt(sum);
        } else {
            measure = static_cast<float>(d.orientation.magnitude);
        }
        if (measure != 0) {
            if (measure > speed) PosableStateBase::multiplyPoseInfo(d, speed / measure, M & PoseMask::Orientation);
            changed = true;
        }
    }

    if (M & PoseMask::Scale) {
        // A negative speed counts as 0 here, which keeps f at 1 or more and so the limits 1/f and
        // f in order.
        const float s = speed < 0 ? 0.0f : speed;
        // e^(s/100) itself: dividing e^(s/100 + 1) by e in single precision
        // leaves a speed of 0 a factor just below 1, which would shrink the
        // resultant at every step.
        const float f = std::exp(s / 100.0f);
        // At speed 1, f is about 1.01, so a wanted ratio of 2 is cut to 1.01 and one of 0.5 raised
        // to 0.99.
        if (d.scale > f)
            d.scale = f;
        else if (d.scale < 1.0f / f)
            d.scale = 1.0f / f;
        if (d.scale != 1) changed = true;
    }

    if (changed) {
        resultant->offsetPoseInfoBy(d, M);
        moving = true;
    } else if (moving) {
        // Cleared even if there is no mediator to tell, so the event is not made up for later.
        moving = false;
        if (highLevelEventMediator)
            highLevelEventMediator->Trigger(imitationStabilizedEvent(), static_cast<Addressable*>(this),
                                            static_cast<Addressable*>(resultant));
    }
    return 0;
}

const CommandTable<ImitatingAnimator>& ImitatingAnimator::imitatingWords()
{
    using Words = const CommandWords&;
    static const CommandTable<ImitatingAnimator> table{
        {"speed", 1, -1, "Usage: speed {<value> | usage}",
         [](ImitatingAnimator& a, Words w) {
             // Tested before the number is read, and answered with TCL_OK because asking for help
             // is not an error.
             if (std::string(w[1]) == "usage") return usage(w.interp, "Usage: speed {<value> | usage}", TCL_OK);
             a.speed = static_cast<float>(w.real(1));
             Tcl_ResetResult(w.interp);
             return TCL_OK;
         }},
        {"base", 1, -1, "Usage: base <pose>", [](ImitatingAnimator& a, Words w) { return a.operandWord(w, 0); }},
        {"offset", 1, -1, "Usage: offset <pose>", [](ImitatingAnimator& a, Words w) { return a.operandWord(w, 1); }},
        {"scalespeed", 1, -1, "Usage: scalespeed {1 | 0}",
         [](ImitatingAnimator& a, Words w) {
             a.scaleSpeed = (parseLong(w[1]) & 0xff) != 0;
             Tcl_ResetResult(w.interp);
             return TCL_OK;
         }},
    };
    return table;
}

[[maybe_unused]] const bool imitatingWordsListed = enrolWords("ImitatingAnimator", &ImitatingAnimator::imitatingWords);

int ImitatingAnimator::operandWord(const CommandWords& w, int slot)
{
    PosableStateBase* pose = nullptr;
    if (lookupPose(w.interp, w[1], pose) != TCL_OK) return TCL_ERROR;
    // Reached after a successful look-up only, so a wrong name leaves the slot as it was. The
    // other slot is not touched.
    replaceOperand(pose, slot);
    return TCL_OK;
}

int ImitatingAnimator::perform(int argc, const char** argv, Tcl_Interp* interp)
{
    int code = TCL_OK;
    // Own words come first, so one that is also known to Animator would be answered here.
    if (imitatingWords().run(*this, argc, argv, 0, interp, code)) return code;
    return Animator::perform(argc, argv, interp);
}

int ImitatingAnimator::list(Tcl_Interp* interp)
{
    Tcl_AppendResult(interp, "speed base offset scalespeed ", (char*)nullptr);
    return Animator::list(interp);
}
