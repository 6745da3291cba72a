/*
 * Checks a ViewManager against plain OpenGL calls and against its own answers. Settings holds the
 * variables a view is linked to, and makeView ties a fresh view to them by address, so a test can
 * change a setting later and the next setEye sees it. The projection tests run the view and the
 * expected GL calls through projectionAfter and compare the two matrices; others look at the
 * viewport, the depth buffer or the corners of the view volume. The last two tests count the
 * events of a window's own view, and copy and reset views that have no window.
 */
#include "engine/window/ViewManager.h"
#include "engine/event/InputInfo.h"
#include "engine/event/InputMediator.h"
#include "engine/pose/WindowPoseState.h"
#include "engine/window/Window3D.h"

#include "kyrx/testsupport/GLTest.h"

#include <gtest/gtest.h>

#include <GL/glew.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace {

using Matrix = std::array<double, 16>;

// The linked settings a view reads, with the program's defaults: a 0.4 m
// by 0.3 m screen of 1600 by 1200 pixels, the eye half a metre before it.
struct Settings {
    // Window, screen pixels and screen metres share one shape by default: 800/600, 1600/1200 and
    // 0.4/0.3 are all 4/3. No frustum edge is stretched until a case changes width or height.
    int width = 800, height = 600;
    int fishtank = 0, headtracking = 0, stereo = 0, sideBySide = 0;
    int screenWidth = 1600, screenHeight = 1200;
    double left = -0.2, right = 0.2, top = 0.15, bottom = -0.15;
    double eyeX = 0, eyeY = 0, eyeZ = 0.5;
    int mainRight = 0;

    // The view is given addresses, not values, so this Settings must outlive it and stay where it
    // is. The tests declare the Settings first, which destroys it last.
    std::unique_ptr<ViewManager> makeView(Window3D* window = nullptr)
    {
        auto view = std::make_unique<ViewManager>(&width, &height, window, &fishtank, &headtracking, &stereo,
                                                  &sideBySide);
        view->setMeasurments(&screenWidth, &screenHeight, &left, &right, &top, &bottom, &mainRight);
        view->setEyeX(&eyeX);
        view->setEyeY(&eyeY);
        view->setEyeZ(&eyeZ);
        return view;
    }
};

// Runs the calls on an identity projection matrix and returns the column-major result, leaving the
// projection stack as it was. The matrix mode is GL_MODELVIEW afterwards, whatever it was before.
Matrix projectionAfter(const std::function<void()>& calls)
{
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    calls();
    Matrix m;
    // The calls may have switched the matrix mode, and glPopMatrix works on the current stack.
    // Without this line the pop could hit the modelview stack and leave the pushed projection
    // behind.
    glMatrixMode(GL_PROJECTION);
    glGetDoublev(GL_PROJECTION_MATRIX, m.data());
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    return m;
}

class ViewManagerGL : public kyrx::test::GLTest {
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        glGetIntegerv(GL_VIEWPORT, viewport);
    }
    void TearDown() override
    {
        glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
        glReadBuffer(GL_FRONT);
        GLTest::TearDown();
    }
    GLint viewport[4];
};

// One row: setUp runs once the view exists, then setEye with this eye must give the same matrix as
// the GL calls in expected.
struct FrustumCase {
    const char* what;
    std::function<void(Settings&, ViewManager&)> setUp;
    int eye;
    std::function<void()> expected;
};

