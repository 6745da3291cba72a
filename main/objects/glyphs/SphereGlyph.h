#ifndef KYRX_OBJECTS_GLYPHS_SPHEREGLYPH_H
#define KYRX_OBJECTS_GLYPHS_SPHEREGLYPH_H

#include "objects/glyphs/Glyph.h"

/// A smoothly shaded sphere: 20 slices and 18 stacks, 5 and 6 when coarse.
/// Its marker is the cylinder's disc.
class SphereGlyph : public Glyph {
public:
    SphereGlyph();
    explicit SphereGlyph(float radius);

    void draw(float detail, int mode) override;
    float getRadius() const { return radius; }

private:
    float radius;
};

#endif
