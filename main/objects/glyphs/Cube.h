#ifndef KYRX_OBJECTS_GLYPHS_CUBE_H
#define KYRX_OBJECTS_GLYPHS_CUBE_H

#include "objects/glyphs/Glyph.h"

/// A box open at the bottom, of half-width a in x and y and half-height
/// b / 2 in z (a when b is 0); a of 0 gives the half-size 1.3. Its marker
/// is a square.
class Cube : public Glyph {
public:
    Cube(float a, float b);
    ~Cube() override;

    void draw(float detail, int mode) override;
    const float* getCorner(int i) const { return corners[i]; }

    static const Bitmap filling;
    static const Bitmap outline;

private:
    void init(float halfWidth, float halfHeight);

    float corners[8][3];
};

#endif