TEST_F(ViewManagerGL, FrustumFollowsTheScreenModelAndTheEye)
{
    const FrustumCase cases[] = {
        {"mono, window of the screen's proportions", [](Settings&, ViewManager&) {}, GL_BACK,
         [] {
             // Element 0 shows how the calls combine: the frustum gives 2 * 1.0 / 0.4 = 5, and the
             // scale makes it 7.5. The order matters, as the translation is scaled too.
             glFrustum(-0.2, 0.2, -0.15, 0.15, 1.0, 60001);
             glScaled(1.5, 1.5, 1.5);
             glTranslated(0, 0, -1.25);
         }},
        {"left eye of quad-buffered stereo", [](Settings&, ViewManager&) {}, GL_BACK_LEFT,
         [] {
             // An eye at x = -0.0325 sees the fixed screen further to its right, so both edges and
             // the world shift by +0.0325. The right eye has the opposite signs.
             glFrustum(-0.2 + 0.0325, 0.2 + 0.0325, -0.15, 0.15, 1.0, 60001);
             glScaled(1.5, 1.5, 1.5);
             glTranslated(0.0325, 0, -1.25);
         }},
        {"right eye", [](Settings&, ViewManager&) {}, GL_FRONT_RIGHT,
         [] {
             glFrustum(-0.2 - 0.0325, 0.2 - 0.0325, -0.15, 0.15, 1.0, 60001);
             glScaled(1.5, 1.5, 1.5);
             glTranslated(-0.0325, 0, -1.25);
         }},
        {"eye moved by the settings",
         [](Settings& s, ViewManager&) {
             s.eyeX = 0.05;
             s.eyeZ = 1.0;
         },
         GL_BACK,
         [] {
             // Edges are measured from the eye: -0.2 - 0.05 = -0.25 and 0.2 - 0.05 = 0.15. Moving
             // the eye from 0.5 to 1.0 adds the same 0.5 to the near plane, the far plane and the
             // distance of the world.
             glFrustum(-0.25, 0.15, -0.15, 0.15, 1.5, 60001.5);
             glScaled(1.5, 1.5, 1.5);
             glTranslated(-0.05, 0, -1.75);
         }},
        {"orthographic, no perspective scale", [](Settings&, ViewManager& v) { v.setPerspective(0); }, GL_BACK,
         [] {
             glOrtho(-0.2, 0.2, -0.15, 0.15, 1.0, 60001);
             glTranslated(0, 0, -1.25);
         }},
        {"wide window widens left and right, with the width ratio",
         [](Settings& s, ViewManager& v) {
             // 1000/600 is 1.25 times the screen's 4/3, so the half width becomes 0.2 * 1.25 * 2 =
             // 0.5 while the height stays.
             s.width = 1000;
             v.setPerspectiveWidthRatio(2);
         },
         GL_BACK,
         [] {
             glFrustum(-0.2 * 1.25 * 2, 0.2 * 1.25 * 2, -0.15, 0.15, 1.0, 60001);
             glScaled(1.5, 1.5, 1.5);
             glTranslated(0, 0, -1.25);
         }},
        {"tall window heightens top and bottom",
         [](Settings& s, ViewManager& v) {
             // 800/800 is 0.75 of the screen's 4/3, so the half height grows to 0.15 / 0.75 = 0.2,
             // which the ratio 0.5 halves to 0.1. The far plane lies 100 beyond the near one, at
             // 101.
             s.height = 800;
             v.setPerspectiveHeightRatio(0.5f);
             v.setDistanceToFarPlane(100);
         },
         GL_BACK,
         [] {
             glFrustum(-0.2, 0.2, -0.15 / 0.75 * 0.5, 0.15 / 0.75 * 0.5, 1.0, 101);
             glScaled(1.5, 1.5, 1.5);
             glTranslated(0, 0, -1.25);
         }},
        {"fish tank mirrors the picture and tilts the world",
         [](Settings& s, ViewManager&) { s.fishtank = 1; }, GL_BACK,
         [] {
             // Left is greater than right, which flips the sign of x and so mirrors the picture.
             // The edges are twice the screen's, and no 1.5 scale is applied.
             glFrustum(0.4, -0.4, -0.3, 0.3, 1.0, 60001);
             glTranslated(0, 0, -1.25);
             glRotated(45, 1, 0, 0);
         }},
        {"perspective pose scales the frustum",
         [](Settings&, ViewManager& v) { v.getPerspectivePosable()->setScale(3, 0x80003f); }, GL_BACK,
         [] {
             glFrustum(-0.2, 0.2, -0.15, 0.15, 1.0, 60001);
             glScaled(3, 3, 3);
             glTranslated(0, 0, -1.25);
         }},
    };
    for (const FrustumCase& c : cases) {
        Settings s;
        auto view = s.makeView();
        c.setUp(s, *view);
        Matrix got = projectionAfter([&] { view->setEye(c.eye, true); });
        Matrix want = projectionAfter(c.expected);
        // The tolerance grows with the element: 1e-9 around zero, 8.5e-9 for an element of 7.5.
        for (int i = 0; i < 16; ++i)
            EXPECT_NEAR(got[i], want[i], 1e-9 * (1 + std::fabs(want[i]))) << c.what << ", element " << i;
    }
}

