#ifndef KYRX_IMAGE_RGBA5_5_5_1_H
#define KYRX_IMAGE_RGBA5_5_5_1_H

#include "kyrx/image/PixelFormat.h"
#include "kyrx/math/Color.h"
#include "kyrx/math/Vector.h"

namespace kyrx {

/// The packed 16-bit format in OpenGL's 5-5-5-1 bit order: bits 15-11 red,
/// 10-6 green, 5-1 blue, bit 0 alpha. Pixels are only written into it.
class RGBA5_5_5_1 : public PixelFormat {
public:
    typedef unsigned short ComponentType;
    typedef Vector<unsigned short, 1u> Components;
    static const unsigned ComponentCount = 1;

    Components InitialValue() const
    {
        Components c;
        c[0] = 0xFFFF;
        return c;
    }

    /// Five bits per colour channel, rounded; alpha is set from 0.5 up. The
    /// channels are expected within 0..1 and are not clamped.
    void SetColor(Components& c, Color const& color) const
    {
        unsigned word = 0;
        word |= unsigned(Truncate(color[0] * 31.f + 0.5f) & 0xFF) << 11;
        word |= unsigned(Truncate(color[1] * 31.f + 0.5f) & 0xFF) << 6;
        word |= unsigned(Truncate(color[2] * 31.f + 0.5f) & 0xFF) << 1;
        if (color[3] >= 0.5f)
            word |= 1u;
        c[0] = static_cast<unsigned short>(word & 0xFFFF);
    }
};

} // namespace kyrx

#endif
