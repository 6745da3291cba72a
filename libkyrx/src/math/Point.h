#ifndef KYRX_MATH_POINT_H
#define KYRX_MATH_POINT_H

#include "kyrx/math/Numeric.h"
#include "kyrx/math/Vector.h"

namespace kyrx {

/// A 3-D point: x, y, z in components 0, 1, 2. A point with a NaN
/// component is invalid.
template <class T>
class Point : public Vector<T, 3> {
public:
    Point() {}
    Point(T x, T y, T z) : Vector<T, 3>(x, y, z) {}
    Point(const Vector<T, 3>& v) : Vector<T, 3>(v) {}

    /// Converts each component from element type U.
    template <class U>
    Point(const Vector<U, 3>& v) : Vector<T, 3>(v) {}

    /// Homogeneous division: (h0 / h3, h1 / h3, h2 / h3).
    Point(const Vector<T, 4>& h) : Vector<T, 3>(h[0] / h[3], h[1] / h[3], h[2] / h[3]) {}

    /// The homogeneous form (x, y, z, 1).
    operator Vector<T, 4>() const
    {
        return Vector<T, 4>((*this)[0], (*this)[1], (*this)[2], T(1));
    }

    /// (NaN, NaN, NaN).
    static Point Invalid() { return Point(Nan<T>(), Nan<T>(), Nan<T>()); }

    /// True when none of x, y, z is NaN.
    bool IsValid() const
    {
        return !IsNan((*this)[0]) && !IsNan((*this)[1]) && !IsNan((*this)[2]);
    }
};

} // namespace kyrx

#endif
