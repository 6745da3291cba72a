#include "kyrx/image/Orientation.h"

#include <cstdint>

namespace kyrx {
namespace image {
bool TransposedBy(unsigned orientation) { return orientation >= 5 && orientation <= 8; }

void TurnAsSeen(Raster<Pixel<RGBA8>> const& stored, unsigned orientation, Raster<Pixel<RGBA8>>& shown)
{
    const std::uint32_t w = stored.GetColumns(), h = stored.GetRows();
    const std::uint32_t shownH = shown.GetRows();
    for (std::uint32_t r = 0; r < h; ++r) {
        // r and c count from the stored picture's top left, as do the
        // shown row y and column x.
        Pixel<RGBA8> const* row = stored.GetRow(h - 1 - r);
        for (std::uint32_t c = 0; c < w; ++c) {
            std::uint32_t y = r, x = c;
            switch (orientation) {
            case 2: x = w - 1 - c; break;
            case 3: y = h - 1 - r, x = w - 1 - c; break;
            case 4: y = h - 1 - r; break;
            case 5: y = c, x = r; break;
            case 6: y = c, x = h - 1 - r; break;
            case 7: y = w - 1 - c, x = h - 1 - r; break;
            case 8: y = w - 1 - c, x = r; break;
            default: break;
            }
            shown.GetRow(shownH - 1 - y)[x] = row[c];
        }
    }
}

} // namespace image
} // namespace kyrx
