#ifndef KYRX_OBJECTS_GLYPHS_CYLINDER_H
#define KYRX_OBJECTS_GLYPHS_CYLINDER_H

#include "objects/glyphs/Glyph.h"

/// A smoothly shaded cylinder of 30 sides around the z axis from
/// z = -radius * halfHeightFactor to +radius * halfHeightFactor, with a top
/// cap and no bottom, turned about x by its tilt when drawn (the turn stays
/// on the caller's matrix). Its marker is a disc.
class Cylinder : public Glyph {
public:
    Cylinder();
    explicit Cylinder(float radius);
    Cylinder(float radius, float halfHeightFactor, float tilt);

    void draw(float detail, int mode) override;
    /// Only an upright cylinder has one (the tilt turns the caller's matrix).
    const Mesh* mesh(float detail) const override;

    /// Vertex 2i is the bottom and 2i + 1 the top of side i.
    const float* getVertex(int i) const { return vertices[i]; }
    const short* getNormal(int i) const { return normals[i]; }
    float getRadius() const { return radius; }
    float getHalfHeightFactor() const { return halfHeightFactor; }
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
    Mesh fine;
    Mesh rough;
};

#endif
