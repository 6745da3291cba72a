#ifndef KYRX_OBJECTS_GLYPHS_CUBE_H
#define KYRX_OBJECTS_GLYPHS_CUBE_H

#include "objects/glyphs/Glyph.h"

/// A flat-shaded box of half-width a (x and y) and half-height h (z), with
/// a top and no bottom. Its marker is a square.
class Cube : public Glyph {
public:
    /// a 0: half-width and half-height 1.3; else half-width a and
    /// half-height b / 2, or a when b is 0.
    Cube(float a, float b);

    void draw(float detail, int mode) override;
    const Mesh* mesh(float detail) const override;
    const float* getCorner(int i) const { return corners[i]; }

    static const Bitmap filling;
    static const Bitmap outline;

private:
    void init(float halfWidth, float halfHeight);

    float corners[8][3];
    Mesh faces;
};

#endif
