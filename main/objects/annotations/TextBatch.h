#ifndef KYRX_OBJECTS_ANNOTATIONS_TEXTBATCH_H
#define KYRX_OBJECTS_ANNOTATIONS_TEXTBATCH_H

#include "engine/draw/DrawingPace.h"
#include "engine/model/ChildBatch.h"

#include <cstddef>
#include <memory>
#include <vector>

class DrawState;
class Text;

/// The texts of a collection drawn together. Each text's letters are the
/// segments its own drawing sends, each letter under the model-view matrix
/// it is drawn under there (the text's transform, moved along by the
/// letters before it); here every segment end is taken to clip coordinates
/// by the GL's own arithmetic (FixedFunctionTransform) and the segments of
/// a run of texts go out together from one array, unlit, in each text's
/// colour, in the order the texts and their letters come: the same pixels
/// as the texts drawn one by one. A letter that lies wholly beyond one side
/// of the view is left out, as the GL would clip it away.
///
/// A text that draws a letter of its own kind (not segments alone), or
/// that is selected, transparent or carries extras draws itself, and so do
/// all texts drawn into a display list, in another render mode than
/// drawing, through a program, with fog, a clip plane or a texture on.
class TextBatch : public ChildBatch {
public:
    /// The one batch of the process: one collection draws at a time.
    static TextBatch& shared();

    bool take(Object& child, float detail, int pass, const DrawContext& context, int& done) override;
    void flush() override;

private:
    /// The most characters of a text the batch takes.
    static constexpr std::size_t longText = 4096;
    TextBatch() = default;
    /// Reads what the drawing of the run depends on at its first text:
    /// false when the texts must draw themselves.
    bool open(const DrawContext& context);
    /// Adds the text's segments; false when it draws itself.
    bool add(Text& text, const DrawContext& context);
    /// Draws what was added and empties the array (the run stays open).
    void draw();

    /// A stretch of the array in one colour.
    struct Stretch {
        double colour[3];
        std::size_t first, count;
    };
    bool open_ = false;
    DrawState* state_ = nullptr;
    float projection_[16] = {};
    std::vector<float> clip_;
    std::vector<Stretch> stretches_;
    std::unique_ptr<DrawingPace> pace_;
};

#endif
