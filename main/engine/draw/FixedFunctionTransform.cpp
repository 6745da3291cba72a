#include "engine/draw/FixedFunctionTransform.h"

// Each line below is one rounding step of the GL's own: the sums go left to
// right, a product rounded before it is added.

void FixedFunctionTransform::translate(float m[16], float x, float y, float z)
{
    for (int i = 0; i < 4; ++i) m[12 + i] = m[i] * x + m[4 + i] * y + m[8 + i] * z + m[12 + i];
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
    for (std::size_t k = 0; k < count; ++k, points += 3, clip += 4) {
        const float x = points[0], y = points[1], z = points[2];
        for (int i = 0; i < 4; ++i) {
            float v = m[i] * x;
            v = m[4 + i] * y + v;
            v = m[8 + i] * z + v;
            clip[i] = last[i] * 1.0f + v;
        }
        const float w = clip[3];
        beyond &= (clip[0] > w ? 0x01u : 0u) | (clip[0] < -w ? 0x02u : 0u) | (clip[1] > w ? 0x04u : 0u) |
            (clip[1] < -w ? 0x08u : 0u) | (clip[2] > w ? 0x10u : 0u) | (clip[2] < -w ? 0x20u : 0u);
    }
    return count > 0 && beyond != 0;
}
