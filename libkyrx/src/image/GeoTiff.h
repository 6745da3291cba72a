#ifndef KYRX_IMAGE_GEOTIFF_H
#define KYRX_IMAGE_GEOTIFF_H

#include <boost/filesystem/path.hpp>

#include <tiffio.h>

namespace kyrx {
namespace image {

/// What a GeoTIFF tells of itself in its own tags, as GDAL reads them.
namespace GeoTiff {

/// The placement the file's tags give its picture (a model tie point with
/// the model's pixel scale, or the model's transformation), in GDAL's
/// order: x of the outer upper-left corner, x across a column, x along a
/// row, y of the corner, y across a column, y along a row (negative when
/// the first row is the northern one). A file that marks its tie point as
/// a pixel's centre (its raster type PixelIsPoint) is placed half a pixel
/// further up and left, as gdalinfo places it. False, the numbers
/// untouched, for a file that is no TIFF or has no placement of its own.
bool Placement(boost::filesystem::path const& path, double transform[6]);

/// The value the GDAL_NODATA tag of a file open in libtiff gives its empty
/// cells ("nan" and the like as NaN); false when the file has none or it is
/// no number.
bool NoData(TIFF* tiff, double& value);

} // namespace GeoTiff

} // namespace image
} // namespace kyrx

#endif
