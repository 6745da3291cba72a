#ifndef KYRX_OBJECTS_DXF_DXF_LINE_H
#define KYRX_OBJECTS_DXF_DXF_LINE_H

#include "objects/dxf/DXF_entity.h"

/// A LINE: one unlit segment from start (groups 10, 20, 30) to end (11,
/// 21, 31), in its own colour when it has one.
class DXF_LINE : public DXF_entity {
public:
    int readFrom(std::FILE* file) override;
    void Draw(float detail, const DrawContext& context) override;
    bool gather(DXFBatch& batch, const float* current) const override;
    bool drawsUnlit() const override { return true; }
    std::uint64_t drawnVertices() const override { return 2; }
    const kyrx::Point<float>& getStart() const { return start; }
    const kyrx::Point<float>& getEnd() const { return end; }

private:
    kyrx::Point<float> start{0.0f, 0.0f, 0.0f};
    kyrx::Point<float> end{0.0f, 0.0f, 0.0f};
};

#endif
