/*
 * Passes text calls from drawings on to the window they are drawn in, returning the window's own
 * answers. The window is held by reference and must outlive the painter.
 */
#include "engine/window/WindowTextPainter.h"

#include "engine/window/BitmapText.h"
#include "engine/window/ToglWindow.h"

bool WindowTextPainter::printAt(double x, double y, double z, const char* text, int style, void* font, int xoff,
                                int yoff, bool use2D) const
{
    return window_.printAt(x, y, z, text, style, font, xoff, yoff, use2D);
}

bool WindowTextPainter::printAt(double x, double y, const char* text, int style, void* font) const
{
    return window_.printAt(x, y, text, style, font);
}

bool WindowTextPainter::printOver(double x, double y, double z, const char* text, int style, void* font, int xoff,
                                  int yoff) const
{
    return window_.printOver(x, y, z, text, style, font, xoff, yoff);
}

void WindowTextPainter::beginBatch() const
{
    // Batching goes through BitmapText without naming the window, unlike the print calls.
    BitmapText::beginBatch();
}

void WindowTextPainter::endBatch() const
{
    BitmapText::endBatch();
}
