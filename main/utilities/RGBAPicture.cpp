/*
 * Chooses a reader by codec name and hands back its RGBA8 raster; the overload without a codec
 * gets the name from the path and then goes the same way.
 */
#include "utilities/RGBAPicture.h"

#include "kyrx/Exception.h"
#include "kyrx/image/ImageFile.h"
#include "kyrx/image/JPEG.h"
#include "kyrx/image/Tiff.h"
#include "kyrx/image/TypedImage.h"

#include <boost/make_shared.hpp>

#include <utility>

namespace RGBAPicture {

Raster::Ptr load(const boost::filesystem::path& path, const std::string& codec, const kyrx::image::SizeKnown& known,
                 const kyrx::image::LinesDone& lines)
{
    // The names match exactly, so "JPEG" in capitals reaches the exception at the end.
    if (codec == "jpeg")
        return kyrx::image::JPEG(path).LoadRGBA8(known, lines);
    if (codec == "tiff")
        return kyrx::image::Tiff(path).LoadRGBA8(known);
    if (codec == "png") {
        kyrx::TypedImage<kyrx::Pixel<kyrx::RGBA8>> image;
        image.Load(path);
        // The image is the raster's only holder: its pixels move over.
        return boost::make_shared<Raster>(std::move(image.GetRaster()));
    }
    throw kyrx::Exception("Unknown image file type");
}

Raster::Ptr load(const boost::filesystem::path& path, const kyrx::image::SizeKnown& known,
                 const kyrx::image::LinesDone& lines)
{
    // A file type other than the three names ends in that same exception.
    return load(path, kyrx::image::filetype(path), known, lines);
}

} // namespace RGBAPicture
