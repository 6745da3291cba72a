/*
 * Adds up GLUT's glyph widths over the bytes fontText returns, not the caller's; a null text is 0
 * wide.
 */
#include "engine/draw/TextPainter.h"

#include "utilities/ShownText.h"

#include <GL/freeglut.h>

#include <string>

int TextPainter::width(const char* text, void* font)
{
    if (!text) return 0;
    const std::string bytes = fontText(text);
    int sum = 0;
    for (const char* c = bytes.c_str(); *c; ++c) sum += glutBitmapWidth(font, static_cast<unsigned char>(*c));
    return sum;
}
