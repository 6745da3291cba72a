#ifndef KYRX_UTILITIES_RGBAPICTURE_H
#define KYRX_UTILITIES_RGBAPICTURE_H

#include "image/Pixel.h"
#include "image/Raster.h"

#include <boost/filesystem/path.hpp>

#include <string>

/// Pictures read through the foundation library's codecs straight into
/// RGBA8 rasters (row 0 at the bottom), without the per-pixel colour
/// conversion of a typed load: libjpeg-turbo decodes JPEG grey and colour
/// lines as RGBA, TIFF comes as RGBA8 already, PNG goes through the typed
/// load. Every codec checks the size a file claims before it allocates.
/// Failures throw kyrx::Exception with the codec's message.
namespace RGBAPicture {

typedef kyrx::Raster<kyrx::Pixel<kyrx::RGBA8>> Raster;

/// The codec name by the content's first bytes: "jpeg", "tiff", "png", or
/// the empty text when none of them.
std::string sniff(const boost::filesystem::path& path);

/// The picture in a file of the codec ("jpeg", "tiff" or "png").
Raster::Ptr load(const boost::filesystem::path& path, const std::string& codec);

/// The picture, its codec by the file's extension (as the typed load).
Raster::Ptr load(const boost::filesystem::path& path);

/// Widens n grey pixels to RGBA with alpha 255.
void widenGrey(const unsigned char* from, unsigned char* to, std::size_t n);

} // namespace RGBAPicture

#endif
