#ifndef KYRX_OBJECTS_GLYPHS_SPHEREGLYPH_H
#define KYRX_OBJECTS_GLYPHS_SPHEREGLYPH_H

#include "objects/glyphs/Glyph.h"

/// A sphere; its marker is the cylinder's disc.
class SphereGlyph : public Glyph {
public:
    /// Radius 1.5.
    SphereGlyph();
    explicit SphereGlyph(float radius);
    ~SphereGlyph() override;

    void draw(float detail, int mode) override;
    float getRadius() const { return radius; }

private:
    float radius;
};

#endif
