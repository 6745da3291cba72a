#ifndef KYRX_IMAGE_CODECSUPPORT_H
#define KYRX_IMAGE_CODECSUPPORT_H

// Helpers that the three codecs share for reaching a requested pixel type.

#include "kyrx/Exception.h"
#include "kyrx/image/CodecErrors.h"
#include "kyrx/image/PictureSizeLimit.h"
#include "kyrx/image/TypedImage.h"

#include <boost/filesystem/path.hpp>

#include <new>
#include <type_traits>

namespace kyrx {
namespace image {

/// The typed image of a freshly read raster: shared when the formats agree,
/// else converted pixel by pixel through their colours, into a raster that
/// must stay within the picture size limit as well.
template <class Image, class Q>
Image ImageFrom(boost::shared_ptr<Raster<Q>> const& raster, boost::filesystem::path const&, std::true_type)
{
    return Image(raster);
}

template <class Image, class Q>
Image ImageFrom(boost::shared_ptr<Raster<Q>> const& raster, boost::filesystem::path const& path, std::false_type)
{
    typedef typename Image::PixelType P;
    PictureSizeLimit::Require(path, raster->GetColumns(), raster->GetRows(), sizeof(P), 0);
    try {
        return Image(*raster);
    } catch (std::bad_alloc const&) {
        throw Exception(CodecMessage("Error reading image data: ", path, "out of memory"));
    }
}

template <class Image, class Q>
Image ImageFrom(boost::shared_ptr<Raster<Q>> const& raster, boost::filesystem::path const& path)
{
    return ImageFrom<Image>(raster, path, std::is_same<Q, typename Image::PixelType>());
}

/// A raster in format F: the source itself when it already is, else a
/// converted copy kept in `storage`.
template <class F, class P>
Raster<Pixel<F>> const& InFormat(Raster<P> const& source, Raster<Pixel<F>>& storage)
{
    storage = Raster<Pixel<F>>(source);
    return storage;
}

template <class F>
Raster<Pixel<F>> const& InFormat(Raster<Pixel<F>> const& source, Raster<Pixel<F>>&)
{
    return source;
}

/// The raster of an image to be saved; refuses an empty image or one without
/// pixels before any file is created.
template <class Image>
typename Image::RasterType const& RasterToSave(Image const& image, boost::filesystem::path const& path)
{
    if (!image || image.GetRaster().GetColumns() == 0 || image.GetRaster().GetRows() == 0)
        throw Exception("Cannot save an empty image: " + path.native());
    return image.GetRaster();
}

/// Saves through a codec that writes all four 8-bit formats: luminance in the
/// image's pixels gives LA8 or L8, else RGBA8 or RGB8, as they have alpha.
template <class Codec, class Image>
void SaveInChosenFormat(Codec const& codec, Image const& image, boost::filesystem::path const& path)
{
    typedef typename Image::PixelType::Format F;
    auto const& raster = RasterToSave(image, path);
    if (F().HasLuminance()) {
        if (F().HasAlpha()) {
            Raster<Pixel<LA8>> storage;
            codec.SaveLA8(InFormat(raster, storage));
        } else {
            Raster<Pixel<L8>> storage;
            codec.SaveL8(InFormat(raster, storage));
        }
    } else if (F().HasAlpha()) {
        Raster<Pixel<RGBA8>> storage;
        codec.SaveRGBA8(InFormat(raster, storage));
    } else {
        Raster<Pixel<RGB8>> storage;
        codec.SaveRGB8(InFormat(raster, storage));
    }
}

} // namespace image
} // namespace kyrx

/// The instances of a codec's Load (into the five typed images) and Save
/// (from the four 8-bit ones), for its source file.
#define KYRX_IMAGE_CODEC_INSTANCES(Codec)                                                        \
    template TypedImage<Pixel<RGBA5_5_5_1>> Codec::Load<TypedImage<Pixel<RGBA5_5_5_1>>>() const; \
    template TypedImage<Pixel<L8>> Codec::Load<TypedImage<Pixel<L8>>>() const;                   \
    template TypedImage<Pixel<LA8>> Codec::Load<TypedImage<Pixel<LA8>>>() const;                 \
    template TypedImage<Pixel<RGB8>> Codec::Load<TypedImage<Pixel<RGB8>>>() const;               \
    template TypedImage<Pixel<RGBA8>> Codec::Load<TypedImage<Pixel<RGBA8>>>() const;             \
    template void Codec::Save<TypedImage<Pixel<L8>>>(TypedImage<Pixel<L8>> const&) const;        \
    template void Codec::Save<TypedImage<Pixel<LA8>>>(TypedImage<Pixel<LA8>> const&) const;      \
    template void Codec::Save<TypedImage<Pixel<RGB8>>>(TypedImage<Pixel<RGB8>> const&) const;    \
    template void Codec::Save<TypedImage<Pixel<RGBA8>>>(TypedImage<Pixel<RGBA8>> const&) const;

#endif
