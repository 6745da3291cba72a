#ifndef KYRX_OBJECTS_GLYPHS_CONE_H
#define KYRX_OBJECTS_GLYPHS_CONE_H

#include "objects/glyphs/Glyph.h"

/// A cone of 30 rim points with its apex up: the apex at z = heightFactor x
/// radius, the rim at z = -heightFactor x radius. Its marker is a triangle
/// pointing up.
class Cone : public Glyph {
public:
    /// Radius 2, height factor 0.5, flat shading.
    Cone();
    Cone(float radius, float heightFactor, unsigned char flatShading);
    ~Cone() override;

    void draw(float detail, int mode) override;

    /// Rim points 0 to 29, then the apex.
    const kyrx::Point<double>* getPoints() const { return points; }
    const short* getNormal(int i) const { return normals[i]; }

    static const Bitmap filling;
    static const Bitmap outline;

private:
    void makeCone();

    kyrx::Point<double> points[31];
    short normals[30][3];
    unsigned char flatShading;
    float radius;
    float heightFactor;
};

#endif
