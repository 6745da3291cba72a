#include "objects/glyphs/Cylinder.h"

#include <GL/glew.h>

#include <cmath>

const Glyph::Bitmap Cylinder::filling = {0x0000, 0x07E0, 0x1FF8, 0x3FFC, 0x3FFC, 0x7FFE, 0x7FFE, 0x7FFE,
                                         0x7FFE, 0x7FFE, 0x7FFE, 0x3FFC, 0x3FFC, 0x1FF8, 0x07E0, 0x0000};
const Glyph::Bitmap Cylinder::outline = {0x07E0, 0x1818, 0x2004, 0x4002, 0x4002, 0x8001, 0x8001, 0x8001,
                                         0x8001, 0x8001, 0x8001, 0x4002, 0x4002, 0x2004, 0x1818, 0x07E0};

Cylinder::Cylinder() : radius(1.4f), halfHeightFactor(1.0f), tilt(0.0f)
{
    makeCylinder();
}

Cylinder::Cylinder(float r) : radius(r), halfHeightFactor(1.0f), tilt(0.0f)
{
    makeCylinder();
}

Cylinder::Cylinder(float r, float h, float t) : radius(r), halfHeightFactor(h), tilt(t)
{
    makeCylinder();
}

Cylinder::~Cylinder() = default;

void Cylinder::makeCylinder()
{
    for (int i = 0; i < 30; ++i) {
        const float t = static_cast<float>(i) / 30.0f;
        const float theta = 2.0f * t * 3.141592f;
        const float s = std::sin(theta), c = std::cos(theta);
        float* bottom = vertices[2 * i];
        float* top = vertices[2 * i + 1];
        bottom[0] = top[0] = radius * s;
        bottom[1] = top[1] = radius * c;
        bottom[2] = -radius * halfHeightFactor;
        top[2] = radius * halfHeightFactor;
        for (int k = 0; k < 2; ++k) {
            normals[2 * i + k][0] = static_cast<short>(s * 32767.0f);
            normals[2 * i + k][1] = static_cast<short>(c * 32767.0f);
            normals[2 * i + k][2] = 0;
        }
    }
}

void Cylinder::draw(float detail, int mode)
{
    glShadeModel(GL_SMOOTH);
    if (tilt != 0.0f) glRotatef(tilt, 1.0f, 0.0f, 0.0f);
    if (mode != 0) {
        drawMarker(filling, outline, mode);
        return;
    }
    const int k = detail > 0.1f ? 12 : 2;
    glBegin(GL_QUAD_STRIP);
    for (int c = 0; c <= 59; c += k) {
        glNormal3sv(normals[c]);
        glVertex3fv(vertices[c]);
        glVertex3fv(vertices[c + 1]);
    }
    glNormal3sv(normals[0]);
    glVertex3fv(vertices[0]);
    glNormal3sv(normals[1]);
    glVertex3fv(vertices[1]);
    glEnd();
    glBegin(GL_TRIANGLE_FAN);
    glNormal3s(0, 0, 32767);
    glVertex3f(0.0f, 0.0f, radius * halfHeightFactor);
    for (int c = 1; c <= 59; c += k) glVertex3fv(vertices[c]);
    glVertex3fv(vertices[1]);
    glEnd();
}
