#include "engine/draw/FixedFunctionTransform.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Each line below is one rounding step of the GL's own: the sums go left to
// right, a product rounded before it is added.

void FixedFunctionTransform::translate(float m[16], float x, float y, float z)
{
    for (int i = 0; i < 4; ++i) m[12 + i] = m[i] * x + m[4 + i] * y + m[8 + i] * z + m[12 + i];
}

void FixedFunctionTransform::scale(float m[16], float x, float y, float z)
{
    for (int i = 0; i < 4; ++i) {
        m[i] *= x;
        m[4 + i] *= y;
        m[8 + i] *= z;
    }
}

void FixedFunctionTransform::multiply(float product[16], const float a[16], const float b[16])
{
    for (int i = 0; i < 4; ++i) {
        const float ai0 = a[i], ai1 = a[4 + i], ai2 = a[8 + i], ai3 = a[12 + i];
        for (int j = 0; j < 4; ++j)
            product[4 * j + i] = ai0 * b[4 * j] + ai1 * b[4 * j + 1] + ai2 * b[4 * j + 2] + ai3 * b[4 * j + 3];
    }
}

void FixedFunctionTransform::lastColumn(float column[4], const float a[16], const float b[16])
{
    for (int i = 0; i < 4; ++i)
        column[i] = a[i] * b[12] + a[4 + i] * b[13] + a[8 + i] * b[14] + a[12 + i] * b[15];
}

bool FixedFunctionTransform::toClip(const float m[16], const float last[4], const float* points, std::size_t count,
                                    float* clip)
{
    // The vertex program multiplies the first column by x, then adds the
    // others times y, z and w (1) one at a time.
    unsigned beyond = 0x3f;
#if defined(__SSE2__)
    // The four rows side by side: each lane rounds as the scalar steps do.
    const __m128 c0 = _mm_loadu_ps(m), c1 = _mm_loadu_ps(m + 4), c2 = _mm_loadu_ps(m + 8), c3 = _mm_loadu_ps(last);
#endif
    for (std::size_t k = 0; k < count; ++k, points += 3, clip += 4) {
        const float x = points[0], y = points[1], z = points[2];
#if defined(__SSE2__)
        __m128 v = _mm_mul_ps(c0, _mm_set1_ps(x));
        v = _mm_add_ps(_mm_mul_ps(c1, _mm_set1_ps(y)), v);
        v = _mm_add_ps(_mm_mul_ps(c2, _mm_set1_ps(z)), v);
        _mm_storeu_ps(clip, _mm_add_ps(c3, v));
#else
        for (int i = 0; i < 4; ++i) {
            float v = m[i] * x;
            v = m[4 + i] * y + v;
            v = m[8 + i] * z + v;
            clip[i] = last[i] * 1.0f + v;
        }
#endif
        const float w = clip[3];
        beyond &= (clip[0] > w ? 0x01u : 0u) | (clip[0] < -w ? 0x02u : 0u) | (clip[1] > w ? 0x04u : 0u) |
            (clip[1] < -w ? 0x08u : 0u) | (clip[2] > w ? 0x10u : 0u) | (clip[2] < -w ? 0x20u : 0u);
    }
    return count > 0 && beyond != 0;
}

bool FixedFunctionTransform::normalMatrix(float normal[9], const float m[16])
{
    auto at = [m](int row, int column) { return m[column * 4 + row]; };
    if (m[3] != 0.0f || m[7] != 0.0f || m[11] != 0.0f || m[15] != 1.0f) return false;
    // One that turns nothing (scales and moves alone): the GL inverts such
    // a matrix otherwise.
    if (m[1] == 0.0f && m[2] == 0.0f && m[4] == 0.0f && m[6] == 0.0f && m[8] == 0.0f && m[9] == 0.0f) return false;
    // The determinant from the six products of its expansion, the positive
    // ones summed apart from the negative ones; then the cofactors, each
    // times its reciprocal.
    float positive = 0.0f, negative = 0.0f;
    const float terms[6] = {at(0, 0) * at(1, 1) * at(2, 2),  at(1, 0) * at(2, 1) * at(0, 2),
                            at(2, 0) * at(0, 1) * at(1, 2),  -at(2, 0) * at(1, 1) * at(0, 2),
                            -at(1, 0) * at(0, 1) * at(2, 2), -at(0, 0) * at(2, 1) * at(1, 2)};
    for (float t : terms) (t >= 0.0f ? positive : negative) += t;
    float det = positive + negative;
    if (det == 0.0f) return false;
    det = 1.0f / det;
    // inverse(row, column), and the normal matrix its transpose.
    float inverse[3][3];
    inverse[0][0] = (at(1, 1) * at(2, 2) - at(2, 1) * at(1, 2)) * det;
    inverse[0][1] = -(at(0, 1) * at(2, 2) - at(2, 1) * at(0, 2)) * det;
    inverse[0][2] = (at(0, 1) * at(1, 2) - at(1, 1) * at(0, 2)) * det;
    inverse[1][0] = -(at(1, 0) * at(2, 2) - at(2, 0) * at(1, 2)) * det;
    inverse[1][1] = (at(0, 0) * at(2, 2) - at(2, 0) * at(0, 2)) * det;
    inverse[1][2] = -(at(0, 0) * at(1, 2) - at(1, 0) * at(0, 2)) * det;
    inverse[2][0] = (at(1, 0) * at(2, 1) - at(2, 0) * at(1, 1)) * det;
    inverse[2][1] = -(at(0, 0) * at(2, 1) - at(2, 0) * at(0, 1)) * det;
    inverse[2][2] = (at(0, 0) * at(1, 1) - at(1, 0) * at(0, 1)) * det;
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column) normal[column * 3 + row] = inverse[column][row];
    return true;
}

void FixedFunctionTransform::toEye(const float normal[9], const float* normals, std::size_t count, float* eye)
{
    for (std::size_t k = 0; k < count; ++k, normals += 3, eye += 3)
        for (int i = 0; i < 3; ++i) {
            // The y and z terms summed first, then the x term added.
            eye[i] = normal[i] * normals[0] + (normal[3 + i] * normals[1] + normal[6 + i] * normals[2]);
        }
}
