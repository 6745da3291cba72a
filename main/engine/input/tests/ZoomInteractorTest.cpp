/*
 * Drives a zoom interactor without the program's event loop and checks the view's scale and
 * position and the zoom state. Events go straight to the interactor, and where zooming takes time
 * stepFor advances it by given milliseconds, so no result depends on the clock. The interface
 * number is a static setting that decides what a button-2 drag does; the tests that press that
 * button choose it first, and the fixture puts the old one back.
 */
#include "engine/input/ZoomInteractor.h"
#include "engine/command/SessionRecorder.h"
#include "engine/event/InputInfo.h"
#include "engine/pose/PosableStateBase.h"
#include "engine/pose/PosableStateInfo.h"
#include "engine/scene/Scene3D.h"
#include "engine/window/ViewManager.h"
#include "engine/window/Window3D.h"

#include "kyrx/testsupport/GLTest.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

class ZoomTest : public kyrx::test::GLTest {
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        glViewport(0, 0, 256, 256);
        window = new Window3D("zoomWindow");
        window->Reshape(0, 0, 256, 256);
        savedInterface = ZoomInteractor::zoomInterface;
        zoom = new ZoomInteractor(window->getViewInfo(), 0);
        // The pointer is inside, off the centre, so that a press has a
        // target on the plane of the view's reference point.
        InputInfo motion(window, 0x201, 0, 0);
        // This motion goes to the window and not to the interactor, because the press takes its
        // target from the window's pointer: the tests press at 128, 128, the centre, and still get
        // an offset.
        motion.x.intValue = 200;
        motion.y.intValue = 60;
        window->HandleInput(0x201, &motion);
    }
    // The interactor was built on the window's view info, so it is deleted before the window.
    void TearDown() override
    {
        delete zoom;
        delete window;
        ZoomInteractor::zoomInterface = savedInterface;
        GLTest::TearDown();
    }
    int send(unsigned code, int x, int y, int value1, int state = 0)
    {
        InputInfo info(window, static_cast<int>(code), 0, 0);
        info.x.intValue = x;
        info.y.intValue = y;
        info.value1.intValue = value1;
        info.value2.intValue = state;
        return zoom->HandleInput(code, &info);
    }
    double scale() { return pose()->getScale(PoseMask::CurrentScale); }
    PosableStateBase* pose() { return window->getPoseInfo(); }

    Window3D* window = nullptr;
    ZoomInteractor* zoom = nullptr;
    int savedInterface = 2;
};

// Each 40 ms multiplies the scale by 1.08 and leaves 0.75 of the target offset, so 25 steps give a
// scale about 6.85 times as large and leave under a thousandth of the offset. What the offset
// loses the position gains: their sum stays the same throughout the glide.
TEST_F(ZoomTest, ButtonTwoZoomsInAndGlidesPerFortyMilliseconds)
{
    ZoomInteractor::zoomInterface = 1;
    const double before = scale();
    EXPECT_EQ(send(0x1081, 128, 128, 2), 1);
    EXPECT_EQ(zoom->getZoomState(), ZoomInteractor::ZoomingIn);
    EXPECT_TRUE(pose()->isInContinuousChange());
    const kyrx::Point<double> start = zoom->getTargetOffset();
    // With a zero offset the comparisons below would hold without any glide, so the test stops
    // here.
    ASSERT_GT(std::fabs(start[0]) + std::fabs(start[1]), 1e-9) << "the press found a target";
    const kyrx::Point<double> from = pose()->getPosition(PoseMask::CurrentPosition);
    for (int i = 0; i < 25; ++i)
        zoom->stepFor(40);
    EXPECT_NEAR(scale() / before, std::pow(1.08, 25), 1e-6 * std::pow(1.08, 25));
    const double left = std::pow(0.75, 25);
    const kyrx::Point<double> to = pose()->getPosition(PoseMask::CurrentPosition);
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(zoom->getTargetOffset()[k], start[k] * left, 1e-6 * (1 + std::fabs(start[k])));
        EXPECT_NEAR(to[k] - from[k], start[k] * (1 - left), 1e-5 * (1 + std::fabs(start[k])));
    }
    EXPECT_EQ(send(0x2081, 128, 128, 2), 1);
    EXPECT_FALSE(zoom->isZooming());
    EXPECT_FALSE(pose()->isInContinuousChange());
    EXPECT_EQ(send(0x2081, 128, 128, 2), 0) << "a release without a zoom passes on";
}

