// The GL's own vertex arithmetic, copied: points taken to clip coordinates
// here and drawn under identity matrices land where the GL puts them drawn
// under the matrices, float for float, through translations made one after
// the other; normals taken to the eye here are lit as the GL lights them
// under the matrices, through scalings too; and points wholly beyond one
// side of the view are told.
#include "engine/draw/FixedFunctionTransform.h"

#include "engine/draw/DeviceCoordinates.h"

#include "kyrx/testsupport/GLTest.h"

#include <GL/glew.h>

#include <random>
#include <vector>

namespace {

class ClipCoordinates : public kyrx::test::GLTest {
protected:
    void TearDown() override
    {
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        GLTest::TearDown();
    }
};

TEST_F(ClipCoordinates, PointsLandWhereTheMatricesPutThem)
{
    std::mt19937 random(11);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    int compared = 0;
    for (int view = 0; view < 12; ++view) {
        SCOPED_TRACE(view);
        // A perspective view of a scene some hundreds of units across, or
        // an orthographic one, made as the windows make theirs.
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        if (view % 3 == 2)
            glOrtho(-400, 400, -300, 300, -2000, 2000);
        else
            glFrustum(-0.4, 0.4, -0.3, 0.3, 1.0, 5000.0);
        glTranslated(-20.0 * unit(random), 10.0 * unit(random), -900.0 - 200.0 * unit(random));
        glRotated(-50.0 - 30.0 * unit(random), 1, 0, 0);
        glRotated(360.0 * unit(random), 0, 0, 1);
        glScalef(1, 1, 1.0f + 3.0f * unit(random));
        glMatrixMode(GL_MODELVIEW);
        // An object's transform, then a run of small steps along it, as
        // the letters of a text move the pen.
        glLoadIdentity();
        glTranslated(600.0 * unit(random) - 300.0, 600.0 * unit(random) - 300.0, 20.0 * unit(random));
        glScaled(0.5 + 30.0 * unit(random), 0.5 + 30.0 * unit(random), 1.0 + unit(random));
        glRotated(-360.0 * unit(random), 0, 0, 1);
        glRotated(-90.0 * unit(random), 1, 0, 0);
        glRotated(40.0 * unit(random), 0, 1, 0);
        std::vector<std::vector<float>> steps, points;
        for (int k = 0; k < 40; ++k) {
            steps.push_back({unit(random), k % 7 == 3 ? -1.5f : 0.0f, 0.0f});
            std::vector<float> p;
            for (int i = 0; i < 12; ++i) p.insert(p.end(), {unit(random) * 0.7f, unit(random), unit(random) * 0.1f});
            points.push_back(p);
        }
        float projection[16], modelview[16];
        glGetFloatv(GL_PROJECTION_MATRIX, projection);
        glGetFloatv(GL_MODELVIEW_MATRIX, modelview);

        const std::vector<GLfloat> expected = feedbackOf(GL_3D, [&] {
            glPushMatrix();
            for (std::size_t k = 0; k < steps.size(); ++k) {
                glBegin(GL_LINES);
                for (std::size_t i = 0; i < points[k].size(); i += 3) glVertex3fv(&points[k][i]);
                glEnd();
                glTranslatef(steps[k][0], steps[k][1], steps[k][2]);
            }
            glPopMatrix();
        });
        ASSERT_GT(expected.size(), 100u);

        std::vector<float> clip;
        float product[16], m[16];
        FixedFunctionTransform::multiply(product, projection, modelview);
        std::copy(modelview, modelview + 16, m);
        for (std::size_t k = 0; k < steps.size(); ++k) {
            float last[4];
            FixedFunctionTransform::lastColumn(last, projection, m);
            const std::size_t n = points[k].size() / 3, at = clip.size();
            clip.resize(at + 4 * n);
            FixedFunctionTransform::toClip(product, last, points[k].data(), n, &clip[at]);
            FixedFunctionTransform::translate(m, steps[k][0], steps[k][1], steps[k][2]);
        }
        const std::vector<GLfloat> sent = feedbackOf(GL_3D, [&] {
            DeviceCoordinates identity;
            glBegin(GL_LINES);
            for (std::size_t i = 0; i < clip.size(); i += 4) glVertex4fv(&clip[i]);
            glEnd();
        });
        EXPECT_EQ(sent, expected);
        ++compared;
    }
    EXPECT_EQ(compared, 12);
}

TEST_F(ClipCoordinates, NormalsTakenToTheEyeAreLitAsUnderTheMatrices)
{
    std::mt19937 random(23);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    // A light from above and aside, a shiny material that shows the
    // smallest turn of a normal, normals made unit length by the GL.
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glEnable(GL_NORMALIZE);
    glEnable(GL_COLOR_MATERIAL);
    glShadeModel(GL_FLAT);
    const GLfloat specular[4] = {0.7f, 0.7f, 0.7f, 1}, from[4] = {0.3f, 0.5f, 0.8f, 0};
    glMaterialfv(GL_FRONT, GL_SPECULAR, specular);
    glMaterialf(GL_FRONT, GL_SHININESS, 37);
    glLightfv(GL_LIGHT0, GL_POSITION, from);
    glColor3f(0.8f, 0.5f, 0.2f);
    int compared = 0, notTaken = 0;
    for (int view = 0; view < 40; ++view) {
        SCOPED_TRACE(view);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glFrustum(-0.4, 0.4, -0.3, 0.3, 1.0, 5000.0);
        glMatrixMode(GL_MODELVIEW);
        // An object turned about the vertical and scaled unevenly, as a
        // target's hull is, under a view turned down onto the scene, or
        // (as the windows keep their view in the projection) under none;
        // every fifth object is not turned at all.
        glLoadIdentity();
        glTranslated(0, 0, -700.0 - 200.0 * unit(random));
        if (view % 2) {
            glRotated(-40.0 - 40.0 * unit(random), 1, 0, 0);
            glRotated(360.0 * unit(random), 0, 0, 1);
        }
        glTranslated(200.0 * unit(random) - 100.0, 200.0 * unit(random) - 100.0, 5.0 * unit(random));
        if (view % 5 != 4) glRotated(-360.0 * unit(random), 0, 0, 1);
        const double s = 1.0 + 4.0 * unit(random);
        glScaled(s, s, view % 3 ? 1.0 : 1.7);
        glScalef(0.5f, 1, 1);
        float modelview[16], projection[16];
        glGetFloatv(GL_PROJECTION_MATRIX, projection);
        glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
        // What glScaled and glScalef made, made here.
        glPushMatrix();
        glScalef(1.5f, 0.25f, 3.0f);
        float scaledByGl[16], scaled[16];
        glGetFloatv(GL_MODELVIEW_MATRIX, scaledByGl);
        glPopMatrix();
        std::copy(modelview, modelview + 16, scaled);
        FixedFunctionTransform::scale(scaled, 1.5f, 0.25f, 3.0f);
        EXPECT_EQ(std::vector<float>(scaled, scaled + 16), std::vector<float>(scaledByGl, scaledByGl + 16));

        std::vector<float> points, normals;
        for (int k = 0; k < 60; ++k) {
            const float n[3] = {unit(random) * 2 - 1, unit(random) * 2 - 1, unit(random) * 2 - 1};
            for (int corner = 0; corner < 4; ++corner) {
                points.insert(points.end(), {unit(random) * 4, unit(random) * 9, unit(random) * 3});
                normals.insert(normals.end(), n, n + 3);
            }
        }
        const std::size_t count = points.size() / 3;
        const std::vector<GLfloat> expected = feedbackOf(GL_3D_COLOR, [&] {
            glBegin(GL_QUADS);
            for (std::size_t i = 0; i < count; ++i) {
                glNormal3fv(&normals[3 * i]);
                glVertex3fv(&points[3 * i]);
            }
            glEnd();
        });
        float normal[9];
        if (!FixedFunctionTransform::normalMatrix(normal, modelview)) {
            ++notTaken;
            continue;
        }
        std::vector<float> clip(4 * count), eye(3 * count);
        float product[16];
        FixedFunctionTransform::multiply(product, projection, modelview);
        FixedFunctionTransform::toClip(product, product + 12, points.data(), count, clip.data());
        FixedFunctionTransform::toEye(normal, normals.data(), count, eye.data());
        const std::vector<GLfloat> sent = feedbackOf(GL_3D_COLOR, [&] {
            DeviceCoordinates identity;
            glBegin(GL_QUADS);
            for (std::size_t i = 0; i < count; ++i) {
                glNormal3fv(&eye[3 * i]);
                glVertex4fv(&clip[4 * i]);
            }
            glEnd();
        });
        ASSERT_GT(expected.size(), 200u);
        EXPECT_EQ(sent, expected);
        ++compared;
    }
    glPopAttrib();
    // Turning nothing, the matrix is inverted by other arithmetic, and is
    // not taken.
    EXPECT_EQ(notTaken, 4);
    EXPECT_EQ(compared, 36);
}

TEST_F(ClipCoordinates, PointsBeyondOneSideOfTheViewAreTold)
{
    float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const float last[4] = {0, 0, 0, 1};
    float clip[12];
    // x, y, z of three points each.
    const struct {
        std::vector<float> points;
        bool beyond;
    } cases[] = {
        {{2, 0, 0, 3, 0.5f, 0, 1.5f, -0.5f, 0.2f}, true},  // all right of the view
        {{0, -2, 0, 0.5f, -3, 0, 0, -1.1f, 0}, true},      // all below
        {{0, 0, 2, 0, 0, 5, 0.3f, 0.3f, 1.01f}, true},     // all beyond the far plane
        {{2, 0, 0, -2, 0, 0, 2, 0, 0}, false},             // across it
        {{2, 0, 0, 0, 2, 0, 0, 0, 2}, false},              // beyond three different sides
        {{0.5f, 0.5f, 0, 0, 0, 0, -0.5f, 0, 0}, false},    // inside
    };
    for (const auto& c : cases)
        EXPECT_EQ(FixedFunctionTransform::toClip(identity, last, c.points.data(), 3, clip), c.beyond);
    EXPECT_FALSE(FixedFunctionTransform::toClip(identity, last, nullptr, 0, clip));
}

} // namespace
