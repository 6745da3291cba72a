#ifndef KYRX_ENGINE_LINENODETYPE_H
#define KYRX_ENGINE_LINENODETYPE_H

#include "math/Point.h"

/// One node of a Line: its point in scene coordinates and the next node.
struct LineNodeType {
    kyrx::Point<double> position = kyrx::Point<double>(0, 0, 0);
    LineNodeType* next = nullptr;
};

#endif
