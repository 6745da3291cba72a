// The ring slider's angles and selection names, and the value and scale
// drags, on windows without widgets in the test's off-screen context.
#include "engine/event/InputInfo.h"
#include "engine/input/Pk_Slider3.h"
#include "engine/input/ScaleDrag.h"
#include "engine/input/ValueDrag.h"
#include "engine/pose/PosableStateBase.h"
#include "engine/pose/PosableStateInfo.h"
#include "engine/window/ViewManager.h"
#include "engine/window/Window3D.h"

#include "kyrx/testsupport/GLTest.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

// setElevation stores what it is given, so 120 reads back unchanged; the limit is applied in
// getElevation, which returns 90 for the same state.
TEST(RingSlider, ElevationStaysWithinItsRangeAndTheAzimuthWrapsPastAFullTurn)
{
    Pk_Slider3 slider(0, 0, 0, 0, 0, 0, 100, false);
    EXPECT_FLOAT_EQ(slider.getElevation(-200), 90);
    slider.setElevation(0);
    EXPECT_FLOAT_EQ(slider.getElevation(100), -30);
    slider.setElevation(120);
    EXPECT_FLOAT_EQ(slider.getCurrentElevation(), 120);
    EXPECT_FLOAT_EQ(slider.getElevation(0), 90);

    // Advancing by 40 at velocity 20 adds 1 degree, at 90 it adds 4.5. Only a result beyond a full
    // turn wraps: 359 + 2 = 361 becomes 1 and -361 becomes -1, while exactly 360 or -360 stays.
    // The 14.5 of the last row is read again after the loop, so a new row belongs above it.
    struct Case {
        float azimuth, velocity, result;
    } cases[] = {
        {359, 20, 360},
        {359, 40, 1},
        {-359, -40, -1},
        {360, 0, 360},
        {-360, 0, -360},
        {10, 90, 14.5f},
    };
    for (const Case& c : cases) {
        slider.resetAzimuth();
        slider.setAzimuth(c.azimuth);
        // The setter takes the opposite sign: a negative velocity makes the azimuth grow.
        slider.setAzimuthVel(-c.velocity);
        EXPECT_FLOAT_EQ(slider.advanceAzimuth(40), c.result) << c.azimuth << " " << c.velocity;
    }
    // Back at rest the azimuth stays where it is.
    slider.resetAzimuth();
    EXPECT_FLOAT_EQ(slider.advanceAzimuth(40), 14.5f);
    EXPECT_FLOAT_EQ(slider.getAzimuth(), 14.5f);
}

// Two points per ten degrees make 72 for the 36 steps of a turn, so point 72 falls on point 0. The
// angle runs from the z axis towards x. The closing is compared with a tolerance, as the sine of a
// full turn is not exactly 0 in floating point.
TEST(RingSlider, TheRingClosesWithNotchesEveryTenDegrees)
{
    Pk_Slider3 slider(0, 0, 0, 0, 0, 0, 100, false);
    EXPECT_FLOAT_EQ(slider.getRingPoint(0)[2], 100);
    EXPECT_NEAR(slider.getRingPoint(72)[0], slider.getRingPoint(0)[0], 1e-4);
    EXPECT_NEAR(slider.getRingPoint(72)[2], slider.getRingPoint(0)[2], 1e-4);
    // Point 1 at 2.5 degrees, point 2 at 10.
    EXPECT_NEAR(slider.getRingPoint(1)[0], 100 * std::sin(2.5 * M_PI / 180), 1e-3);
    EXPECT_NEAR(slider.getRingPoint(2)[0], 100 * std::sin(10 * M_PI / 180), 1e-3);
}

