#include "utilities/RGBAPicture.h"

#include "Exception.h"
#include "image/ImageFile.h"
#include "image/JPEG.h"
#include "image/Tiff.h"
#include "image/TypedImage.h"

#include <boost/make_shared.hpp>

#include <cstdio>
#include <cstring>
#include <new>

namespace RGBAPicture {

void widenGrey(const unsigned char* from, unsigned char* to, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i, to += 4) {
        to[0] = to[1] = to[2] = from[i];
        to[3] = 255;
    }
}

void widenRGB(const unsigned char* from, unsigned char* to, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i, from += 3, to += 4) {
        to[0] = from[0];
        to[1] = from[1];
        to[2] = from[2];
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

template <class F>
Raster::Ptr widen(const kyrx::Raster<kyrx::Pixel<F>>& source)
{
    Raster::Ptr raster;
    const std::size_t n = std::size_t(source.GetColumns()) * source.GetRows();
    try {
        raster = boost::make_shared<Raster>();
        raster->Resize(source.GetColumns(), source.GetRows());
    } catch (const std::bad_alloc&) {
        throw kyrx::Exception("Error reading image data: out of memory");
    }
    const unsigned char* from = static_cast<const unsigned char*>(source.raw());
    unsigned char* to = static_cast<unsigned char*>(raster->raw());
    if (sizeof(kyrx::Pixel<F>) == 1)
        widenGrey(from, to, n);
    else
        widenRGB(from, to, n);
    return raster;
}

} // namespace

Raster::Ptr load(const boost::filesystem::path& path, const std::string& codec)
{
    if (codec == "jpeg") {
        kyrx::image::JPEG jpeg(path);
        const std::string format = jpeg.GetInfo().format;
        if (format.compare(0, 1, "L") == 0)
            return widen(*jpeg.LoadL8());
        if (format.compare(0, 3, "RGB") == 0)
            return widen(*jpeg.LoadRGB8());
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
