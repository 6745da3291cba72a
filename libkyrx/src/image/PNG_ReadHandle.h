#ifndef KYRX_IMAGE_PNG_READHANDLE_H
#define KYRX_IMAGE_PNG_READHANDLE_H

#include "kyrx/image/PNG_Handle.h"
#include "kyrx/image/Raster.h"

namespace kyrx {
namespace image {

/// Opens a PNG file and sets libpng up to deliver 8-bit grey, grey with
/// alpha, RGB or RGB with alpha rows: palettes and transparency chunks are
/// expanded, small depths widened, 16-bit samples reduced to their high byte
/// and interlaced files delivered whole. `bitDepth` and `colorType` describe
/// the rows delivered; `fileBitDepth` is the depth the header gives.
class PNG_ReadHandle : public PNG_Handle {
public:
    explicit PNG_ReadHandle(boost::filesystem::path const& path);

    std::int32_t fileBitDepth = 0;
    /// Bytes of one row as the file stores it, before any widening.
    std::uint64_t fileRowBytes = 0;

    /// Reads the picture into a new raster, the file's top row into the last
    /// raster row. Throws when the rows delivered are not of format F.
    template <class F>
    typename Raster<Pixel<F>>::Ptr Load();

private:
    bool ReadHeader();
    bool ReadRows(png_bytepp rows);
};

} // namespace image
} // namespace kyrx

#endif
