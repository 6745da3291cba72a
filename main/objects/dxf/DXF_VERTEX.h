#ifndef KYRX_OBJECTS_DXF_DXF_VERTEX_H
#define KYRX_OBJECTS_DXF_DXF_VERTEX_H

#include "kyrx/math/Point.h"
#include "objects/dxf/DXF_thing.h"

#include <vector>

/// One VERTEX record of a polyline: a point (groups 10, 20, 30) and, for a
/// face of a polyface mesh, the numbers of its vertices (groups 71 to 74).
class DXF_VERTEX : public DXF_thing {
public:
    /// Reads the record's pairs from the one after the current pair; leaves
    /// the next code-0 pair current. 0.
    int readFrom(std::FILE* file);
    const kyrx::Point<float>& getPoint() const { return point; }
    /// Vertex number k, for k = 1 to 4 (0 for none or another k).
    int getIndex(int k) const { return k >= 1 && k <= 4 ? indices[k - 1] : 0; }
    /// Whether a real number of the record was out of range.
    bool hasValueOutOfRange() const { return outOfRange; }

private:
    kyrx::Point<float> point{0.0f, 0.0f, 0.0f};
    std::vector<int> indices = std::vector<int>(4, 0);
    bool outOfRange = false;
};

#endif
