#ifndef KYRX_UTILITIES_RGBAPICTURE_H
#define KYRX_UTILITIES_RGBAPICTURE_H

#include "kyrx/image/Pixel.h"
#include "kyrx/image/Raster.h"

#include <boost/filesystem/path.hpp>

#include <string>

/// Pictures read through the foundation library's codecs straight into
/// RGBA8 rasters (row 0 at the bottom), without the per-pixel colour
/// conversion of a typed load where the codec can help it: JPEG grey and
/// colour lines are decoded as RGBA, TIFF comes as RGBA8 already, PNG goes
/// through the typed load. Every codec checks the size a file claims before
/// it allocates. Failures throw kyrx::Exception with the codec's message.
namespace RGBAPicture {

typedef kyrx::Raster<kyrx::Pixel<kyrx::RGBA8>> Raster;

/// The picture in a file of the codec ("jpeg", "tiff" or "png").
Raster::Ptr load(const boost::filesystem::path& path, const std::string& codec);

/// The picture, its codec by the file's extension (as the typed load).
Raster::Ptr load(const boost::filesystem::path& path);

} // namespace RGBAPicture

#endif
