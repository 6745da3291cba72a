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

} // namespace image
} // namespace kyrx

#endif
