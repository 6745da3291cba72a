#ifndef KYRX_IMAGE_TIFF_WRITECONTEXT_H
#define KYRX_IMAGE_TIFF_WRITECONTEXT_H

#include "kyrx/ReplacingFile.h"
#include "kyrx/image/CodecErrors.h"
#include "kyrx/image/Raster.h"

#include <boost/filesystem/path.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kyrx {
namespace image {

/// How a TIFF file lays out its rows beyond the pixel format. The defaults
/// are the library's own files: the machine's byte order, no predictor, the
/// top row first without an orientation tag, libtiff's rows per strip.
struct TiffLayout {
    bool bigEndian = false;
    /// Horizontal differencing before the LZW coding.
    bool predictor = false;
    /// The bottom row first, with the orientation tag that says so.
    bool bottomUp = false;
    /// 0 leaves the choice to libtiff.
    std::uint32_t rowsPerStrip = 0;
};

/// One new LZW-compressed TIFF file with the tags for a format name ("L8",
/// "LA8", "RGB8", "RGBA8" or their 16-bit forms), which takes the place of
/// the file at the path once Close has written it whole (ReplacingFile);
/// until then that file is left as it was.
class TIFF_WriteContext {
public:
    TIFF_WriteContext(boost::filesystem::path const& path, std::string const& formatName,
                      std::uint32_t width, std::uint32_t height, TiffLayout const& layout = TiffLayout());
    ~TIFF_WriteContext();
    TIFF_WriteContext(TIFF_WriteContext const&) = delete;
    TIFF_WriteContext& operator=(TIFF_WriteContext const&) = delete;

    /// Writes one file row; throws "Error writing image data: <path>" on failure.
    void WriteRow(void const* data, std::uint32_t row);

    /// Writes every row of a raster of the format, in the layout's order
    /// (raster row 0 is the bottom row).
    template <class P>
    void WriteRows(Raster<P> const& raster)
    {
        const std::uint32_t rows = raster.GetRows();
        for (std::uint32_t i = 0; i < rows; ++i)
            WriteRow(raster.GetRow(layout_.bottomUp ? i : rows - 1 - i), i);
    }

    /// Writes the directory and closes the file; throws on failure.
    void Close();

private:
    [[noreturn]] void Fail();

    boost::filesystem::path path_;
    TiffLayout layout_;
    TiffErrorSink errors_;
    std::unique_ptr<ReplacingFile> file_;
    TIFF* tiff_ = nullptr;
    std::size_t rowBytes_ = 0;
    /// The copy of a row that a predictor differences line by line.
    std::vector<unsigned char> row_;
};

} // namespace image
} // namespace kyrx

#endif
