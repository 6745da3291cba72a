/*
 * Reads an arc and draws it as an unlit line strip in the arc's own plane. One helper works out
 * the vertex count for both the drawing and the reported total, so the two agree. The box is that
 * of the full circle and can be larger than the arc.
 */
#include "objects/dxf/DXF_ARC.h"

#include "engine/draw/DrawStateScope.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

int DXF_ARC::readFrom(std::FILE*)
{
    readPairs([this](int code, const char*) {
        if (code != 10 && code != 20 && code != 30 && code != 40 && code != 50 && code != 51) return;
        const float f = static_cast<float>(realValue());
        switch (code) {
        case 10:
            centerX = f;
            break;
        case 20:
            centerY = f;
            break;
        case 30:
            centerZ = f;
            break;
        case 40:
            radius = f;
            break;
        case 50:
            startAngle = f;
            break;
        case 51:
            endAngle = f;
            break;
        }
    });
    // The box of the whole circle, in drawing coordinates.
    std::vector<kyrx::Point<double>> corners;
    // Bit 0 of i picks the side in x and bit 1 the side in y. Without a positive radius there are
    // no corners, and boxOf leaves the box as it was.
    if (radius > 0)
        for (int i = 0; i < 4; ++i)
            corners.emplace_back(centerX + (i & 1 ? radius : -radius), centerY + (i & 2 ? radius : -radius), centerZ);
    boxOf(corners);
    return 0;
}

namespace {

// One vertex per whole degree from the start, short of the end; an arc
// spans at most one full turn (so huge angles cannot loop for ever).
int vertexCount(float radius, float startAngle, float endAngle)
{
    // An arc that passes 0 degrees ends below its start: 350 to 10 becomes 350 to 370, a span of
    // 20 and so 20 vertices, at 350 to 369.
    if (startAngle > endAngle) endAngle += 360.0f;
    if (!(radius > 0) || !std::isfinite(startAngle) || !std::isfinite(endAngle)) return 0;
    const double span = std::min(360.0, static_cast<double>(endAngle) - startAngle);
    return std::max(0, static_cast<int>(std::ceil(span)));
}

} // namespace

std::vector<double> DXF_ARC::vertexAngles()
{
    const int count = vertexCount(radius, startAngle, endAngle);
    // The field itself changes here: an arc read as 350 to 10 reports an end of 370 afterwards,
    // and a second call adds nothing more.
    if (startAngle > endAngle) endAngle += 360.0f;
    std::vector<double> angles;
    for (int i = 0; i < count; ++i) angles.push_back(startAngle + i);
    return angles;
}

std::uint64_t DXF_ARC::drawnVertices() const { return static_cast<std::uint64_t>(vertexCount(radius, startAngle, endAngle)); }

void DXF_ARC::Draw(float, const DrawContext& context)
{
    const std::vector<double> angles = vertexAngles();
    applyColor();
    if (!(radius > 0)) return;
    glPushMatrix();
    gotoOCS();
    // The centre is given in the arc's own coordinates, so this move must follow gotoOCS.
    glTranslatef(centerX, centerY, centerZ);
    DrawStateScope state(context);
    state.disable(GL_LIGHTING);
    glBegin(GL_LINE_STRIP);
    for (double a : angles) {
        const double r = a * 3.141592653589793 / 180.0;
        glVertex3d(radius * std::cos(r), radius * std::sin(r), 0.0);
    }
    glEnd();
    glPopMatrix();
}
