#ifndef KYRX_ENGINE_LINENODETYPE_H
#define KYRX_ENGINE_LINENODETYPE_H

#include "kyrx/math/Color.h"
#include "kyrx/math/Point.h"

#include <memory>

class Segment;

/// One node of a Line: its point in scene coordinates, its own colour and
/// tube radii when it has them (otherwise the line's), the segment to the
/// next node (none for the last) and the next node.
struct LineNodeType {
    kyrx::Point<double> position = kyrx::Point<double>(0, 0, 0);
    std::shared_ptr<kyrx::Color> color;
    float* width = nullptr;
    float* height = nullptr;
    Segment* segment = nullptr;
    LineNodeType* next = nullptr;
};

#endif
