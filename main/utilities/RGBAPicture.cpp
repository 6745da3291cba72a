#include "utilities/RGBAPicture.h"

#include "Exception.h"
#include "image/CodecErrors.h"
#include "image/ImageFile.h"
#include "image/JPEG.h"
#include "image/Tiff.h"
#include "image/TypedImage.h"

#include <boost/make_shared.hpp>

#include <cstdio>
#include <cstring>
#include <memory>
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

struct CloseFile {
    void operator()(std::FILE* f) const
    {
        if (f)
            std::fclose(f);
    }
};

// Holds no object with a destructor: libjpeg may jump back to the setjmp.
bool decodeRGBA(jpeg_decompress_struct& info, kyrx::image::JpegErrorManager& errors, std::FILE* file,
                Raster::Ptr& raster, bool& refused)
{
    if (setjmp(errors.jump))
        return false;
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, file);
    jpeg_read_header(&info, TRUE);
    // libjpeg-turbo writes grey and colour pictures straight as RGBA.
    if (info.jpeg_color_space != JCS_GRAYSCALE && info.jpeg_color_space != JCS_YCbCr &&
        info.jpeg_color_space != JCS_RGB) {
        refused = true;
        return false;
    }
    info.out_color_space = JCS_EXT_RGBA;
    jpeg_start_decompress(&info);
    if (info.output_components != 4) {
        refused = true;
        return false;
    }
    raster->Resize(info.output_width, info.output_height);
    const JDIMENSION h = info.output_height;
    while (info.output_scanline < h && !errors.prematureEnd) {
        JSAMPROW row = static_cast<JSAMPROW>(static_cast<void*>(raster->GetRow(h - 1 - info.output_scanline)));
        if (jpeg_read_scanlines(&info, &row, 1) != 1)
            break;
    }
    if (errors.prematureEnd || info.output_scanline != h)
        return false;
    jpeg_finish_decompress(&info);
    return true;
}

// A JPEG picture decoded into RGBA rows; null when the picture is of a
// colour space that needs the typed load (CMYK).
Raster::Ptr loadJPEG(const boost::filesystem::path& path)
{
    std::unique_ptr<std::FILE, CloseFile> file(std::fopen(path.c_str(), "rb"));
    if (!file)
        throw kyrx::Exception("Error opening file: " + path.native());
    Raster::Ptr raster = boost::make_shared<Raster>();
    jpeg_decompress_struct info;
    std::memset(&info, 0, sizeof info);
    kyrx::image::JpegErrorManager errors;
    info.err = kyrx::image::InstallJpegErrors(errors);
    bool refused = false;
    bool ok = false;
    try {
        ok = decodeRGBA(info, errors, file.get(), raster, refused);
    } catch (const std::bad_alloc&) {
        jpeg_destroy_decompress(&info);
        throw kyrx::Exception("Error reading image data: " + path.native() + ": out of memory");
    }
    const std::string message = errors.prematureEnd ? "Premature end of JPEG file" : errors.message;
    jpeg_destroy_decompress(&info);
    if (refused)
        return Raster::Ptr();
    if (!ok)
        throw kyrx::Exception("Error reading image data: " + path.native() + ": " + message);
    return raster;
}

} // namespace

Raster::Ptr load(const boost::filesystem::path& path, const std::string& codec)
{
    if (codec == "jpeg") {
        if (Raster::Ptr direct = loadJPEG(path))
            return direct;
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
