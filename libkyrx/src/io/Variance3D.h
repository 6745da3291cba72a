#ifndef KYRX_IO_VARIANCE3D_H
#define KYRX_IO_VARIANCE3D_H

#include "kyrx/io/ByteView.h"

namespace kyrx {
namespace binary {

/// Three floats read in place: the variances of an offset along x, y and z.
class Variance3D : public ByteView {
public:
    static constexpr std::size_t recordSize = 12;

    using ByteView::ByteView;

    /// Any twelve bytes are a variance record.
    bool IsValid() const;

    float GetX() const;
    float GetY() const;
    float GetZ() const;
};

} // namespace binary
} // namespace kyrx

#endif
