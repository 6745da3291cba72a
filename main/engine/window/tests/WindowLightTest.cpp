// The window light: its pose filed under the window's view, its colour and
// fog words through the ky command, and what reaches OpenGL light 0.
#include "engine/pose/PosableStateInfo.h"
#include "engine/pose/TranslatableState.h"
#include "engine/window/QPN_Light.h"
#include "testsupport/KyTestSupport.h"

#include "kyrx/testsupport/GLTest.h"

#include <GL/glew.h>
#include <gtest/gtest.h>
#include <tcl.h>

#include <string>
#include <vector>

namespace {

// Drives the light through the ky command as a script would. The light is built on the pose of the
// fixture's window, which gives it the address that tell() sends its words to.
class WindowLight : public KyFixture {
protected:
    void SetUp() override
    {
        KyFixture::SetUp();
        light = new QPN_Light(window->getPoseInfo());
    }
    void TearDown() override
    {
        // The light goes first, while the window whose pose it was built on still exists.
        delete light;
        KyFixture::TearDown();
    }
    // Returns the Tcl code; the answer or error text is left in the fixture's result.
    int tell(const std::string& words) { return run("ky tellObject Window.kyview.Light " + words); }
    QPN_Light* light = nullptr;
};

TEST_F(WindowLight, PoseIsFiledUnderTheViewAndStartsAboveBehind)
{
    ASSERT_NE(light->getAddress(), nullptr);
    const std::string address = light->getAddress()->getAddress();
    // The expected name has 19 characters; only the end is compared, so the address may carry a
    // prefix.
    EXPECT_EQ(address.substr(address.size() - 19), "Window.kyview.Light") << address;
    PosableStateBase* pose = light->getPosable();
    EXPECT_EQ(pose->getPosition(PoseMask::CurrentPosition), kyrx::Point<double>(-1, -1, 1));
    // The starting direction is also stored as the home position, not just as the current one.
    EXPECT_EQ(pose->getPosition(PoseMask::Home | PoseMask::Position), kyrx::Point<double>(-1, -1, 1));
    // Moving the pose redraws the windows.
    Counter redraws(Scene3D::sceneChangedEvent());
    ASSERT_EQ(run("ky posable set Window.kyview.Light x 2"), TCL_OK) << result;
    EXPECT_GE(redraws.count, 1);
}

// The rows share one light and run in order, so a reading row sees what the rows above it set.
// Setting one fog value must leave the others alone: after "fog start 5" the end still reads 1. A
// component that is no number counts as 0, so "0.25 x 0.5 1" reads back as "0.25 0 0.5 1".
TEST_F(WindowLight, WordsReadAndSetColoursAndFog)
{
    struct Case {
        const char* words;
        int code;
        const char* answer;
    } cases[] = {
        {"ambient", TCL_OK, "0.1 0.1 0.1 1"},
        {"diffuse", TCL_OK, "0.8 0.8 0.8 1"},
        {"specular", TCL_OK, "0.8 0.8 0.8 1"},
        {"fog mode", TCL_OK, "9729"},
        {"fog color", TCL_OK, "0 0 0 0"},
        {"fog start", TCL_OK, "0"},
        {"fog end", TCL_OK, "1"},
        {"fog density", TCL_OK, "1"},
        {"fog shade", TCL_OK, ""},
        {"diffuse 1 0 0 1", TCL_OK, ""},
        {"diffuse", TCL_OK, "1 0 0 1"},
        {"ambient 0.25 x 0.5 1", TCL_OK, ""},
        {"ambient", TCL_OK, "0.25 0 0.5 1"},
        {"fog start 5", TCL_OK, ""},
        {"fog start", TCL_OK, "5"},
        {"fog end", TCL_OK, "1"},
        {"fog density", TCL_OK, "1"},
        {"fog color", TCL_OK, "0 0 0 0"},
        {"fog mode 2048", TCL_OK, ""},
        {"fog mode", TCL_OK, "2048"},
        {"fog color 0.5 0.5 0.5 1", TCL_OK, ""},
        {"fog color", TCL_OK, "0.5 0.5 0.5 1"},
        {"fog shade 3", TCL_OK, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tell(c.words), c.code) << c.words << ": " << result;
        EXPECT_EQ(result, c.answer) << c.words;
    }
    EXPECT_EQ(light->getDiffuse()[0], 1.0f);
    EXPECT_EQ(light->getFogMode(), 2048);
}

// A wrong number of values is refused as a whole: three or five components for a colour, or two
// for the fog start, give an error with the usage text as the result, and no component is stored.
TEST_F(WindowLight, FormsWithoutMeaningAnswerTheUsage)
{
    const std::string usage = QPN_Light::usageText();
    // rfind() with position 0 only matches at the very beginning, so this checks how the text
    // starts.
    EXPECT_EQ(usage.rfind("sub commands:\n  ambient [r g b a]\n", 0), 0u);
    for (const char* words : {"", "ambient 1 0 0", "diffuse 1", "fog", "fog color 1 0 0", "fog start 1 2",
                              "brightness", "fog color 1 0 0 1 1"}) {
        EXPECT_EQ(tell(words), TCL_ERROR) << words;
        EXPECT_EQ(result, usage) << words;
    }
    // Nothing changed.
    EXPECT_EQ(light->getAmbient()[0], 0.1f);
    EXPECT_EQ(light->getFogColor()[0], 0.0f);
    EXPECT_EQ(tell("listAttributes"), TCL_OK) << result;
}

// One successful setting sends exactly one redraw event, for colours and fog alike, so the count
// goes 1, 2 and stays at 2 after a read.
TEST_F(WindowLight, ASetColourRedrawsTheWindows)
{
    Counter redraws(Scene3D::sceneChangedEvent());
    ASSERT_EQ(tell("diffuse 1 0 0 1"), TCL_OK);
    EXPECT_EQ(redraws.count, 1);
    ASSERT_EQ(tell("fog density 0.5"), TCL_OK);
    EXPECT_EQ(redraws.count, 2);
    ASSERT_EQ(tell("diffuse"), TCL_OK);
    EXPECT_EQ(redraws.count, 2) << "reading changes nothing";
}

class WindowLightGL : public kyrx::test::GLTest {};

// OpenGL writes four floats for the colours and the position asked for here, so the vector must
// hold four.
std::vector<float> lightValue(GLenum what)
{
    std::vector<float> v(4);
    glGetLightfv(GL_LIGHT0, what, v.data());
    return v;
}

std::vector<float> fogColour()
{
    std::vector<float> v(4);
    glGetFloatv(GL_FOG_COLOR, v.data());
    return v;
}

TEST_F(WindowLightGL, DrawLoadsTheChangedValuesAndTheMovedDirection)
{
    glMatrixMode(GL_MODELVIEW);
    // OpenGL transforms a light's position by the modelview matrix when it is set; with the
    // identity it reads back unchanged.
    glLoadIdentity();
    QPN_Light light;
    light.Init();
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    EXPECT_TRUE(glIsEnabled(GL_LIGHT0));
    // The fourth component of 0 makes this a direction, not a place in the scene.
    EXPECT_EQ(lightValue(GL_POSITION), (std::vector<float>{-1, -1, 1, 0}));
    EXPECT_EQ(lightValue(GL_AMBIENT), (std::vector<float>{0.1f, 0.1f, 0.1f, 1}));
    GLint mode = 0;
    glGetIntegerv(GL_FOG_MODE, &mode);
    EXPECT_EQ(mode, GL_LINEAR);

    Tcl_Interp* in = Tcl_CreateInterp();
    // The subcommand counts as a word, so a colour makes five words and a fog colour six.
    const char* diffuse[] = {"diffuse", "1", "0", "0", "1"};
    EXPECT_EQ(light.perform(5, diffuse, in), TCL_OK);
    const char* fog[] = {"fog", "color", "0.5", "0.25", "0", "1"};
    EXPECT_EQ(light.perform(6, fog, in), TCL_OK);
    const char* start[] = {"fog", "start", "10"};
    EXPECT_EQ(light.perform(3, start, in), TCL_OK);
    Tcl_DeleteInterp(in);
    light.getPosable()->setPosition(0, 1, 2, PoseMask::CurrentPosition);
    // The commands and the move come before this single call, which has to bring them all to
    // OpenGL. The fog end was not touched and must still be 1.
    light.Draw();
    EXPECT_EQ(lightValue(GL_DIFFUSE), (std::vector<float>{1, 0, 0, 1}));
    EXPECT_EQ(lightValue(GL_POSITION), (std::vector<float>{0, 1, 2, 0}));
    EXPECT_EQ(fogColour(), (std::vector<float>{0.5f, 0.25f, 0, 1}));
    float fogStart = 0, fogEnd = 0;
    glGetFloatv(GL_FOG_START, &fogStart);
    glGetFloatv(GL_FOG_END, &fogEnd);
    EXPECT_EQ(fogStart, 10.0f);
    EXPECT_EQ(fogEnd, 1.0f);
    // Init() switched these on in the context, where they would otherwise stay on.
    glDisable(GL_LIGHTING);
    glDisable(GL_LIGHT0);
}

} // namespace
