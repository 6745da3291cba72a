#ifndef KYRX_IMAGE_INFO_H
#define KYRX_IMAGE_INFO_H

#include <cstdint>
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

} // namespace image
} // namespace kyrx

#endif
