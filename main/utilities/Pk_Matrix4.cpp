/*
 * Keeps sixteen floats row by row and does 4 × 4 matrix arithmetic on them. Matrix products,
 * transposes and vector products pass through kyrx::Matrix by toMatrix and fromMatrix, while sums,
 * scaling and blending run straight over m. Two vector conventions live side by side: VecMultMat
 * takes row vectors and Multiply takes columns, so one matrix acts as its transpose when used with
 * the other.
 */
#include "utilities/Pk_Matrix4.h"

#include "utilities/CLocale.h"
#include "utilities/Report.h"

#include <GL/gl.h>

#include <cmath>
#include <cstring>

Pk_Matrix4::Pk_Matrix4()
{
    std::memset(m, 0, sizeof m);
}

kyrx::Matrix<float, 4, 4> Pk_Matrix4::toMatrix() const
{
    kyrx::Matrix<float, 4, 4> k;
    for (unsigned i = 0; i < 4; ++i)
        for (unsigned j = 0; j < 4; ++j) k(i, j) = m[4 * i + j];
    return k;
}

Pk_Matrix4 Pk_Matrix4::fromMatrix(const kyrx::Matrix<float, 4, 4>& k)
{
    Pk_Matrix4 r;
    for (unsigned i = 0; i < 4; ++i)
        for (unsigned j = 0; j < 4; ++j) r.m[4 * i + j] = k(i, j);
    return r;
}

void Pk_Matrix4::SetIdentity()
{
    *this = fromMatrix(kyrx::Matrix<float, 4, 4>::Identity());
}

void Pk_Matrix4::GetGLMatrix()
{
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    // Any mode but modelview, the texture mode included, reads the projection matrix. OpenGL keeps
    // a translation in elements 12 to 14, so it lands in row 3 here, as VecMultMat needs it, and
    // not in column 3 where SetTranslate puts one.
    glGetFloatv(mode == GL_MODELVIEW ? GL_MODELVIEW_MATRIX : GL_PROJECTION_MATRIX, m);
}

// For row vectors (VecMultMat) this matrix acts first and b second; for column vectors (Multiply)
// b acts first.
Pk_Matrix4 Pk_Matrix4::operator*(const Pk_Matrix4& b) const
{
    return fromMatrix(toMatrix() * b.toMatrix());
}

Pk_Matrix4 Pk_Matrix4::operator*(float s) const
{
    Pk_Matrix4 r;
    for (int i = 0; i < 16; ++i) r.m[i] = m[i] * s;
    return r;
}

Pk_Matrix4 Pk_Matrix4::operator+(const Pk_Matrix4& b) const
{
    Pk_Matrix4 r;
    for (int i = 0; i < 16; ++i) r.m[i] = m[i] + b.m[i];
    return r;
}

Pk_Matrix4 Pk_Matrix4::operator-(const Pk_Matrix4& b) const
{
    Pk_Matrix4 r;
    for (int i = 0; i < 16; ++i) r.m[i] = m[i] - b.m[i];
    return r;
}

Pk_Matrix4 Pk_Matrix4::operator-() const
{
    return *this * -1.0f;
}

void Pk_Matrix4::VecMultMat(const float v[4], float out[4]) const
{
    // v M is the column vector transpose(M) v.
    const kyrx::Vector<float, 4> r = kyrx::transpose(toMatrix()) * kyrx::Vector<float, 4>(v[0], v[1], v[2], v[3]);
    // The product is complete in r before out is written, so out may be the same array as v.
    for (unsigned i = 0; i < 4; ++i) out[i] = r[i];
}

void Pk_Matrix4::Multiply(const float v[4], float out[4]) const
{
    const kyrx::Vector<float, 4> r = toMatrix() * kyrx::Vector<float, 4>(v[0], v[1], v[2], v[3]);
    for (unsigned i = 0; i < 4; ++i) out[i] = r[i];
}

// The signs suit row vectors: 90 degrees about 'z' makes row 0 about (0, 1, 0, 0), so VecMultMat
// takes the x axis to +y, while Multiply takes it to -y. An unknown axis leaves the identity and
// reports an error.
void Pk_Matrix4::SetRotation(float angle, char axis)
{
    SetIdentity();
    double radians = angle * 3.14159 / 180.0;
    float c = static_cast<float>(std::cos(radians));
    float s = static_cast<float>(std::sin(radians));
    switch (axis) {
    case 'x':
        m[5] = c;
        m[6] = s;
        m[9] = -s;
        m[10] = c;
        break;
    case 'y':
        m[0] = c;
        m[2] = -s;
        m[8] = s;
        m[10] = c;
        break;
    case 'z':
        m[0] = c;
        m[1] = s;
        m[4] = -s;
        m[5] = c;
        break;
    default:
        ReportLine(Severity::Error) << "UNKNOWN TRANSFORMATION MATRIX REQUESTED!";
    }
}

