/*
 * Follows one mouse button from press to release and turns a release in place into a named event.
 * A press stores its button and position, the matching release turns them into the last click, and
 * a second press and release of that button is measured against that click. HandleInput drives
 * these steps, test decides what counts as in place, and fire triggers the event with the release
 * record. A break, or motion too far from the press, forgets both the press and the click.
 */
#include "engine/input/DoubleClickInteractor.h"
#include "engine/event/IdleDemand.h"

#include "engine/event/EventType.h"
#include "engine/event/InputInfo.h"
#include "engine/event/InputMediator.h"
#include "utilities/EngineContext.h"

#include <cstdlib>

// These statics are references into the shared engine context, so assigning one of them writes the
// context itself.
EventType*& DoubleClickInteractor::clickInputType = engineContext.lasting.clickType;
EventType*& DoubleClickInteractor::doubleClickInputType = engineContext.lasting.doubleClickType;
DoubleClickInteractor*& DoubleClickInteractor::localInstance = engineContext.lasting.clickDetector;
InputInfo*& DoubleClickInteractor::inFlight = engineContext.clickInFlight;
DoubleClickInteractor*& doubleClickInteractor = engineContext.doubleClickInteractor;

DoubleClickInteractor::DoubleClickInteractor()
    : Interactor("doubleClick", 1), pressX(0), pressY(0), clickX(0), clickY(0), maxMovement(1), maxIdle(25),
      idleCount(0), pressButton(0), clickButton(0)
{
    clickEvent();
    doubleClickEvent();
}

unsigned DoubleClickInteractor::clickEvent()
{
    if (!clickInputType) {
        clickInputType = newEventType("click", EventCode::PointerValue, EventCode::NoValue);
        // The value is the mouse release that made the click.
        clickInputType->valueTypes[0] = InputInfo::RecordValue;
    }
    return clickInputType->code;
}

unsigned DoubleClickInteractor::doubleClickEvent()
{
    if (!doubleClickInputType) {
        doubleClickInputType = newEventType("doubleClick", EventCode::PointerValue, EventCode::NoValue);
        doubleClickInputType->valueTypes[0] = InputInfo::RecordValue;
    }
    return doubleClickInputType->code;
}

void DoubleClickInteractor::reset()
{
    pressButton = 0;
    clickButton = 0;
}

bool DoubleClickInteractor::test(InputInfo* info)
{
    // Both axes must pass. With maxMovement 1 and a press at (100, 50), a release at (101, 49) is
    // in place and one at (102, 50) is not.
    return std::abs(info->x.intValue - pressX) <= maxMovement && std::abs(info->y.intValue - pressY) <= maxMovement;
}

void DoubleClickInteractor::fire(unsigned code, InputInfo* release)
{
    if (!globalInputMediator)
        return;
    // A handler may cause another event to fire before this Trigger returns, so the previous
    // record is put back instead of null. PickInteractor compares a click's pointer with inFlight
    // before it uses the record.
    InputInfo* outer = inFlight;
    inFlight = release;
    globalInputMediator->Trigger(code, release, nullptr);
    inFlight = outer;
}

int DoubleClickInteractor::HandleInput(unsigned code, InputInfo* info)
{
    if (code & EventCode::Custom) {
        if (code == EventCode::Break)
            reset();
        return 0;
    }
    if (code == EventCode::Idle) {
        // A press is measured in the cycles until its release.
        if (pressButton) {
            ++idleCount;
            IdleDemand::more();
        }
        return 0;
    }
    if (!info || !(code & EventCode::IntValue))
        return 0;

    // Codes that already carry the double bit skip the press and release bookkeeping.
    if ((code & EventCode::AnyButton) && !(code & EventCode::ButtonDouble)) {
        int button = static_cast<int>(code & EventCode::AnyButton);
        if (code & EventCode::ButtonDown) {
            if (button == clickButton) {
                // A second press after a click is measured from the click.
                pressX = clickX;
                pressY = clickY;
                if (test(info))
                    info->code |= EventCode::ButtonDouble;
                else
                    clickButton = 0;
            }
            // The second press becomes the new reference position, so its own release and motion
            // are measured from here and no longer from the first click.
            pressButton = button;
            pressX = info->x.intValue;
            pressY = info->y.intValue;
            idleCount = 0;
        } else if (code & EventCode::ButtonUp) {
            if (button == clickButton) {
                info->code |= EventCode::ButtonDouble;
                bool inPlace = test(info);
                // Cleared before firing, so a third press starts a new click: three quick clicks
                // give click, doubleClick, click.
                clickButton = 0;
                pressButton = 0;
                if (inPlace)
                    fire(doubleClickEvent(), info);
                return 0;
            }
            if (button == pressButton) {
                // Set before the click fires, because a handler may call reset during it. Setting
                // it afterwards would undo that reset and let the next press count as a second
                // one.
                clickButton = button;
                bool inPlace = test(info);
                clickX = info->x.intValue;
                clickY = info->y.intValue;
                idleCount = 0;
                pressButton = 0;
                if (inPlace)
                    fire(clickEvent(), info);
                return 0;
            }
            // The release of a button that is neither pending nor last clicked breaks the
            // sequence.
            clickButton = 0;
            pressButton = 0;
        }
    }

    // Leaving the tolerance while the button is down cancels for good: moving back before the
    // release gives no click.
    if ((code & EventCode::Motion) && pressButton && !test(info))
        reset();
    return 0;
}

bool DoubleClickInteractor::takesEvent(unsigned code)
{
    return EventCode::sameEvent(code, EventCode::Break);
}
