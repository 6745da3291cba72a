#include "objects/glyphs/Cube.h"

#include <GL/glew.h>

const Glyph::Bitmap Cube::filling = {0x0000, 0x0000, 0x7FFE, 0x7FFE, 0x7FFE, 0x7FFE, 0x7FFE, 0x7FFE,
                                     0x7FFE, 0x7FFE, 0x7FFE, 0x7FFE, 0x7FFE, 0x7FFE, 0x7FFE, 0x0000};
const Glyph::Bitmap Cube::outline = {0x0000, 0x7FFF, 0x8001, 0x8001, 0x8001, 0x8001, 0x8001, 0x8001,
                                     0x8001, 0x8001, 0x8001, 0x8001, 0x8001, 0x8001, 0x8001, 0x7FFF};

Cube::Cube(float a, float b)
{
    if (a == 0.0f)
        init(1.3f, 1.3f);
    else
        init(a, b == 0.0f ? a : b / 2.0f);
}

Cube::~Cube() = default;

void Cube::init(float a, float h)
{
    const float table[8][3] = {{-a, -a, h}, {-a, -a, -h}, {-a, a, h}, {-a, a, -h}, {a, a, h}, {a, a, -h}, {a, -a, h}, {a, -a, -h}};
    for (int i = 0; i < 8; ++i)
        for (int k = 0; k < 3; ++k) corners[i][k] = table[i][k];
}

void Cube::draw(float, int mode)
{
    if (mode != 0) {
        drawMarker(filling, outline, mode);
        return;
    }
    glShadeModel(GL_FLAT);
    glBegin(GL_QUAD_STRIP);
    glNormal3f(-1, 0, 0);
    for (int i = 0; i < 4; ++i) glVertex3fv(corners[i]);
    glNormal3f(0, 1, 0);
    glVertex3fv(corners[4]);
    glVertex3fv(corners[5]);
    glNormal3f(1, 0, 0);
    glVertex3fv(corners[6]);
    glVertex3fv(corners[7]);
    glNormal3f(0, -1, 0);
    glVertex3fv(corners[0]);
    glVertex3fv(corners[1]);
    glEnd();
    glBegin(GL_QUADS);
    glNormal3f(0, 0, 1);
    glVertex3fv(corners[0]);
    glVertex3fv(corners[2]);
    glVertex3fv(corners[4]);
    glVertex3fv(corners[6]);
    glEnd();
}
