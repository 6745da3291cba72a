#ifndef KYRX_OBJECTS_DXF_DXF_INSERT_H
#define KYRX_OBJECTS_DXF_DXF_INSERT_H

#include "objects/dxf/DXF_entity.h"

class DXF_BLOCK;

/// An INSERT: draws its block (named by group 2) with the block's base
/// point at the insertion point (groups 10, 20, 30), scaled (41, 42, 43)
/// and turned about z by the rotation (50, degrees counter-clockwise,
/// whatever $ANGDIR says). Inserts nest at most maxDepth deep;
/// the drawing binds no insert that would draw a block within itself.
class DXF_INSERT : public DXF_entity {
public:
    static constexpr int maxDepth = 16;

    int readFrom(std::FILE* file) override;
    void Draw(float detail, const DrawContext& context) override;
    /// Binds the block and takes the box of the placed block; without a
    /// block (null) the box is the insertion point.
    void setBlock(DXF_BLOCK* block);
    DXF_BLOCK* getBlock() const { return block; }
    /// Where a point of the block lands in the drawing.
    kyrx::Point<double> place(const kyrx::Point<double>& p) const;
    double getRotation() const { return rotation; }

private:
    double insertionPoint[3] = {0, 0, 0};
    double scale[3] = {1, 1, 1};
    double rotation = 0;
    DXF_BLOCK* block = nullptr;
};

#endif
