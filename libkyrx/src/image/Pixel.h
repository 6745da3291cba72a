#ifndef KYRX_IMAGE_PIXEL_H
#define KYRX_IMAGE_PIXEL_H

#include "kyrx/image/RGBA5_5_5_1.h"
#include "kyrx/image/VectorPixelFormat.h"
#include "kyrx/math/Color.h"

namespace kyrx {

/// One pixel of format F: exactly the format's components, no padding, so
/// that an array of pixels is a tightly packed picture.
template <class F>
class Pixel {
public:
    typedef F Format;
    typedef typename F::Components Components;
    typedef typename F::ComponentType ComponentType;

    /// Opaque white.
    Pixel() : components_(F().InitialValue()) {}
    Pixel(Pixel const&) = default;
    Pixel& operator=(Pixel const&) = default;

    Pixel& operator=(Color const& color)
    {
        F().SetColor(components_, color);
        return *this;
    }

    operator Color() const { return F()(components_); }

    /// Converts a pixel of another format through its colour.
    template <class G>
    Pixel& operator=(Pixel<G> const& other)
    {
        return *this = static_cast<Color>(other);
    }

    Components& components() { return components_; }
    Components const& components() const { return components_; }
    ComponentType& operator[](unsigned i) { return components_[i]; }
    ComponentType const& operator[](unsigned i) const { return components_[i]; }

private:
    Components components_;
};

static_assert(sizeof(Pixel<L8>) == 1, "L8 pixels are one byte");
static_assert(sizeof(Pixel<LA8>) == 2, "LA8 pixels are two bytes");
static_assert(sizeof(Pixel<RGB8>) == 3, "RGB8 pixels are three bytes");
static_assert(sizeof(Pixel<RGBA8>) == 4, "RGBA8 pixels are four bytes");
static_assert(sizeof(Pixel<RGBA5_5_5_1>) == 2, "5-5-5-1 pixels are two bytes");

} // namespace kyrx

#endif