// Draws a slider in OpenGL's selection mode and gathers the names that were hit. The buffer must
// be set before that mode is entered and glInitNames called after it, since name calls are ignored
// in other modes. If the 512 entries overflow, the hit count is -1 and the set stays empty.
class SliderDrawing : public kyrx::test::GLTest {
protected:
    /// The name lists of the hits of one drawing, and the names left on
    /// the stack after it.
    std::set<std::vector<unsigned>> select(Pk_Slider3& slider, int& left)
    {
        std::vector<GLuint> buffer(512);
        glSelectBuffer(static_cast<GLsizei>(buffer.size()), buffer.data());
        glMatrixMode(GL_PROJECTION);
        glPushMatrix();
        glLoadIdentity();
        glOrtho(-500, 500, -500, 500, -500, 500);
        glMatrixMode(GL_MODELVIEW);
        glRenderMode(GL_SELECT);
        glInitNames();
        slider.Draw();
        GLint depth = 0;
        glGetIntegerv(GL_NAME_STACK_DEPTH, &depth);
        left = depth;
        const GLint hits = glRenderMode(GL_RENDER);
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
        std::set<std::vector<unsigned>> found;
        int at = 0;
        // A hit record holds the number of names, the least and greatest depth, then the names, so
        // the names begin 3 entries in and the next record starts 3 + n further on.
        for (int i = 0; i < hits; ++i) {
            const unsigned n = buffer[at];
            found.insert(std::vector<unsigned>(buffer.begin() + at + 3, buffer.begin() + at + 3 + n));
            at += 3 + static_cast<int>(n);
        }
        return found;
    }
};

// Names are unsigned, so the identifier -1 comes back as 0xffffffff. Hits with equal names merge
// in the set, which therefore compares distinct name lists and not the number of hits.
TEST_F(SliderDrawing, HitsCarryTheIdentifiersAndTheRingLeavesOneNameFewerPopped)
{
    for (bool cone : {false, true}) {
        Pk_Slider3 slider(0, 0, 0, 0, 0, 0, 100, cone);
        slider.setIdentifier(7, -1);
        int left = 0;
        const auto hits = select(slider, left);
        const std::vector<unsigned> pointer{7, 0xffffffffu, 2};
        const std::vector<unsigned> ring = cone ? std::vector<unsigned>{7, 0xffffffffu, 3}
                                                : std::vector<unsigned>{7, 0xffffffffu};
        EXPECT_EQ(hits, (std::set<std::vector<unsigned>>{pointer, ring})) << cone;
        EXPECT_EQ(left, cone ? 2 : 1);
        // select puts back only the projection, so the model-view matrix is reset here before the
        // next slider is drawn.
        glLoadIdentity();
    }
}

// Lighting returns to its state before the call, whether off or on, but light 0 stays enabled;
// code that draws after a slider can't count on it being off.
TEST_F(SliderDrawing, LightingSwitchedOnForTheSliderIsSwitchedOffAgain)
{
    glDisable(GL_LIGHTING);
    glDisable(GL_LIGHT0);
    Pk_Slider3 slider(0, 0, 0, 0, 0, 0, 100, true);
    slider.Draw();
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
    EXPECT_TRUE(glIsEnabled(GL_LIGHT0));
    glEnable(GL_LIGHTING);
    slider.Draw();
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    glDisable(GL_LIGHTING);
}

class DragTest : public kyrx::test::GLTest {
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        glViewport(0, 0, 256, 256);
        window = new Window3D("dragWindow");
        window->Reshape(0, 0, 256, 256);
    }
    void TearDown() override
    {
        delete window;
        GLTest::TearDown();
    }
    // Hands one event straight to the interactor and returns its answer: 1 when it took the event,
    // 0 when the event passes on, -1 when it asks to leave.
    int send(Interactor& to, unsigned code, int x, int y)
    {
        InputInfo info(window, static_cast<int>(code), 0, 0);
        info.x.intValue = x;
        info.y.intValue = y;
        info.value1.intValue = 1;
        return to.HandleInput(code, &info);
    }
    PosableStateBase* pose() { return window->getPoseInfo(); }

    Window3D* window = nullptr;
    static constexpr unsigned press = 0x1041, release = 0x2041, motion = 0x201;
};