// Column 3 is added to a point by Multiply with v[3] = 1; VecMultMat would mix these numbers into
// out[3] instead.
void Pk_Matrix4::SetTranslate(float x, float y, float z)
{
    SetIdentity();
    m[3] = x;
    m[7] = y;
    m[11] = z;
}

// The result carries no sign; callers apply the alternating one. Both indices must be 0 to 3,
// since any other value leaves nothing out and collects more than the nine elements a can hold.
float Pk_Matrix4::covalue(int row, int column) const
{
    float a[9];
    int n = 0;
    for (int i = 0; i < 4; ++i) {
        if (i == row) continue;
        for (int j = 0; j < 4; ++j)
            if (j != column) a[n++] = m[4 * i + j];
    }
    return a[0] * (a[4] * a[8] - a[5] * a[7]) - a[1] * (a[3] * a[8] - a[5] * a[6]) +
        a[2] * (a[3] * a[7] - a[4] * a[6]);
}

float Pk_Matrix4::Determinate() const
{
    float d = 0.0f;
    for (int j = 0; j < 4; ++j) d += ((j % 2) ? -1.0f : 1.0f) * m[j] * covalue(0, j);
    return d;
}

bool Pk_Matrix4::InvertMat(Pk_Matrix4& out) const
{
    float d = Determinate();
    // The finite test also turns away a NaN or an overflowed determinant, which would otherwise
    // spread through the whole result.
    if (d == 0.0f || !std::isfinite(d)) return false;
    Pk_Matrix4 r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.m[4 * j + i] = (((i + j) % 2) ? -1.0f : 1.0f) * covalue(i, j) / d;
    out = r;
    return true;
}

Pk_Matrix4 Pk_Matrix4::Transpose() const
{
    return fromMatrix(kyrx::transpose(toMatrix()));
}

void Pk_Matrix4::Copy(const Pk_Matrix4& other)
{
    *this = other;
}

void Pk_Matrix4::Interpolate(const Pk_Matrix4& b, float t, Pk_Matrix4& out) const
{
    // Each element depends only on its own index, so out may be either input. With t = 0.25, 4
    // here and 8 in b give 5; t is not clamped.
    for (int i = 0; i < 16; ++i) out.m[i] = t * b.m[i] + (1.0f - t) * m[i];
}

bool Pk_Matrix4::Write(const char* path) const
{
    std::FILE* file = std::fopen(path, "w");
    if (!file) {
        ReportLine(Severity::Error) << "ERROR: Trying to write Pk_Matrix to file: " << path;
        return false;
    }
    CLocaleScope scope;
    bool ok = true;
    for (int i = 0; i < 4 && ok; ++i)
        ok = std::fprintf(file, "%f %f %f %f \n", m[4 * i], m[4 * i + 1], m[4 * i + 2],
                          m[4 * i + 3]) > 0;
    // fclose comes first in the test so that the file is closed even after a failed line, and so
    // that an error in flushing the buffer counts too.
    return std::fclose(file) == 0 && ok;
}

bool Pk_Matrix4::Read(const char* path)
{
    std::FILE* file = std::fopen(path, "r");
    if (!file) {
        ReportLine(Severity::Error) << "ERROR: Trying to read Pk_Matrix to file: " << path;
        return false;
    }
    CLocaleScope scope;
    float values[16];
    bool ok = true;
    for (int i = 0; i < 16 && ok; ++i) ok = std::fscanf(file, "%f", &values[i]) == 1;
    std::fclose(file);
    // m changes only once all sixteen values have been read; a short or malformed file leaves the
    // matrix as it was.
    if (ok) std::memcpy(m, values, sizeof m);
    return ok;
}

bool Pk_Matrix4::Write(std::FILE* file) const
{
    return file && std::fwrite(m, sizeof(float), 16, file) == 16;
}

bool Pk_Matrix4::Read(std::FILE* file)
{
    float values[16];
    if (!file || std::fread(values, sizeof(float), 16, file) != 16) return false;
    std::memcpy(m, values, sizeof m);
    return true;
}

// The pointer leads to the live elements, so writes through it change this matrix, and it lasts
// only as long as the matrix does.
float* Pk_Matrix4::GetMatrixPTR()
{
    ReportLine(Severity::Debug) << "Pk_Matrix4::GetMatrixPTR!";
    return m;
}

void Pk_Matrix4::SetMatrixFromPTR(const float* values)
{
    ReportLine(Severity::Debug) << "Pk_Matrix4::SetMatrixFromPTR!";
    if (values) std::memcpy(m, values, sizeof m);
}

std::ostream& operator<<(std::ostream& out, const Pk_Matrix4& matrix)
{
    for (int i = 0; i < 4; ++i) {
        out << (i == 0 ? "\t[ [" : "\t  [");
        for (int j = 0; j < 4; ++j) out << (j ? " " : "") << matrix.m[4 * i + j];
        out << "]" << (i == 3 ? " ]" : "") << "\n";
    }
    return out;
}
