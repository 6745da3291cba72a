#ifndef KYRX_ENGINE_ROTATIONSTACK_H
#define KYRX_ENGINE_ROTATIONSTACK_H

#include "kyrx/math/Point.h"
#include "utilities/Pk_Matrix4.h"

/// The rotations a coupling composes as OpenGL composes them on the
/// modelview stack (each glRotatef multiplies on the right, in single
/// precision), without needing an OpenGL context: couplings turn their
/// offsets with it whatever window is current.
class RotationStack {
public:
    /// The identity.
    RotationStack();

    /// Multiplies by a right-handed rotation of angle degrees about the
    /// axis (x, y, z), as glRotatef does.
    void rotate(float angle, float x, float y, float z);
    /// The vector (with w = 1) multiplied by the matrix read back in
    /// OpenGL's memory order (Pk_Matrix4::Multiply): for a rotation, its
    /// inverse. Single precision.
    kyrx::Point<double> multiply(const kyrx::Point<double>& v) const;

    /// The matrix in OpenGL's memory order.
    const Pk_Matrix4& matrix() const { return gl; }

private:
    Pk_Matrix4 gl;
    /// Nothing has turned the identity yet.
    bool identity;
};

#endif
