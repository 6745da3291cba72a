/*
 * Checks the small numeric helpers against values worked out by hand: interpolation of numbers and
 * angles, truth words, quaternion and matrix arithmetic, and degree texts. The matrix tests keep
 * two conventions apart, Multiply taking the vector as a column and VecMultMat as a row, and tie
 * both to GetValue(row, column) and to the kyrx matrix. Each test builds its own objects and
 * depends on no other.
 */
#include "utilities/SmallMaths.h"
#include "utilities/DecimalDegrees.h"
#include "utilities/Pk_Matrix4.h"
#include "utilities/Quaternion.h"
#include "testsupport/ReportCatcher.h"

#include "kyrx/testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

namespace {

TEST(SmallMaths, AnglesInterpolateAcrossNorth)
{
    // The first angle is shifted by whole turns towards the second, and the result is not folded
    // back into 0 to 360. From 350 to 10 the path runs from -10 to 10, with 0 halfway; from 10 to
    // 350 it runs from 370 to 350, so halfway is 360 and the start is 370.
    EXPECT_DOUBLE_EQ(0.0, interpolateDegrees(350, 10, 0.5));
    EXPECT_DOUBLE_EQ(360.0, interpolateDegrees(10, 350, 0.5));
    EXPECT_DOUBLE_EQ(370.0, interpolateDegrees(10, 350, 0));
    EXPECT_DOUBLE_EQ(15.0, interpolateDegrees(10, 20, 0.5));
    EXPECT_DOUBLE_EQ(2.5, interpolateValues(2, 3, 0.5));
    // Negative numbers matter because -3 % 2 is -1 in C++, so a comparison with 1 would call -3
    // even.
    EXPECT_TRUE(isEven(-4));
    EXPECT_FALSE(isEven(-3));
}

// Angles too large to be turned back one turn at a time, or not finite,
// come back without an endless loop: the turn loops never ended for them.
TEST(SmallMaths, HugeAndInfiniteAnglesInterpolateWithoutEndlessTurns)
{
    // Doubles near 1e20 lie 16384 apart, so subtracting 360 gives 1e20 again and a loop would make
    // no progress. The remainder is taken instead: 280 stays, being within half a turn of 350,
    // while -280 gains one turn to become 80, near 10.
    EXPECT_DOUBLE_EQ(280.0, interpolateDegrees(1e20, 350, 0)) << "1e20 lies 280 degrees into a turn";
    EXPECT_DOUBLE_EQ(80.0, interpolateDegrees(-1e20, 10, 0));
    EXPECT_DOUBLE_EQ(1e20, interpolateDegrees(10, 1e20, 1)) << "at b's own turn";
    for (double a : {double(INFINITY), 10.0, double(NAN)})
        for (double b : {-double(INFINITY), double(NAN)})
            EXPECT_FALSE(std::isfinite(interpolateDegrees(a, b, 0.5))) << a << " " << b;
    EXPECT_FALSE(std::isfinite(interpolateDegrees(INFINITY, 10, 0.5)));
    // The remainder keeps the sign of the angle, so the negative case gives -280 and not 80.
    EXPECT_DOUBLE_EQ(280.0, fewerTurns(1e20));
    EXPECT_DOUBLE_EQ(-280.0, fewerTurns(-1e20));
    EXPECT_DOUBLE_EQ(3000.5, fewerTurns(3000.5)) << "small enough for the loops, left as it is";
    EXPECT_EQ(INFINITY, fewerTurns(INFINITY));
}

TEST(SmallMaths, TruthWordsAreNotTrimmed)
{
    // Case does not matter, but the whole text must be the word: a blank on either side makes it
    // false.
    for (const char* yes : {"Yes", "T", "true", "ON", "1", "y"}) EXPECT_TRUE(isTrue(yes)) << yes;
    for (const char* no : {" yes", "yes ", "2", "", "no", "off"}) EXPECT_FALSE(isTrue(no)) << no;
}

TEST(SmallMaths, QuaternionRotatesAboutAnAxis)
{
    // The vector to turn goes in as a quaternion with w = 0, here the x axis. A quarter turn about
    // z takes it to the y axis and leaves w at 0.
    Quaternion q;
    q.setDegreeAngleVector(90, 0, 0, 1);
    Quaternion r = q.Rotate(Quaternion(0, 1, 0, 0));
    EXPECT_NEAR(0.0, r.w, 1e-12);
    EXPECT_NEAR(0.0, r.x, 1e-12);
    EXPECT_NEAR(1.0, r.y, 1e-12);
    EXPECT_NEAR(0.0, r.z, 1e-12);
    EXPECT_NEAR(90.0, q.getDegreeAngle(), 1e-9);
}

TEST(SmallMaths, MatrixRotationsProductsAndInverse)
{
    Pk_Matrix4 z;
    z.SetRotation(90, 'z');
    float v[4] = {1, 0, 0, 1};
    float out[4];
    z.VecMultMat(v, out);
    EXPECT_NEAR(0.0f, out[0], 1e-5);
    EXPECT_NEAR(1.0f, out[1], 1e-5);
    z.Multiply(v, out);
    EXPECT_NEAR(-1.0f, out[1], 1e-5) << "the column form turns the other way";

    ReportCatcher caught;
    Pk_Matrix4 q;
    // An unknown axis is reported and makes the matrix the identity. It was not the identity
    // beforehand: the default matrix cannot be inverted, as checked further down.
    q.SetRotation(30, 'q');
    EXPECT_EQ("UNKNOWN TRANSFORMATION MATRIX REQUESTED!\n", caught.errors);
    Pk_Matrix4 identity;
    identity.SetIdentity();
    for (int i = 0; i < 16; ++i) EXPECT_EQ(identity.m[i], q.m[i]);

    Pk_Matrix4 t;
    t.SetTranslate(1, 2, 3);
    Pk_Matrix4 a = z * t;
    Pk_Matrix4 inverse;
    ASSERT_TRUE(a.InvertMat(inverse));
    Pk_Matrix4 product = a * inverse;
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(identity.m[i], product.m[i], 1e-5) << i;
    EXPECT_FALSE(Pk_Matrix4().InvertMat(inverse));

    kyrx::test::TempFolder folder("kyutilities");
    const std::string path = folder.file("matrix.txt");
    ASSERT_TRUE(a.Write(path.c_str()));
    Pk_Matrix4 back;
    ASSERT_TRUE(back.Read(path.c_str()));
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(a.m[i], back.m[i], 1e-6);
}

TEST(SmallMaths, MatrixElementsAreTheLibraryMatrixs)
{
    Pk_Matrix4 a, b;
    for (int i = 0; i < 16; ++i) {
        // Halves and quarters this small are exact in a float, and so are their products and sums,
        // which is why exact comparison works below. The elements of a all differ, so swapped rows
        // and columns would show.
        a.m[i] = static_cast<float>(i * 0.5 - 3);
        b.m[i] = static_cast<float>((i * 7) % 5) - 1.25f;
    }
    const kyrx::Matrix<float, 4, 4> k = a.toMatrix();
    EXPECT_EQ(k(1, 2), a.GetValue(1, 2)) << "row 1, column 2 in both";
    EXPECT_EQ(k(3, 0), a.GetValue(3, 0));
    const Pk_Matrix4 product = a * b;
    const kyrx::Matrix<float, 4, 4> expected = k * b.toMatrix();
    for (unsigned i = 0; i < 4; ++i)
        for (unsigned j = 0; j < 4; ++j) {
            float sum = 0;
            for (int n = 0; n < 4; ++n) sum += a.GetValue(i, n) * b.GetValue(n, j);
            EXPECT_EQ(product.GetValue(i, j), sum) << i << "," << j;
            EXPECT_EQ(product.GetValue(i, j), expected(i, j));
            EXPECT_EQ(a.Transpose().GetValue(i, j), a.GetValue(j, i));
        }
    const float v[4] = {1, -2, 0.5f, 3};
    float column[4], row[4];
    a.Multiply(v, column);
    a.VecMultMat(v, row);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(column[i], a.GetValue(i, 0) * v[0] + a.GetValue(i, 1) * v[1] + a.GetValue(i, 2) * v[2] + a.GetValue(i, 3) * v[3]);
        EXPECT_EQ(row[i], v[0] * a.GetValue(0, i) + v[1] * a.GetValue(1, i) + v[2] * a.GetValue(2, i) + v[3] * a.GetValue(3, i));
    }
}

TEST(SmallMaths, DegreeMinuteSecondTexts)
{
    struct Case {
        double lat;
        double lon;
        const char* latText;
        const char* lonText;
    };
    // The sign survives only in the letter, which is all that tells -0.5 from 0.5, as its degrees
    // are 00. In the last row 59.996 seconds are written with two decimals as 60.00, and the
    // minutes stay at 59.
    const Case cases[] = {
        {45.5, -63.25, "45`30'00.00 N", "063`15'00.00 W"},
        {-0.5, 0.25, "00`30'00.00 S", "000`15'00.00 E"},
        {10.0 + 59.0 / 60 + 59.996 / 3600, 0, "10`59'60.00 N", "000`00'00.00 E"},
    };
    for (const Case& c : cases) {
        DecimalDegrees d(c.lat, c.lon, " ", true);
        EXPECT_EQ(c.latText, d.latitudeText);
        EXPECT_EQ(c.lonText, d.longitudeText);
    }
    // With false the degrees are left out, and the comma takes the place of the blank before the
    // letter.
    EXPECT_EQ("30'00.00,N", DecimalDegrees(45.5, 0, ",", false).latitudeText);
}

} // namespace
