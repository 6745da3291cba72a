/*
 * Checks how light numbers are handed out and what the light kinds and the light model switches
 * set, reading the results back from OpenGL. Lights come from the LightManager of a Context. The
 * kinds are built over an existing Light and share its number, so each one continues from the
 * state the previous one left.
 */
#include "kyrx/glo/Light.h"
#include "kyrx/glo/Context.h"

#include "kyrx/testsupport/GLTest.h"

#include <vector>

namespace {

using namespace kyrx::glo;

class LightTest : public kyrx::test::GLTest {
protected:
    // OpenGL writes one to four values depending on the query, so there is room for four. For
    // GL_POSITION, index 3 is w.
    static GLfloat Get(unsigned light, GLenum what, int index = 0)
    {
        GLfloat values[4] = {0, 0, 0, 0};
        glGetLightfv(light, what, values);
        return values[index];
    }
};

TEST_F(LightTest, HandsOutEveryLightOnceAndReusesFreedOnes)
{
    GLint maxLights = 0;
    glGetIntegerv(GL_MAX_LIGHTS, &maxLights);
    ASSERT_GE(maxLights, 8);

    Context context;
    LightManager& manager = context.GetLightManager();
    std::vector<Light> lights;
    for (GLint i = 0; i < maxLights; ++i) {
        lights.push_back(manager.NewLight());
        ASSERT_TRUE(static_cast<bool>(lights.back()));
        EXPECT_EQ(lights.back().GetNumber(), static_cast<unsigned>(GL_LIGHT0 + i));
    }
    Light none = manager.NewLight();
    EXPECT_FALSE(static_cast<bool>(none));
    none.Enable(); // a light without a number ignores calls
    EXPECT_EQ(takeError(), static_cast<GLenum>(GL_NO_ERROR));

    // A copy shares the number: the slot is free only when both are gone,
    // and every holder that goes disables the light.
    {
        Light copy(lights[3]);
        copy.Enable();
        ASSERT_TRUE(glIsEnabled(GL_LIGHT3));
        lights.erase(lights.begin() + 3);
        EXPECT_FALSE(glIsEnabled(GL_LIGHT3));
        EXPECT_FALSE(static_cast<bool>(manager.NewLight()));
    }
    Light again = manager.NewLight();
    EXPECT_EQ(again.GetNumber(), static_cast<unsigned>(GL_LIGHT3));
}

TEST_F(LightTest, KindsSetTheirWAndSpotCone)
{
    Context context;
    Light light = context.GetLightManager().NewLight();
    unsigned const n = light.GetNumber();
    // GL_LIGHT0 is not 0, so 0 cannot be the number of a real light.
    ASSERT_NE(n, 0u);

    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glTranslatef(10, 0, 0); // the write-back must not move the light again
    {
        DirectionalLight directional(light);
        // OpenGL transforms a position by the modelview matrix when it is set. With w = 0 the
        // translation by 10 has no effect, so x stays 1.
        directional.Position(kyrx::Vector<float, 3u>(1, 2, 3)); // a direction: not translated
        EXPECT_FLOAT_EQ(Get(n, GL_POSITION, 0), 1.0f);
        EXPECT_FLOAT_EQ(Get(n, GL_POSITION, 3), 0.0f);

        // The stored coordinates are written back with w = 1. If the translation applied to them,
        // x would read 11.
        PositionalLight positional(directional);
        EXPECT_FLOAT_EQ(Get(n, GL_POSITION, 0), 1.0f);
        EXPECT_FLOAT_EQ(Get(n, GL_POSITION, 3), 1.0f);
        positional.Attenuation(1, 2, 3);
        EXPECT_FLOAT_EQ(Get(n, GL_QUADRATIC_ATTENUATION), 3.0f);

        PointLight point(light);
        EXPECT_FLOAT_EQ(Get(n, GL_SPOT_CUTOFF), 180.0f);
        SpotLight spot(light);
        EXPECT_FLOAT_EQ(Get(n, GL_SPOT_CUTOFF), 45.0f);
        spot.CutOff(30);
        // A cone that is already set, here 30, is kept. The 45 above only replaced the 180 that
        // stands for no cone.
        SpotLight narrow(light);
        EXPECT_FLOAT_EQ(Get(n, GL_SPOT_CUTOFF), 30.0f);
        narrow.Exponent(4);
        EXPECT_FLOAT_EQ(Get(n, GL_SPOT_EXPONENT), 4.0f);

        light.Diffuse(kyrx::Color(0.25f, 0.5f, 0.75f, 1));
        EXPECT_FLOAT_EQ(Get(n, GL_DIFFUSE, 2), 0.75f);
    }
    glPopMatrix();
}

TEST_F(LightTest, LightModelSwitches)
{
    LightManager::TwoSide(true);
    LightManager::SeparateSpecularColor(true);
    LightManager::GlobalAmbient(kyrx::Color(0.5f, 0.5f, 0.5f, 1));
    GLint twoSide = 0, control = 0;
    GLfloat ambient[4];
    glGetIntegerv(GL_LIGHT_MODEL_TWO_SIDE, &twoSide);
    glGetIntegerv(GL_LIGHT_MODEL_COLOR_CONTROL, &control);
    glGetFloatv(GL_LIGHT_MODEL_AMBIENT, ambient);
    EXPECT_EQ(twoSide, GL_TRUE);
    EXPECT_EQ(control, GL_SEPARATE_SPECULAR_COLOR);
    EXPECT_FLOAT_EQ(ambient[1], 0.5f);
    // Back to OpenGL's initial light model: one-sided, a single colour and an ambient of 0.2.
    LightManager::TwoSide(false);
    LightManager::SeparateSpecularColor(false);
    LightManager::GlobalAmbient(kyrx::Color(0.2f, 0.2f, 0.2f, 1));
}

} // namespace
