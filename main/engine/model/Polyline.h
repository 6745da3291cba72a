#ifndef KYRX_ENGINE_POLYLINE_H
#define KYRX_ENGINE_POLYLINE_H

#include "engine/model/LineNodeType.h"
#include "engine/model/SegmentUser.h"
#include "kyrx/math/Color.h"

class DrawContext;
class TimeLine;

/// What the engine's time lines and histories know of the polyline they
/// keep their samples in: a linked list of nodes with one segment from each
/// node to the next, drawn whole or in sections, with a colour, a highlight
/// colour and tube radii. The object types provide the line and install
/// how one is made; the engine never names the type.
class Polyline : public SegmentUser {
public:
    /// A new line of the installed kind; null before one is installed.
    static Polyline* make() { return maker ? maker() : nullptr; }
    static void installMaker(Polyline* (*made)()) { maker = made; }

    /// A new node, not yet linked.
    virtual LineNodeType* newLineNode() = 0;
    /// Unlinks the node and frees it.
    virtual void remove(LineNodeType* node) = 0;
    /// Points the node's segment from the node to its next node again.
    virtual void aimSegment(LineNodeType* node) = 0;
    /// Draws the nodes from `from` (null: the first) to `to` (null: the last).
    virtual void DrawLowResSection(float detail, const DrawContext& context, LineNodeType* from, LineNodeType* to) = 0;

    /// All four tube radii.
    virtual void setSize(float s) = 0;
    virtual float getSize() const = 0;
    virtual void drawTube(bool on) = 0;
    virtual const kyrx::Color& getColor() const = 0;
    virtual void setColor(const kyrx::Color& c) = 0;
    virtual const kyrx::Color& getHighlightColor() const = 0;
    virtual void setHighlightColor(const kyrx::Color& c) = 0;
    virtual int countNodes() const = 0;

    void setTimeLine(TimeLine* line) { timeLine = line; }
    TimeLine* getTimeLine() const { return timeLine; }

    /// Set directly by the line's users: the first node, and the flags that
    /// tell the line to rebuild its drawing.
    LineNodeType* firstNode = nullptr;
    unsigned char stripStale = 1;
    unsigned char tubesStale = 1;

protected:
    TimeLine* timeLine = nullptr;

private:
    static inline Polyline* (*maker)() = nullptr;
};

#endif
