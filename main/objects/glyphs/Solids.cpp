/*
 * Draws simple shapes in immediate mode with the current matrix and colour, keeping nothing
 * between calls. The sphere comes from a GLU quadric, the others from vertices computed from half
 * the edge lengths.
 */
#include "objects/glyphs/Solids.h"

#include <GL/glew.h>

#include <GL/glu.h>

#include <initializer_list>

namespace solids {

void sphere(double radius, int slices, int stacks)
{
    GLUquadric* q = gluNewQuadric();
    // GLU returns null when memory runs out; nothing is drawn then.
    if (!q) return;
    gluQuadricNormals(q, GLU_SMOOTH);
    gluSphere(q, radius, slices, stacks);
    gluDeleteQuadric(q);
}

void box(float sx, float sy, float sz)
{
    const float x = sx / 2, y = sy / 2, z = sz / 2;
    // With positive lengths, each face runs counter-clockwise seen from outside, matching its
    // normal and OpenGL's default front face. Keep that order when changing a corner, or face
    // culling would drop the face.
    glBegin(GL_QUADS);
    glNormal3f(1, 0, 0);
    glVertex3f(x, -y, -z), glVertex3f(x, y, -z), glVertex3f(x, y, z), glVertex3f(x, -y, z);
    glNormal3f(-1, 0, 0);
    glVertex3f(-x, -y, -z), glVertex3f(-x, -y, z), glVertex3f(-x, y, z), glVertex3f(-x, y, -z);
    glNormal3f(0, 1, 0);
    glVertex3f(-x, y, -z), glVertex3f(-x, y, z), glVertex3f(x, y, z), glVertex3f(x, y, -z);
    glNormal3f(0, -1, 0);
    glVertex3f(-x, -y, -z), glVertex3f(x, -y, -z), glVertex3f(x, -y, z), glVertex3f(-x, -y, z);
    glNormal3f(0, 0, 1);
    glVertex3f(-x, -y, z), glVertex3f(x, -y, z), glVertex3f(x, y, z), glVertex3f(-x, y, z);
    glNormal3f(0, 0, -1);
    glVertex3f(-x, -y, -z), glVertex3f(-x, y, -z), glVertex3f(x, y, -z), glVertex3f(x, -y, -z);
    glEnd();
}

void cube(float edge) { box(edge, edge, edge); }

void wireCube(float edge)
{
    const float h = edge / 2;
    for (float z : {-h, h}) {
        glBegin(GL_LINE_LOOP);
        glVertex3f(-h, -h, z), glVertex3f(h, -h, z), glVertex3f(h, h, z), glVertex3f(-h, h, z);
        glEnd();
    }
    // The two loops gave eight edges; these four join them along z.
    glBegin(GL_LINES);
    for (float x : {-h, h})
        for (float y : {-h, h}) glVertex3f(x, y, -h), glVertex3f(x, y, h);
    glEnd();
}

} // namespace solids
