#ifndef KYRX_TESTSUPPORT_TESTDRAWCONTEXT_H
#define KYRX_TESTSUPPORT_TESTDRAWCONTEXT_H

#include "engine/draw/DrawContext.h"
#include "engine/window/Window3D.h"

/// The context a test draws with: the one the window makes for its pass,
/// its view as it stands; without a window, none.
inline DrawContext drawnIn(Window3D* window, DrawContext::Pass pass = DrawContext::Pass::LowResolution,
                           int refinementPass = 0)
{
    return window ? window->drawContext(pass, refinementPass) : DrawContext();
}

#endif
