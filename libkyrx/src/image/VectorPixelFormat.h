#ifndef KYRX_IMAGE_VECTORPIXELFORMAT_H
#define KYRX_IMAGE_VECTORPIXELFORMAT_H

#include "kyrx/image/PixelFormat.h"
#include "kyrx/math/Color.h"
#include "kyrx/math/Vector.h"

#include <limits>
#include <string>
#include <type_traits>

namespace kyrx {

/// A pixel format of N unsigned integer components of type T. R, G, B, A and
/// L are the indexes of the red, green, blue, alpha and luminance components;
/// an index of N or more means the format lacks that component.
template <unsigned N, typename T, unsigned R, unsigned G, unsigned B, unsigned A, unsigned L>
class VectorPixelFormat : public PixelFormat {
    static_assert(std::is_unsigned<T>::value, "pixel components are unsigned integers");

public:
    typedef T ComponentType;
    typedef Vector<T, N> Components;
    static const unsigned ComponentCount = N;

    /// The name: one letter per component at its index, then the bits of one
    /// component ("L8", "LA8", "RGB8", "RGBA16" ...).
    std::string String() const
    {
        std::string name(N, '?');
        Place(name, R, 'R');
        Place(name, G, 'G');
        Place(name, B, 'B');
        Place(name, A, 'A');
        Place(name, L, 'L');
        return name + std::to_string(8 * sizeof(T));
    }

    /// Exact, case-sensitive test of a format name.
    bool operator()(std::string const& name) const { return name == String(); }

    unsigned ChannelSize() const { return sizeof(T); }
    bool HasAlpha() const { return A < N; }
    bool HasLuminance() const { return L < N; }

    /// Opaque white: every component at its maximum.
    Components InitialValue() const
    {
        Components c;
        for (unsigned i = 0; i < N; ++i)
            c[i] = std::numeric_limits<T>::max();
        return c;
    }

    /// Writes the components for a colour. Channels are clamped to 0..1,
    /// scaled to 255 and truncated; without an alpha component the colour is multiplied by its
    /// alpha (composited over black); luminance is the plain mean of red,
    /// green and blue.
    void SetColor(Components& c, Color const& color) const
    {
        static_assert(sizeof(T) == 1, "colours convert to 8-bit formats only");
        float alphaFactor = 1.f;
        if (A < N)
            c[Index(A)] = Byte(ClampUnit(color[3]) * 255.f);
        else
            alphaFactor = color[3];
        if (L < N) {
            // The mean is taken in double so that a grey colour (three
            // equal channels) keeps its exact value and every grey byte
            // survives the round trip through a colour.
            float luminance = static_cast<float>(
                (double(color[0]) + double(color[1]) + double(color[2])) / 3.0);
            c[Index(L)] = Byte(ClampUnit(luminance * alphaFactor) * 255.f);
        } else {
            c[Index(R)] = Byte(ClampUnit(color[0] * alphaFactor) * 255.f);
            c[Index(G)] = Byte(ClampUnit(color[1] * alphaFactor) * 255.f);
            c[Index(B)] = Byte(ClampUnit(color[2] * alphaFactor) * 255.f);
        }
    }

    /// The colour the components stand for.
    Color operator()(Components const& c) const
    {
        static_assert(sizeof(T) == 1, "colours convert from 8-bit formats only");
        Color color = Black();
        if (A < N)
            color[3] = c[Index(A)] / 255.f;
        if (L < N) {
            float luminance = c[Index(L)] / 255.f;
            color[0] = color[1] = color[2] = luminance;
        } else {
            color[0] = c[Index(R)] / 255.f;
            color[1] = c[Index(G)] / 255.f;
            color[2] = c[Index(B)] / 255.f;
        }
        return color;
    }

private:
    static void Place(std::string& name, unsigned index, char letter)
    {
        if (index < N)
            name[index] = letter;
    }
    // Keeps indexes of absent components inside the vector in code that the
    // tests above never run, so that no compiler sees an out-of-range access.
    static unsigned Index(unsigned i) { return i < N ? i : 0; }
    static T Byte(float v) { return static_cast<T>(Truncate(v) & 0xFF); }
};

typedef VectorPixelFormat<1u, unsigned char, 1u, 1u, 1u, 1u, 0u> L8;
typedef VectorPixelFormat<1u, unsigned short, 1u, 1u, 1u, 1u, 0u> L16;
typedef VectorPixelFormat<2u, unsigned char, 2u, 2u, 2u, 1u, 0u> LA8;
typedef VectorPixelFormat<2u, unsigned short, 2u, 2u, 2u, 1u, 0u> LA16;
typedef VectorPixelFormat<3u, unsigned char, 0u, 1u, 2u, 3u, 3u> RGB8;
typedef VectorPixelFormat<3u, unsigned short, 0u, 1u, 2u, 3u, 3u> RGB16;
typedef VectorPixelFormat<4u, unsigned char, 0u, 1u, 2u, 3u, 4u> RGBA8;
typedef VectorPixelFormat<4u, unsigned short, 0u, 1u, 2u, 3u, 4u> RGBA16;

} // namespace kyrx

#endif
