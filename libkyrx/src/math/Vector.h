#ifndef KYRX_MATH_VECTOR_H
#define KYRX_MATH_VECTOR_H

#include "kyrx/ExtractionException.h"
#include "kyrx/math/Numeric.h"

#include <cmath>
#include <istream>
#include <type_traits>

namespace kyrx {

/// N components of element type T, stored contiguously in index order and
/// nothing else, so that front() can be handed to OpenGL as it is.
template <class T, unsigned N>
class Vector {
public:
    typedef T value_type;
    static constexpr unsigned dimension = N;

    /// All components 0.
    Vector() : data_() {}

    /// All components v.
    explicit Vector(T v)
    {
        for (unsigned i = 0; i < N; ++i)
            data_[i] = v;
    }

    template <unsigned M = N, std::enable_if_t<M == 2, int> = 0>
    Vector(T x, T y) : data_{x, y} {}

    template <unsigned M = N, std::enable_if_t<M == 3, int> = 0>
    Vector(T x, T y, T z) : data_{x, y, z} {}

    template <unsigned M = N, std::enable_if_t<M == 4, int> = 0>
    Vector(T x, T y, T z, T w) : data_{x, y, z, w} {}

    /// Copies N values from p. (A template so that a literal 0 picks the
    /// scalar constructor, not this one.)
    template <class P, std::enable_if_t<std::is_same<P, const T*>::value || std::is_same<P, T*>::value, int> = 0>
    explicit Vector(P p)
    {
        for (unsigned i = 0; i < N; ++i)
            data_[i] = p[i];
    }

    /// Converts each component from element type U.
    template <class U>
    Vector(const Vector<U, N>& v)
    {
        for (unsigned i = 0; i < N; ++i)
            data_[i] = static_cast<T>(v[i]);
    }

    /// Component i is v[offset + i] while that exists; every further one is 0.
    template <class U, unsigned M>
    Vector(const Vector<U, M>& v, unsigned offset)
    {
        for (unsigned i = 0; i < N; ++i)
            data_[i] = offset + i < M ? static_cast<T>(v[offset + i]) : T();
    }

    T& operator[](unsigned i) { return data_[i]; }
    const T& operator[](unsigned i) const { return data_[i]; }

    T* front() { return data_; }
    const T* front() const { return data_; }

    Vector& operator+=(const Vector& v)
    {
        for (unsigned i = 0; i < N; ++i)
            data_[i] += v.data_[i];
        return *this;
    }
    Vector& operator-=(const Vector& v)
    {
        for (unsigned i = 0; i < N; ++i)
            data_[i] -= v.data_[i];
        return *this;
    }
    Vector& operator*=(const Vector& v)
    {
        for (unsigned i = 0; i < N; ++i)
            data_[i] *= v.data_[i];
        return *this;
    }

    Vector& operator+=(T s)
    {
        for (unsigned i = 0; i < N; ++i)
            data_[i] += s;
        return *this;
    }
    Vector& operator*=(T s)
    {
        for (unsigned i = 0; i < N; ++i)
            data_[i] *= s;
        return *this;
    }
    Vector& operator/=(T s)
    {
        for (unsigned i = 0; i < N; ++i)
            data_[i] /= s;
        return *this;
    }

    /// True when every component compares equal; NaN never does.
    bool operator==(const Vector& v) const
    {
        for (unsigned i = 0; i < N; ++i)
            if (!(data_[i] == v.data_[i]))
                return false;
        return true;
    }
    bool operator!=(const Vector& v) const { return !(*this == v); }