// Side by side, each eye gets half of the 800 pixels, so the right one starts at 400. The offsets
// 10 and 20 show up for the colour attachment alone. GL_BACK leaves the viewport untouched, which
// the odd 7, 8, 9, 10 set beforehand makes visible.
TEST_F(ViewManagerGL, EyesChooseTheirViewportAndFrontBuffer)
{
    struct Case {
        int sideBySide;
        int eye;
        std::array<int, 4> viewport;
        int eyeBuffer;
    };
    const Case cases[] = {
        {1, GL_BACK_LEFT, {0, 0, 400, 600}, GL_FRONT_LEFT},
        {1, GL_BACK_RIGHT, {400, 0, 400, 600}, GL_FRONT_RIGHT},
        {0, GL_FRONT_RIGHT, {0, 0, 800, 600}, GL_FRONT_RIGHT},
        {0, GL_COLOR_ATTACHMENT0, {10, 20, 800, 600}, GL_COLOR_ATTACHMENT0},
        {0, GL_BACK, {7, 8, 9, 10}, GL_FRONT},
    };
    for (const Case& c : cases) {
        Settings s;
        s.sideBySide = c.sideBySide;
        auto view = s.makeView();
        view->resetViewportOffsets(10, 20);
        glViewport(7, 8, 9, 10);
        projectionAfter([&] { view->setEye(c.eye, true); });
        std::array<int, 4> vp;
        glGetIntegerv(GL_VIEWPORT, vp.data());
        EXPECT_EQ(vp, c.viewport) << "eye " << c.eye;
        EXPECT_EQ(view->getEyeBuffer(), c.eyeBuffer);
    }
}

TEST_F(ViewManagerGL, WindowAndWorldPointsRoundTrip)
{
    Settings s;
    s.width = s.height = 256;
    auto view = s.makeView();
    PosableStateBase* pose = view->getPosable();
    // The pose is moved, scaled and turned so that each part of the transformation counts; with a
    // default pose a lost term could go unnoticed.
    pose->setPosition(100, 200, 5, 0x803f00);
    pose->setScale(0.01, 0x80003f);
    pose->setOrientation(20, 30, 0x8f0000);

    // The window's centre at the screen's depth lies ahead of the view.
    kyrx::Point<double> centre;
    ASSERT_TRUE(view->getWorldPoint(kyrx::Point<double>(128, 128, 0.5), centre));
    for (const kyrx::Point<double> world :
         {centre, kyrx::Point<double>(centre[0] + 3, centre[1] - 2, centre[2] + 1)}) {
        kyrx::Point<double> window;
        ASSERT_TRUE(view->plotWorldPoint(world, window));
        kyrx::Point<double> back;
        ASSERT_TRUE(view->getWorldPoint(window, back));
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(back[i], world[i], 1e-3) << i;
        EXPECT_TRUE(view->pointIsOnScreen(world, 0));
    }
    kyrx::Point<double> plotted;
    ASSERT_TRUE(view->plotWorldPoint(centre, plotted));
    EXPECT_NEAR(plotted[0], 128, 1e-2);
    EXPECT_NEAR(plotted[1], 128, 1e-2);
    EXPECT_EQ(view->getReferencePoint(), kyrx::Point<double>(100, 200, 5));
}

