#ifndef KYRX_MATH_COLOR_H
#define KYRX_MATH_COLOR_H

#include "kyrx/math/Vector.h"

namespace kyrx {

/// A colour: red, green, blue and alpha (1 is opaque), nominally in [0, 1]
/// but never clamped. Every vector operation applies to alpha too.
class Color : public Vector<float, 4> {
public:
    /// Opaque white.
    Color() : Vector<float, 4>(1.0f) {}
    Color(float r, float g, float b, float a) : Vector<float, 4>(r, g, b, a) {}

    /// t times other plus (1 - t) times this colour, per component; t is not
    /// clamped, so values outside [0, 1] extrapolate.
    Color Blend(const Color& other, double t) const
    {
        Color result;
        for (unsigned i = 0; i < 4; ++i)
            result[i] = static_cast<float>(t * other[i] + (1.0 - t) * (*this)[i]);
        return result;
    }
};

/// Opaque black.
inline Color Black()
{
    return Color(0.0f, 0.0f, 0.0f, 1.0f);
}

} // namespace kyrx

#endif
