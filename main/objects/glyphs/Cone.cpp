#include "objects/glyphs/Cone.h"

#include <GL/glew.h>

#include <cmath>

const Glyph::Bitmap Cone::filling = Glyph::bitmap({0x0000, 0x0000, 0x3FFE, 0x1FFC, 0x1FFC, 0x0FF8, 0x0FF8, 0x07F0,
                                                   0x07F0, 0x03E0, 0x03E0, 0x01C0, 0x01C0, 0x0080, 0x0080, 0x0000});
const Glyph::Bitmap Cone::outline = Glyph::bitmap({0x0000, 0x7FFF, 0x4001, 0x2002, 0x2002, 0x1004, 0x1004, 0x0808,
                                                   0x0808, 0x0410, 0x0410, 0x0220, 0x0220, 0x0140, 0x0140, 0x0080});

Cone::Cone() : Cone(2.0f, 0.5f, 1) {}

Cone::Cone(float r, float h, unsigned char flat) : flatShading(flat), radius(r), heightFactor(h)
{
    makeCone();
}

void Cone::makeCone()
{
    buildCone(radius, -heightFactor * radius, heightFactor * radius);
}

void Cone::buildCone(float rimRadius, float rimZ, float apexZ)
{
    points.assign(31, kyrx::Point<double>());
    points[30] = kyrx::Point<double>(0.0, 0.0, apexZ);
    for (int i = 0; i < 30; ++i) {
        const float theta = static_cast<float>(i * 360 / 30) * 3.141592f / 180.0f;
        points[i] = kyrx::Point<double>(rimRadius * std::sin(theta), rimRadius * std::cos(theta), rimZ);
    }
    for (int i = 0; i < 30; ++i) {
        double n[3];
        CalcNormal(points[30], points[i], points[(i + 1) % 30], n, 1.0f);
        packNormal(n, normals[i]);
    }
    // The fan's triangles: the apex, a rim point and the next one drawn,
    // each rim point with its own normal, which colours the triangle it
    // ends. The apex never ends one: its normal does not matter.
    for (Mesh* m : {&fine, &rough}) {
        const int step = m == &rough ? 6 : 1;
        *m = Mesh();
        float rim[30][3];
        for (int i = 0; i < 30; ++i) unpackNormal(normals[i], rim[i]);
        for (int i = 0; i <= 29; i += step) {
            const int next = i + step <= 29 ? i + step : 0;
            m->add(points[30].front(), rim[0]);
            m->add(points[i].front(), rim[i]);
            m->add(points[next].front(), rim[next]);
        }
    }
}

const Glyph::Mesh* Cone::mesh(float detail) const
{
    // Smoothly shaded, the apex would take the normal in force before the
    // fan, which a batch cannot know.
    if (!flatShading) return nullptr;
    return coarse(detail) ? &rough : &fine;
}

void Cone::drawFan(float detail) const
{
    const int step = coarse(detail) ? 6 : 1;
    glBegin(GL_TRIANGLE_FAN);
    glVertex3dv(points[30].front());
    for (int i = 0; i <= 29; i += step) {
        glNormal3sv(normals[i]);
        glVertex3dv(points[i].front());
    }
    glNormal3sv(normals[0]);
    glVertex3dv(points[0].front());
    glEnd();
}

void Cone::draw(float detail, int mode)
{
    glShadeModel(flatShading ? GL_FLAT : GL_SMOOTH);
    if (mode != 0) {
        drawMarker(mode, filling, outline);
        return;
    }
    drawFan(detail);
}
