#ifndef KYRX_OBJECTS_GLYPHS_DOUBLEPYRAMID_H
#define KYRX_OBJECTS_GLYPHS_DOUBLEPYRAMID_H

#include "objects/glyphs/Glyph.h"

/// Two flat-shaded square pyramids base to base: apexes at z = +-1.69 over
/// the square of corners +-1.3. Its marker is a diamond.
class DoublePyramid : public Glyph {
public:
    DoublePyramid();

    void draw(float detail, int mode) override;
    const Mesh* mesh(float detail) const override;
    const float* getCorner(int i) const { return corners[i]; }

    static const Bitmap filling;
    static const Bitmap outline;

private:
    float corners[6][3];
    Mesh faces;
};

#endif
