#ifndef KYRX_IMAGE_TIFF_WRITECONTEXT_H
#define KYRX_IMAGE_TIFF_WRITECONTEXT_H

#include "image/CodecErrors.h"

#include <boost/filesystem/path.hpp>

#include <cstdint>
#include <string>

namespace kyrx {
namespace image {

/// One new LZW-compressed TIFF file with the tags for a format name ("L8",
/// "LA8", "RGB8", "RGBA8" or their 16-bit forms). Unless Close succeeded, the
/// destructor closes the handle and removes the file.
class TIFF_WriteContext {
public:
    TIFF_WriteContext(boost::filesystem::path const& path, std::string const& formatName,
                      std::uint32_t width, std::uint32_t height);
    ~TIFF_WriteContext();
    TIFF_WriteContext(TIFF_WriteContext const&) = delete;
    TIFF_WriteContext& operator=(TIFF_WriteContext const&) = delete;

    /// Writes one file row; throws "Error writing image data: <path>" on failure.
    void WriteRow(void const* data, std::uint32_t row);

    /// Writes the directory and closes the file; throws on failure.
    void Close();

private:
    [[noreturn]] void Fail();

    boost::filesystem::path path_;
    TiffErrorSink errors_;
    TIFF* tiff_ = nullptr;
};

} // namespace image
} // namespace kyrx

#endif
