/*
 * Records a layer's pieces as an ordered list of steps and replays it at each draw. make() offers
 * every piece to gather(), which may add vertices to the shared arrays; a piece that gathers
 * nothing becomes a step of its own. Steps are grouped into stretches of one lighting by index
 * ranges, so steps and stretches must grow together. The batch keeps plain pointers to the pieces,
 * so it has to be cleared before a piece goes away.
 */
#include "objects/dxf/DXFBatch.h"

#include "engine/draw/ClientArrays.h"
#include "engine/draw/DrawStateScope.h"
#include "engine/model/SimpleObjectCollection.h"
#include "objects/dxf/DXF_entity.h"

#include <algorithm>
#include <optional>

void DXFBatch::clear()
{
    made = false;
    // Swapping with an empty vector gives the memory back, which clear() on the vector need not
    // do.
    std::vector<float>().swap(xyz);
    std::vector<float>().swap(rgba);
    std::vector<Step>().swap(steps);
    std::vector<Stretch>().swap(stretches);
}

void DXFBatch::make(const SimpleObjectCollection& pieces, const float* colour)
{
    clear();
    const float start[4] = {colour[0], colour[1], colour[2], 1.0f};
    pieces.forEachPiece([&](SimpleObject* piece) {
        const DXF_entity* entity = dynamic_cast<const DXF_entity*>(piece);
        // Answering true means the entity is fully recorded; on false it is added as a piece and
        // draws itself.
        if (entity && entity->gather(*this, start)) return;
        addPiece(piece, entity && entity->drawsUnlit());
    });
    xyz.shrink_to_fit();
    rgba.shrink_to_fit();
    made = true;
}

DXFBatch::Stretch& DXFBatch::stretch(bool unlit)
{
    // A new stretch starts empty at the end of steps; the caller adds the step and moves end.
    if (stretches.empty() || stretches.back().unlit != unlit)
        stretches.push_back(Stretch{unlit, steps.size(), steps.size(), false, {0, 0, 0, 0}});
    return stretches.back();
}

void DXFBatch::addPiece(SimpleObject* piece, bool unlit)
{
    Stretch& s = stretch(unlit);
    steps.push_back(Step{piece, 0, {}, {}});
    s.end = steps.size();
    // A piece that draws itself leaves its own colour current, so an earlier recorded one no
    // longer holds.
    s.leaves = false;
}

DXFBatch::Step& DXFBatch::arrays(GLenum mode)
{
    Stretch& s = stretch(true);
    // The empty test comes first: it guards steps.back() and keeps a new stretch from extending
    // the previous stretch's step.
    if (s.end == s.begin || steps.back().piece || steps.back().mode != mode) {
        steps.push_back(Step{nullptr, mode, {}, {}});
        s.end = steps.size();
    }
    return steps.back();
}

void DXFBatch::vertex(float x, float y, float z, const float* colour)
{
    xyz.insert(xyz.end(), {x, y, z});
    rgba.insert(rgba.end(), colour, colour + 4);
}

void DXFBatch::leaveColour(const float* colour)
{
    Stretch& s = stretch(true);
    s.leaves = true;
    std::copy(colour, colour + 4, s.leave);
}

void DXFBatch::addSegment(const kyrx::Point<float>& a, const kyrx::Point<float>& b, const float* colour)
{
    Step& step = arrays(GL_LINES);
    if (step.firsts.empty()) {
        step.firsts.push_back(static_cast<GLint>(vertexCount()));
        step.counts.push_back(0);
    }
    vertex(a[0], a[1], a[2], colour);
    vertex(b[0], b[1], b[2], colour);
    // Separate lines can share one range: three segments from vertex 10 give firsts {10} and
    // counts {6}.
    step.counts.back() += 2;
    leaveColour(colour);
}

void DXFBatch::addPolyline(GLenum mode, const std::vector<kyrx::Point<float>>& points, float z, const float* colour)
{
    if (!points.empty()) {
        Step& step = arrays(mode);
        // Each polyline needs its own range, or strips would join up: 4 and 3 points from vertex 6
        // give firsts {6, 10} and counts {4, 3}.
        step.firsts.push_back(static_cast<GLint>(vertexCount()));
        step.counts.push_back(static_cast<GLsizei>(points.size()));
        for (const kyrx::Point<float>& p : points) vertex(p[0], p[1], z, colour);
    }
    leaveColour(colour);
}

void DXFBatch::draw(const DrawContext& context, const std::function<void(SimpleObject*)>& drawPiece) const
{
    for (const Stretch& s : stretches) {
        if (!s.unlit) {
            for (std::size_t i = s.begin; i < s.end; ++i) drawPiece(steps[i].piece);
            continue;
        }
        DrawStateScope state(context);
        state.disable(GL_LIGHTING);
        std::optional<ClientArrays> arrays;
        for (std::size_t i = s.begin; i < s.end; ++i) {
            const Step& step = steps[i];
            if (step.piece) {
                drawPiece(step.piece);
                continue;
            }
            // The arrays are set up at the first step that needs them, so a stretch of pieces
            // alone does without.
            if (!arrays) {
                arrays.emplace(true);
                glVertexPointer(3, GL_FLOAT, 0, xyz.data());
                glColorPointer(4, GL_FLOAT, 0, rgba.data());
            }
            if (step.firsts.size() == 1)
                glDrawArrays(step.mode, step.firsts[0], step.counts[0]);
            else
                glMultiDrawArrays(step.mode, step.firsts.data(), step.counts.data(),
                                  static_cast<GLsizei>(step.firsts.size()));
        }
        arrays.reset();
        // What the colours of the arrays leave current is not defined.
        if (s.leaves) glColor4fv(s.leave);
    }
}
