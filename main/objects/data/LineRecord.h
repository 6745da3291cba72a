#ifndef KYRX_OBJECTS_DATA_LINERECORD_H
#define KYRX_OBJECTS_DATA_LINERECORD_H

#include "kyrx/math/Point.h"
#include "kyrx/math/Vector.h"

#include <array>
#include <vector>

/// One line of a line data object: its points with, per point, the tube
/// ring around it (facets x 3 floats) and the ring's normals (facets x 3
/// 16-bit integers), a roll angle and a size where the object has them,
/// and its colour entries: one per point when the colour comes per point,
/// else one for the line. Every per-point array holds numPoints entries.
class LineRecord {
public:
    LineRecord(int count, int colorMode, int sizeMode, bool tube, int facets, bool roll);

    unsigned numPoints;
    std::vector<kyrx::Point<double>> points;
    bool hasRings;
    int facets;
    std::vector<float> rings;
    std::vector<short> ringNormals;
    /// The RGB of each colour entry (a copy of the palette entry for codes).
    std::vector<kyrx::Vector<float, 3>> colors;
    std::vector<int> colorCodes;
    std::vector<std::array<unsigned char, 4>> tableColors;
    /// The attribute value, or the texture coordinate s, of each entry.
    std::vector<float> values;
    std::vector<float> valuesT;
    std::vector<float> roll;
    std::vector<float> pointSizes;
    bool hasRoll;
    bool hasSizes;

    unsigned capacity() const { return static_cast<unsigned>(points.capacity()); }
    float* ring(unsigned point) { return rings.data() + static_cast<std::size_t>(point) * facets * 3; }
    short* ringNormal(unsigned point) { return ringNormals.data() + static_cast<std::size_t>(point) * facets * 3; }
    /// The number of colour entries: numPoints with a colour per point, else 1.
    static bool perPoint(int colorMode) { return (colorMode & 0x1) != 0; }

    /// Opens a new point entry at the index (appending points up to it when
    /// it lies beyond the end): placed from its neighbours, with the
    /// colour of its neighbour; true.
    bool insertPoint(unsigned index, int facets, int colorMode);
    /// Removes the point entry (index below numPoints); true.
    bool deletePoint(unsigned index, int colorMode);
    /// Keeps the first `count` points (a line cut short by its file).
    void truncate(unsigned count, int colorMode);
    /// Gives the line a roll angle of 0 at every point.
    void addRoll();

private:
    /// Every per-point array gets room for exactly `count` entries.
    void reserve(unsigned count, int colorMode);
};

#endif
