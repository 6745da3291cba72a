/*
 * Keeps one maker function for the process and builds notes through it, null until installed.
 */
#include "engine/window/WindowNotes.h"

namespace {

WindowNotes* (*maker)(Window3D*) = nullptr;

} // namespace

void WindowNotes::install(WindowNotes* (*make)(Window3D* window))
{
    maker = make;
}

WindowNotes* WindowNotes::make(Window3D* window)
{
    return maker ? maker(window) : nullptr;
}
