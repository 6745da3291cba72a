#ifndef KYRX_ENGINE_FIXEDFUNCTIONTRANSFORM_H
#define KYRX_ENGINE_FIXEDFUNCTIONTRANSFORM_H

#include <cstddef>

/// The float arithmetic by which the OpenGL of this platform (Mesa) takes
/// a vertex drawn under the fixed-function matrices to clip coordinates:
/// a translation applied to the current matrix (glTranslatef), the product
/// of the projection and the model-view that the vertices are transformed
/// by, and that product applied to a vertex of w 1, each step rounded to
/// float in the same order. A vertex taken to clip coordinates here and
/// drawn with four coordinates under identity matrices comes out at the
/// very window coordinates (and depth) that drawing it under the matrices
/// gives, so that many small drawings, each under a matrix of its own, go
/// out as one array and light the same pixels. Matrices are column-major,
/// as GL hands them out (glGetFloatv).
///
/// Built without contracting a product and a sum into one fused step, as
/// the GL's own arithmetic is.
class FixedFunctionTransform {
public:
    /// m becomes m times the translation by (x, y, z).
    static void translate(float m[16], float x, float y, float z);
    /// m becomes m times the scaling by (x, y, z) (glScalef).
    static void scale(float m[16], float x, float y, float z);
    /// product = a times b.
    static void multiply(float product[16], const float a[16], const float b[16]);
    /// The last column of a times b (the others being those of a times any
    /// b with the same first three columns): four floats.
    static void lastColumn(float column[4], const float a[16], const float b[16]);
    /// Takes count points (x, y, z each) to clip coordinates under the
    /// product m (four floats each into clip); the last column of m comes
    /// from last. Answers whether every point lies beyond one and the same
    /// plane of the view volume, so that lines between them draw nothing.
    static bool toClip(const float m[16], const float last[4], const float* points, std::size_t count, float* clip);

    /// The matrix that takes normals drawn under the model-view m to the
    /// eye (the transposed inverse of its upper 3 by 3, column-major, nine
    /// floats), for a model-view that projects nothing, turns and scales
    /// unevenly (a hull's, scaled across): false for one whose last row is
    /// other than 0 0 0 1 or that turns nothing, whose normals the GL takes
    /// by other arithmetic; an even scaling (which the GL inverts otherwise
    /// too) is the caller's to keep out. Normals taken to the eye here and
    /// drawn
    /// under the identity model-view are lit as the normals drawn under m
    /// are, the GL normalizing or rescaling them alike.
    static bool normalMatrix(float normal[9], const float m[16]);
    /// Takes count normals (x, y, z each) to the eye by the normal matrix.
    static void toEye(const float normal[9], const float* normals, std::size_t count, float* eye);
};

#endif
