#ifndef KYRX_OBJECTS_VESSELS_VESSELBATCH_H
#define KYRX_OBJECTS_VESSELS_VESSELBATCH_H

#include "engine/draw/DrawingPace.h"
#include "engine/model/ChildBatch.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class BasicVessel;
class DrawState;
class DrawStateScope;

/// The targets of a collection drawn together: each vessel's two marker
/// points and its schematic hull, taken to clip coordinates and its
/// normals to the eye by the GL's own arithmetic (FixedFunctionTransform),
/// so that they light the pixels the vessels drawn one by one light.
///
/// Each vessel draws its markers before its hull, the markers through
/// whatever lies in front: where two vessels cover the same pixels the
/// order of the two shows. The vessels are therefore drawn in waves: a
/// vessel joins the wave after the last one that holds a vessel whose
/// place on the screen meets its own, and each wave draws its markers,
/// then its hulls. Two vessels that share a pixel are so drawn in their
/// own order.
///
/// A vessel that draws more than markers and hull (a model, a wake, the
/// course made good, a shadow, texts, extras of its object), that is
/// selected or transparent, or whose model-view turns nothing (its normals
/// then taken by other arithmetic) draws itself, and so do all vessels
/// drawn into a display list, in another render mode than drawing, through
/// a program, with fog, a texture, a clip plane, a light the eye's place
/// changes or a buffer object bound.
class VesselBatch : public ChildBatch {
public:
    /// The one batch of the process: one collection draws at a time.
    static VesselBatch& shared();

    bool take(Object& child, float detail, int pass, const DrawContext& context, int& done) override;
    void flush() override;

private:
    VesselBatch() = default;
    /// Reads what the drawing depends on at the first vessel: false when
    /// the vessels must draw themselves.
    bool open(const DrawContext& context);
    /// Adds the vessel's markers and hull; false when it draws itself.
    bool add(BasicVessel& vessel, const DrawContext& context);
    /// Draws what was taken and empties the batch.
    void draw();
    /// Draws the vessels [first, end) of one wave (of sorted_), those drawn
    /// alike one after the other together.
    void drawWave(DrawStateScope& state, std::size_t first, std::size_t end);
    /// The wave of a vessel whose place covers the rectangle (cells,
    /// inclusive): the one after the last wave of any vessel taken before
    /// it whose place meets the rectangle; the cells are then its own.
    std::uint32_t wave(int x0, int y0, int x1, int y1);

    /// A vessel taken: its wave, its marker sizes and colours, its hull's
    /// colour and polygon mode and its quads' vertices in the arrays. Its
    /// marker is the point of its index.
    struct Point {
        float size;
        float colour[3];
    };
    struct Entry {
        std::uint32_t wave;
        Point outerPoint, innerPoint;
        float hull[3];
        int mode;
        std::size_t hullFirst, hullCount;
    };
    bool open_ = false;
    DrawState* state_ = nullptr;
    float projection_[16] = {};
    int viewport_[4] = {};
    int polygonMode_ = 0;
    bool edgesAsLines_ = false;
    /// The corners' indices of quads' sides, quad after quad.
    std::vector<unsigned> sides_;
    /// Where the hulls' clip coordinates begin in the piece's buffer.
    std::size_t clipAt_ = 0;
    float lineWidth_ = 1;
    std::vector<Entry> entries_;
    /// The markers' clip coordinates, the hulls' and their eye normals.
    std::vector<float> markers_, clip_, normals_;
    std::vector<float> scratchClip_, scratchNormals_;
    /// The vessels in the order drawn, and their arrays in that order.
    std::vector<std::uint32_t> order_;
    std::vector<Entry> sorted_;
    std::vector<float> sortedMarkers_, sortedClip_, sortedNormals_;
    /// Screen cells of cellSize pixels, each with the last wave that
    /// covers it.
    std::vector<std::uint32_t> cells_;
    int columns_ = 0, rows_ = 0;
    std::unique_ptr<DrawingPace> pace_;
};

#endif
