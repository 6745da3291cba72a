#ifndef KYRX_ENGINE_LINE_H
#define KYRX_ENGINE_LINE_H

#include "engine/model/LineNodeType.h"
#include "math/Color.h"
#include "math/Point.h"

#include <sstream>

class TimeLine;
class Window3D;

/// A polyline: a linked list of nodes in scene coordinates, drawn whole or
/// in sections. Time lines mirror their samples into a line and draw the
/// section around the current time, which is how histories show their path.
class Line {
public:
    Line();
    /// Frees the nodes.
    virtual ~Line();
    Line(const Line&) = delete;
    Line& operator=(const Line&) = delete;

    /// A new node, not yet linked.
    LineNodeType* newLineNode();
    /// Unlinks the node and frees it.
    void remove(LineNodeType* node);

    /// Draws the nodes from `from` (null: the first) to `to` (null: the
    /// last) as one strip in the line's colour.
    void DrawLowResSection(float detail, Window3D* window, LineNodeType* from, LineNodeType* to);
    void getHtmlInfo(std::stringstream& out, short level);

    void setTimeLine(TimeLine* line) { timeLine = line; }
    TimeLine* getTimeLine() const { return timeLine; }
    /// All four tube radii.
    void setSize(float s) { size = s; }
    float getSize() const { return size; }
    void drawTube(bool on) { tubes = on; }
    bool drawsTube() const { return tubes; }
    const kyrx::Color& getColor() const { return color; }
    void setColor(const kyrx::Color& c)
    {
        color = c;
        stripStale = 1;
    }
    const kyrx::Color& getHighlightColor() const { return highlightColor; }
    void setHighlightColor(const kyrx::Color& c)
    {
        highlightColor = c;
        highlightColorSet = 1;
    }
    void SetPosition(double x, double y, double z) { position = kyrx::Point<double>(x, y, z); }
    const kyrx::Point<double>& GetPosition() const { return position; }
    int countNodes() const;

    /// Set directly by the line's users: the first node, and the flags that
    /// tell the line to rebuild its drawing.
    LineNodeType* firstNode;
    unsigned char stripStale;
    unsigned char tubesStale;

private:
    kyrx::Color color;
    kyrx::Color highlightColor;
    unsigned char highlightColorSet;
    float size;
    bool tubes;
    kyrx::Point<double> position;
    TimeLine* timeLine;
};

#endif
