#ifndef KYRX_GEO_POSITION_H
#define KYRX_GEO_POSITION_H

#include "kyrx/math/Numeric.h"
#include "kyrx/math/Vector.h"

namespace kyrx {
namespace geo {

/// A geographic position, latitude first (component 0), then longitude
/// (component 1). A NaN component marks a position that could not be found.
template <class T>
class Position : public Vector<T, 2> {
public:
    Position() : Vector<T, 2>(Nan<T>(), Nan<T>()) {}
    Position(T latitude, T longitude) : Vector<T, 2>(latitude, longitude) {}

    T latitude() const { return (*this)[0]; }
    T longitude() const { return (*this)[1]; }

    bool IsValid() const { return !IsNan((*this)[0]) && !IsNan((*this)[1]); }
};

} // namespace geo
} // namespace kyrx

#endif
