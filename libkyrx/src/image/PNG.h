#ifndef KYRX_IMAGE_PNG_H
#define KYRX_IMAGE_PNG_H

#include "kyrx/image/Info.h"
#include "kyrx/image/Raster.h"

#include <boost/filesystem/path.hpp>

namespace kyrx {
namespace image {

/// PNG files through libpng. Every operation opens and closes the file
/// within the call; failures throw kyrx::Exception.
class PNG {
public:
    explicit PNG(boost::filesystem::path const& path) : path_(path) {}

    /// Size and layout: "L8", "LA8", "RGB8" or "RGBA8" (palettes count as
    /// RGB, transparency chunks as alpha), with 16 for 16-bit files.
    Info GetInfo() const;

    Raster<Pixel<L8>>::Ptr LoadL8() const;
    Raster<Pixel<LA8>>::Ptr LoadLA8() const;
    Raster<Pixel<RGB8>>::Ptr LoadRGB8() const;
    Raster<Pixel<RGBA8>>::Ptr LoadRGBA8() const;

    void SaveL8(Raster<Pixel<L8>> const& raster) const;
    void SaveLA8(Raster<Pixel<LA8>> const& raster) const;
    void SaveRGB8(Raster<Pixel<RGB8>> const& raster) const;
    void SaveRGBA8(Raster<Pixel<RGBA8>> const& raster) const;

    /// The picture in the file's own layout, converted to the image's pixels;
    /// 16-bit files load at 8 bits per sample.
    template <class Image>
    Image Load() const;

    /// Writes L8, LA8, RGB8 or RGBA8 as the image's pixels have luminance and
    /// alpha.
    template <class Image>
    void Save(Image const& image) const;

private:
    template <class F>
    void Write(Raster<Pixel<F>> const& raster, int colorType) const;

    boost::filesystem::path path_;
};

} // namespace image
} // namespace kyrx

#endif
