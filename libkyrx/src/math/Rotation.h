#ifndef KYRX_MATH_ROTATION_H
#define KYRX_MATH_ROTATION_H

#include "kyrx/math/Matrix.h"
#include "kyrx/math/Point.h"
#include "kyrx/math/Vector.h"

#include <boost/math/quaternion.hpp>

#include <cmath>

namespace kyrx {

/// A rotation held as a quaternion (w, x, y, z), components 1 to 4 of the
/// Boost quaternion. It is never normalised: a quaternion of squared length
/// s rotates and scales by s.
template <class T>
class Rotation : public boost::math::quaternion<T> {
public:
    typedef boost::math::quaternion<T> Quaternion;

    /// The identity (1, 0, 0, 0).
    Rotation() : Quaternion(T(1), T(0), T(0), T(0)) {}

    Rotation(const Quaternion& q) : Quaternion(q) {}

    /// The rotation by angle (radians) about axis; a zero axis leaves the
    /// all-zero quaternion.
    Rotation(T angle, const Point<T>& axis) : Quaternion(T(0), T(0), T(0), T(0))
    {
        Set(angle, axis);
    }

    /// Becomes the rotation by angle (radians) about axis, whose length does
    /// not matter; an axis of length 0 (or NaN) leaves the rotation as it is.
    void Set(T angle, const Point<T>& axis)
    {
        const T length = norm(axis);
        if (!(length > T(0)))
            return;
        const double h = static_cast<double>(angle) / 2.0;
        const Vector<T, 3> u = normalize(axis) * static_cast<T>(std::sin(h));
        Quaternion::operator=(Quaternion(static_cast<T>(std::cos(h)), u[0], u[1], u[2]));
    }

    /// The conjugate (w, -x, -y, -z).
    Rotation Inverse() const { return Rotation(boost::math::conj(*this)); }

    Matrix<T, 4, 4> GetMatrix() const
    {
        const T w = this->R_component_1();
        const T x = this->R_component_2();
        const T y = this->R_component_3();
        const T z = this->R_component_4();
        Matrix<T, 4, 4> m = Matrix<T, 4, 4>::Identity();
        m(0, 0) = w * w + x * x - y * y - z * z;
        m(1, 0) = T(2) * (w * z + x * y);
        m(2, 0) = T(2) * (x * z - w * y);
        m(0, 1) = T(2) * (x * y - w * z);
        m(1, 1) = w * w - x * x + y * y - z * z;
        m(2, 1) = T(2) * (w * x + y * z);
        m(0, 2) = T(2) * (x * z + w * y);
        m(1, 2) = T(2) * (y * z - w * x);
        m(2, 2) = w * w - x * x - y * y + z * z;
        return m;
    }

    Matrix<T, 4, 4> GetInverseMatrix() const { return Inverse().GetMatrix(); }

    /// The rotated point: the vector part of q (0, p) q*.
    Point<T> operator()(const Point<T>& p) const
    {
        const Quaternion& q = *this;
        const Quaternion r = q * Quaternion(T(0), p[0], p[1], p[2]) * boost::math::conj(q);
        return Point<T>(r.R_component_2(), r.R_component_3(), r.R_component_4());
    }
};

} // namespace kyrx

#endif
