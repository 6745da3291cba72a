#include "kyrx/image/JPEG.h"

#include "kyrx/Exception.h"
#include "kyrx/image/CodecSupport.h"
#include "kyrx/image/JPEG_ReadContext.h"
#include "kyrx/image/JPEG_WriteContext.h"
#include "kyrx/image/Orientation.h"
#include "kyrx/image/PictureSizeLimit.h"

#include <cstddef>
#include <cstdint>
#include <boost/make_shared.hpp>

#include <new>
#include <string>
#include <utility>

namespace kyrx {
namespace image {

namespace {

char const* SpaceName(J_COLOR_SPACE space)
{
    switch (space) {
    case JCS_GRAYSCALE:
        return "L";
    case JCS_RGB:
        return "RGB";
    case JCS_YCbCr:
        return "YUV";
    case JCS_CMYK:
        return "CMYK";
    case JCS_YCCK:
        return "YCCK";
    default:
        return "unknown";
    }
}

int SpaceComponents(J_COLOR_SPACE space)
{
    switch (space) {
    case JCS_GRAYSCALE:
        return 1;
    case JCS_RGB:
    case JCS_YCbCr:
        return 3;
    case JCS_CMYK:
    case JCS_YCCK:
        return 4;
    default:
        return 0;
    }
}

/// Decodes the picture of an open context as stored, in format F; the file
/// must decode to `space` with F's components, else fails with `refusal`
/// and the path.
template <class F>
typename Raster<Pixel<F>>::Ptr Decode(JPEG_ReadContext& context, boost::filesystem::path const& path,
                                      J_COLOR_SPACE space, char const* refusal)
{
    context.Start();
    if (context.info.out_color_space != space || context.info.output_components != int(sizeof(Pixel<F>)))
        throw Exception(refusal + path.native());
    return context.ReadRaster<Pixel<F>>();
}

template <class F>
void Encode(boost::filesystem::path const& path, Raster<Pixel<F>> const& raster, J_COLOR_SPACE space)
{
    if (raster.GetColumns() == 0 || raster.GetRows() == 0)
        throw Exception("Cannot save an empty image: " + path.native());
    JPEG_WriteContext context(path, raster.GetColumns(), raster.GetRows());
    context.Write(raster, space);
}

/// Turns a line of CMYK samples, as libjpeg decodes them, into RGBA in
/// place. The samples hold the inks inverted (255 is no ink), as Adobe's
/// programs write them and as djpeg and ImageMagick read every CMYK JPEG:
/// red is C x K / 255, rounded, and so on; alpha 255.
void InksToRGBA(unsigned char* line, std::uint32_t width)
{
    for (std::uint32_t x = 0; x < width; ++x, line += 4) {
        const unsigned k = line[3];
        for (int c = 0; c < 3; ++c)
            line[c] = static_cast<unsigned char>((line[c] * k + 127) / 255);
        line[3] = 255;
    }
}

/// The picture a photo shows, of its pixels as stored and its EXIF
/// orientation, as a new raster.
Raster<Pixel<RGBA8>>::Ptr Turned(Raster<Pixel<RGBA8>> const& stored, unsigned orientation,
                                 boost::filesystem::path const& path)
{
    const bool transposed = TransposedBy(orientation);
    Raster<Pixel<RGBA8>>::Ptr shown;
    try {
        shown = boost::make_shared<Raster<Pixel<RGBA8>>>();
        shown->Allocate(transposed ? stored.GetRows() : stored.GetColumns(),
                        transposed ? stored.GetColumns() : stored.GetRows());
    } catch (std::bad_alloc const&) {
        throw Exception(CodecMessage("Error reading image data: ", path, "out of memory"));
    }
    TurnAsSeen(stored, orientation, *shown);
    return shown;
}

/// Decodes the picture of an open context that has not started into RGBA8,
/// as LoadRGBA8 says.
Raster<Pixel<RGBA8>>::Ptr DecodeRGBA(JPEG_ReadContext& context, boost::filesystem::path const& path,
                                     SizeKnown const& known, LinesDone const& lines)
{
    // libjpeg-turbo writes grey and colour lines as RGBA; CMYK and YCCK
    // files it decodes to CMYK, which each line turns into RGBA as it comes.
    const J_COLOR_SPACE space = context.info.jpeg_color_space;
    const bool inks = space == JCS_CMYK || space == JCS_YCCK;
    if (space != JCS_GRAYSCALE && space != JCS_YCbCr && space != JCS_RGB && !inks)
        throw Exception("Unsupported Jpeg format");
    context.Start(inks ? JCS_CMYK : JCS_EXT_RGBA);
    const std::uint32_t width = context.info.output_width, height = context.info.output_height;
    const unsigned orientation = context.Orientation();
    // A photo held otherwise than stored is decoded as stored and copied
    // turned, both held at once: its pixels count twice against the limit
    // (as a turned TIFF's do), before anything is laid out for them.
    const bool turned = orientation != 1;
    if (turned)
        PictureSizeLimit::Require(path, width, height, 2 * sizeof(Pixel<RGBA8>), 0);
    if (known) {
        if (TransposedBy(orientation))
            known(height, width);
        else
            known(width, height);
    }
    // A photo held otherwise than stored is told whole once it is turned.
    const LinesDone told = turned ? LinesDone() : lines;
    Raster<Pixel<RGBA8>>::Ptr raster;
    try {
        if (!inks) {
            raster = context.ReadRaster<Pixel<RGBA8>>(told);
        } else {
            std::uint32_t converted = 0;
            raster = context.ReadRaster<Pixel<RGBA8>>([&](void const* pixels, std::uint32_t decoded) {
                if (pixels) {
                    // The file's top line is the raster's last row.
                    unsigned char* base = static_cast<unsigned char*>(const_cast<void*>(pixels));
                    for (; converted < decoded; ++converted)
                        InksToRGBA(base + std::size_t(height - 1 - converted) * width * 4, width);
                }
                if (told)
                    told(pixels, decoded);
            });
        }
        if (!turned)
            return raster;
        raster = Turned(*raster, orientation, path);
    } catch (...) {
        if (turned && lines)
            lines(nullptr, 0);
        throw;
    }
    if (lines)
        lines(raster->raw(), raster->GetRows());
    return raster;
}

} // namespace

Info JPEG::GetInfo() const
{
    JPEG_ReadContext context(path_, false);
    Info info;
    info.width = context.info.output_width;
    info.height = context.info.output_height;
    // A photo's size as it is seen.
    if (TransposedBy(context.Orientation()))
        std::swap(info.width, info.height);
    J_COLOR_SPACE space = context.info.out_color_space;
    info.format = SpaceName(space);
    int expected = SpaceComponents(space);
    if (expected != 0 && expected != context.info.output_components)
        info.format += "(? reports " + std::to_string(context.info.output_components) + " channels)";
    info.format += "8";
    return info;
}

Raster<Pixel<L8>>::Ptr JPEG::LoadL8() const
{
    JPEG_ReadContext context(path_, false);
    return Decode<L8>(context, path_, JCS_GRAYSCALE, "Not a grayscale image: ");
}

Raster<Pixel<RGB8>>::Ptr JPEG::LoadRGB8() const
{
    JPEG_ReadContext context(path_, false);
    return Decode<RGB8>(context, path_, JCS_RGB, "Not an RGB image: ");
}

Raster<Pixel<RGBA8>>::Ptr JPEG::LoadRGBA8(SizeKnown const& known, LinesDone const& lines) const
{
    JPEG_ReadContext context(path_, false);
    return DecodeRGBA(context, path_, known, lines);
}

void JPEG::SaveL8(Raster<Pixel<L8>> const& raster) const
{
    Encode(path_, raster, JCS_GRAYSCALE);
}

void JPEG::SaveRGB8(Raster<Pixel<RGB8>> const& raster) const
{
    Encode(path_, raster, JCS_RGB);
}

template <class Image>
Image JPEG::Load() const
{
    // The file is opened once; the header chooses the decoding.
    JPEG_ReadContext context(path_, false);
    // Photos held otherwise than stored are turned by the RGBA decoding.
    if (context.Orientation() != 1)
        return ImageFrom<Image>(DecodeRGBA(context, path_, SizeKnown(), LinesDone()), path_);
    switch (context.info.out_color_space) {
    case JCS_GRAYSCALE:
        return ImageFrom<Image>(Decode<L8>(context, path_, JCS_GRAYSCALE, "Not a grayscale image: "), path_);
    case JCS_RGB:
        return ImageFrom<Image>(Decode<RGB8>(context, path_, JCS_RGB, "Not an RGB image: "), path_);
    case JCS_CMYK:
        return ImageFrom<Image>(DecodeRGBA(context, path_, SizeKnown(), LinesDone()), path_);
    default:
        throw Exception("Unsupported Jpeg format");
    }
}

template <class Image>
void JPEG::Save(Image const& image) const
{
    typedef typename Image::PixelType::Format F;
    auto const& raster = RasterToSave(image, path_);
    if (F().HasLuminance()) {
        Raster<Pixel<L8>> storage;
        SaveL8(InFormat(raster, storage));
    } else {
        Raster<Pixel<RGB8>> storage;
        SaveRGB8(InFormat(raster, storage));
    }
}

KYRX_IMAGE_CODEC_INSTANCES(JPEG)

} // namespace image
} // namespace kyrx
