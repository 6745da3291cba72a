#ifndef KYRX_MATH_MATRIX_H
#define KYRX_MATH_MATRIX_H

#include "kyrx/math/Vector.h"

namespace kyrx {

/// A Rows by Columns matrix stored in OpenGL's column-major order: element
/// (row i, column j) is component i + Rows j. Matrices act on column
/// vectors, so in a product A B the factor B acts first.
template <class T, unsigned Rows, unsigned Columns>
class Matrix {
public:
    typedef T value_type;

    /// All zeros.
    Matrix() {}

    /// Zeros with 1 on the diagonal.
    static Matrix Identity()
    {
        static_assert(Rows == Columns, "only a square matrix has an identity");
        Matrix m;
        for (unsigned i = 0; i < Rows; ++i)
            m(i, i) = T(1);
        return m;
    }

    T& operator()(unsigned row, unsigned column) { return elements_[row + Rows * column]; }
    const T& operator()(unsigned row, unsigned column) const
    {
        return elements_[row + Rows * column];
    }

    /// The elements in column-major order, as OpenGL's matrix calls take them.
    T* front() { return elements_.front(); }
    const T* front() const { return elements_.front(); }

    /// The column vector M v.
    Vector<T, Rows> operator*(const Vector<T, Columns>& v) const
    {
        Vector<T, Rows> w;
        for (unsigned i = 0; i < Rows; ++i) {
            T sum = T();
            for (unsigned j = 0; j < Columns; ++j)
                sum += (*this)(i, j) * v[j];
            w[i] = sum;
        }
        return w;
    }

    /// The product A B (B acts first).
    template <unsigned Columns2>
    Matrix<T, Rows, Columns2> operator*(const Matrix<T, Columns, Columns2>& b) const
    {
        Matrix<T, Rows, Columns2> product;
        for (unsigned j = 0; j < Columns2; ++j)
            for (unsigned i = 0; i < Rows; ++i)
                for (unsigned k = 0; k < Columns; ++k)
                    product(i, j) += (*this)(i, k) * b(k, j);
        return product;
    }

private:
    Vector<T, Rows * Columns> elements_;
};

/// The matrix with (j, i) = m(i, j).
template <class T, unsigned Rows, unsigned Columns>
Matrix<T, Columns, Rows> transpose(const Matrix<T, Rows, Columns>& m)
{
    Matrix<T, Columns, Rows> t;
    for (unsigned i = 0; i < Rows; ++i)
        for (unsigned j = 0; j < Columns; ++j)
            t(j, i) = m(i, j);
    return t;
}

} // namespace kyrx

#endif
