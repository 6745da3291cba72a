#ifndef KYRX_MATH_SIXDOF_H
#define KYRX_MATH_SIXDOF_H

#include "kyrx/math/Point.h"
#include "kyrx/math/Rotation.h"

namespace kyrx {

/// A pose: a position with an orientation.
template <class T>
class SixDOF {
public:
    /// The origin with the identity orientation.
    SixDOF() {}
    SixDOF(const Point<T>& position, const Rotation<T>& orientation)
        : position(position), orientation(orientation) {}

    /// p expressed in the pose's own frame: the inverse orientation applied
    /// to p minus the position.
    Point<T> reverse(const Point<T>& p) const
    {
        return orientation.Inverse()(p - position);
    }

    Point<T> position;
    Rotation<T> orientation;
};

} // namespace kyrx

#endif
