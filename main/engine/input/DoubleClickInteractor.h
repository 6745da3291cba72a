#ifndef KYRX_ENGINE_DOUBLECLICKINTERACTOR_H
#define KYRX_ENGINE_DOUBLECLICKINTERACTOR_H

#include "engine/event/Interactor.h"

/// Turns a press and release of a mouse button in place into the named
/// event "click", and a second one on the same button into "doubleClick",
/// both triggered on the global mediator "internal" with the release record
/// as their first value. It sits in the priority mediator of "internal",
/// sees every window event first and passes every event on. On a second
/// press and release it also marks the record's code with the double bit
/// 0x4000, which the rest of "internal" then sees.
class DoubleClickInteractor : public Interactor {
public:
    DoubleClickInteractor();

    /// Always 0.
    int HandleInput(unsigned code, InputInfo* info) override;
    /// Of the custom events only break.
    bool takesEvent(unsigned code) override;
    /// Forgets the pending press and the last click.
    void reset();
    /// The record's position lies within maxMovement of the reference
    /// position on both axes.
    virtual bool test(InputInfo* info);

    void setMaxMovement(int pixels) { maxMovement = pixels; }
    void setMaxIdle(int ticks) { maxIdle = ticks; }
    int getMaxMovement() const { return maxMovement; }
    int getMaxIdle() const { return maxIdle; }
    int getIdleCount() const { return idleCount; }
    int getPressButton() const { return pressButton; }
    int getClickButton() const { return clickButton; }

    /// The codes of "click" and "doubleClick" (registered on first use).
    static unsigned clickEvent();
    static unsigned doubleClickEvent();
    /// The record of the click being triggered right now, or null: click
    /// events carry a record pointer, and only one the detector is
    /// triggering is a real one.
    static InputInfo* recordInFlight() { return inFlight; }

    static EventType*& clickInputType;
    static EventType*& doubleClickInputType;
    /// The detector of the program, made at start-up.
    static DoubleClickInteractor*& localInstance;

private:
    void fire(unsigned code, InputInfo* release);

    int pressX, pressY;
    int clickX, clickY;
    int maxMovement;
    int maxIdle;
    int idleCount;
    int pressButton;
    int clickButton;

    static InputInfo*& inFlight;
};

/// The program's detector (localInstance); null before start-up makes it.
extern DoubleClickInteractor*& doubleClickInteractor;

#endif
