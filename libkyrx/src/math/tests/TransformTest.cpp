/*
 * Checks the 4x4 matrices, translation, scale, quaternion rotation and pose types against values
 * worked out by hand. The matrices are column-major and act on column vectors, so in a product the
 * right factor applies first; the tests of the single transforms and of their compositions rely on
 * that convention. Results go through expectNear for vectors and points and expectElements for
 * whole matrices, both with a small tolerance.
 */
#include "kyrx/math/Matrix.h"
#include "kyrx/math/Rotation.h"
#include "kyrx/math/Scale.h"
#include "kyrx/math/SixDOF.h"
#include "kyrx/math/Translation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using kyrx::Matrix;
using kyrx::Point;
using kyrx::Rotation;
using kyrx::Scale;
using kyrx::Translation;
using kyrx::Vector;

typedef Matrix<float, 4, 4> M4f;
typedef Matrix<double, 4, 4> M4d;
typedef Vector<float, 4> V4f;
typedef Vector<float, 3> V3f;
typedef Point<float> Pf;

namespace {

const float kPi = 3.14159265358979f;

// ASSERT_EQ returns from this helper only, not from the calling test. It has to come before the
// loop, because a longer list would index past the end of v.
template <class T, unsigned N>
void expectNear(const Vector<T, N>& v, std::initializer_list<T> expected, T tolerance = T(1e-6))
{
    ASSERT_EQ(expected.size(), N);
    unsigned i = 0;
    for (T e : expected) {
        EXPECT_NEAR(v[i], e, tolerance) << "component " << i;
        ++i;
    }
}

// The expected list is in storage order, so each group of four is one column and a translation
// shows up in entries 12 to 14. The list holds doubles, whatever the element type of the matrix.
template <class T>
void expectElements(const Matrix<T, 4, 4>& m, std::initializer_list<double> columnMajor,
                    double tolerance = 1e-6)
{
    ASSERT_EQ(columnMajor.size(), 16u);
    unsigned k = 0;
    for (double e : columnMajor) {
        EXPECT_NEAR(m.front()[k], e, tolerance) << "component " << k;
        ++k;
    }
}

template <class T>
Matrix<T, 4, 4> counting()
{
    // Component k holds k, so element (i, j) is i + 4 j.
    Matrix<T, 4, 4> m;
    for (unsigned k = 0; k < 16; ++k)
        m.front()[k] = T(k);
    return m;
}

} // namespace

