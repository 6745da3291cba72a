/*
 * Draws a box from a table of unit corners scaled by half the size. Load must run before renderIn,
 * because it derives the half size that drawing uses.
 */
#include "kyrx/x3d/X3DBox.h"

#include <GL/glew.h>

namespace kyrx {

X3DBox::~X3DBox() = default;

void X3DBox::Load(Element element, X3D* model)
{
    LoadItem(element, "solid", solid);
    LoadItem(element, "size", size);
    X3DNode::Load(element, model);
    // Derived after the size is read, and also needed when the attribute is absent: the default 2
    // 2 2 gives 1 1 1.
    halfSize = size / 2.0f;
}

void X3DBox::renderIn(ViewState const& state)
{
    if (preDraw(state))
        return;
    float const x = halfSize[0], y = halfSize[1], z = halfSize[2];
    struct Face {
        float n[3];
        float c[4][3];
    };
    // Corners run counter-clockwise seen from outside, starting at the upper left, in step with
    // the texture corners below. With size 2 4 6 the corner (-1, 1, 1) becomes (-1, 2, 3).
    Face const faces[6] = {
        {{0, 0, 1}, {{-1, 1, 1}, {-1, -1, 1}, {1, -1, 1}, {1, 1, 1}}},
        {{1, 0, 0}, {{1, 1, 1}, {1, -1, 1}, {1, -1, -1}, {1, 1, -1}}},
        {{0, 0, -1}, {{1, 1, -1}, {1, -1, -1}, {-1, -1, -1}, {-1, 1, -1}}},
        {{-1, 0, 0}, {{-1, 1, -1}, {-1, -1, -1}, {-1, -1, 1}, {-1, 1, 1}}},
        {{0, 1, 0}, {{-1, 1, -1}, {-1, 1, 1}, {1, 1, 1}, {1, 1, -1}}},
        {{0, -1, 0}, {{-1, -1, 1}, {-1, -1, -1}, {1, -1, -1}, {1, -1, 1}}},
    };
    float const tex[4][2] = {{0, 1}, {0, 0}, {1, 0}, {1, 1}};
    glBegin(GL_QUADS);
    for (Face const& face : faces) {
        glNormal3f(face.n[0], face.n[1], face.n[2]);
        for (int k = 0; k < 4; ++k) {
            glTexCoord2f(tex[k][0], tex[k][1]);
            glVertex3f(face.c[k][0] * x, face.c[k][1] * y, face.c[k][2] * z);
        }
    }
    glEnd();
}

} // namespace kyrx
