#ifndef KYRX_IMAGE_PNG_WRITEHANDLE_H
#define KYRX_IMAGE_PNG_WRITEHANDLE_H

#include "kyrx/image/PNG_Handle.h"

namespace kyrx {
namespace image {

/// Creates a PNG file and writes one picture into it. The caller sets width,
/// height, bit depth and colour type, then calls Save. Unless Save completed,
/// the destructor removes the file it created.
class PNG_WriteHandle : public PNG_Handle {
public:
    explicit PNG_WriteHandle(boost::filesystem::path const& path);
    ~PNG_WriteHandle();

    /// Writes the whole file from raster rows (row 0 at `data`, the bottom
    /// row), last raster row first, and closes it. Throws on any failure.
    void Save(void const* data, std::int32_t bytesPerPixel);

private:
    bool Write(png_bytepp rows);

    bool done_ = false;
};

} // namespace image
} // namespace kyrx

#endif
