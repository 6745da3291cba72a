#ifndef KYRX_IMAGE_REPACK_H
#define KYRX_IMAGE_REPACK_H

#include "kyrx/image/Raster.h"

#include <cstddef>

namespace kyrx {
namespace image {

/// The output byte of Repack that no input byte gives: 255, opaque alpha.
constexpr int kOpaque = -1;

/// Copies n pixels of 8-bit channels from one byte layout into another, byte
/// by byte, without the colour arithmetic of a pixel conversion: an alpha
/// that is dropped is dropped as it is, an added one is opaque. `From` is
/// the input pixel's size; byte k of each output pixel is input byte
/// Pick[k], or 255 for kOpaque. The two blocks do not overlap.
template <unsigned From, int... Pick>
void Repack(unsigned char const* from, unsigned char* to, std::size_t n)
{
    constexpr int pick[] = {Pick...};
    constexpr unsigned To = sizeof...(Pick);
    for (std::size_t i = 0; i < n; ++i, from += From, to += To)
        for (unsigned k = 0; k < To; ++k)
            to[k] = pick[k] == kOpaque ? 255 : from[pick[k]];
}

/// A raster of the same size with every pixel repacked as above.
template <class Q, int... Pick, class P>
Raster<Q> Repacked(Raster<P> const& source)
{
    static_assert(sizeof(Q) == sizeof...(Pick), "one pick for every output byte");
    Raster<Q> target;
    target.Allocate(source.GetColumns(), source.GetRows());
    Repack<sizeof(P), Pick...>(static_cast<unsigned char const*>(source.raw()),
                               static_cast<unsigned char*>(target.raw()),
                               std::size_t(source.GetColumns()) * source.GetRows());
    return target;
}

} // namespace image
} // namespace kyrx

#endif
