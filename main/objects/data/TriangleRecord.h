#ifndef KYRX_OBJECTS_DATA_TRIANGLERECORD_H
#define KYRX_OBJECTS_DATA_TRIANGLERECORD_H

#include "kyrx/math/Point.h"
#include "kyrx/math/Vector.h"

#include <array>
#include <vector>

/// One record of triangle data: a strip (or fan) of points with a vertex
/// normal each (three 16-bit integers, the unit normal times 32767), and
/// its colour entries: one per point when the colour comes per point, else
/// one for the record.
class TriangleRecord {
public:
    TriangleRecord(int numPoints, int colorMode);

    int numPoints;
    std::vector<kyrx::Point<double>> points;
    /// Texture coordinates s and t per point (per-point texture columns).
    std::vector<std::array<float, 2>> texCoords;
    std::vector<std::array<short, 3>> normals;
    std::vector<kyrx::Vector<float, 3>> colors;
    /// Palette indexes of the colours (colour codes).
    std::vector<int> codes;
    std::vector<std::array<unsigned char, 4>> tableColors;
    std::vector<float> values;
    /// The record's own FILL and NORMALS words (used with PER_RECORD).
    int fill;
    int normalsMode;

    /// Keeps the first `count` points (a record cut short by its file).
    void truncate(int count, int colorMode);
};

#endif
