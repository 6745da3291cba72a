#include "objects/annotations/TextBatch.h"

#include "engine/draw/DeviceCoordinates.h"
#include "engine/draw/DrawContext.h"
#include "engine/draw/DrawStateScope.h"
#include "engine/draw/FixedFunctionTransform.h"
#include "engine/model/ObjectCollection.h"
#include "engine/pose/PosableStateBase.h"
#include "objects/annotations/Text.h"

#include <GL/glew.h>

#include <algorithm>

namespace {

// The clip coordinates drawn at a time: the renderer is handed a couple of
// megabytes at once, not the whole run, and draws them while the next are
// worked out.
const std::size_t pieceVertices = 131072;

} // namespace

TextBatch& TextBatch::shared()
{
    static TextBatch batch;
    return batch;
}

bool TextBatch::open(const DrawContext& context)
{
    if (!matricesAlone()) return false;
    glGetFloatv(GL_PROJECTION_MATRIX, projection_);
    state_ = &context.state();
    pace_.reset(new DrawingPace);
    open_ = true;
    return true;
}

bool TextBatch::take(Object& child, float, int pass, const DrawContext& context, int& done)
{
    Text& text = static_cast<Text&>(child);
    // Drawn with high resolution already, it draws nothing more.
    if (pass >= 0 && text.isHighResDone()) {
        done = 1;
        return true;
    }
    // What the collection draws around such a text stays with its own drawing.
    if (text.isSelected() || text.getTransparencyLevel() > 0 || text.hasExtras() || !text.getPosable()) return false;
    // A long text draws itself: its own drawing sends only the lines in
    // view, where the batch would place every letter of it.
    if (text.text.size() > longText) return false;
    if (!open_ && !open(context)) return false;
    if (!add(text, context)) {
        // What was taken before it is drawn first; and the batch opened
        // for it does not stay open into another drawing.
        flush();
        return false;
    }
    if (pass >= 0) done = text.drewHighRes(pass, context.dominantEye());
    return true;
}

bool TextBatch::add(Text& text, const DrawContext& context)
{
    if (text.text.empty()) return true;
    text.ensureRuns();
    for (const Text::Run& run : text.runs)
        if (run.alwaysDrawn) return false;
    // The matrix the text is drawn under, as its collection makes it.
    float base[16];
    glPushMatrix();
    if (ObjectCollection* parent = text.getParent()) {
        parent->loadChildTransform(text.getPosable(), context);
    } else {
        glLoadIdentity();
        text.getPosable()->applyTransforms(context);
    }
    glGetFloatv(GL_MODELVIEW_MATRIX, base);
    glPopMatrix();
    // Translations change the last column alone: the others of the product
    // are the text's throughout.
    float product[16];
    FixedFunctionTransform::multiply(product, projection_, base);
    if (stretches_.empty() || !std::equal(text.color, text.color + 3, stretches_.back().colour))
        stretches_.push_back(Stretch{{text.color[0], text.color[1], text.color[2]}, clip_.size() / 4, 0});
    for (std::size_t line = 0; line < text.lineRuns.size(); ++line) {
        // Each line from the one before, a line step down; each letter
        // from the one before, its advance along.
        if (line > 0) FixedFunctionTransform::translate(base, 0.0f, -Text::lineStep, 0.0f);
        float m[16];
        std::copy(base, base + 16, m);
        if (text.justification != Text::Left)
            FixedFunctionTransform::translate(m, text.lineShift(static_cast<int>(line)), 0.0f, 0.0f);
        const Text::LineRuns& l = text.lineRuns[line];
        for (std::size_t i = l.begin; i < l.end; ++i) {
            const unsigned char c = static_cast<unsigned char>(text.text[i]);
            const Text::Strokes& s = Text::strokes()[c];
            if (Text::letterOf(c) && !s.ends.empty()) {
                float last[4];
                FixedFunctionTransform::lastColumn(last, projection_, m);
                const std::size_t points = s.ends.size() / 3, at = clip_.size();
                clip_.resize(at + 4 * points);
                if (FixedFunctionTransform::toClip(product, last, s.ends.data(), points, &clip_[at]))
                    clip_.resize(at);
                else
                    stretches_.back().count += points;
            }
            FixedFunctionTransform::translate(m, Text::advanceOf(c), 0.0f, 0.0f);
        }
    }
    if (clip_.size() / 4 >= pieceVertices) draw();
    return true;
}

void TextBatch::draw()
{
    if (clip_.empty()) {
        stretches_.clear();
        return;
    }
    {
        DrawStateScope state(*state_);
        state.disable(GL_LIGHTING);
        state.keepColour();
        glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
        for (GLenum other : {GL_NORMAL_ARRAY, GL_COLOR_ARRAY, GL_TEXTURE_COORD_ARRAY, GL_INDEX_ARRAY, GL_EDGE_FLAG_ARRAY,
                             GL_SECONDARY_COLOR_ARRAY, GL_FOG_COORD_ARRAY})
            glDisableClientState(other);
        glEnableClientState(GL_VERTEX_ARRAY);
        {
            // Clip coordinates pass the identity matrices as they are.
            DeviceCoordinates identity;
            glVertexPointer(4, GL_FLOAT, 0, clip_.data());
            for (const Stretch& s : stretches_) {
                if (s.count == 0) continue;
                glColor3dv(s.colour);
                glDrawArrays(GL_LINES, static_cast<GLint>(s.first), static_cast<GLsizei>(s.count));
            }
        }
        glPopClientAttrib();
    }
    // The piece is drawn while the next is made.
    pace_->handOn();
    clip_.clear();
    stretches_.clear();
}

void TextBatch::flush()
{
    if (open_) draw();
    open_ = false;
    state_ = nullptr;
    pace_.reset();
}
