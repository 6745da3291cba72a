#ifndef KYRX_OBJECTS_DXF_DXF_LAYER_H
#define KYRX_OBJECTS_DXF_DXF_LAYER_H

#include "engine/model/SimpleObjectCollection.h"
#include "objects/dxf/DXFBatch.h"
#include "objects/dxf/DXF_thing.h"

/// A layer of a DXF drawing: a published child of the drawing that owns
/// the entities on it and draws them in its colour (white unless its LAYER
/// entry gives a colour number), in the frame of the drawing's pose. A
/// negative colour number hides it. The fast pass draws from a batch made
/// at its first drawing and kept until the entities or the colour change.
class DXF_layer : public DXF_thing, public SimpleObjectCollection {
public:
    DXF_layer();
    ~DXF_layer() override;

    /// Registers the type "DXF_layer" (no extension), once.
    static void registerType();
    ObjectRegistrationEntry* getRegistrationEntry() override;

    /// Reads a LAYER table entry from the pair after (0, "LAYER"); leaves
    /// the next code-0 pair current. 0.
    int readFrom(std::FILE* file) override;
    /// Read only: there is no writer for its files.
    bool writesOwnFormat() const override { return false; }
    void DrawLowRes(float detail, const DrawContext& context) override;
    int DrawHighRes(int pass, const DrawContext& context) override;

    void setRGB(float r, float g, float b);
    const float* getRGB() const { return rgb; }

protected:
    /// Each entity starts in the layer's colour, whatever the one drawn
    /// before it set.
    void beforePiece() override;
    void piecesChanged() override { batch.clear(); }

private:
    /// Applies the transform of the drawing that holds the layer.
    void applyDrawingTransform(const DrawContext& context);

    float rgb[3] = {1.0f, 1.0f, 1.0f};
    DXFBatch batch;
};

#endif
