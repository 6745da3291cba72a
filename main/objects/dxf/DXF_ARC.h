#ifndef KYRX_OBJECTS_DXF_DXF_ARC_H
#define KYRX_OBJECTS_DXF_DXF_ARC_H

#include "objects/dxf/DXF_entity.h"

/// An ARC: a circle's arc in its object coordinate system, centre (groups
/// 10, 20, 30), radius (40), from the start angle (50) counter-clockwise to
/// the end angle (51) in degrees, drawn unlit with one vertex per whole
/// degree from the start.
class DXF_ARC : public DXF_entity {
public:
    int readFrom(std::FILE* file) override;
    void Draw(float detail, const DrawContext& context) override;
    bool drawsUnlit() const override { return true; }
    float getRadius() const { return radius; }
    float getStartAngle() const { return startAngle; }
    float getEndAngle() const { return endAngle; }
    /// The angles of the vertices drawn, in degrees.
    std::vector<double> vertexAngles();
    /// One per whole degree of the arc (a circle draws 360).
    std::uint64_t drawnVertices() const override;

private:
    float centerX = 0, centerY = 0, centerZ = 0;
    float radius = 0;
    float startAngle = 0;
    float endAngle = 0;
};

#endif
