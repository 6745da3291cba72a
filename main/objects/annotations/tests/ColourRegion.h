#ifndef KYRX_OBJECTS_ANNOTATIONS_TESTS_COLOURREGION_H
#define KYRX_OBJECTS_ANNOTATIONS_TESTS_COLOURREGION_H

#include "kyrx/image/Pixel.h"
#include "kyrx/image/TypedImage.h"

#include <algorithm>
#include <string>

/// The pixels of a screenshot that have a colour, inside a box of the
/// picture (x from the left, y from the top): their count, centre and
/// bounds.
struct ColourRegion {
    long count = 0;
    double x = 0, y = 0;
    int left = 1 << 30, right = -1, top = 1 << 30, bottom = -1;
    int width() const { return right - left + 1; }
    int height() const { return bottom - top + 1; }

    static const int far = 1 << 30;

    /// is(r, g, b) tells the colour.
    template <class Is>
    static ColourRegion find(const std::string& png, Is is, int xFrom = 0, int xTo = far, int yFrom = 0, int yTo = far)
    {
        kyrx::TypedImage<kyrx::Pixel<kyrx::RGB8>> shot;
        shot.Load(png);
        const auto& raster = shot.GetRaster();
        const unsigned char* p = static_cast<const unsigned char*>(raster.raw());
        const int w = static_cast<int>(raster.GetColumns()), h = static_cast<int>(raster.GetRows());
        ColourRegion region;
        for (int i = 0; i < w * h; ++i, p += 3) {
            // Rows of the raster run bottom-up.
            const int px = i % w, py = h - 1 - i / w;
            if (px < xFrom || px > xTo || py < yFrom || py > yTo || !is(p[0], p[1], p[2])) continue;
            ++region.count;
            region.x += px;
            region.y += py;
            region.left = std::min(region.left, px);
            region.right = std::max(region.right, px);
            region.top = std::min(region.top, py);
            region.bottom = std::max(region.bottom, py);
        }
        if (region.count) {
            region.x /= region.count;
            region.y /= region.count;
        }
        return region;
    }
};

#endif
