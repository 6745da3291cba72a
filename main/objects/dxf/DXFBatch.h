#ifndef KYRX_OBJECTS_DXF_DXFBATCH_H
#define KYRX_OBJECTS_DXF_DXFBATCH_H

#include "kyrx/math/Point.h"

#include <GL/glew.h>

#include <cstddef>
#include <functional>
#include <vector>

class DrawContext;
class SimpleObject;
class SimpleObjectCollection;

/// A layer's entities as its fast pass draws them, made once and kept
/// until the layer's entities or colour change. The entities are taken in
/// the order they are drawn in; the unlit lines and polylines among them
/// give their vertices, each in the colour the entity draws in, to one
/// vertex array, and a run of entities that draw nothing but unlit lines is
/// drawn with the lighting switched off once: its gathered vertices with a
/// glDrawArrays (glMultiDrawArrays for polylines) per stretch of one kind of
/// primitive, the entities that draw themselves (an arc, a polyline in a
/// plane of its own) in between, in their place. Every other entity draws
/// itself in its place. The same primitives go out in the same order, in
/// the same colours, under the same matrix: the pixels are those of the
/// entities drawn one by one, and the colour left current is too.
class DXFBatch {
public:
    /// Whether the batch holds the layer's drawing.
    bool isMade() const { return made; }
    /// Forgets the drawing; the next draw makes it again.
    void clear();
    /// Takes the pieces in drawing order; `colour` is the one each of
    /// them starts in (RGB).
    void make(const SimpleObjectCollection& pieces, const float* colour);
    /// Draws the layer; drawPiece draws a piece that draws itself, as the
    /// layer would (its colour first).
    void draw(const DrawContext& context, const std::function<void(SimpleObject*)>& drawPiece) const;

    /// For the entities that gather: a segment, and a strip or loop of lines
    /// through the points (at height z), each in the colour (RGBA).
    void addSegment(const kyrx::Point<float>& a, const kyrx::Point<float>& b, const float* colour);
    void addPolyline(GLenum mode, const std::vector<kyrx::Point<float>>& points, float z, const float* colour);
    /// An entity that gathers nothing but leaves the colour current.
    void leaveColour(const float* colour);

    /// The vertices gathered (for tests and measures).
    std::size_t vertexCount() const { return xyz.size() / 3; }

private:
    /// One step of the drawing: a piece drawn by itself, or primitives of
    /// one mode from the arrays (GL_LINES: one range).
    struct Step {
        SimpleObject* piece;
        GLenum mode;
        std::vector<GLint> firsts;
        std::vector<GLsizei> counts;
    };
    /// Steps drawn in one lighting: unlit ones with the lighting off.
    struct Stretch {
        bool unlit;
        std::size_t begin, end;
        /// The colour the last entity leaves current, when it was gathered.
        bool leaves;
        float leave[4];
    };
    Stretch& stretch(bool unlit);
    void addPiece(SimpleObject* piece, bool unlit);
    /// The step that takes vertices of the mode, started when the last
    /// step is not one of that mode.
    Step& arrays(GLenum mode);
    void vertex(float x, float y, float z, const float* colour);

    bool made = false;
    std::vector<float> xyz;
    std::vector<float> rgba;
    std::vector<Step> steps;
    std::vector<Stretch> stretches;
};

#endif
