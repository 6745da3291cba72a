#include "engine/pose/RotationStack.h"

#include <cmath>

RotationStack::RotationStack() : identity(true)
{
    for (int i = 0; i < 4; ++i)
        gl.m[5 * i] = 1.0f;
}

void RotationStack::rotate(float angle, float x, float y, float z)
{
    // A turn by nothing leaves the matrix as it is (couplings turn by each
    // of three angles, most of them often 0).
    if (angle == 0.0f) return;
    const float length = std::sqrt(x * x + y * y + z * z);
    if (length == 0.0f) return;
    x /= length;
    y /= length;
    z /= length;
    const double radians = static_cast<double>(angle) * 3.141592653589793 / 180.0;
    const float s = static_cast<float>(std::sin(radians));
    const float c = static_cast<float>(std::cos(radians));
    const float t = 1.0f - c;
    // r[row][column] of the rotation.
    const float r[3][3] = {
        {x * x * t + c, x * y * t - z * s, z * x * t + y * s},
        {x * y * t + z * s, y * y * t + c, y * z * t - x * s},
        {z * x * t - y * s, y * z * t + x * s, z * z * t + c},
    };
    // Element (row i, column j) of the OpenGL matrix is at 4j + i.
    if (identity) {
        // The product with the identity, as the sums below give it: the
        // rotation itself, its zeros positive.
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                gl.m[4 * j + i] = r[i][j] + 0.0f;
        identity = false;
        return;
    }
    Pk_Matrix4 product;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k) {
                const float rk = (k < 3 && j < 3) ? r[k][j] : (k == j ? 1.0f : 0.0f);
                sum += gl.m[4 * k + i] * rk;
            }
            product.m[4 * j + i] = sum;
        }
    gl = product;
}

kyrx::Point<double> RotationStack::multiply(const kyrx::Point<double>& v) const
{
    const float in[4] = {static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2]), 1.0f};
    float out[4];
    gl.Multiply(in, out);
    return kyrx::Point<double>(out[0], out[1], out[2]);
}
