/*
 * Checks that the immediate-mode helpers pass matrices, colours and normals on to OpenGL, by
 * reading the current state back.
 */
#include "kyrx/glo/Immediate.h"

#include "kyrx/testsupport/GLTest.h"
#include "kyrx/math/Translation.h"

namespace {

class ImmediateTest : public kyrx::test::GLTest {};

TEST_F(ImmediateTest, MatricesGoToOpenGLInTheirColumnMajorOrder)
{
    kyrx::Matrix<float, 4u, 4u> m = kyrx::Matrix<float, 4u, 4u>::Identity();
    m(0, 3) = 7.0f; // a translation along x
    m(1, 0) = 2.0f;
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    kyrx::glo::LoadMatrix(m);
    GLfloat loaded[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, loaded);
    // Element (row, column) lands at index column * 4 + row, so (0, 3) is at 12 and (1, 0) at 1.
    // Row-major order would swap them to 3 and 4.
    EXPECT_FLOAT_EQ(loaded[12], 7.0f);
    EXPECT_FLOAT_EQ(loaded[1], 2.0f);

    // Multiplying applies the new matrix first: T(7) * T(1) moves x by 8.
    kyrx::glo::LoadMatrix(kyrx::Matrix<float, 4u, 4u>::Identity());
    kyrx::glo::Translate(kyrx::Vector<double, 3u>(7, 0, 0));
    kyrx::glo::MultMatrix(kyrx::Translation<float>(kyrx::Vector<float, 3u>(1, 0, 0)).GetMatrix());
    glGetFloatv(GL_MODELVIEW_MATRIX, loaded);
    EXPECT_FLOAT_EQ(loaded[12], 8.0f);
    glPopMatrix();
}

TEST_F(ImmediateTest, ColourAndNormalBecomeCurrent)
{
    kyrx::glo::Color(kyrx::Color(0.25f, 0.5f, 0.75f, 1.0f));
    kyrx::glo::Normal(kyrx::Vector<float, 3u>(0, 1, 0));
    GLfloat color[4], normal[3];
    glGetFloatv(GL_CURRENT_COLOR, color);
    glGetFloatv(GL_CURRENT_NORMAL, normal);
    EXPECT_FLOAT_EQ(color[2], 0.75f);
    EXPECT_FLOAT_EQ(normal[1], 1.0f);
    // White and (0, 0, 1) are OpenGL's initial values, put back because current values outlast the
    // test body.
    glColor4f(1, 1, 1, 1);
    glNormal3f(0, 0, 1);
}

} // namespace
