// The GL's own vertex arithmetic, copied: points taken to clip coordinates
// here and drawn under identity matrices land where the GL puts them drawn
// under the matrices, float for float, through translations made one after
// the other; and points wholly beyond one side of the view are told.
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
