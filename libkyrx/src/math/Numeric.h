#ifndef KYRX_MATH_NUMERIC_H
#define KYRX_MATH_NUMERIC_H

#include <cmath>
#include <limits>

namespace kyrx {

/// The quiet NaN of T (float or double).
template <class T>
inline T Nan()
{
    return std::numeric_limits<T>::quiet_NaN();
}

/// Whether x is NaN.
template <class T>
inline bool IsNan(T x)
{
    return std::isnan(x);
}

/// Degrees to radians, computed in double and converted to T.
template <class T>
inline T Radians(T degrees)
{
    return static_cast<T>(static_cast<double>(degrees) * 0.017453292519943295);
}

} // namespace kyrx

#endif