// Clearing the depth stands in for drawing: 1.0 leaves the far plane everywhere, which counts as
// no hit, and 0.5 acts as a surface across the whole window.
TEST_F(ViewManagerGL, DepthBufferDecidesWhetherAPixelHasAWorldPoint)
{
    Settings s;
    s.width = s.height = 256;
    auto view = s.makeView();
    glViewport(0, 0, 256, 256);
    glDrawBuffer(GL_FRONT);
    glClearDepth(1.0);
    glClear(GL_DEPTH_BUFFER_BIT);
    kyrx::Point<double> out(7, 7, 7);
    kyrx::Point<double> pixel(40, 50, -1);
    EXPECT_FALSE(view->getWorldPoint(pixel, out)); // nothing drawn there
    // A failed lookup leaves the output point as it was.
    EXPECT_EQ(out, kyrx::Point<double>(7, 7, 7));

    glClearDepth(0.5);
    glClear(GL_DEPTH_BUFFER_BIT);
    // The clear depth is context state, so GL's initial 1.0 is put back for later clears.
    glClearDepth(1.0);
    kyrx::Point<double> read(40, 50, -1);
    ASSERT_TRUE(view->getWorldPoint(read, out));
    EXPECT_NEAR(read[2], 0.5, 1e-6);
    // The depth is read at the centre of the pixel, counted from the bottom.
    kyrx::Point<double> expected;
    // Pixel (40, 50) has to match (40.5, 49.5): half a pixel is added to x and taken from y.
    ASSERT_TRUE(view->getWorldPoint(kyrx::Point<double>(40.5, 49.5, 0.5), expected));
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(out[i], expected[i], 1e-4);
}

TEST_F(ViewManagerGL, VisiblePartOfHorizontalPlanes)
{
    Settings s;
    s.width = s.height = 256;
    auto view = s.makeView();
    view->setDistanceToFarPlane(100);
    view->getPosable()->setOrientation(30, 0, 0x830000); // looking down
    kyrx::Point<double> low = view->getCorner(0), high = low;
    for (int i = 0; i < 8; ++i)
        for (int k = 0; k < 3; ++k) {
            low[k] = std::min(low[k], view->getCorner(i)[k]);
            high[k] = std::max(high[k], view->getCorner(i)[k]);
        }

    // A plane or a slab wholly outside the volume gives nullptr. Otherwise the caller owns the
    // result, hence the unique_ptrs below.
    EXPECT_EQ(view->getIntersectionAtPlaneZ(high[2] + 1, 0.0), nullptr);
    EXPECT_EQ(view->getIntersectionAtPlaneZ(low[2] - 2, low[2] - 1, 0.0), nullptr);

    std::unique_ptr<ViewIntersection> all(view->getIntersectionAtPlaneZ(low[2] - 1, high[2] + 1, 0.0));
    ASSERT_TRUE(all);
    EXPECT_TRUE(all->contained);
    EXPECT_DOUBLE_EQ(all->minX, low[0]);
    EXPECT_DOUBLE_EQ(all->maxY, high[1]);

    // A plane through the middle of the volume is crossed by its side
    // edges; the crossings bound the visible area.
    const double z = (low[2] + high[2]) / 2;
    std::unique_ptr<ViewIntersection> mid(view->getIntersectionAtPlaneZ(z, 1e-9));
    ASSERT_TRUE(mid);
    EXPECT_FALSE(mid->contained);
    EXPECT_FALSE(mid->twoPlanes);
    int crossings = 0;
    for (const auto& c : mid->points[0])
        if (c.valid) {
            ++crossings;
            EXPECT_GE(c.x, mid->minX);
            EXPECT_LE(c.x, mid->maxX);
            EXPECT_GE(c.y, mid->minY);
            EXPECT_LE(c.y, mid->maxY);
        }
    // A plane through the inside of a solid with flat faces cuts out a polygon, which has at least
    // three corners.
    EXPECT_GE(crossings, 3);
    EXPECT_GE(mid->minX, low[0]);
    EXPECT_LE(mid->maxY, high[1]);
}

