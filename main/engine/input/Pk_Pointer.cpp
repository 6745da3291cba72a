/*
 * Computes the glyph's vertices for one ring radius and replays them in OpenGL immediate mode.
 * SetVertices fills the member arrays and the drawing methods only read them, so a resize shows at
 * the next draw. In the glyph's own frame the radius points along +z, the ring's tangent lies
 * along x, and y runs from 0 at the top to -20 at the bottom whatever the size.
 */
#include "engine/input/Pk_Pointer.h"

#include <GL/gl.h>

#include <cmath>

namespace {
const double pi = 3.141592653589793;
}

Pk_Pointer::Pk_Pointer(float size) : pointerType(PK_POINTER_ARROW)
{
    SetVertices(size);
}

void Pk_Pointer::SetVertex(float* destination, float x, float y, float z)
{
    destination[0] = x;
    destination[1] = y;
    destination[2] = z;
}

void Pk_Pointer::SetVertices(float s)
{
    const float b = 1.12f * s;
    // For s = 400 the outer radius b is 448 and the radius m of the arrow tip is 445.2, so the tip
    // stays just inside the outer edge.
    const float m = 1.05f * (b + s) / 2;
    for (int i = 0; i < 3; ++i) {
        // The outer arc covers -9 to 9 degrees and the inner one -18 to 18, so the block narrows
        // outwards and its ends are slanted.
        const double theta = (i - 1) / 20.0 * pi;
        const double psi = (i - 1) / 10.0 * pi;
        const float st = static_cast<float>(std::sin(theta)), ct = static_cast<float>(std::cos(theta));
        const float sp = static_cast<float>(std::sin(psi)), cp = static_cast<float>(std::cos(psi));
        // Lower edge at the even, upper at the odd places.
        SetVertex(outerBand[2 * i], b * st, -20, b * ct);
        SetVertex(outerBand[2 * i + 1], b * st, 0, b * ct);
        SetVertex(outerBandNormals[2 * i], st, -0.3f, ct);
        SetVertex(outerBandNormals[2 * i + 1], st, 0.3f, ct);
        SetVertex(innerTop[i], s * sp, 0, s * cp);
        SetVertex(innerBottom[i], s * sp, -20, s * cp);
    }
    // The tip lies at 32.4 degrees, halfway down the block; the base corners lie at 21.6 degrees
    // (inner) and 19.8 (outer), clear of the block's ends.
    SetVertex(arrowhead[0], 0.5358268f * m, -10, 0.8443279f * m);
    SetVertex(arrowhead[1], 0.3681245f * s, 0, 0.9297765f * s);
    SetVertex(arrowhead[2], 0.3681245f * s, -20, 0.9297765f * s);
    SetVertex(arrowhead[3], 0.3387379f * b, -20, 0.9408808f * b);
    SetVertex(arrowhead[4], 0.3387379f * b, 0, 0.9408808f * b);
}

void Pk_Pointer::drawArrowhead() const
{
    // The tip is the hub of the fan and the first base corner is repeated to close it. That gives
    // four sides; the base, which faces the block, stays open.
    glBegin(GL_TRIANGLE_FAN);
    glNormal3f(0, 1, 0);
    glVertex3fv(arrowhead[0]);
    glVertex3fv(arrowhead[1]);
    glNormal3f(0, -1, 0);
    glVertex3fv(arrowhead[2]);
    glVertex3fv(arrowhead[3]);
    glNormal3f(0, 1, 0);
    glVertex3fv(arrowhead[4]);
    glVertex3fv(arrowhead[1]);
    glEnd();
}

void Pk_Pointer::DrawPointer() const
{
    glBegin(GL_TRIANGLE_STRIP);
    for (int k = 0; k < 6; ++k) {
        glNormal3fv(outerBandNormals[k]);
        glVertex3fv(outerBand[k]);
    }
    glEnd();
    glBegin(GL_TRIANGLE_STRIP);
    glNormal3f(0, 1, 0);
    for (int i = 0; i < 3; ++i) {
        glVertex3fv(innerTop[i]);
        glVertex3fv(outerBand[2 * i + 1]);
    }
    glEnd();
    glBegin(GL_TRIANGLE_STRIP);
    glNormal3f(0, -1, 0);
    for (int i = 0; i < 3; ++i) {
        glVertex3fv(innerBottom[i]);
        glVertex3fv(outerBand[2 * i]);
    }
    glEnd();
    const float endNormals[2][3] = {{-0.7f, 0, 0.7f}, {0.7f, 0, 0.7f}};
    for (int e = 0; e < 2; ++e) {
        // Picks the first or the last of the three places along the arc: 0 and 2.
        const int i = e * 2;
        glBegin(GL_TRIANGLE_STRIP);
        glNormal3fv(endNormals[e]);
        glVertex3fv(innerBottom[i]);
        glVertex3fv(innerTop[i]);
        glVertex3fv(outerBand[2 * i]);
        glVertex3fv(outerBand[2 * i + 1]);
        glEnd();
    }
    drawArrowhead();
    // The second arrowhead is the first mirrored in x. Its normals lie along y, so the mirroring
    // leaves them as they are, but it reverses the winding of the triangles.
    glPushMatrix();
    glScalef(-1, 1, 1);
    drawArrowhead();
    glPopMatrix();
}
