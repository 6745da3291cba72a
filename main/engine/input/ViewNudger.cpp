/*
 * Moves, turns or changes the perspective of a view for as long as a navigation key is down. A key
 * press only records the key and modifiers; the idle event then calls continueTranslate, which
 * passes the last frame time to stepFor, where the step is computed and applied. The pose is put
 * in continuous change when the first key goes down and taken out on release, break or
 * destruction.
 */
#include "engine/input/ViewNudger.h"
#include "engine/event/IdleDemand.h"

#include "engine/event/InputInfo.h"
#include "engine/pose/PosableStateBase.h"
#include "engine/pose/PosableStateInfo.h"
#include "engine/scene/Scene3D.h"
#include "engine/window/ViewManager.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int KeyClear = 0xff0b, KeyHome = 0xff50, KeyLeft = 0xff51, KeyUp = 0xff52, KeyRight = 0xff53,
              KeyDown = 0xff54, KeyPrior = 0xff55, KeyNext = 0xff56, KeyEnd = 0xff57;
constexpr int ShiftL = 0xffe1, ShiftR = 0xffe2, ControlL = 0xffe3, ControlR = 0xffe4, AltL = 0xffe9,
              AltR = 0xffea;

bool perspectiveKey(int key)
{
    return key == '{' || key == '}' || key == '9' || key == '0';
}

bool navigationKey(int key)
{
    // The keys from KeyHome to KeyEnd have consecutive codes, so one range test covers all eight.
    return (key >= KeyHome && key <= KeyEnd) || key == KeyClear || perspectiveKey(key);
}

constexpr double DegreesToRadians = M_PI / 180.0;

} // namespace

ViewNudger::ViewNudger(ViewManager* view)
    : Interactor("viewNudger", 1), shiftHeld(0), controlHeld(0), heldKey(NoKey), viewManager(view),
      viewPose(view ? view->getPosable() : nullptr)
{
}

ViewNudger::~ViewNudger()
{
    if (heldKey != NoKey && viewPose)
        viewPose->setContinuousChange(0);
}

void ViewNudger::stop()
{
    heldKey = NoKey;
    if (viewPose)
        viewPose->setContinuousChange(0);
}

int ViewNudger::HandleInput(unsigned code, InputInfo* info)
{
    if (code & EventCode::Custom) {
        // Break also clears the modifiers, so a later key press does not start out turning or
        // speeded up.
        if (code == EventCode::Break && heldKey != NoKey) {
            shiftHeld = controlHeld = 0;
            stop();
        }
        return 0;
    }
    if (code == EventCode::Idle) {
        // The view moves on at every cycle while the key is held.
        if (heldKey != NoKey) {
            continueTranslate();
            IdleDemand::more();
        }
        return 0;
    }
    if (!info || !(code & EventCode::IntValue) || !(code & (EventCode::KeyDown | EventCode::KeyUp)))
        return 0;
    const int key = info->value1.intValue;
    if (key < 0x100 && !perspectiveKey(key))
        return 0;
    if (code & EventCode::KeyDown)
        return startTranslate(info);
    // Only the release of the most recent navigation key stops the motion; letting go of one it
    // replaced changes nothing.
    if (key == heldKey) {
        stop();
        return 1;
    }
    if (key == ShiftL || key == ShiftR)
        shiftHeld = 0;
    else if (key == ControlL || key == ControlR || key == AltL || key == AltR)
        controlHeld = 0;
    return 0;
}

bool ViewNudger::takesEvent(unsigned code)
{
    return EventCode::sameEvent(code, EventCode::Break);
}

int ViewNudger::startTranslate(InputInfo* info)
{
    const int previous = heldKey;
    const int key = info->value1.intValue;
    if (navigationKey(key))
        heldKey = key;
    else if (key == ShiftL || key == ShiftR)
        shiftHeld = 1;
    else if (key == ControlL || key == ControlR)
        controlHeld = 1;
    if (heldKey == NoKey)
        return 0;
    // Continuous change begins only when no key was held. Key repeat, or a switch from one key to
    // another, must not begin it again, since stop ends it once.
    if (previous == NoKey && viewPose)
        viewPose->setContinuousChange(1);
    return 1;
}

