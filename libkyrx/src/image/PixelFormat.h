#ifndef KYRX_IMAGE_PIXELFORMAT_H
#define KYRX_IMAGE_PIXELFORMAT_H

#include <cstdint>

namespace kyrx {

/// Common base of the pixel formats. Formats are stateless: code that needs
/// one of their operations constructs a temporary format object and calls it.
class PixelFormat {
public:
    virtual ~PixelFormat() {}

protected:
    /// Limits a colour channel to 0..1; not-a-number becomes 0.
    static float ClampUnit(float v)
    {
        float c = v > 0.f ? v : 0.f;
        return c < 1.f ? c : 1.f;
    }

    /// Truncates toward zero to an integer and keeps its low 16 bits.
    /// Values beyond the integer range (and not-a-number) give 0 instead of
    /// an undefined conversion.
    static std::uint16_t Truncate(float v)
    {
        if (!(v > -2147483648.f && v < 2147483648.f))
            return 0;
        return static_cast<std::uint16_t>(static_cast<std::int32_t>(v) & 0xFFFF);
    }
};

} // namespace kyrx

#endif
