/*
 * Hands the plane query to the window, moving z behind the results.
 */
#include "engine/window/WindowPointerLocator.h"

#include "engine/window/Window3D.h"

bool WindowPointerLocator::pointOnPlane(double z, double& x, double& y) const
{
    return window_.getCursorPosOnPlane(x, y, z);
}
