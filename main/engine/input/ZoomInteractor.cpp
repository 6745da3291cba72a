/*
 * Zooms a view while button 2 is held, and in single steps on buttons 4 and 5. The press picks a
 * zoom state and stores the offset from the view's reference point to the surface point under the
 * cursor; each idle event then runs stepFor, which scales the pose by the state and moves it
 * through part of that offset. Motion and Shift only change the state between steps. The mode and
 * the rates are shared by all zoom interactors through the engine context.
 */
#include "engine/input/ZoomInteractor.h"
#include "engine/event/IdleDemand.h"

#include "engine/event/InputInfo.h"
#include "engine/input/DoubleClickInteractor.h"
#include "engine/pose/PosableStateBase.h"
#include "engine/scene/Scene3D.h"
#include "engine/window/ViewManager.h"
#include "engine/window/Window3D.h"
#include "utilities/EngineContext.h"

#include <tcl.h>

#include <cmath>

int& ZoomInteractor::zoomInterface = engineContext.zoomInterface;
double& ZoomInteractor::zoomInRate = engineContext.zoomInRate;
double& ZoomInteractor::zoomOutRate = engineContext.zoomOutRate;
double& ZoomInteractor::translateRate = engineContext.zoomTranslateRate;

namespace {

constexpr long ScaleMask = 0x80003f;
constexpr long PositionMask = 0x803f00;
constexpr unsigned ShiftL = 0xffe1, ShiftR = 0xffe2;

bool throttles()
{
    // Bit 2 is the throttle mode and bit 4 its reverse; in both, vertical pointer movement sets
    // the direction.
    return (ZoomInteractor::zoomInterface & 6) != 0;
}

} // namespace

ZoomInteractor::ZoomInteractor(ViewManager* view, int interactionType)
    : Interactor("zoom", 1), throttleReference(0), targetOffset(0, 0, 0), shiftHeld(0), zoomState(NotZooming),
      viewManager(view)
{
    // A nonzero type changes the shared mode for every zoom interactor; 0 leaves it as it is.
    if (interactionType != 0)
        zoomInterface = interactionType;
}

ZoomInteractor::~ZoomInteractor()
{
    if (isZooming())
        if (PosableStateBase* p = pose())
            p->setContinuousChange(0);
}

PosableStateBase* ZoomInteractor::pose() const
{
    return viewManager ? viewManager->getPosable() : nullptr;
}

int ZoomInteractor::RegisterWithTcl(Window3D* window)
{
    ToglWindow::Tcl_Eval("addOption {Zooming Interface} cascade "
                         "{{ Use \"Shift\" Key to Zoom Out}  1 \t{ Throttle Zoom}  2 \t"
                         "{ Reverse Throttle Zoom}  4} zoomInterface");
    if (!window)
        return 1;
    // The results are joined with | and not ||, so every variable is linked even after one fails,
    // and the answer is nonzero if any did.
    return window->Tcl_LinkVar("zoomInterface", &zoomInterface, TCL_LINK_INT) |
        window->Tcl_LinkVar("zoomInRate", &zoomInRate, TCL_LINK_DOUBLE) |
        window->Tcl_LinkVar("zoomOutRate", &zoomOutRate, TCL_LINK_DOUBLE) |
        window->Tcl_LinkVar("translateRate", &translateRate, TCL_LINK_DOUBLE);
}

void ZoomInteractor::endZoom()
{
    zoomState = NotZooming;
    if (PosableStateBase* p = pose())
        p->setContinuousChange(0);
}

int ZoomInteractor::HandleInput(unsigned code, InputInfo* info)
{
    if (code & EventCode::Custom) {
        if (code == EventCode::Break && isZooming()) {
            shiftHeld = 0;
            endZoom();
        }
        return 0;
    }
    if (code == EventCode::Idle) {
        if (isZooming()) {
            continueZoom();
            IdleDemand::more();
        }
        return 0;
    }
    if (!info || !(code & EventCode::IntValue))
        return 0;

    if (code & EventCode::Button2) {
        if (code & EventCode::ButtonDown)
            return startZoom(info);
        if (code & EventCode::ButtonUp) {
            if (!isZooming())
                return 0;
            endZoom();
            return 1;
        }
        return 1;
    }
    // Each pair of factors multiplies to 1, such as 1.25 and 0.8, so one step up and one down
    // restore the scale. State bit 0x4 is tested first and wins when both bits are set.
    if ((code & EventCode::ButtonDown) && (info->value1.intValue == 4 || info->value1.intValue == 5)) {
        const bool up = info->value1.intValue == 4;
        const int state = info->value2.intValue;
        double factor;
        if (state & 0x4)
            factor = up ? 5.0 / 3.0 : 0.6;
        else if (state & 0x1)
            factor = up ? 20.0 / 19.0 : 0.95;
        else
            factor = up ? 1.25 : 0.8;
        Zoom(factor);
        return 1;
    }
    if (throttles() && (code & EventCode::Motion) && isZooming()) {
        uponThreshhold(info->y.intValue);
        return 1;
    }
    if ((zoomInterface & 1) && (code & (EventCode::KeyDown | EventCode::KeyUp)) &&
        (static_cast<unsigned>(info->value1.intValue) == ShiftL ||
         static_cast<unsigned>(info->value1.intValue) == ShiftR))
        return uponShift(code);
    return 0;
}

