#ifndef KYRX_SOUNDINGS_SWATHBUFFER_H
#define KYRX_SOUNDINGS_SWATHBUFFER_H

#include "kyrx/math/Point.h"

#include <vector>

/// One swath of a ring: the soundings and the ship's position, relative to
/// the ring's origin.
struct SwathType {
    std::vector<kyrx::Point<float>> soundings;
    short pointCount = 0;
    float shipX = 0;
    float shipY = 0;
    float spare[3] = {0, 0, 0};
    float shipZ = 0;
};

/// A ring of the latest swaths of a stream, drawn as points with a line
/// from the newest swath's first sounding through the ship to its last.
class DrawContext;

class SwathBuffer {
public:
    SwathBuffer(const kyrx::Point<double>& origin, int length);

    void Add(const SwathType& swath);
    void Draw(float detail, const DrawContext& context);

    int getCurrent() const { return current; }
    int getWrapped() const { return wrapped; }
    const SwathType& slot(int i) const { return swaths[static_cast<std::size_t>(i)]; }

private:
    std::vector<SwathType> swaths;
    int current;
    int length;
    int wrapped;
    kyrx::Point<float> origin;
};

#endif
