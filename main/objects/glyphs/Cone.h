#ifndef KYRX_OBJECTS_GLYPHS_CONE_H
#define KYRX_OBJECTS_GLYPHS_CONE_H

#include "objects/glyphs/Glyph.h"

#include <vector>

/// A cone of 30 rim points around the z axis, its apex up: the rim at
/// z = -heightFactor * radius, the apex at +heightFactor * radius. Its
/// marker is a triangle pointing up.
class Cone : public Glyph {
public:
    Cone();
    Cone(float radius, float heightFactor, unsigned char flatShading);

    void draw(float detail, int mode) override;
    const Mesh* mesh(float detail) const override;

    /// Rim points 0 to 29, then the apex (30).
    const std::vector<kyrx::Point<double>>& getPoints() const { return points; }
    /// Normal i belongs to the face between rim points i and i + 1.
    const short* getNormal(int i) const { return normals[i]; }
    float getRadius() const { return radius; }
    float getHeightFactor() const { return heightFactor; }
    bool isFlatShaded() const { return flatShading != 0; }

    static const Bitmap filling;
    static const Bitmap outline;

protected:
    /// The rim at z = rimZ with the radius, the apex at apexZ; normals from
    /// the apex and each pair of rim points.
    void buildCone(float rimRadius, float rimZ, float apexZ);
    /// The fan of the apex and the rim (every sixth rim point when coarse).
    void drawFan(float detail) const;

    std::vector<kyrx::Point<double>> points;
    short normals[30][3];
    Mesh fine;
    Mesh rough;
    unsigned char flatShading;
    float radius;
    float heightFactor;

private:
    void makeCone();
};

#endif
