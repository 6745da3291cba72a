#ifndef KYRX_OBJECTS_GLYPHS_CYLINDER_H
#define KYRX_OBJECTS_GLYPHS_CYLINDER_H

#include "objects/glyphs/Glyph.h"

/// An open cylinder of 30 sides with a top cap, from z = -radius x
/// halfHeightFactor to +radius x halfHeightFactor, turned by tilt degrees
/// about the x axis when drawn (the turn stays on the caller's matrix). Its
/// marker is a disc.
class Cylinder : public Glyph {
public:
    /// Radius 1.4, half-height factor 1, no tilt.
    Cylinder();
    explicit Cylinder(float radius);
    Cylinder(float radius, float halfHeightFactor, float tilt);
    ~Cylinder() override;

    void draw(float detail, int mode) override;

    /// Vertex 2i is the bottom and 2i + 1 the top of side i.
    const float* getVertex(int i) const { return vertices[i]; }
    float getTilt() const { return tilt; }

    static const Bitmap filling;
    static const Bitmap outline;

private:
    void makeCylinder();

    float vertices[60][3];
    short normals[60][3];
    float radius;
    float halfHeightFactor;
    float tilt;
};

#endif
