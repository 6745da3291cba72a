#ifndef KYRX_OBJECTS_DXF_DXF_BLOCK_H
#define KYRX_OBJECTS_DXF_DXF_BLOCK_H

#include "engine/model/SimpleObjectCollection.h"
#include "objects/dxf/DXF_thing.h"

class DXF;

/// A block definition of a DXF drawing: the entities that inserts draw,
/// with the base point that an insert places at its insertion point. Kept
/// by the drawing, never published.
class DXF_BLOCK : public DXF_thing, public SimpleObjectCollection {
public:
    DXF_BLOCK();
    ~DXF_BLOCK() override;

    /// Registers the type "DXF_BLOCK" (no extension), once.
    static void registerType();
    ObjectRegistrationEntry* getRegistrationEntry() override;

    /// Reads a block definition from the pair after (0, "BLOCK") through
    /// its ENDBLK record; leaves the next code-0 pair current. 0.
    int readFrom(std::FILE* file) override;
    /// Read only: there is no writer for its files.
    bool writesOwnFormat() const override { return false; }

    void setDXF(DXF* drawing) { this->drawing = drawing; }
    DXF* getDXF() const { return drawing; }
    const float* getBasePoint() const { return basePoint; }
    /// Draws the entities, each starting in the colour current when the
    /// block is drawn (that of the insert's layer).
    void DrawLowRes(float detail, const DrawContext& context) override;

protected:
    void beforePiece() override;

private:
    /// The colour current when the block is being drawn.
    float insertColour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float basePoint[3] = {0.0f, 0.0f, 0.0f};
    DXF* drawing = nullptr;
};

#endif
