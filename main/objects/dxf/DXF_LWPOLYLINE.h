#ifndef KYRX_OBJECTS_DXF_DXF_LWPOLYLINE_H
#define KYRX_OBJECTS_DXF_DXF_LWPOLYLINE_H

#include "objects/dxf/DXF_entity.h"

/// An LWPOLYLINE: straight unlit segments through its points (each group
/// 10 starts a point, the 20 after it gives its y) at the elevation (38) in
/// its object coordinate system, closed when bit 1 of its flags (70) is
/// set. Widths and bulges are passed over.
class DXF_LWPOLYLINE : public DXF_entity {
public:
    int readFrom(std::FILE* file) override;
    void Draw(float detail, const DrawContext& context) override;
    /// Gathers its points unless it lies in a plane of its own.
    bool gather(DXFBatch& batch, const float* current) const override;
    bool drawsUnlit() const override { return true; }
    std::uint64_t drawnVertices() const override { return points.size(); }
    const std::vector<kyrx::Point<float>>& getPoints() const { return points; }
    bool isClosed() const { return (flags & 1) != 0; }
    float getElevation() const { return elevation; }

private:
    std::vector<kyrx::Point<float>> points;
    int flags = 0;
    float elevation = 0;
};

#endif
