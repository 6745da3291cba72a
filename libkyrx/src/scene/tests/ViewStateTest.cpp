/*
 * Checks the matrices of ViewState three ways: against identities and a known rotation, against
 * pixel sizes worked out by hand, and against the matrices OpenGL itself builds. The first two
 * kinds need no GL context, while the last runs in a fixture derived from GLTest because it reads
 * the GL matrix stack. In the projection tests the orthographic flag is set before setProjection,
 * which picks the kind of matrix by it.
 */
#include "kyrx/scene/ViewState.h"

#include "kyrx/testsupport/GLTest.h"
#include "kyrx/glo/Context.h"

#include <boost/make_shared.hpp>

#include <cmath>

namespace {

using namespace kyrx;
typedef Matrix<float, 4, 4> M4;

// Compares the sixteen elements in storage order, so both matrices must share one layout. A
// tolerance of 0 demands equal values.
void ExpectNear(M4 const& a, M4 const& b, float tolerance)
{
    for (unsigned i = 0; i < 16; ++i)
        EXPECT_NEAR(a.front()[i], b.front()[i], tolerance) << "element " << i;
}

// The extent stays 0.2 by 0.1 whatever the pixel counts, so pixels are square only when width is
// twice height: 100 by 50 gives 0.002 each way.
Screen MakeScreen(int width, int height, Rotation<float> const& orientation = Rotation<float>())
{
    Screen screen;
    screen.setMin(Vector<float, 2>(-0.1f, -0.05f));
    screen.setMax(Vector<float, 2>(0.1f, 0.05f));
    screen.pixelCounts = Vector<int, 2>(width, height);
    screen.offset.orientation = orientation;
    return screen;
}

TEST(ViewState, DefaultStateChangesNothing)
{
    ViewState const state;
    Point<float> const p(0.25f, -0.5f, 0.75f);
    EXPECT_EQ(state.project(p), p);
    EXPECT_EQ(state.unProject(p), p);
    EXPECT_FALSE(state.isPicking());
    EXPECT_FALSE(state.isOrtho());
    EXPECT_FALSE(state.getContext());
    EXPECT_FALSE(state.getGeoReference());
    EXPECT_EQ(state.getScale(), Scale<float>());
    EXPECT_TRUE(state.getViewName().empty());
    EXPECT_TRUE(state.getScreen().empty());
}

TEST(ViewState, ScreenConstructorTakesTheScreenOrientation)
{
    auto context = boost::make_shared<glo::Context>();
    Rotation<float> const turn(0.5f, Point<float>(0, 1, 0));
    Screen screen = MakeScreen(100, 50, turn);
    screen.offset.position = Point<float>(3, 4, 5); // not used here
    screen.pickBox = Box<float, 2>(Vector<float, 2>(0, 0), Vector<float, 2>(0.01f, 0.01f));
    ViewState const state(screen, context, "left");
    EXPECT_EQ(state.getContext(), context);
    EXPECT_EQ(state.getViewName(), "left");
    EXPECT_TRUE(state.isPicking());
    // The modelview takes the world into the eye's frame, so it is the inverse of the screen's
    // turn, and the turn itself is the inverse modelview.
    ExpectNear(state.getModelviewMatrix(), turn.GetInverseMatrix(), 0);
    ExpectNear(state.getInverseModelviewMatrix(), turn.GetMatrix(), 0);
    // Constructing from a screen derives no projection from it; that takes a call to
    // setProjection.
    ExpectNear(state.getProjectionMatrix(), M4(), 0);
    ExpectNear(state.getInverseProjectionMatrix(), M4(), 0);
}

TEST(ViewState, ProjectedPixelSize)
{
    // Identity matrices with a 100 by 50 pixel screen: one pixel spans
    // 2/100 by 2/50 device units.
    struct Sized : ViewState {
        // Assigning the inherited member leaves both matrices as the default constructor made
        // them.
        explicit Sized(Screen const& s) { screen = s; }
    } const identity(MakeScreen(100, 50));
    Vector<float, 2> const size = identity.getProjectedPixelSize(Point<float>(0.3f, -0.2f, 0.1f));
    EXPECT_NEAR(size[0], 0.02f, 1e-6f);
    EXPECT_NEAR(size[1], 0.04f, 1e-6f);

    // Under an orthographic projection the size is the frustum's width over
    // the pixel count.
    struct Ortho : ViewState {
        explicit Ortho(Screen const& s) : ViewState(s, boost::shared_ptr<glo::Context>(), "") { ortho = true; }
    } ortho(MakeScreen(100, 50));
    ortho.setProjection(Box<float, 3>(Vector<float, 3>(-5, -1, 1), Vector<float, 3>(5, 1, 3)));
    // The box is 10 wide and 2 high, so 10 / 100 = 0.1 and 2 / 50 = 0.04.
    Vector<float, 2> const world = ortho.getProjectedPixelSize(Point<float>(0, 0, 0));
    EXPECT_NEAR(world[0], 0.1f, 1e-6f);
    EXPECT_NEAR(world[1], 0.04f, 1e-6f);
}

class ViewStateGLTest : public test::GLTest {
protected:
    // Lets OpenGL build the matrix on a pushed projection stack and reads it back, so the caller's
    // projection survives; the matrix mode is left at GL_MODELVIEW. Needs a current context.
    static M4 GLProjection(bool ortho, float l, float r, float b, float t, float n, float f)
    {
        glMatrixMode(GL_PROJECTION);
        glPushMatrix();
        glLoadIdentity();
        if (ortho)
            glOrtho(l, r, b, t, n, f);
        else
            glFrustum(l, r, b, t, n, f);
        M4 m;
        glGetFloatv(GL_PROJECTION_MATRIX, m.front());
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
        return m;
    }
};

// An orthographic state, as a viewpoint makes it.
struct OrthoState : ViewState {
    OrthoState(Screen const& s, bool asOrtho) : ViewState(s, boost::shared_ptr<glo::Context>(), "")
    {
        ortho = asOrtho;
    }
};

TEST_F(ViewStateGLTest, ProjectionIsOpenGLsFrustumOrOrtho)
{
    struct Case {
        float l, r, b, t, n, f;
    };
    // The ranges are symmetric, off centre with a far to near ratio of 10000, and wholly to one
    // side of the axis.
    Case const cases[] = {
        {-0.09585f, 0.09585f, -0.09585f, 0.09585f, 0.5f, 1.4f},
        {-0.2f, 0.1f, -0.05f, 0.15f, 0.1f, 1000.0f},
        {1.0f, 3.0f, 2.0f, 5.0f, 0.5f, 2.0f},
    };
    for (bool ortho : {false, true}) {
        for (Case const& c : cases) {
            OrthoState state(MakeScreen(640, 480), ortho);
            // Near and far go in as positive distances, although the eye looks along -z.
            state.setProjection(Box<float, 3>(Vector<float, 3>(c.l, c.b, c.n), Vector<float, 3>(c.r, c.t, c.f)));
            EXPECT_EQ(state.isOrtho(), ortho);
            ExpectNear(state.getProjectionMatrix(), GLProjection(ortho, c.l, c.r, c.b, c.t, c.n, c.f), 1e-5f);
            ExpectNear(state.getProjectionMatrix() * state.getInverseProjectionMatrix(), M4::Identity(), 1e-4f);

            // Projecting and unprojecting a point inside the frustum round-trips,
            // and its device coordinates are those OpenGL computes.
            Point<float> const inside((c.l + c.r) / 2.0f, c.b + (c.t - c.b) / 4.0f, -(c.n + c.f) / 3.0f);
            // The depth (n + f) / 3 lies between near and far because f is at least twice n here:
            // 0.633 between 0.5 and 1.4 in the first case.
            Point<float> const ndc = state.project(inside);
            Point<float> const back = state.unProject(ndc);
            // The tolerance grows with the far distance, from 0.0014 in the first case to 1 at a
            // far plane of 1000, where a perspective leaves little depth precision.
            for (unsigned i = 0; i < 3; ++i)
                EXPECT_NEAR(back[i], inside[i], 1e-3f * std::fabs(c.f));
            M4 const gl = GLProjection(ortho, c.l, c.r, c.b, c.t, c.n, c.f);
            Point<float> const glNdc(gl * Vector<float, 4>(inside[0], inside[1], inside[2], 1.0f));
            for (unsigned i = 0; i < 3; ++i)
                EXPECT_NEAR(ndc[i], glNdc[i], 1e-4f);
        }
    }

    // A state that held other matrices ends with the same projection.
    ViewState fresh;
    // This state has neither a screen nor the orthographic flag, so setProjection works from the
    // box alone and gives a frustum.
    fresh.setProjection(Box<float, 3>(Vector<float, 3>(-1, -1, 1), Vector<float, 3>(1, 1, 10)));
    ExpectNear(fresh.getProjectionMatrix(), GLProjection(false, -1, 1, -1, 1, 1, 10), 1e-6f);
}

} // namespace
