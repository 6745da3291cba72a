/*
 * Draws a solid sphere through GLU on each draw call, keeping only the radius; it has no mesh, so
 * Glyph's null answer stands.
 */
#include "objects/glyphs/SphereGlyph.h"

#include "objects/glyphs/Cylinder.h"

#include <GL/glew.h>
#include <GL/glu.h>

namespace {

// One quadric for every sphere; GLU needs no context to make it.
GLUquadric* quadric()
{
    // Made on first use and kept for the program's life; a failed creation is kept too, and no
    // solid sphere is drawn then.
    static GLUquadric* q = [] {
        GLUquadric* made = gluNewQuadric();
        if (made) gluQuadricNormals(made, GLU_SMOOTH);
        return made;
    }();
    return q;
}

} // namespace

SphereGlyph::SphereGlyph() : radius(1.5f) {}

SphereGlyph::SphereGlyph(float r) : radius(r) {}

SphereGlyph::~SphereGlyph() = default;

void SphereGlyph::draw(float detail, int mode)
{
    glShadeModel(GL_SMOOTH);
    if (mode != 0) {
        drawMarker(Cylinder::filling, Cylinder::outline, mode);
        return;
    }
    if (GLUquadric* q = quadric()) {
        if (detail > 0.1f)
            gluSphere(q, radius, 5, 6);
        else
            gluSphere(q, radius, 20, 18);
    }
}
