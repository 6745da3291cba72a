#ifndef KYRX_UTILITIES_RGBAPICTURE_H
#define KYRX_UTILITIES_RGBAPICTURE_H

#include "kyrx/image/Info.h"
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

/// The picture in a file of the codec ("jpeg", "tiff" or "png"). The JPEG
/// and TIFF readers tell `known` (if any) the size before they decode the
/// pixels; the PNG load does not. The JPEG reader also tells `lines` (if
/// any) of every line it has decoded; the others do not.
Raster::Ptr load(const boost::filesystem::path& path, const std::string& codec,
                 const kyrx::image::SizeKnown& known = kyrx::image::SizeKnown(),
                 const kyrx::image::LinesDone& lines = kyrx::image::LinesDone());

/// The picture, its codec by the file's extension (as the typed load).
Raster::Ptr load(const boost::filesystem::path& path,
                 const kyrx::image::SizeKnown& known = kyrx::image::SizeKnown(),
                 const kyrx::image::LinesDone& lines = kyrx::image::LinesDone());

} // namespace RGBAPicture

#endif
