/*
 * Forwards window requests for input services to a table of callables supplied through install, so
 * the window code needs no direct link to their implementation. Until install has run, or where an
 * entry is empty, a call does nothing or answers null or false, and callers must be ready for
 * that.
 */
#include "engine/window/WindowInput.h"

namespace {

WindowInput::Makers& installedMakers()
{
    // Created on first use, so it exists even if another file's static initialiser calls in early.
    static WindowInput::Makers makers;
    return makers;
}

} // namespace

void WindowInput::install(const Makers& makers)
{
    // Replaces the whole table; entries left empty in the new one are not kept from the old.
    installedMakers() = makers;
}

bool WindowInput::installed()
{
    // Only the picker entry is tested, so a table without one counts as not installed.
    return installedMakers().picker != nullptr;
}

InputMediator* WindowInput::windowMediator()
{
    return installedMakers().windowMediator ? installedMakers().windowMediator() : nullptr;
}

void WindowInput::addWindow(ToglWindow* window)
{
    if (installedMakers().addWindow)
        installedMakers().addWindow(window);
}

void WindowInput::removeWindow(ToglWindow* window)
{
    if (installedMakers().removeWindow)
        installedMakers().removeWindow(window);
}

Interactor* WindowInput::picker()
{
    return installedMakers().picker ? installedMakers().picker() : nullptr;
}

void WindowInput::enablePicking(bool on)
{
    if (installedMakers().enablePicking)
        installedMakers().enablePicking(on);
}

bool WindowInput::startClickDetector()
{
    // False means either that no detector is available or that it reported failure.
    return installedMakers().startClickDetector && installedMakers().startClickDetector();
}

void WindowInput::endClickDetector()
{
    if (installedMakers().endClickDetector)
        installedMakers().endClickDetector();
}

WindowCursor* WindowInput::makeCursor(int* stereoFlag)
{
    return installedMakers().makeCursor ? installedMakers().makeCursor(stereoFlag) : nullptr;
}

void WindowInput::registerWithTcl(Window3D* window)
{
    if (installedMakers().registerWithTcl)
        installedMakers().registerWithTcl(window);
}

Interactor* WindowInput::makeZoom(ViewManager* view)
{
    return installedMakers().makeZoom ? installedMakers().makeZoom(view) : nullptr;
}

void WindowInput::setZoomScale(Interactor* zoom, float scale)
{
    // Accepts the null that makeZoom may answer.
    if (zoom && installedMakers().setZoomScale)
        installedMakers().setZoomScale(zoom, scale);
}

Interactor* WindowInput::makeNudger(ViewManager* view)
{
    return installedMakers().makeNudger ? installedMakers().makeNudger(view) : nullptr;
}

Interactor* WindowInput::makeViewDrag()
{
    return installedMakers().makeViewDrag ? installedMakers().makeViewDrag() : nullptr;
}

bool WindowInput::headPosition(double* position, double* orientation)
{
    return installedMakers().headPosition && installedMakers().headPosition(position, orientation);
}