// The value is the start minus the scale times the movement along the axis: at 0 degrees 10 pixels
// right give 5 - 0.5 * 10 = 0, at 90 degrees 10 pixels down give 5 + 5 = 10. Movement across the
// axis changes nothing.
TEST_F(DragTest, AValueFollowsThePointerAlongItsAxis)
{
    struct Case {
        float angle;
        int dx, dy;
        bool positive;
        float result;
    } cases[] = {
        {0, 10, 0, false, 0},
        {0, 20, 0, false, -5},
        {0, 20, 0, true, 5},
        {0, 0, 30, false, 5},
        {90, 0, 10, false, 10},
        {90, 10, 0, false, 5},
    };
    for (const Case& c : cases) {
        float value = 5;
        bool changed = false;
        ValueDrag drag(&value, c.angle, 0.5f);
        drag.setValueAlwaysPositive(c.positive);
        drag.setFlagVariable(&changed);
        EXPECT_EQ(send(drag, press, 100, 100), 1);
        EXPECT_EQ(send(drag, motion, 100 + c.dx, 100 + c.dy), 1);
        EXPECT_FLOAT_EQ(value, c.result) << c.angle << " " << c.dx << " " << c.dy;
        EXPECT_TRUE(changed);
        EXPECT_EQ(send(drag, release, 100 + c.dx, 100 + c.dy), -1);
    }
    float value = 5;
    ValueDrag drag(&value, 0, 0);
    // Break carries no event data, so it has to be answered without reading the info, even before
    // a press.
    EXPECT_EQ(drag.HandleInput(EventCode::Break, nullptr), -1);
    // Scale 0: world units of the window's pixel size.
    send(drag, press, 100, 100);
    send(drag, motion, 90, 100);
    EXPECT_NEAR(value, 5 + 10 * window->getViewInfo()->getPixelSize(), 1e-4);
}

// The factor is the ratio of the pointer's distances from the centre at 128: from 192 to 224 it is
// 96 / 64 = 1.5, so scale 2 becomes 3. A press on the centre line has distance 0 and gives no
// ratio. The vertical drag measures rows instead and applies its 1.5 to the height exaggeration,
// leaving the scale at 3.
TEST_F(DragTest, ScaleDragsMagnifyByTheDistanceFromTheCentreLine)
{
    pose()->setScale(2, PoseMask::CurrentScale);
    ScaleDrag horizontal(true, false);
    // From a quarter of the width off the centre out to three eighths.
    EXPECT_EQ(send(horizontal, press, 192, 10), 1);
    EXPECT_TRUE(pose()->isInContinuousChange());
    EXPECT_EQ(send(horizontal, motion, 224, 10), 1);
    EXPECT_NEAR(pose()->getScale(PoseMask::CurrentScale), 3, 1e-5);
    EXPECT_EQ(send(horizontal, release, 224, 10), 1);
    EXPECT_FALSE(pose()->isInContinuousChange());

    // On the centre line nothing starts and motion passes on.
    ScaleDrag centred(true, false);
    EXPECT_EQ(send(centred, press, 128, 10), 0);
    EXPECT_FALSE(centred.isDragging());

    const float exaggeration = window->getViewInfo()->getHeightExaggeration();
    ScaleDrag vertical(true, true);
    EXPECT_EQ(send(vertical, press, 10, 64), 1);
    EXPECT_EQ(send(vertical, motion, 10, 32), 1);
    EXPECT_NEAR(window->getViewInfo()->getHeightExaggeration(), exaggeration * 1.5f, 1e-5);
    EXPECT_NEAR(pose()->getScale(PoseMask::CurrentScale), 3, 1e-5);
    // The break event ends it at once.
    EXPECT_EQ(vertical.HandleInput(EventCode::Break, nullptr), 0);
    EXPECT_FALSE(vertical.isDragging());
    EXPECT_FALSE(pose()->isInContinuousChange());
    window->getViewInfo()->setHeightExaggeration(exaggeration);

    // A drag that is not kept asks to leave at its end.
    ScaleDrag* once = new ScaleDrag(false, false);
    // This press is on the centre line, so nothing starts, yet the release still answers -1. That
    // answer does not delete the drag; the caller does.
    EXPECT_EQ(send(*once, press, 128, 10), 0);
    EXPECT_EQ(send(*once, motion, 200, 10), 0);
    EXPECT_EQ(send(*once, release, 200, 10), -1);
    delete once;
}

} // namespace
