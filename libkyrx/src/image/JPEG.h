#ifndef KYRX_IMAGE_JPEG_H
#define KYRX_IMAGE_JPEG_H

#include "kyrx/image/Info.h"
#include "kyrx/image/Raster.h"

#include <boost/filesystem/path.hpp>

namespace kyrx {
namespace image {

/// JPEG files through libjpeg: grey and colour pictures, no alpha. Every
/// operation opens and closes the file within the call; failures throw
/// kyrx::Exception.
class JPEG {
public:
    explicit JPEG(boost::filesystem::path const& path) : path_(path) {}

    /// Size, as the picture is seen (a photo's EXIF orientation applied),
    /// and output colour space: "L8" for grey files, "RGB8" for colour
    /// files, "CMYK8" for CMYK and YCCK files.
    Info GetInfo() const;

    /// Grey files only ("Not a grayscale image: <path>").
    Raster<Pixel<L8>>::Ptr LoadL8() const;
    /// Colour files only ("Not an RGB image: <path>").
    Raster<Pixel<RGB8>>::Ptr LoadRGB8() const;
    /// Grey and colour files straight into RGBA8, the lines widened by the
    /// decoder itself (alpha 255), without a conversion through colours;
    /// CMYK and YCCK files with their inks taken as inverted, as Adobe's
    /// programs write them; others fail with "Unsupported Jpeg format". A
    /// photo is turned as its EXIF orientation says. `known` (if any) is
    /// told the size before the pixels are decoded, and `lines` (if any) of
    /// each line as it is final (a turned photo's all at once).
    Raster<Pixel<RGBA8>>::Ptr LoadRGBA8(SizeKnown const& known = SizeKnown(), LinesDone const& lines = LinesDone()) const;

    void SaveL8(Raster<Pixel<L8>> const& raster) const;
    void SaveRGB8(Raster<Pixel<RGB8>> const& raster) const;

    /// Grey, colour and CMYK pictures, converted to the image's pixels
    /// (photos turned as LoadRGBA8 turns them); anything else fails with
    /// "Unsupported Jpeg format".
    template <class Image>
    Image Load() const;

    /// Writes L8 when the image's pixels have luminance, else RGB8; alpha is
    /// dropped (the colours are multiplied by it).
    template <class Image>
    void Save(Image const& image) const;

private:
    boost::filesystem::path path_;
};

} // namespace image
} // namespace kyrx

#endif
