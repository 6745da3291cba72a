/*
 * Holds one process-wide maker whose two functions are tested separately before use, so either may
 * be left null.
 */
#include "engine/window/WindowWidgets.h"

namespace {

WindowWidgets::Maker& installedMaker()
{
    // Built on first use, so installing works during static initialisation too.
    static WindowWidgets::Maker maker;
    return maker;
}

} // namespace

void WindowWidgets::install(const Maker& maker)
{
    installedMaker() = maker;
}

bool WindowWidgets::installed()
{
    return installedMaker().make != nullptr;
}

WindowWidgets* WindowWidgets::make(ViewManager* view)
{
    return installedMaker().make ? installedMaker().make(view) : nullptr;
}

void WindowWidgets::registerWithTcl(ToglWindow* mainWindow)
{
    if (installedMaker().registerWithTcl)
        installedMaker().registerWithTcl(mainWindow);
}
