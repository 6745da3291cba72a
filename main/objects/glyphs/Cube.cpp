#include "objects/glyphs/Cube.h"

#include <GL/glew.h>

const Glyph::Bitmap Cube::filling = Glyph::bitmap({0x0000, 0x0000, 0x7FFE, 0x7FFE, 0x7FFE, 0x7FFE, 0x7FFE, 0x7FFE,
                                                   0x7FFE, 0x7FFE, 0x7FFE, 0x7FFE, 0x7FFE, 0x7FFE, 0x7FFE, 0x0000});
const Glyph::Bitmap Cube::outline = Glyph::bitmap({0x0000, 0x7FFF, 0x8001, 0x8001, 0x8001, 0x8001, 0x8001, 0x8001,
                                                   0x8001, 0x8001, 0x8001, 0x8001, 0x8001, 0x8001, 0x8001, 0x7FFF});

Cube::Cube(float a, float b)
{
    if (a == 0.0f)
        init(1.3f, 1.3f);
    else
        init(a, b != 0.0f ? b / 2.0f : a);
}

void Cube::init(float a, float h)
{
    static const float signs[8][3] = {{-1, -1, 1}, {-1, -1, -1}, {-1, 1, 1}, {-1, 1, -1}, {1, 1, 1}, {1, 1, -1}, {1, -1, 1}, {1, -1, -1}};
    for (int i = 0; i < 8; ++i) {
        corners[i][0] = signs[i][0] * a;
        corners[i][1] = signs[i][1] * a;
        corners[i][2] = signs[i][2] * h;
    }
    // The four quads of the side strip, then the top, each as two
    // triangles that end on the corner OpenGL colours the quad by (its last
    // one: the second corner of the strip's next pair) and take the normal
    // in force there.
    static const int quads[5][4] = {{0, 1, 3, 2}, {2, 3, 5, 4}, {4, 5, 7, 6}, {6, 7, 1, 0}, {0, 2, 4, 6}};
    static const int last[5] = {2, 2, 2, 2, 3};
    static const float faceNormals[5][3] = {{-1, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, -1, 0}, {0, 0, 1}};
    faces = Mesh();
    for (int k = 0; k < 5; ++k) {
        const int* q = quads[k];
        const int l = last[k];
        // Corners in the quad's order, turned to end on the last one.
        const float* c[4];
        for (int i = 0; i < 4; ++i) c[i] = corners[q[(l + 1 + i) % 4]];
        faces.addTriangle(c[0], c[1], c[3], faceNormals[k]);
        faces.addTriangle(c[1], c[2], c[3], faceNormals[k]);
    }
}

const Glyph::Mesh* Cube::mesh(float) const
{
    return &faces;
}

void Cube::draw(float, int mode)
{
    if (mode != 0) {
        drawMarker(mode, filling, outline);
        return;
    }
    glShadeModel(GL_FLAT);
    glBegin(GL_QUAD_STRIP);
    glNormal3f(-1.0f, 0.0f, 0.0f);
    for (int i : {0, 1, 2, 3}) glVertex3fv(corners[i]);
    glNormal3f(0.0f, 1.0f, 0.0f);
    for (int i : {4, 5}) glVertex3fv(corners[i]);
    glNormal3f(1.0f, 0.0f, 0.0f);
    for (int i : {6, 7}) glVertex3fv(corners[i]);
    glNormal3f(0.0f, -1.0f, 0.0f);
    for (int i : {0, 1}) glVertex3fv(corners[i]);
    glEnd();
    glBegin(GL_QUADS);
    glNormal3f(0.0f, 0.0f, 1.0f);
    for (int i : {0, 2, 4, 6}) glVertex3fv(corners[i]);
    glEnd();
}
