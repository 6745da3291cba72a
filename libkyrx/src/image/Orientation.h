#ifndef KYRX_IMAGE_ORIENTATION_H
#define KYRX_IMAGE_ORIENTATION_H

#include "kyrx/image/Pixel.h"
#include "kyrx/image/Raster.h"

namespace kyrx {
namespace image {

// How a picture stored in a file is held to be seen, in TIFF's numbering,
// which EXIF shares: 1 as stored (the first stored row the top, its first
// pixel the left), 2 mirrored left to right, 3 half a turn, 4 mirrored top
// to bottom, 5 to 8 with the stored rows as the picture's columns (6 a
// quarter turn clockwise to be seen, 8 a quarter the other way, 5 and 7
// mirrored as well).

/// Whether the orientation stores the picture's columns as its rows (5 to 8).
bool TransposedBy(unsigned orientation);

/// Puts the pixels as stored (`stored`, row 0 the stored bottom row) into
/// `shown` as the orientation says the picture is seen (row 0 its bottom
/// row), which must be allocated already: as many columns as `stored` has
/// rows and rows as it has columns where the orientation transposes, else
/// of the same size. An orientation outside 1 to 8 is taken as 1.
void TurnAsSeen(Raster<Pixel<RGBA8>> const& stored, unsigned orientation, Raster<Pixel<RGBA8>>& shown);

} // namespace image
} // namespace kyrx

#endif
