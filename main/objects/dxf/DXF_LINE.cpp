/*
 * Reads a line's two end points and either draws them as one unlit segment or hands them to a
 * batch.
 */
#include "objects/dxf/DXF_LINE.h"

#include "engine/draw/DrawStateScope.h"
#include "objects/dxf/DXFBatch.h"

#include <GL/gl.h>

#include <cstdlib>

int DXF_LINE::readFrom(std::FILE*)
{
    readPairs([this](int code, const char*) {
        switch (code) {
        case 10:
        case 20:
        case 30:
            // Integer division drops the last digit, so 10, 20, 30 and likewise 11, 21, 31 give
            // axes 0, 1 and 2.
            start[code / 10 - 1] = static_cast<float>(realValue());
            break;
        case 11:
        case 21:
        case 31:
            end[code / 10 - 1] = static_cast<float>(realValue());
            break;
        }
    });
    bbox.set(kyrx::Point<double>(start));
    bbox.expand(kyrx::Point<double>(end));
    return 0;
}

void DXF_LINE::Draw(float, const DrawContext& context)
{
    DrawStateScope state(context);
    applyColor();
    state.disable(GL_LIGHTING);
    glBegin(GL_LINES);
    glVertex3f(start[0], start[1], start[2]);
    glVertex3f(end[0], end[1], end[2]);
    glEnd();
}

// No case is refused: the points are used as they stand here and in Draw, with no object plane
// applied.
bool DXF_LINE::gather(DXFBatch& batch, const float* current) const
{
    batch.addSegment(start, end, colourFrom(current));
    return true;
}