// Counts the view events that reach a window's own chain.
class ViewEvents : public Interactor {
public:
    // Stays registered for its own lifetime, so it must be destroyed before the mediator. The test
    // gets this by declaring it after the window.
    explicit ViewEvents(InputMediator* m) : Interactor(0), mediator(m) { mediator->PushInteractor(this, -1); }
    ~ViewEvents() override { mediator->RemoveInteractor(this, -1); }
    int HandleInput(unsigned code, InputInfo* info) override
    {
        if (code == ViewManager::viewChangedEvent()) {
            ++changed;
            lastMask = info->value2.longValue;
        }
        if (code == ViewManager::viewStabilizedEvent())
            ++stabilized;
        return 0;
    }
    InputMediator* mediator;
    int changed = 0, stabilized = 0;
    long lastMask = 0;
};

TEST(ViewManager, HeadingLimiterTakesOneStepAndAnnouncesIt)
{
    Window3D window("headingTest");
    ViewManager* view = window.getViewInfo();
    ViewEvents events(window.getMediator());
    // Each request is cut to a step of 5 from the current heading: 0 towards 30 stops at 5, 5 to 7
    // is a step of 2 and passes, 7 towards -30 stops at 2. Each one announces a single change,
    // three in all.
    view->resetMaxOrientationChange(5);
    view->getPosable()->setOrientation(0, 30, 0x8c0000);
    EXPECT_DOUBLE_EQ(view->getPosable()->getOrientationAxis(0xbf0000)[1], 5);
    EXPECT_EQ(events.changed, 1);
    EXPECT_EQ(events.lastMask & 0xc0000, 0xc0000);
    view->getPosable()->setOrientation(0, 7, 0x8c0000); // within the limit
    EXPECT_DOUBLE_EQ(view->getPosable()->getOrientationAxis(0xbf0000)[1], 7);
    view->getPosable()->setOrientation(0, -30, 0x8c0000);
    EXPECT_DOUBLE_EQ(view->getPosable()->getOrientationAxis(0xbf0000)[1], 2);
    EXPECT_EQ(events.changed, 3);

    // The end of a continuous change is announced as stabilised.
    view->getPosable()->setContinuousChange(1);
    view->getPosable()->setContinuousChange(0);
    EXPECT_EQ(events.stabilized, 1);
}

TEST(ViewManager, ResetAndCopyOfAnotherView)
{
    Settings s;
    auto a = s.makeView();
    auto b = s.makeView();
    // The values differ from those of a fresh view, so the checks after the assignment can tell a
    // copied pose from an untouched one.
    b->getPosable()->setPosition(1, 2, 3, 0x803f00);
    b->getPosable()->setOrientation(10, 20, 0x8f0000);
    b->getPosable()->setScale(4, 0x80003f);
    *a = *b;
    EXPECT_EQ(a->getPosable()->getPosition(0x803f00), kyrx::Point<double>(1, 2, 3));
    EXPECT_EQ(a->getPosable()->getOrientationAxis(0xbf0000), kyrx::Point<double>(10, 20, 0));
    EXPECT_EQ(a->getPosable()->getScale(0x80003f), 4);
    EXPECT_EQ(a->getEye(), GL_BACK);

    a->reset();
    EXPECT_EQ(a->getPosable()->getPosition(0x803f00), kyrx::Point<double>(0, 0, 0));
    EXPECT_EQ(a->getPosable()->getScale(0x80003f), 1);
    EXPECT_EQ(a->getReferencePoint(), kyrx::Point<double>(0, 0, 0));
}

} // namespace