bool ZoomInteractor::takesEvent(unsigned code)
{
    return EventCode::sameEvent(code, EventCode::Break);
}

int ZoomInteractor::startZoom(InputInfo* info)
{
    Window3D* window = dynamic_cast<Window3D*>(info->window);
    throttleReference = info->y.intValue;

    // The offset is cleared first, so when the cursor gives no valid surface point the zoom scales
    // without moving the view.
    targetOffset = kyrx::Point<double>(0, 0, 0);
    if (window && viewManager) {
        kyrx::Point<double> reference = viewManager->getReferencePoint();
        kyrx::Point<double> target = window->getCursorPosOnSurfaceOrPlane(reference[2], true);
        if (target.IsValid())
            targetOffset = kyrx::Point<double>(target[0] - reference[0], target[1] - reference[1],
                                               target[2] - reference[2]);
    }

    // A throttled zoom begins without scaling and waits for pointer movement, though the move
    // towards the target already runs.
    if (throttles())
        zoomState = Gliding;
    else
        zoomState = (info->value2.intValue & 0x1) ? ZoomingOut : ZoomingIn;

    if (doubleClickInteractor)
        doubleClickInteractor->reset();
    if (PosableStateBase* p = pose())
        p->setContinuousChange(1);
    return 1;
}

void ZoomInteractor::continueZoom()
{
    stepFor(Scene3D::mainScene ? Scene3D::mainScene->timeForLastFrame() : 40);
}

void ZoomInteractor::stepFor(double frameMilliseconds)
{
    PosableStateBase* p = pose();
    if (!p)
        return;
    // Rates are per 40 ms and compound through the power, so speed does not depend on the frame
    // rate: at zoomInRate 5, an 80 ms frame gives 1.05 squared, 1.1025, the same as two 40 ms
    // frames.
    const float t = static_cast<float>(frameMilliseconds / 40.0);
    if (zoomState == ZoomingIn)
        p->scaleBy(std::pow(1.0 + zoomInRate / 100.0, static_cast<double>(t)), ScaleMask);
    else if (zoomState == ZoomingOut)
        p->scaleBy(std::pow(1.0 - zoomOutRate / 100.0, static_cast<double>(t)), ScaleMask);
    // a is the share of the offset still to go. At translateRate 10 a 40 ms frame moves 10% and
    // keeps 90%, and the next leaves 81%, so the view slows as it nears the target. The rate must
    // not exceed 100, as a negative base with a fractional exponent gives NaN.
    const float a = std::pow(static_cast<float>(1.0 - translateRate / 100.0), t);
    const double moved = 1.0 - static_cast<double>(a);
    p->moveBy(targetOffset[0] * moved, targetOffset[1] * moved, targetOffset[2] * moved, PositionMask);
    targetOffset = kyrx::Point<double>(targetOffset[0] * a, targetOffset[1] * a, targetOffset[2] * a);
}

void ZoomInteractor::Zoom(double factor)
{
    if (PosableStateBase* p = pose())
        p->scaleBy(factor, ScaleMask);
}

void ZoomInteractor::uponThreshhold(int y)
{
    int mid = 0;
    if (viewManager)
        if (const int* viewport = viewManager->getViewport(true))
            mid = viewport[3] / 2;
    int direction;
    // Within 3 pixels of the reference the zoom pauses: with reference 200, y = 204 gives 1, y =
    // 196 gives -1 and 197 to 203 give 0. More than 4 pixels beyond the window's middle, on the
    // side moved to, the reference becomes the middle.
    if (y >= throttleReference + 4) {
        direction = 1;
        if (y > mid + 4)
            throttleReference = mid;
    } else if (y <= throttleReference - 4) {
        direction = -1;
        // The reference follows the pointer up, so a turn back is noticed soon: with the middle at
        // 100, y = 190 sets it to 194, then 191 pauses and 198 reverses.
        throttleReference = y + 4;
        if (y < mid - 4)
            throttleReference = mid;
    } else {
        direction = 0;
    }
    // The reverse mode and Shift each flip the sign, so together they cancel out.
    if (zoomInterface & 4)
        direction = -direction;
    if (shiftHeld)
        direction = -direction;
    // The sign is stored directly as the state, so renumbering the zoom states would break this
    // and the negation in uponShift.
    zoomState = direction;
}

int ZoomInteractor::uponShift(unsigned code)
{
    const unsigned char wasHeld = shiftHeld;
    // The key is noted even when no zoom is running, but the event is then left for others.
    shiftHeld = (code & EventCode::KeyDown) ? 1 : 0;
    if (!isZooming())
        return 0;
    if (throttles()) {
        // Comparing with the earlier state keeps key repeat from flipping the direction again and
        // again while Shift is held.
        if (shiftHeld != wasHeld)
            zoomState = -zoomState;
    } else if (shiftHeld && zoomState == ZoomingIn) {
        zoomState = ZoomingOut;
    } else if (!shiftHeld && zoomState == ZoomingOut) {
        zoomState = ZoomingIn;
    }
    return 1;
}

void ZoomInteractor::SetScale(float scale)
{
    if (PosableStateBase* p = pose())
        p->setScale(scale, ScaleMask);
}
