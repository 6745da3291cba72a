/*
 * Maps grey or RGB pixels, with or without alpha, between rasters and PNG files. Only the path is
 * kept between calls: each query, load or save builds its own handle, whose lifetime bounds the
 * open file and libpng's structures. Generic loading picks a typed loader by the layout name from
 * GetInfo, while the typed savers share Write, which fills in the header fields before handing
 * over the pixels.
 */
#include "kyrx/image/PNG.h"

#include "kyrx/Exception.h"
#include "kyrx/image/CodecSupport.h"
#include "kyrx/image/PNG_ReadHandle.h"
#include "kyrx/image/PNG_WriteHandle.h"

namespace kyrx {
namespace image {

Info PNG::GetInfo() const
{
    PNG_ReadHandle handle(path_);
    Info info;
    info.width = handle.width;
    info.height = handle.height;
    switch (handle.colorType) {
    case PNG_COLOR_TYPE_GRAY:
        info.format = "L";
        break;
    case PNG_COLOR_TYPE_RGB:
        info.format = "RGB";
        break;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        info.format = "LA";
        break;
    case PNG_COLOR_TYPE_RGB_ALPHA:
        info.format = "RGBA";
        break;
    default:
        break;
    }
    // colorType describes the rows after expansion but fileBitDepth comes from the header, so an
    // opaque 4-bit palette file yields "RGB8" and a 16-bit grey one "L16".
    info.format += handle.fileBitDepth == 16 ? "16" : "8";
    return info;
}

Raster<Pixel<L8>>::Ptr PNG::LoadL8() const { return PNG_ReadHandle(path_).Load<L8>(); }
Raster<Pixel<LA8>>::Ptr PNG::LoadLA8() const { return PNG_ReadHandle(path_).Load<LA8>(); }
Raster<Pixel<RGB8>>::Ptr PNG::LoadRGB8() const { return PNG_ReadHandle(path_).Load<RGB8>(); }
Raster<Pixel<RGBA8>>::Ptr PNG::LoadRGBA8() const { return PNG_ReadHandle(path_).Load<RGBA8>(); }

// F and colorType must agree: the row stride comes from sizeof(Pixel<F>), whereas libpng works out
// the bytes it takes per row from the colour type and depth.
template <class F>
void PNG::Write(Raster<Pixel<F>> const& raster, int colorType) const
{
    // Checked before the handle exists, so an empty raster never gets as far as opening the target
    // file.
    if (raster.GetColumns() == 0 || raster.GetRows() == 0)
        throw Exception("Cannot save an empty image: " + path_.native());
    PNG_WriteHandle handle(path_);
    handle.width = raster.GetColumns();
    handle.height = raster.GetRows();
    handle.bitDepth = 8;
    handle.colorType = colorType;
    handle.Save(raster.raw(), sizeof(Pixel<F>));
}

void PNG::SaveL8(Raster<Pixel<L8>> const& raster) const { Write(raster, PNG_COLOR_TYPE_GRAY); }
void PNG::SaveLA8(Raster<Pixel<LA8>> const& raster) const { Write(raster, PNG_COLOR_TYPE_GRAY_ALPHA); }
void PNG::SaveRGB8(Raster<Pixel<RGB8>> const& raster) const { Write(raster, PNG_COLOR_TYPE_RGB); }
void PNG::SaveRGBA8(Raster<Pixel<RGBA8>> const& raster) const { Write(raster, PNG_COLOR_TYPE_RGB_ALPHA); }

template <class Image>
Image PNG::Load() const
{
    // 16-bit files are delivered at 8 bits, so they load like their 8-bit twins.
    std::string format = GetInfo().format;
    // GetInfo has closed its handle by now; the loader chosen opens the file and reads its header
    // again.
    if (format == "L8" || format == "L16")
        return ImageFrom<Image>(LoadL8(), path_);
    if (format == "LA8" || format == "LA16")
        return ImageFrom<Image>(LoadLA8(), path_);
    if (format == "RGB8" || format == "RGB16")
        return ImageFrom<Image>(LoadRGB8(), path_);
    if (format == "RGBA8" || format == "RGBA16")
        return ImageFrom<Image>(LoadRGBA8(), path_);
    throw Exception(CodecMessage("Error reading image data: ", path_, "unsupported layout " + format));
}

template <class Image>
void PNG::Save(Image const& image) const
{
    SaveInChosenFormat(*this, image, path_);
}

KYRX_IMAGE_CODEC_INSTANCES(PNG)

} // namespace image
} // namespace kyrx