void ViewNudger::continueTranslate()
{
    stepFor(Scene3D::mainScene ? Scene3D::mainScene->timeForLastFrame() : 40);
}

void ViewNudger::stepFor(double t)
{
    if (!viewPose || heldKey == NoKey)
        return;
    // Clear is left out because Shift reverses its direction instead of turning the view.
    const bool turning = shiftHeld && heldKey != KeyClear;
    float d;
    if (turning) {
        d = static_cast<float>(0.1 * t / 40.0);
    } else {
        // Dividing by the scale makes steps smaller in a magnified view: at scale 2 and 40 ms, d
        // is 0.0005 instead of 0.001. A zero scale counts as 1 to avoid dividing by zero.
        double s = viewPose->getScale(PoseMask::CurrentScale);
        if (s == 0)
            s = 1;
        d = static_cast<float>((0.001 / s) * t / 40.0);
    }
    if (controlHeld)
        d *= 20;

    if (perspectiveKey(heldKey)) {
        if (PosableStateBase* perspective = viewManager ? viewManager->getPerspectivePosable() : nullptr) {
            double f = perspective->getScale(PoseMask::CurrentScale);
            // At scale 1 and 40 ms, without modifiers, this changes the perspective by 0.0001. The
            // result is held between 1 and 20.
            f += (heldKey == '{' || heldKey == '9' ? -0.1f : 0.1f) * d;
            perspective->setScale(std::min(20.0, std::max(1.0, f)), PoseMask::CurrentScale);
        }
        return;
    }

    double vx = 0, vy = 0, vz = 0;
    switch (heldKey) {
    case KeyHome:
        vx = -d;
        vz = d;
        break;
    case KeyUp:
        vz = d;
        break;
    case KeyPrior:
        vx = d;
        vz = d;
        break;
    case KeyLeft:
        vx = -d;
        break;
    case KeyRight:
        vx = d;
        break;
    case KeyEnd:
        vx = -d;
        vz = -d;
        break;
    case KeyDown:
        vz = -d;
        break;
    case KeyNext:
        vx = d;
        vz = -d;
        break;
    case KeyClear:
        vy = shiftHeld ? -d : d;
        break;
    default:
        break;
    }
    if (turning) {
        // The step's components serve as angles here: Up and Down feed the first one, Left and
        // Right the second.
        viewPose->rotateBy(vz, vx, 0, 0xbf0000);
        return;
    }
    double pitch = 0, heading = 0, roll = 0;
    // The step is in the viewer's axes and must be turned into the pose's. With no orientation the
    // angles stay 0 and it is applied unturned.
    if (OrientationInfo* o = viewPose->getOrientation(PoseMask::CurrentOrientation)) {
        pitch = o->axis[0];
        heading = o->axis[1];
        roll = o->axis[2];
    }
    // R = Ry(roll) Rx(pitch) Rz(heading), applied to v.
    const double ch = std::cos(heading * DegreesToRadians), sh = std::sin(heading * DegreesToRadians);
    const double cp = std::cos(pitch * DegreesToRadians), sp = std::sin(pitch * DegreesToRadians);
    const double cr = std::cos(roll * DegreesToRadians), sr = std::sin(roll * DegreesToRadians);
    // Heading is applied first, then pitch, then roll; another order gives another direction. With
    // heading 90, a step (d, 0, 0) becomes (0, d, 0), and pitch 90 then turns that into (0, 0, d).
    const double ax = ch * vx - sh * vy, ay = sh * vx + ch * vy, az = vz;
    const double bx = ax, by = cp * ay - sp * az, bz = sp * ay + cp * az;
    const double cx = cr * bx + sr * bz, cy = by, cz = -sr * bx + cr * bz;
    viewPose->moveBy(cx, cy, cz, PoseMask::CurrentPosition);
}
