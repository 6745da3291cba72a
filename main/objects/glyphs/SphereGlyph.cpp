#include "objects/glyphs/SphereGlyph.h"

#include "objects/glyphs/Cylinder.h"

#include <GL/glew.h>
#include <GL/glu.h>

namespace {

// One quadric for every sphere, made with the first draw.
GLUquadric* sphereQuadric()
{
    static GLUquadric* quadric = nullptr;
    if (!quadric) {
        quadric = gluNewQuadric();
        if (quadric) gluQuadricNormals(quadric, GLU_SMOOTH);
    }
    return quadric;
}

} // namespace

SphereGlyph::SphereGlyph() : radius(1.5f) {}

SphereGlyph::SphereGlyph(float r) : radius(r) {}

void SphereGlyph::draw(float detail, int mode)
{
    glShadeModel(GL_SMOOTH);
    if (mode != 0) {
        drawMarker(mode, Cylinder::filling, Cylinder::outline);
        return;
    }
    if (GLUquadric* quadric = sphereQuadric()) {
        if (coarse(detail))
            gluSphere(quadric, radius, 5, 6);
        else
            gluSphere(quadric, radius, 20, 18);
    }
}
