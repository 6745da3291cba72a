/*
 * Reads a flat polyline and draws it as an unlit strip or loop at one elevation. The stored points
 * keep z at 0 and the elevation is applied when the box is built or the line drawn, so its pair
 * may come before or after the points.
 */
#include "objects/dxf/DXF_LWPOLYLINE.h"

#include "engine/draw/DrawStateScope.h"
#include "objects/dxf/DXFBatch.h"

#include <GL/gl.h>

#include <cstdlib>

int DXF_LWPOLYLINE::readFrom(std::FILE*)
{
    readPairs([this](int code, const char* v) {
        switch (code) {
        case 10:
            // Opens a new point whose y stays 0 unless a code 20 follows.
            points.emplace_back(static_cast<float>(realValue()), 0.0f, 0.0f);
            break;
        case 20:
            // A y before any x has no point to go to.
            if (!points.empty()) points.back()[1] = static_cast<float>(realValue());
            break;
        case 38:
            elevation = static_cast<float>(realValue());
            break;
        case 70:
            flags = std::atoi(v);
            break;
        }
    });
    std::vector<kyrx::Point<double>> at;
    for (const kyrx::Point<float>& p : points) at.emplace_back(p[0], p[1], elevation);
    boxOf(at);
    return 0;
}

void DXF_LWPOLYLINE::Draw(float, const DrawContext& context)
{
    applyColor();
    glPushMatrix();
    gotoOCS();
    DrawStateScope state(context);
    state.disable(GL_LIGHTING);
    glBegin(isClosed() ? GL_LINE_LOOP : GL_LINE_STRIP);
    for (const kyrx::Point<float>& p : points) glVertex3f(p[0], p[1], elevation);
    glEnd();
    glPopMatrix();
}

bool DXF_LWPOLYLINE::gather(DXFBatch& batch, const float* current) const
{
    // The batch is given the points without the object matrix, so a polyline in its own plane has
    // to go through Draw, which applies it.
    if (hasOwnPlane()) return false;
    batch.addPolyline(isClosed() ? GL_LINE_LOOP : GL_LINE_STRIP, points, elevation, colourFrom(current));
    return true;
}
