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
    // A degenerate triangle has no direction: it gets the upward normal.
    if (!(length > 0.0)) {
        normal[0] = 0.0;
        normal[1] = 0.0;
        normal[2] = 1.0;
        return;
    }
    for (int i = 0; i < 3; ++i) normal[i] = n[i] / length;
}

void Glyph::packNormal(const double* normal, short* packed)
{
    for (int i = 0; i < 3; ++i) packed[i] = static_cast<short>(normal[i] * 32767.0);
}

namespace {

// The rows as glBitmap reads them: two bytes each, high byte first.
struct Bytes {
    explicit Bytes(const Glyph::Bitmap& rows)
    {
        for (int i = 0; i < 16; ++i) {
            bytes[2 * i] = static_cast<unsigned char>(rows[i] >> 8);
            bytes[2 * i + 1] = static_cast<unsigned char>(rows[i] & 0xff);
        }
    }
    unsigned char bytes[32];
};

} // namespace

bool Glyph::drawMarker(const Bitmap& filling, const Bitmap& outline, int mode)
{
    const Bytes fill(filling), rim(outline);
    double x = 0.0, y = 0.0, z = 0.0;
    if (mode == 2) {
        if (!ToglWindow::beginRaster2D(x, y, z)) return false;
    } else {
        glRasterPos3d(x, y, z);
    }
    GLint alignment = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glBitmap(16, 16, 8.0f, 8.0f, 0.0f, 0.0f, fill.bytes);
    glPushAttrib(GL_CURRENT_BIT);
    glColor4f(0.0f, 0.0f, 0.0f, 1.0f);
    glRasterPos3d(x, y, z);
    glBitmap(16, 16, 8.0f, 8.0f, 0.0f, 0.0f, rim.bytes);
    glPopAttrib();
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
    if (mode == 2) ToglWindow::endRaster2D();
    return true;
}
