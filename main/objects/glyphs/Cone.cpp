#include "objects/glyphs/Cone.h"

#include <GL/glew.h>

#include <cmath>

const Glyph::Bitmap Cone::filling = {0x0000, 0x0000, 0x3FFE, 0x1FFC, 0x1FFC, 0x0FF8, 0x0FF8, 0x07F0,
                                     0x07F0, 0x03E0, 0x03E0, 0x01C0, 0x01C0, 0x0080, 0x0080, 0x0000};
const Glyph::Bitmap Cone::outline = {0x0000, 0x7FFF, 0x4001, 0x2002, 0x2002, 0x1004, 0x1004, 0x0808,
                                     0x0808, 0x0410, 0x0410, 0x0220, 0x0220, 0x0140, 0x0140, 0x0080};

Cone::Cone() : flatShading(1), radius(2.0f), heightFactor(0.5f)
{
    makeCone();
}

Cone::Cone(float r, float h, unsigned char flat) : flatShading(flat), radius(r), heightFactor(h)
{
    makeCone();
}

Cone::~Cone() = default;

void Cone::makeCone()
{
    points[30] = kyrx::Point<double>(0.0, 0.0, heightFactor * radius);
    for (int i = 0; i < 30; ++i) {
        const float theta = static_cast<float>(i * 360 / 30) * 3.141592f / 180.0f;
        points[i] = kyrx::Point<double>(radius * std::sin(theta), radius * std::cos(theta), -heightFactor * radius);
    }
    for (int i = 0; i < 30; ++i) {
        double n[3];
        CalcNormal(points[30], points[i], points[(i + 1) % 30], n, 1.0f);
        packNormal(n, normals[i]);
    }
}

void Cone::draw(float detail, int mode)
{
    glShadeModel(flatShading ? GL_FLAT : GL_SMOOTH);
    if (mode != 0) {
        drawMarker(filling, outline, mode);
        return;
    }
    const int k = detail > 0.1f ? 6 : 1;
    glBegin(GL_TRIANGLE_FAN);
    glVertex3d(points[30][0], points[30][1], points[30][2]);
    for (int i = 0; i <= 29; i += k) {
        glNormal3sv(normals[i]);
        glVertex3d(points[i][0], points[i][1], points[i][2]);
    }
    glNormal3sv(normals[0]);
    glVertex3d(points[0][0], points[0][1], points[0][2]);
    glEnd();
}
