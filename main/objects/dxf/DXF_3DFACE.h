#ifndef KYRX_OBJECTS_DXF_DXF_3DFACE_H
#define KYRX_OBJECTS_DXF_DXF_3DFACE_H

#include "objects/dxf/DXF_entity.h"

/// A 3DFACE: a lit, two-sided quadrilateral of corners 0 to 3 (groups 10-13,
/// 20-23, 30-33), or a triangle when no fourth corner (group 13) is given.
/// It draws in the current colour; its colour number is not used.
class DXF_3DFACE : public DXF_entity {
public:
    int readFrom(std::FILE* file) override;
    void Draw(float detail, const DrawContext& context) override;
    std::uint64_t drawnVertices() const override { return hasFourthCorner ? 4 : 3; }
    const kyrx::Point<float>& getCorner(int i) const { return corners[i]; }
    const kyrx::Vector<float, 3>& getNormal() const { return normal; }
    bool getHasFourthCorner() const { return hasFourthCorner; }

private:
    std::vector<kyrx::Point<float>> corners = std::vector<kyrx::Point<float>>(4, kyrx::Point<float>(0, 0, 0));
    kyrx::Vector<float, 3> normal{0.0f, 0.0f, 1.0f};
    bool hasFourthCorner = false;
};

#endif
