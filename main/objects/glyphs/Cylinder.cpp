/*
 * Builds a smooth-shaded cylinder once, then draws it directly or hands it out as triangles. Every
 * constructor ends in makeCylinder, which fills the vertex and normal tables and derives the fine
 * and rough meshes from them. Both draw and mesh choose the resolution through coarse, so a
 * batched cylinder and a single one show the same sides.
 */
#include "objects/glyphs/Cylinder.h"

#include <GL/glew.h>

#include <cmath>

const Glyph::Bitmap Cylinder::filling = Glyph::bitmap({0x0000, 0x07E0, 0x1FF8, 0x3FFC, 0x3FFC, 0x7FFE, 0x7FFE, 0x7FFE,
                                                       0x7FFE, 0x7FFE, 0x7FFE, 0x3FFC, 0x3FFC, 0x1FF8, 0x07E0, 0x0000});
const Glyph::Bitmap Cylinder::outline = Glyph::bitmap({0x07E0, 0x1818, 0x2004, 0x4002, 0x4002, 0x8001, 0x8001, 0x8001,
                                                       0x8001, 0x8001, 0x8001, 0x4002, 0x4002, 0x2004, 0x1818, 0x07E0});

Cylinder::Cylinder() : Cylinder(1.4f, 1.0f, 0.0f) {}

Cylinder::Cylinder(float r) : Cylinder(r, 1.0f, 0.0f) {}

Cylinder::Cylinder(float r, float h, float t) : radius(r), halfHeightFactor(h), tilt(t)
{
    makeCylinder();
}

void Cylinder::makeCylinder()
{
    const float half = radius * halfHeightFactor;
    // Entries 2i and 2i + 1 share one angle and one normal and differ only in z. The angle starts
    // at +y: i = 0 gives x = 0, y = radius.
    for (int i = 0; i < 30; ++i) {
        const float t = static_cast<float>(i) / 30.0f;
        const float theta = 2.0f * t * 3.141592f;
        const float s = std::sin(theta), c = std::cos(theta);
        for (int k = 0; k < 2; ++k) {
            float* v = vertices[2 * i + k];
            v[0] = radius * s;
            v[1] = radius * c;
            v[2] = k ? half : -half;
            normals[2 * i + k][0] = static_cast<short>(s * 32767.0f);
            normals[2 * i + k][1] = static_cast<short>(c * 32767.0f);
            normals[2 * i + k][2] = 0;
        }
    }
    // The side's quads, corners c (bottom) and c + 1 (top) beside the next
    // drawn pair d and d + 1, split as OpenGL splits them (both triangles
    // end on d + 1), then the cap's fan.
    const float cap[3] = {0.0f, 0.0f, radius * halfHeightFactor};
    const float up[3] = {0.0f, 0.0f, 1.0f};
    for (Mesh* m : {&fine, &rough}) {
        // The step must be even to stay on bottom entries. Step 12 visits 0, 12, 24, 36 and 48,
        // giving five sides; step 2 gives all 30.
        const int step = m == &rough ? 12 : 2;
        *m = Mesh();
        m->flat = false;
        for (int c = 0; c <= 59; c += step) {
            // The last side wraps to the first pair: at step 12, c = 48 would lead to 60, so d
            // becomes 0.
            const int d = c + step <= 59 ? c + step : 0;
            float nc[3], nd[3];
            unpackNormal(normals[c], nc);
            unpackNormal(normals[d], nd);
            m->add(vertices[c], nc);
            m->add(vertices[c + 1], nc);
            m->add(vertices[d + 1], nd);
            m->add(vertices[d], nd);
            m->add(vertices[c], nc);
            m->add(vertices[d + 1], nd);
        }
        for (int c = 1; c <= 59; c += step) m->addTriangle(cap, vertices[c], vertices[c + step <= 59 ? c + step : 1], up);
    }
}

const Glyph::Mesh* Cylinder::mesh(float detail) const
{
    if (tilt != 0.0f) return nullptr;
    return coarse(detail) ? &rough : &fine;
}

void Cylinder::draw(float detail, int mode)
{
    glShadeModel(GL_SMOOTH);
    if (tilt != 0.0f) glRotatef(tilt, 1.0f, 0.0f, 0.0f);
    if (mode != 0) {
        drawMarker(mode, filling, outline);
        return;
    }
    const int step = coarse(detail) ? 12 : 2;
    glBegin(GL_QUAD_STRIP);
    for (int c = 0; c <= 59; c += step) {
        glNormal3sv(normals[c]);
        glVertex3fv(vertices[c]);
        glVertex3fv(vertices[c + 1]);
    }
    // Sending the first pair again closes the strip.
    glNormal3sv(normals[0]);
    glVertex3fv(vertices[0]);
    glNormal3sv(normals[1]);
    glVertex3fv(vertices[1]);
    glEnd();
    glBegin(GL_TRIANGLE_FAN);
    glNormal3f(0.0f, 0.0f, 1.0f);
    glVertex3f(0.0f, 0.0f, radius * halfHeightFactor);
    // Odd entries are the top rim; the same step as the side keeps the cap's edge on the side's
    // corners.
    for (int c = 1; c <= 59; c += step) glVertex3fv(vertices[c]);
    glVertex3fv(vertices[1]);
    glEnd();
}
