#ifndef KYRX_UTILITIES_PK_MATRIX4_H
#define KYRX_UTILITIES_PK_MATRIX4_H

#include "kyrx/math/Matrix.h"

#include <cstdio>
#include <ostream>

/// A 4 × 4 float matrix; the element in row i and column j is at 4i + j.
/// Its products and transposes are the library's matrix maths
/// (kyrx::Matrix), element for element.
class Pk_Matrix4 {
public:
    /// All sixteen elements 0.
    Pk_Matrix4();
    /// The library matrix with the same elements, and back.
    kyrx::Matrix<float, 4, 4> toMatrix() const;
    static Pk_Matrix4 fromMatrix(const kyrx::Matrix<float, 4, 4>& matrix);

    void SetIdentity();
    /// Copies OpenGL's current modelview matrix (while the matrix mode is
    /// modelview), else the projection matrix, in OpenGL's memory order, so
    /// that OpenGL's column k becomes row k. Needs a current context.
    void GetGLMatrix();

    Pk_Matrix4 operator*(const Pk_Matrix4& b) const;
    Pk_Matrix4 operator*(float s) const;
    Pk_Matrix4 operator+(const Pk_Matrix4& b) const;
    Pk_Matrix4 operator-(const Pk_Matrix4& b) const;
    Pk_Matrix4 operator-() const;

    /// Row vector times matrix: out[j] = Σi v[i] × M(i, j).
    void VecMultMat(const float v[4], float out[4]) const;
    /// Matrix times column vector: out[i] = Σj M(i, j) × v[j].
    void Multiply(const float v[4], float out[4]) const;
    /// The identity turned by angle degrees about 'x', 'y' or 'z'.
    void SetRotation(float angle, char axis);
    /// The identity with the translation in column 3.
    void SetTranslate(float x, float y, float z);

    /// The inverse by cofactors; false (and out untouched) when singular.
    bool InvertMat(Pk_Matrix4& out) const;
    float Determinate() const;
    /// The determinant of the 3 × 3 minor without row i and column j.
    float covalue(int i, int j) const;
    Pk_Matrix4 Transpose() const;
    void Copy(const Pk_Matrix4& other);
    float GetValue(int i, int j) const { return m[4 * i + j]; }
    /// out = t × B + (1 − t) × this.
    void Interpolate(const Pk_Matrix4& b, float t, Pk_Matrix4& out) const;

    /// Sixteen "%f " values, four to a line; false when the file cannot be
    /// opened (with a message on the error stream) or read.
    bool Write(const char* path) const;
    bool Read(const char* path);
    /// Four rows of four raw floats on an open file.
    bool Write(std::FILE* file) const;
    bool Read(std::FILE* file);

    float* GetMatrixPTR();
    void SetMatrixFromPTR(const float* values);

    float m[16];
};

std::ostream& operator<<(std::ostream& out, const Pk_Matrix4& matrix);

#endif
