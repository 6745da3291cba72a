/*
 * Connects the input classes to the layers below through tables of callbacks, so that those layers
 * need not name the concrete classes. installInput fills one table for the windows and one for the
 * pickables, then gives the edit handle layer a function that finds the point handle. The helpers
 * above it create shared objects on demand and guard against repeated calls. Installing the
 * callbacks makes no interactor; that happens when one of them is called.
 */
#include "engine/input/InputInstall.h"

#include "engine/event/InputMediator.h"
#include "engine/input/DoubleClickInteractor.h"
#include "engine/input/Isotrack.h"
#include "engine/input/PickInteractor.h"
#include "engine/input/PointHandle.h"
#include "engine/input/PositionDrag.h"
#include "engine/input/QPN_Cursor.h"
#include "engine/input/ViewNudger.h"
#include "engine/input/WindowMediator.h"
#include "engine/input/ZoomInteractor.h"
#include "engine/model/EditHandle.h"
#include "engine/model/Pickable.h"
#include "engine/window/ToglWindow.h"
#include "engine/window/WindowInput.h"

namespace {

// The window mediator is made on first request. The add and remove helpers below do not make it:
// without one they do nothing.
InputMediator* windows()
{
    if (!windowMediator)
        windowMediator = new WindowMediator("Window");
    return windowMediator;
}

void addWindow(ToglWindow* window)
{
    // The lookup keeps a window that is added twice from being pushed twice.
    if (windowMediator && !windowMediator->findInteractor(window, -1))
        windowMediator->PushWindow(window, -1);
}

void removeWindow(ToglWindow* window)
{
    if (windowMediator)
        windowMediator->RemoveWindow(window, -1);
}

// The detector sees every event first.
bool startClickDetector()
{
    // True tells the caller that this call made the detector; false means one existed already and
    // was left alone.
    if (DoubleClickInteractor::localInstance)
        return false;
    DoubleClickInteractor::localInstance = new DoubleClickInteractor();
    doubleClickInteractor = DoubleClickInteractor::localInstance;
    // Without a global mediator the detector still exists, but it is on no chain and receives no
    // events from one.
    if (globalInputMediator)
        globalInputMediator->getPriorityMediator()->PushInteractor(doubleClickInteractor, -1);
    return true;
}

void endClickDetector()
{
    if (!DoubleClickInteractor::localInstance)
        return;
    // Taken off the chain before the delete, so that the mediator keeps no pointer to a destroyed
    // interactor.
    if (globalInputMediator)
        globalInputMediator->getPriorityMediator()->RemoveInteractor(DoubleClickInteractor::localInstance, -1);
    // The second global pointer is compared and cleared while the object still exists, so neither
    // name is left pointing at freed memory.
    if (doubleClickInteractor == DoubleClickInteractor::localInstance)
        doubleClickInteractor = nullptr;
    delete DoubleClickInteractor::localInstance;
    DoubleClickInteractor::localInstance = nullptr;
}

bool headPosition(double* position, double* orientation)
{
    // Index 1 is the second station. When no reader runs, the position is not asked for and the
    // caller's arrays stay untouched.
    return Isotrack::isRunning() &&
        Isotrack::GetPosition(1, &position[0], &position[1], &position[2], &orientation[0], &orientation[1],
                              &orientation[2], &orientation[3]);
}

} // namespace

void installInput()
{
    WindowInput::Makers makers;
    makers.windowMediator = &windows;
    makers.addWindow = &addWindow;
    makers.removeWindow = &removeWindow;
    makers.picker = [] { return static_cast<Interactor*>(PickInteractor::getInstance()); };
    makers.enablePicking = [](bool on) { on ? PickInteractor::enable() : PickInteractor::disable(); };
    makers.startClickDetector = &startClickDetector;
    makers.endClickDetector = &endClickDetector;
    makers.makeCursor = [](int* stereoFlag) { return static_cast<WindowCursor*>(new QPN_Cursor(stereoFlag)); };
    makers.registerWithTcl = [](Window3D* window) { ZoomInteractor::RegisterWithTcl(window); };
    makers.makeZoom = [](ViewManager* view) { return static_cast<Interactor*>(new ZoomInteractor(view, 0)); };
    // The cast is unchecked, so the interactor passed here must be one that makeZoom returned.
    makers.setZoomScale = [](Interactor* zoom, float scale) { static_cast<ZoomInteractor*>(zoom)->SetScale(scale); };
    makers.makeNudger = [](ViewManager* view) { return static_cast<Interactor*>(new ViewNudger(view)); };
    makers.makeViewDrag = [] { return static_cast<Interactor*>(new PositionDrag()); };
    makers.headPosition = &headPosition;
    WindowInput::install(makers);

    Pickable::Picker picker;
    picker.enrol = [](Pickable* pickable, unsigned short mask) {
        PickInteractor::getInstance()->registerPickableObject(pickable, mask);
    };
    // Uses existingInstance, so withdrawing a pickable does not create a picker merely to remove
    // something from it.
    picker.withdraw = [](Pickable* pickable) {
        if (PickInteractor* existing = PickInteractor::existingInstance())
            existing->removePickableObject(pickable);
    };
    picker.ignore = [](Pickable* pickable, unsigned short mask) {
        PickInteractor::getInstance()->removePickableObject(pickable, mask);
    };
    picker.maskOf = [](unsigned id) { return PickInteractor::getInstance()->maskOf(id); };
    picker.find = [](unsigned id) { return PickInteractor::getInstance()->find(id); };
    picker.forgetClick = [] {
        if (DoubleClickInteractor::localInstance)
            DoubleClickInteractor::localInstance->reset();
    };
    Pickable::installPicker(picker);

    // The pointer is read at each call, not captured now, so a point handle made later is found
    // too.
    EditHandle::install([]() -> EditHandle* { return pointHandle; });
}
