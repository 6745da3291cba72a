/*
 * Makes consoles through a single installed function pointer.
 */
#include "engine/scene/SceneConsole.h"

namespace {

SceneConsole* (*maker)() = nullptr;

} // namespace

void SceneConsole::install(SceneConsole* (*make)())
{
    // The latest install wins; null uninstalls.
    maker = make;
}

SceneConsole* SceneConsole::make()
{
    return maker ? maker() : nullptr;
}
