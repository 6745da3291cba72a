#ifndef KYRX_MATH_TRANSLATION_H
#define KYRX_MATH_TRANSLATION_H

#include "kyrx/math/Matrix.h"
#include "kyrx/math/Point.h"

namespace kyrx {

/// An offset along x, y and z.
template <class T>
class Translation : public Point<T> {
public:
    /// (0, 0, 0).
    Translation() {}
    Translation(const Vector<T, 3>& offset) : Point<T>(offset) {}

    /// The identity with the offset in the last column.
    Matrix<T, 4, 4> GetMatrix() const
    {
        Matrix<T, 4, 4> m = Matrix<T, 4, 4>::Identity();
        for (unsigned i = 0; i < 3; ++i)
            m(i, 3) = (*this)[i];
        return m;
    }

    /// The identity with the negated offset in the last column.
    Matrix<T, 4, 4> GetInverseMatrix() const
    {
        Matrix<T, 4, 4> m = Matrix<T, 4, 4>::Identity();
        for (unsigned i = 0; i < 3; ++i)
            m(i, 3) = -(*this)[i];
        return m;
    }
};

} // namespace kyrx

#endif
