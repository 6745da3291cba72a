#ifndef KYRX_OBJECTS_GLYPHS_INVERTEDCONE_H
#define KYRX_OBJECTS_GLYPHS_INVERTEDCONE_H

#include "objects/glyphs/Cone.h"

/// A flat-shaded cone standing on its apex: rim radius 2 at z = +1, apex
/// at z = -1. Its marker is a triangle pointing down.
class InvertedCone : public Cone {
public:
    InvertedCone();

    void draw(float detail, int mode) override;

    static const Bitmap filling;
    static const Bitmap outline;

private:
    void makeCone();
};

#endif
