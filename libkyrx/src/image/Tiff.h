#ifndef KYRX_IMAGE_TIFF_H
#define KYRX_IMAGE_TIFF_H

#include "kyrx/image/Info.h"
#include "kyrx/image/Raster.h"

#include <boost/filesystem/path.hpp>

namespace kyrx {
namespace image {

/// TIFF files through libtiff: read through its RGBA interface (any layout
/// it understands), written LZW-compressed. Every operation opens and closes
/// the file within the call; failures throw kyrx::Exception.
class Tiff {
public:
    explicit Tiff(boost::filesystem::path const& path) : path_(path) {}

    /// Size (0 x 0 unless the file gives both; the picture's, so a file
    /// stored a quarter turned gives its rows as the height) and the layout
    /// from the sample count and width alone: "L8", "LA8", "RGB8", "RGBA16",
    /// "L1" ...
    Info GetInfo() const;

    /// Every picture as RGBA8, upright whatever the file's orientation;
    /// `known` (if any) is told the size before the pixels are decoded.
    Raster<Pixel<RGBA8>>::Ptr LoadRGBA8(SizeKnown const& known = SizeKnown()) const;

    void SaveL8(Raster<Pixel<L8>> const& raster) const;
    void SaveLA8(Raster<Pixel<LA8>> const& raster) const;
    void SaveRGB8(Raster<Pixel<RGB8>> const& raster) const;
    void SaveRGBA8(Raster<Pixel<RGBA8>> const& raster) const;

    /// The picture as RGBA8, converted to the image's pixels.
    template <class Image>
    Image Load() const;

    /// Writes L8, LA8, RGB8 or RGBA8 as the image's pixels have luminance and
    /// alpha.
    template <class Image>
    void Save(Image const& image) const;

private:
    template <class F>
    void Write(Raster<Pixel<F>> const& raster) const;

    boost::filesystem::path path_;
};

} // namespace image
} // namespace kyrx

#endif