    /// Sum of the component products, accumulated in T in index order.
    T dot(const Vector& v) const
    {
        T sum = T();
        for (unsigned i = 0; i < N; ++i)
            sum += data_[i] * v.data_[i];
        return sum;
    }

private:
    T data_[N];
};

namespace detail {

template <class T, unsigned N>
std::true_type vectorBaseTest(const Vector<T, N>*);
std::false_type vectorBaseTest(...);

/// True for Vector and every type derived from one (Point, Color, ...).
template <class V>
struct IsVector : decltype(vectorBaseTest(static_cast<const std::decay_t<V>*>(nullptr))) {
};

template <class V>
using BaseVector = Vector<typename V::value_type, V::dimension>;

/// A right operand of the arithmetic operators of V: a scalar, or anything
/// that converts to V's vector type.
template <class V, class U, bool = IsVector<V>::value>
struct IsOperand : std::false_type {
};

template <class V, class U>
struct IsOperand<V, U, true>
    : std::integral_constant<bool, std::is_arithmetic<U>::value || (!std::is_pointer<U>::value && std::is_constructible<BaseVector<V>, const U&>::value)> {
};

template <class V, class U>
using EnableOperand = std::enable_if_t<IsOperand<V, U>::value, int>;

template <class V, class U>
using EnableScalar = std::enable_if_t<IsVector<V>::value && std::is_arithmetic<U>::value, int>;

/// The right operand converted to the left operand's vector type.
template <class V, class U>
BaseVector<V> asVector(const U& u)
{
    if constexpr (std::is_arithmetic<U>::value)
        return BaseVector<V>(static_cast<typename V::value_type>(u));
    else
        return BaseVector<V>(u);
}

} // namespace detail

// Two-operand arithmetic: the result has the left operand's type; the right
// operand is converted to the left operand's vector type (a scalar to its
// element type) before the compound operator is applied to a copy.

template <class V, class U, detail::EnableOperand<V, U> = 0>
V operator+(const V& left, const U& right)
{
    V result(left);
    if constexpr (std::is_arithmetic<U>::value)
        result += static_cast<typename V::value_type>(right);
    else
        result += detail::asVector<V>(right);
    return result;
}

template <class V, class U, detail::EnableOperand<V, U> = 0>
V operator-(const V& left, const U& right)
{
    V result(left);
    result -= detail::asVector<V>(right);
    return result;
}

template <class V, class U, detail::EnableOperand<V, U> = 0>
V operator*(const V& left, const U& right)
{
    V result(left);
    if constexpr (std::is_arithmetic<U>::value)
        result *= static_cast<typename V::value_type>(right);
    else
        result *= detail::asVector<V>(right);
    return result;
}

template <class V, class U, detail::EnableScalar<V, U> = 0>
V operator/(const V& left, U right)
{
    V result(left);
    result /= static_cast<typename V::value_type>(right);
    return result;
}

/// Component-wise negation.
template <class V, std::enable_if_t<detail::IsVector<V>::value, int> = 0>
V operator-(const V& v)
{
    V result(v);
    for (unsigned i = 0; i < V::dimension; ++i)
        result[i] = -result[i];
    return result;
}

/// Square root of the sum of squared components, summed in T.
template <class T, unsigned N>
T norm(const Vector<T, N>& v)
{
    T sum = T();
    for (unsigned i = 0; i < N; ++i)
        sum += v[i] * v[i];
    return std::sqrt(sum);
}

template <class T>
Vector<T, 3> cross(const Vector<T, 3>& a, const Vector<T, 3>& b)
{
    return Vector<T, 3>(a[1] * b[2] - a[2] * b[1],
                        a[2] * b[0] - a[0] * b[2],
                        a[0] * b[1] - a[1] * b[0]);
}

/// v divided by its length; a zero vector gives NaN components.
template <class T, unsigned N>
Vector<T, N> normalize(const Vector<T, N>& v)
{
    Vector<T, N> result(v);
    result /= norm(v);
    return result;
}

/// Reads components 0 .. N-1 with the stream's own extraction for T (its
/// format flags apply). On failure throws ExtractionException with the
/// number of components read; those stay stored, the rest are untouched,
/// and the stream keeps its failed state.
template <class T, unsigned N>
std::istream& operator>>(std::istream& in, Vector<T, N>& v)
{
    for (unsigned i = 0; i < N; ++i) {
        T value;
        in >> value;
        if (in.fail())
            throw ExtractionException(static_cast<int>(i), i > 0 ? "Incomplete vector extraction" : "Extraction exception.");
        v[i] = value;
    }
    return in;
}

} // namespace kyrx

#endif