TEST_F(ZoomTest, ALongFrameCoversTwoShortOnes)
{
    ZoomInteractor::zoomInterface = 1;
    send(0x1081, 128, 128, 2);
    // A known target: the glide covers 1 - 0.75^2 of it in one 80 ms frame.
    zoom->stepFor(0); // no time, no motion
    kyrx::Point<double> offset = zoom->getTargetOffset();
    ASSERT_GT(std::fabs(offset[0]) + std::fabs(offset[1]), 1e-9);
    zoom->stepFor(80);
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(zoom->getTargetOffset()[k], offset[k] * 0.5625, 1e-6 * (1 + std::fabs(offset[k])));
    send(0x2081, 128, 128, 2);
}

// The two directions undo each other for each modifier: 1.25 * 0.8, 20/19 * 0.95 and 5/3 * 0.6 are
// all 1. State 1 is Shift and 4 is Control in X; with both, 5, Control's factor applies.
TEST_F(ZoomTest, WheelStepsByModifier)
{
    struct Case {
        int button, state;
        double factor;
    };
    const Case cases[] = {{4, 0, 1.25}, {5, 0, 0.8}, {4, 1, 20.0 / 19.0}, {5, 1, 0.95}, {4, 4, 5.0 / 3.0}, {5, 4, 0.6}, {4, 5, 5.0 / 3.0}};
    for (const Case& c : cases) {
        const double before = scale();
        EXPECT_EQ(send(0x1001, 10, 10, c.button, c.state), 1);
        EXPECT_NEAR(scale() / before, c.factor, 1e-9) << c.button << " " << c.state;
    }
    const double before = scale();
    send(0x1001, 10, 10, 4, 1);
    send(0x1001, 10, 10, 5, 1);
    EXPECT_NEAR(scale(), before, 1e-9) << "Shift up then down restores the scale";
    EXPECT_EQ(send(0x2001, 10, 10, 4), 0) << "wheel releases pass";
}

// The distance is measured from the press and not from the last motion: going from row 23 to 24 is
// one pixel, but 4 from the press at 20, and that leaves the dead band. Row 15 is then 5 above the
// press and turns the zoom round without a new press. Interface 4 swaps the two directions.
TEST_F(ZoomTest, ThrottleDeadBandAndDirection)
{
    ZoomInteractor::zoomInterface = 2;
    send(0x1081, 20, 20, 2);
    EXPECT_EQ(zoom->getZoomState(), ZoomInteractor::Gliding);
    EXPECT_EQ(send(0x201, 20, 23, 0), 1);
    EXPECT_EQ(zoom->getZoomState(), ZoomInteractor::Gliding) << "3 pixels stay in the dead band";
    send(0x201, 20, 24, 0);
    EXPECT_EQ(zoom->getZoomState(), ZoomInteractor::ZoomingOut) << "4 pixels down zoom out";
    send(0x201, 20, 15, 0);
    EXPECT_EQ(zoom->getZoomState(), ZoomInteractor::ZoomingIn);
    send(0x2081, 20, 15, 2);

    ZoomInteractor::zoomInterface = 4;
    send(0x1081, 20, 20, 2);
    send(0x201, 20, 24, 0);
    EXPECT_EQ(zoom->getZoomState(), ZoomInteractor::ZoomingIn) << "reversed throttle";
    send(0x2081, 20, 24, 2);
    EXPECT_EQ(send(0x201, 20, 30, 0), 0) << "motion without a zoom passes";
}

// 0xffe1 and 0xffe2 are X's left and right Shift keys. Either one sets the direction while a zoom
// runs: the release of one zooms in, the press of the other zooms out again. Break ends the zoom
// but answers 0, so it passes on to others.
TEST_F(ZoomTest, ShiftBreakAndOtherButtonTwoCodes)
{
    ZoomInteractor::zoomInterface = 1;
    send(0x1081, 20, 20, 2, 1);
    EXPECT_EQ(zoom->getZoomState(), ZoomInteractor::ZoomingOut) << "Shift held at the press";
    EXPECT_EQ(send(0x21, 0, 0, 0xffe1), 1);
    EXPECT_EQ(zoom->getZoomState(), ZoomInteractor::ZoomingIn);
    EXPECT_EQ(send(0x11, 0, 0, 0xffe2), 1);
    EXPECT_EQ(zoom->getZoomState(), ZoomInteractor::ZoomingOut);
    EXPECT_EQ(send(0x4081, 20, 20, 2), 1) << "button-2 double clicks are swallowed";
    EXPECT_EQ(zoom->HandleInput(EventCode::Break, nullptr), 0);
    EXPECT_FALSE(zoom->isZooming());
    EXPECT_FALSE(pose()->isInContinuousChange());
    EXPECT_EQ(send(0x11, 0, 0, 0xffe1), 0) << "Shift without a zoom passes";
    EXPECT_EQ(send(0x11, 0, 0, 'a'), 0);
}

} // namespace
