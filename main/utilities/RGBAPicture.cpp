#include "utilities/RGBAPicture.h"

#include "Exception.h"
#include "image/ImageFile.h"
#include "image/JPEG_ReadContext.h"
#include "image/Tiff.h"
#include "image/TypedImage.h"

#include <boost/make_shared.hpp>

#include <cstdio>
#include <cstring>

namespace RGBAPicture {

void widenGrey(const unsigned char* from, unsigned char* to, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i, to += 4) {
        to[0] = to[1] = to[2] = from[i];
        to[3] = 255;
    }
}

std::string sniff(const boost::filesystem::path& path)
{
    unsigned char b[8] = {0};
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return std::string();
    const std::size_t n = std::fread(b, 1, sizeof b, file);
    std::fclose(file);
    if (n >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF)
        return "jpeg";
    if (n >= 4 && ((b[0] == 'M' && b[1] == 'M' && b[2] == 0 && b[3] == 42) || (b[0] == 'I' && b[1] == 'I' && b[2] == 42 && b[3] == 0)))
        return "tiff";
    if (n >= 8 && std::memcmp(b, "\x89PNG\r\n\x1a\n", 8) == 0)
        return "png";
    return std::string();
}

namespace {

// A JPEG picture decoded straight into RGBA rows (libjpeg-turbo writes grey
// and colour pictures so); null for other colour spaces (CMYK), which the
// typed load does not read either.
Raster::Ptr loadJPEG(const boost::filesystem::path& path)
{
    kyrx::image::JPEG_ReadContext context(path, false);
    const J_COLOR_SPACE space = context.info.jpeg_color_space;
    if (space != JCS_GRAYSCALE && space != JCS_YCbCr && space != JCS_RGB)
        return Raster::Ptr();
    context.Start(JCS_EXT_RGBA);
    return context.ReadRaster<kyrx::Pixel<kyrx::RGBA8>>();
}

} // namespace

Raster::Ptr load(const boost::filesystem::path& path, const std::string& codec)
{
    if (codec == "jpeg") {
        if (Raster::Ptr direct = loadJPEG(path))
            return direct;
        throw kyrx::Exception("Unsupported Jpeg format");
    }
    if (codec == "tiff")
        return kyrx::image::Tiff(path).LoadRGBA8();
    if (codec == "png") {
        kyrx::TypedImage<kyrx::Pixel<kyrx::RGBA8>> image;
        image.Load(path);
        return boost::make_shared<Raster>(image.GetRaster());
    }
    throw kyrx::Exception("Unknown image file type");
}

Raster::Ptr load(const boost::filesystem::path& path)
{
    return load(path, kyrx::image::filetype(path));
}

} // namespace RGBAPicture