TEST(Matrix, ColumnMajorLayout)
{
    expectElements(M4f(), {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    expectElements(M4f::Identity(), {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});

    // Element (i, j) sits at i + 4 j: (0, 3) is component 12 and (2, 1) is component 6. Swapped
    // indices would land on 3 and 9.
    M4f m;
    m(0, 3) = 12;
    m(2, 1) = 6;
    EXPECT_EQ(m.front()[12], 12.0f);
    EXPECT_EQ(m.front()[6], 6.0f);

    // Acting on a unit column vector picks out a column, not a row.
    expectNear(counting<float>() * V4f(0, 1, 0, 0), {4.0f, 5.0f, 6.0f, 7.0f});
    // The sum of columns 0 and 1: 0 + 4, 1 + 5, 2 + 6 and 3 + 7.
    expectNear(counting<float>() * V4f(1, 1, 0, 0), {4.0f, 6.0f, 8.0f, 10.0f});
}

TEST(Matrix, ProductAndTranspose)
{
    // (A B)(i, j) = sum over k of (i + 4k)(k + 4j), worked out by hand.
    const M4d a = counting<double>();
    const M4d ab = a * a;
    // Row 0 is (0, 4, 8, 12) and column 0 is (0, 1, 2, 3), so the sum is 0 + 4 + 16 + 36 = 56. The
    // values are small integers, which double holds exactly, hence the exact comparison.
    EXPECT_EQ(ab(0, 0), 56.0);
    EXPECT_EQ(ab(1, 2), 286.0);
    EXPECT_EQ(ab(3, 1), 218.0);
    EXPECT_EQ(ab(2, 3), 452.0);

    // The single 7 at (0, 3) is component 12; transposed it moves to (3, 0), which is component 3.
    // Everything else has to stay zero.
    M4d one;
    one(0, 3) = 7;
    const M4d t = transpose(one);
    for (unsigned k = 0; k < 16; ++k)
        EXPECT_EQ(t.front()[k], k == 3 ? 7.0 : 0.0) << k;
    EXPECT_EQ(transpose(a)(1, 2), a(2, 1));
    // The first column of the transpose is the first row of a, whose elements are 4 j: 0, 4, 8,
    // 12.
    const Vector<double, 4> firstRow = transpose(a) * Vector<double, 4>(1, 0, 0, 0);
    expectNear(firstRow, {0.0, 4.0, 8.0, 12.0});
}

TEST(Matrix, ProductsApplyTheRightFactorFirst)
{
    const M4f t = Translation<float>(V3f(1, 2, 3)).GetMatrix();
    const M4f s = Scale<float>(2).GetMatrix();

    // Scale first, then translate.
    expectElements(t * s, {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 1, 2, 3, 1});
    // Scaling gives (2, 2, 2), and the offset then makes it (3, 4, 5). In the other order the
    // offset is doubled too: (1 + 1) * 2 = 4, (1 + 2) * 2 = 6 and (1 + 3) * 2 = 8.
    expectNear((t * s) * V4f(1, 1, 1, 1), {3.0f, 4.0f, 5.0f, 1.0f});
    // Translate first, then scale.
    expectNear((s * t) * V4f(1, 1, 1, 1), {4.0f, 6.0f, 8.0f, 1.0f});
    // Same result as applying the factors one after the other.
    expectNear(t * (s * V4f(1, 1, 1, 1)), {3.0f, 4.0f, 5.0f, 1.0f});

    // A point is taken as (x, y, z, 1) and back by homogeneous division.
    const Pf moved = t * Pf(1, 2, 3);
    expectNear(moved, {2.0f, 4.0f, 6.0f});
}

TEST(Translation, Matrices)
{
    const Translation<float> offset(V3f(1, 2, 3));
    const M4f m = offset.GetMatrix();
    expectElements(m, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1});
    expectNear(m * V4f(0, 0, 0, 1), {1.0f, 2.0f, 3.0f, 1.0f});
    expectNear(offset.GetInverseMatrix() * V4f(0, 0, 0, 1), {-1.0f, -2.0f, -3.0f, 1.0f});
    expectElements(m * offset.GetInverseMatrix(), {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
    // Directions (w = 0) are not moved.
    expectNear(m * V4f(1, 0, 0, 0), {1.0f, 0.0f, 0.0f, 0.0f});

    expectElements(Translation<float>().GetMatrix(), {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
    const Matrix<double, 4, 4> md = Translation<double>(Vector<double, 3>(-5, 0.25, 1e6)).GetMatrix();
    // The offset is stored in the last column without any arithmetic, so these compare exactly,
    // even for 1e6.
    EXPECT_EQ(md(0, 3), -5.0);
    EXPECT_EQ(md(1, 3), 0.25);
    EXPECT_EQ(md(2, 3), 1e6);
    EXPECT_EQ(md(3, 3), 1.0);
}

TEST(Scale, Matrices)
{
    expectElements(Scale<float>().GetMatrix(), {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
    expectElements(Scale<float>(2).GetInverseMatrix(),
                   {0.5f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 1});
    const Scale<float> axes(V3f(1, 2, 4));
    expectNear(axes.GetMatrix() * V4f(1, 1, 1, 1), {1.0f, 2.0f, 4.0f, 1.0f});
    expectNear(axes.GetInverseMatrix() * V4f(1, 1, 1, 1), {1.0f, 0.5f, 0.25f, 1.0f});

    // The inverse holds the reciprocal of each factor. A factor of 0 gives infinity on that axis
    // by IEEE division, and no exception is raised.
    const M4f flat = Scale<float>(V3f(1, 0, 1)).GetInverseMatrix();
    EXPECT_EQ(flat(1, 1), std::numeric_limits<float>::infinity());
}

TEST(Rotation, QuarterTurnsAboutEachAxis)
{
    // Turns follow the right-hand rule: about z, x goes to y and y goes to -x. The last case has
    // an axis of length 3 pointing down, which shows that only its direction counts and that
    // reversing it reverses the turn.
    struct Case {
        V3f axis;
        Pf from;
        Pf to;
    } const cases[] = {
        {V3f(0, 0, 1), Pf(1, 0, 0), Pf(0, 1, 0)},
        {V3f(0, 0, 1), Pf(0, 1, 0), Pf(-1, 0, 0)},
        {V3f(1, 0, 0), Pf(0, 1, 0), Pf(0, 0, 1)},
        {V3f(0, 1, 0), Pf(0, 0, 1), Pf(1, 0, 0)},
        {V3f(0, 0, -3), Pf(1, 0, 0), Pf(0, -1, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "axis " << c.axis[0] << " " << c.axis[1] << " "
                                        << c.axis[2]);
        // The angle is in radians. Each case is checked forwards through the quaternion and the
        // matrix, then backwards from the target through both kinds of inverse.
        const Rotation<float> r(kPi / 2, c.axis);
        expectNear(r(c.from), {c.to[0], c.to[1], c.to[2]});
        // The matrix turns the same way as the quaternion.
        expectNear(r.GetMatrix() * V4f(c.from[0], c.from[1], c.from[2], 1),
                   {c.to[0], c.to[1], c.to[2], 1.0f});
        expectNear(r.GetInverseMatrix() * V4f(c.to[0], c.to[1], c.to[2], 1),
                   {c.from[0], c.from[1], c.from[2], 1.0f});
        expectNear(r.Inverse()(c.to), {c.from[0], c.from[1], c.from[2]});
    }

    const Rotation<float> z(kPi / 2, V3f(0, 0, 1));
    // For column vectors the sine is at (1, 0) and its negative at (0, 1); a transposed matrix
    // would swap the signs.
    EXPECT_NEAR(z.GetMatrix()(1, 0), 1.0f, 1e-6f);
    EXPECT_NEAR(z.GetMatrix()(0, 1), -1.0f, 1e-6f);
    // The quaternion holds the half angle: component 1 is cos(pi / 4) and component 4, along z, is
    // sin(pi / 4), both sqrt(0.5).
    EXPECT_NEAR(z.R_component_1(), std::sqrt(0.5f), 1e-6f);
    EXPECT_NEAR(z.R_component_4(), std::sqrt(0.5f), 1e-6f);
}

TEST(Rotation, ComposesWithOtherTransforms)
{
    const Rotation<float> z(kPi / 2, V3f(0, 0, 1));
    const Rotation<float> x(kPi / 2, V3f(1, 0, 0));
    const M4f t = Translation<float>(V3f(1, 2, 3)).GetMatrix();

    // Rotate (1, 0, 0) to (0, 1, 0), then translate.
    expectNear(t * z.GetMatrix() * V4f(1, 0, 0, 1), {1.0f, 3.0f, 3.0f, 1.0f});
    // Translate (1, 0, 0) to (2, 2, 3), then rotate.
    expectNear(z.GetMatrix() * t * V4f(1, 0, 0, 1), {-2.0f, 2.0f, 3.0f, 1.0f});

    // The quaternion product z x turns by x first: (0, 0, 1) -> (0, -1, 0) -> (1, 0, 0),
    // and its matrix is the product of the matrices in the same order.
    const Rotation<float> zx = z * x;
    expectNear(zx(Pf(0, 0, 1)), {1.0f, 0.0f, 0.0f});
    const M4f product = z.GetMatrix() * x.GetMatrix();
    const M4f combined = zx.GetMatrix();
    // Compares all 16 elements, so the quaternion product and the matrix product have to agree for
    // every point, not just for the one tried above.
    for (unsigned k = 0; k < 16; ++k)
        EXPECT_NEAR(combined.front()[k], product.front()[k], 1e-6f) << k;
}

TEST(Rotation, AxisLengthAndDegenerateAxes)
{
    // Normalising (0, 0, 2) gives exactly (0, 0, 1), so the exact comparison of the quaternions
    // holds.
    EXPECT_TRUE(Rotation<float>(1.0f, V3f(0, 0, 2)) == Rotation<float>(1.0f, V3f(0, 0, 1)));

    const Rotation<float> identity;
    EXPECT_TRUE(identity == Rotation<float>::Quaternion(1, 0, 0, 0));
    EXPECT_TRUE(Rotation<float>(0.0f, V3f(0, 0, 1)) == identity);

    // A zero axis gives the all-zero quaternion, which maps everything to the origin.
    const Rotation<float> zero(1.0f, V3f(0, 0, 0));
    EXPECT_TRUE(zero == Rotation<float>::Quaternion(0, 0, 0, 0));
    expectElements(zero.GetMatrix(), {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1});
    expectNear(zero(Pf(3, -4, 5)), {0.0f, 0.0f, 0.0f});

    // Set with a zero or NaN axis leaves an existing rotation as it is.
    Rotation<float> r(0.5f, V3f(1, 0, 0));
    const Rotation<float> before = r;
    r.Set(2.0f, V3f(0, 0, 0));
    EXPECT_TRUE(r == before);
    r.Set(2.0f, V3f(kyrx::Nan<float>(), 0, 1));
    EXPECT_TRUE(r == before);
    // A usable axis replaces the old rotation completely instead of adding to it. With angle 2 the
    // half angle is 1, which gives cos(1) and, along y, sin(1), while the earlier x part goes back
    // to 0.
    r.Set(2.0f, V3f(0, 1, 0));
    EXPECT_NEAR(r.R_component_1(), std::cos(1.0f), 1e-6f);
    EXPECT_NEAR(r.R_component_2(), 0.0f, 1e-6f);
    EXPECT_NEAR(r.R_component_3(), std::sin(1.0f), 1e-6f);
}

TEST(Rotation, NonUnitQuaternionsAreNotNormalised)
{
    // A quaternion of length 2 scales by its squared length, so (1, 2, 3) becomes (4, 8, 12).
    // Callers that want a pure rotation have to pass a unit quaternion.
    const Rotation<float> doubled(Rotation<float>::Quaternion(2, 0, 0, 0));
    expectElements(doubled.GetMatrix(), {4, 0, 0, 0, 0, 4, 0, 0, 0, 0, 4, 0, 0, 0, 0, 1});
    expectNear(doubled(Pf(1, 2, 3)), {4.0f, 8.0f, 12.0f});

    const Rotation<float> q(Rotation<float>::Quaternion(2, 1, 0, 0));
    // Inverse only flips the sign of the vector part and does not divide by the squared length,
    // here 5. It undoes the rotation only for unit quaternions. In the same way, the inverse
    // matrix below is the transpose.
    EXPECT_TRUE(q.Inverse() == Rotation<float>::Quaternion(2, -1, 0, 0));
    // Matrix of (2, 1, 0, 0) from the formula: diag (5, 3, 3), (2, 1) = 4, (1, 2) = -4.
    expectElements(q.GetMatrix(), {5, 0, 0, 0, 0, 3, 4, 0, 0, -4, 3, 0, 0, 0, 0, 1});
    expectElements(q.GetInverseMatrix(), {5, 0, 0, 0, 0, 3, -4, 0, 0, 4, 3, 0, 0, 0, 0, 1});
}

TEST(SixDOF, ReverseExpressesPointsInThePoseFrame)
{
    const kyrx::SixDOF<float> identity;
    expectNear(identity.position, {0.0f, 0.0f, 0.0f});
    EXPECT_TRUE(identity.orientation == Rotation<float>());
    expectNear(identity.reverse(Pf(1, 2, 3)), {1.0f, 2.0f, 3.0f});

    kyrx::SixDOF<float> pose;
    pose.position = Pf(1, 0, 0);
    pose.orientation = Rotation<float>(kPi / 2, V3f(0, 0, 1));
    // reverse subtracts the position, then undoes the orientation: (1, 1, 0) - (1, 0, 0) = (0, 1,
    // 0), which turned back by a quarter about z is (1, 0, 0). In the next case (0, 0, 5) lies on
    // the axis and stays put.
    expectNear(pose.reverse(Pf(1, 1, 0)), {1.0f, 0.0f, 0.0f});
    expectNear(pose.reverse(Pf(1, 0, 5)), {0.0f, 0.0f, 5.0f});
    // Back again: rotate, then add the position.
    const Pf local(2, 3, 4);
    // The tolerance is wider here because the point passes through two rotations and two offsets,
    // and the float rounding adds up.
    expectNear(pose.reverse(pose.orientation(local) + pose.position), {2.0f, 3.0f, 4.0f}, 1e-5f);

    const kyrx::SixDOF<float> copy = pose;
    expectNear(copy.reverse(Pf(1, 1, 0)), {1.0f, 0.0f, 0.0f});
}
