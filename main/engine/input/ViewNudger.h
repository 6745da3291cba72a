#ifndef KYRX_ENGINE_VIEWNUDGER_H
#define KYRX_ENGINE_VIEWNUDGER_H

#include "engine/event/Interactor.h"

class PosableStateBase;
class ViewManager;

/// Moves or turns a window's view while a navigation key is held, one step
/// per idle scaled by the frame time: Home, Up, Prior, Left, Right, End,
/// Down, Next move (with Shift they turn), Clear moves up (down with Shift);
/// { and 9 narrow, } and 0 widen the perspective.
class ViewNudger : public Interactor {
public:
    explicit ViewNudger(ViewManager* view);
    ~ViewNudger() override;

    int HandleInput(unsigned code, InputInfo* info) override;
    /// Of the custom events only break.
    bool takesEvent(unsigned code) override;
    int startTranslate(InputInfo* info);
    /// One idle step, scaled by the smoothed frame time.
    void continueTranslate();
    /// One step for a frame of that many milliseconds.
    void stepFor(double frameMilliseconds);
    int getHeldKey() const { return heldKey; }

    static constexpr int NoKey = 0xff00;

private:
    void stop();

    unsigned char shiftHeld;
    unsigned char controlHeld;
    int heldKey;
    ViewManager* viewManager;
    PosableStateBase* viewPose;
};

#endif
