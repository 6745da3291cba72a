#ifndef KYRX_OBJECTS_CHARTS_S57LAYER_H
#define KYRX_OBJECTS_CHARTS_S57LAYER_H

#include "engine/model/ObjectCollection.h"
#include "objects/charts/ChartBatch.h"
#include "objects/charts/ChartProjector.h"
#include "objects/charts/S57_object.h"

#include "kyrx/ogr/Feature.h"
#include "kyrx/ogr/Layer.h"

#include <cstddef>
#include <memory>
#include <vector>

class ChartReader;

/// The features of one object class of a chart cell: a collection that
/// makes one chart-feature object per feature of its layer, of the scene
/// class the catalogue names for the layer's acronym, and enters each in
/// the cell's LNAM index (once the layer is read). A layer whose class has
/// no scene class stays empty. Sounding layers start hidden.
///
/// The layer draws its features in batches: the lines, walls, points and
/// labels of those that fit a batch are gathered and drawn together under
/// the first one's translation, and the others draw themselves in their
/// turn, each after what was gathered before it has been drawn. What was
/// gathered is kept and drawn again, as long as the features drawn, how
/// each is drawn and where it stands, the view's scale and pitch, the
/// chart brightness and the state the gathering read stay as they were;
/// the low-resolution pass and the high-resolution ones keep theirs, at
/// each transparency level. Each drawing looks over the features to find
/// that they do, except the low-resolution one while the window was told
/// of no change of the scene (DrawContext::sceneChanges) since they last
/// did, the same feature is selected and none is shown only within ranges
/// seen from the eye or by its history's time.
class S57Layer : public ObjectCollection {
public:
    /// Reads the whole layer; publishFeatures is the cell's publishObjects.
    S57Layer(kyrx::ogr::Layer layer, bool publishFeatures, S57_object::LnamMap& lnamMap);
    /// Reads the whole layer without entering its features anywhere.
    S57Layer(kyrx::ogr::Layer layer, bool publishFeatures);
    /// The same, with the projector of the cell.
    S57Layer(kyrx::ogr::Layer layer, bool publishFeatures, ChartProjector& projector);
    /// The same, for the reader's layer of that number (see ChartReader).
    S57Layer(ChartReader& reader, std::size_t which, bool publishFeatures, ChartProjector& projector);
    ~S57Layer() override;
    bool isPlainGrouping() const override { return false; }

    void DrawLowRes(float detail, const DrawContext& context) override;
    int DrawHighRes(int pass, const DrawContext& context) override;
    /// Asks the children that are not chart features to draw over the view
    /// (a chart feature draws nothing there).
    void DrawOrtho(const DrawContext& context) override;

    int GetObjectCount() const { return objectCount; }
    /// Enters every feature that has a long name in the index, in the
    /// order read (a later one of the same name takes its place). Done once
    /// the layer is read, the index's entries lie together rather than
    /// between the features: what the index held goes back to the system as
    /// whole pages when the cell no longer needs it.
    void indexFeatures(S57_object::LnamMap& lnamMap);
    /// Lists the fields of a feature on the error stream (a diagnostic).
    void DumpAttributes(kyrx::ogr::Feature feature) const;

private:
    /// Reads the layer's features a run at a time (see ChartProjector) and
    /// makes them in the order read.
    void readFeatures(ChartReader& reader, std::size_t which, bool publishFeatures, ChartProjector& projector);
    /// Draws the features into the batch in the low-resolution pass
    /// (pass < 0) or a high-resolution one; answers whether every feature
    /// is done with high resolution.
    int drawFeatures(ChartBatch& batch, float detail, int pass, const DrawContext& context);
    /// Draws what the batch gathered under its first feature's translation.
    void drawBatch(ChartBatch& batch, const DrawContext& context);
    /// Draws what the layer keeps, or gathers and keeps it anew; a drawing
    /// nested inside a layer's drawing gathers into a batch of its own.
    int drawInBatches(float detail, int pass, const DrawContext& context);

    struct Kept;
    enum class Decision : unsigned char;
    /// How the drawing takes the child in the batch's view.
    Decision decide(Object* child, S57_object* feature, const ChartBatch& view, bool highRes,
                    const DrawContext& context);
    /// Whether what is kept is what gathering now would make; notes the
    /// stretches whose features are all done with high resolution.
    bool stillHolds(Kept& kept, const ChartBatch& view, bool highRes, const DrawContext& context);
    /// Draws what is kept; gathers anew a stretch whose state read differs.
    int drawKept(Kept& kept, float detail, int pass, const DrawContext& context);
    /// Gathers, draws and keeps.
    int gatherAndKeep(Kept& kept, const ChartBatch& view, float detail, int pass, const DrawContext& context);
    /// What is kept goes with a feature that leaves.
    void childLeft(Object* child) override;

    int objectCount;
    /// What the low-resolution drawing and the high-resolution ones keep,
    /// at each transparency level drawn.
    struct KeptFor {
        bool highRes;
        short level;
        std::unique_ptr<Kept> kept;
    };
    std::vector<KeptFor> kept_;
    /// Whether a child is not a chart feature, as found at the count of
    /// additions to collections noted (one the count never reaches: not
    /// looked for yet).
    bool othersAmong_ = false;
    unsigned long othersLookedAt_ = ~0ul;
};

#endif
