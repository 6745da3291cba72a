/*
 * Reads a face's corners, derives its unit normal and box from them once, and draws it lit on both
 * sides as one quad or triangle.
 */
#include "objects/dxf/DXF_3DFACE.h"

#include "engine/draw/DrawStateScope.h"

#include <GL/gl.h>

#include <cmath>
#include <cstdlib>

int DXF_3DFACE::readFrom(std::FILE*)
{
    readPairs([this](int code, const char*) {
        if (code < 10 || code > 33 || code % 10 > 3) return;
        // The last digit picks the corner and the tens digit the axis: code 21 sets y of corner 1.
        corners[code % 10][code / 10 - 1] = static_cast<float>(realValue());
        if (code == 13) hasFourthCorner = true;
    });
    const kyrx::Vector<float, 3> a = corners[0] - corners[1], b = corners[1] - corners[2];
    kyrx::Vector<float, 3> n(a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]);
    const float l = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    // Corners on one line give length 0 and keep the default normal (0, 0, 1).
    if (l > 0) normal = kyrx::Vector<float, 3>(n[0] / l, n[1] / l, n[2] / l);
    bbox.set(kyrx::Point<double>(corners[0]));
    // An absent fourth corner is still at the origin and would stretch the box to it.
    for (int i = 1; i < (hasFourthCorner ? 4 : 3); ++i) bbox.expand(kyrx::Point<double>(corners[i]));
    return 0;
}

void DXF_3DFACE::Draw(float, const DrawContext& context)
{
    DrawStateScope state(context);
    state.lightModelTwoSide(true);
    state.normal(normal[0], normal[1], normal[2]);
    glBegin(hasFourthCorner ? GL_QUADS : GL_TRIANGLES);
    for (int i = 0; i < (hasFourthCorner ? 4 : 3); ++i) glVertex3f(corners[i][0], corners[i][1], corners[i][2]);
    glEnd();
}
