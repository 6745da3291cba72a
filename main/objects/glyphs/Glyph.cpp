#include "objects/glyphs/Glyph.h"

#include "engine/window/ToglWindow.h"

#include <GL/glew.h>

#include <cmath>

Glyph::~Glyph() = default;

void Glyph::CalcNormal(const kyrx::Point<double>& a, const kyrx::Point<double>& b, const kyrx::Point<double>& c,
                       double* normal, float zScale)
{
    const double d1[3] = {c[0] - a[0], c[1] - a[1], (c[2] - a[2]) * zScale};
    const double d2[3] = {b[0] - a[0], b[1] - a[1], (b[2] - a[2]) * zScale};
    double n[3] = {d1[1] * d2[2] - d1[2] * d2[1], d1[2] * d2[0] - d1[0] * d2[2], d1[0] * d2[1] - d1[1] * d2[0]};
    const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    for (int i = 0; i < 3; ++i) normal[i] = length > 0.0 ? n[i] / length : 0.0;
}

void Glyph::packNormal(const double* normal, short* packed)
{
    for (int i = 0; i < 3; ++i) packed[i] = static_cast<short>(normal[i] * 32767.0);
}

void Glyph::drawMarker(int mode, const Bitmap& filling, const Bitmap& outline)
{
    double x = 0.0, y = 0.0, z = 0.0;
    if (mode == 2) {
        if (!ToglWindow::beginRaster2D(x, y, z)) return;
    } else {
        glRasterPos3d(0.0, 0.0, 0.0);
    }
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glBitmap(bitmapSize, bitmapSize, 8.0f, 8.0f, 0.0f, 0.0f, filling.bytes);
    glPushAttrib(GL_CURRENT_BIT);
    glColor4f(0.0f, 0.0f, 0.0f, 1.0f);
    glRasterPos3d(x, y, z);
    glBitmap(bitmapSize, bitmapSize, 8.0f, 8.0f, 0.0f, 0.0f, outline.bytes);
    glPopAttrib();
    glPopClientAttrib();
    if (mode == 2) ToglWindow::endRaster2D();
}
