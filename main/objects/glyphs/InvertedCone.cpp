/*
 * Sets up a cone with its apex at the bottom and draws it flat-shaded or as a marker. The
 * constructor builds the geometry through the base class's buildCone, and draw leaves the solid
 * shape to the inherited drawFan, passing the detail on.
 */
#include "objects/glyphs/InvertedCone.h"

#include <GL/glew.h>

const Glyph::Bitmap InvertedCone::filling = Glyph::bitmap({0x0000, 0x0080, 0x0080, 0x01C0, 0x01C0, 0x03E0, 0x03E0, 0x07F0,
                                                           0x07F0, 0x0FF8, 0x0FF8, 0x1FFC, 0x1FFC, 0x3FFE, 0x0000, 0x0000});
const Glyph::Bitmap InvertedCone::outline = Glyph::bitmap({0x0080, 0x0140, 0x0140, 0x0220, 0x0220, 0x0410, 0x0410, 0x0808,
                                                           0x0808, 0x1004, 0x1004, 0x2002, 0x2002, 0x4001, 0x7FFF, 0x0000});

InvertedCone::InvertedCone() : Cone(2.0f, 0.5f, 1)
{
    makeCone();
}

void InvertedCone::makeCone()
{
    buildCone(2.0f, 1.0f, -1.0f);
}

void InvertedCone::draw(float detail, int mode)
{
    glShadeModel(GL_FLAT);
    if (mode != 0) {
        drawMarker(mode, filling, outline);
        return;
    }
    drawFan(detail);
}
