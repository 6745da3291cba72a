#ifndef KYRX_MATH_SCALE_H
#define KYRX_MATH_SCALE_H

#include "kyrx/math/Matrix.h"
#include "kyrx/math/Vector.h"

namespace kyrx {

/// Scale factors along x, y and z.
template <class T>
class Scale : public Vector<T, 3> {
public:
    /// (1, 1, 1).
    Scale() : Vector<T, 3>(T(1)) {}
    /// (s, s, s).
    explicit Scale(T s) : Vector<T, 3>(s) {}
    /// Per-axis factors.
    Scale(const Vector<T, 3>& factors) : Vector<T, 3>(factors) {}

    Matrix<T, 4, 4> GetMatrix() const
    {
        Matrix<T, 4, 4> m;
        for (unsigned i = 0; i < 3; ++i)
            m(i, i) = (*this)[i];
        m(3, 3) = T(1);
        return m;
    }

    /// The reciprocal factors; a zero factor gives an infinite element.
    Matrix<T, 4, 4> GetInverseMatrix() const
    {
        Matrix<T, 4, 4> m;
        for (unsigned i = 0; i < 3; ++i)
            m(i, i) = T(1) / (*this)[i];
        m(3, 3) = T(1);
        return m;
    }
};

} // namespace kyrx

#endif
