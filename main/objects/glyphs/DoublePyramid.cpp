#include "objects/glyphs/DoublePyramid.h"

#include <GL/glew.h>

#include <cstring>

const Glyph::Bitmap DoublePyramid::filling = Glyph::bitmap({0x0000, 0x0000, 0x0080, 0x01C0, 0x03E0, 0x07F0, 0x0FF8, 0x1FFC,
                                                            0x3FFE, 0x1FFC, 0x0FF8, 0x07F0, 0x03E0, 0x01C0, 0x0080, 0x0000});
const Glyph::Bitmap DoublePyramid::outline = Glyph::bitmap({0x0000, 0x0080, 0x0140, 0x0220, 0x0410, 0x0808, 0x1004, 0x2002,
                                                            0x4001, 0x2002, 0x1004, 0x0808, 0x0410, 0x0220, 0x0140, 0x0080});

DoublePyramid::DoublePyramid()
{
    static const float fixed[6][3] = {{0.0f, 0.0f, 1.69f}, {-1.3f, -1.3f, 0.0f}, {-1.3f, 1.3f, 0.0f}, {1.3f, 1.3f, 0.0f}, {1.3f, -1.3f, 0.0f}, {0.0f, 0.0f, -1.69f}};
    std::memcpy(corners, fixed, sizeof corners);
    for (int half = 0; half < 2; ++half) {
        const float z = half ? -0.8f : 0.8f;
        const float n[4][3] = {{-0.6f, 0.0f, z}, {0.0f, 0.6f, z}, {0.6f, 0.0f, z}, {0.0f, -0.6f, z}};
        const float* apex = corners[half ? 5 : 0];
        // Corner 2 comes with the first normal, each later one with the
        // next, so that each face ends on a corner with its own.
        for (int k = 0; k < 4; ++k) {
            faces.add(apex, n[0]);
            faces.add(corners[1 + k], n[k == 0 ? 0 : k - 1]);
            faces.add(corners[1 + (k + 1) % 4], n[k]);
        }
    }
}

const Glyph::Mesh* DoublePyramid::mesh(float) const
{
    return &faces;
}

void DoublePyramid::draw(float, int mode)
{
    glShadeModel(GL_FLAT);
    if (mode != 0) {
        drawMarker(mode, filling, outline);
        return;
    }
    // Under flat shading each triangle takes the normal given before its
    // last corner, so each face gets its own.
    for (int half = 0; half < 2; ++half) {
        const float z = half ? -0.8f : 0.8f;
        glBegin(GL_TRIANGLE_FAN);
        glNormal3f(-0.6f, 0.0f, z);
        glVertex3fv(corners[half ? 5 : 0]);
        glVertex3fv(corners[1]);
        glVertex3fv(corners[2]);
        glNormal3f(0.0f, 0.6f, z);
        glVertex3fv(corners[3]);
        glNormal3f(0.6f, 0.0f, z);
        glVertex3fv(corners[4]);
        glNormal3f(0.0f, -0.6f, z);
        glVertex3fv(corners[1]);
        glEnd();
    }
}
