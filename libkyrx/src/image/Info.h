#ifndef KYRX_IMAGE_INFO_H
#define KYRX_IMAGE_INFO_H

#include <cstdint>
#include <functional>
#include <string>

namespace kyrx {
namespace image {

/// What a picture file's header says: its size and its sample layout, named
/// like the pixel formats ("L8", "RGBA8", "RGB16" ...) when it is one of them.
struct Info {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::string format;
};

/// Told a picture's size by a reader once it has read the header and
/// accepted the size, before it decodes the pixels: a caller can prepare
/// for the picture while it is being decoded. Called at most once, on the
/// reader's thread; the load can still fail afterwards.
using SizeKnown = std::function<void(std::uint32_t width, std::uint32_t height)>;

/// Told by a reader, on its thread, each time one more line of the picture
/// is decoded: the first `lines` lines in file order (the top ones, the
/// raster's last rows) are final in the raster whose row 0 starts at
/// `pixels`, so that a caller can use them while the rest is decoded. The
/// load can still fail afterwards: then the reader tells no pixels and no
/// lines before it lets the raster go, and the caller stops using its lines
/// before it returns.
using LinesDone = std::function<void(void const* pixels, std::uint32_t lines)>;

} // namespace image
} // namespace kyrx

#endif
