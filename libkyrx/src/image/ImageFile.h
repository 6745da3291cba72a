#ifndef KYRX_IMAGE_IMAGEFILE_H
#define KYRX_IMAGE_IMAGEFILE_H

#include "kyrx/image/Info.h"

#include <boost/filesystem/path.hpp>

#include <string>

namespace kyrx {
namespace image {

/// The codec for a file name, from its extension alone (case-insensitive):
/// "png", "tiff" or "jpeg". Throws kyrx::Exception "Unknown image file type"
/// for any other name.
std::string filetype(boost::filesystem::path const& path);

/// A file's size and layout, read from its header without loading pixels.
Info info(boost::filesystem::path const& path);

/// Loads a whole picture into a typed image (of 5-5-5-1, L8, LA8, RGB8 or
/// RGBA8 pixels); the pixels are converted from the layout the file holds.
template <class Image>
Image load(boost::filesystem::path const& path);

/// Writes a typed image of 8-bit pixels, creating or replacing the file. A
/// failed write throws and leaves no partial file behind.
template <class Image>
void save(Image const& image, boost::filesystem::path const& path);

} // namespace image
} // namespace kyrx

#endif
