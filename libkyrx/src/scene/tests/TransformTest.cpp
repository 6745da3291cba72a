/*
 * Tests the matrix a transform builds from its five parts, the view states that follow it, and its
 * renderer. The matrix checks compare against points worked out by hand or composed from the
 * separate parts. The rendering test nests two transforms around a Probe, which records both the
 * OpenGL matrix and the view state's matrix at the moment it is drawn, so the two can be checked
 * independently.
 */
#include "kyrx/scene/Transform.h"
#include "kyrx/scene/CreateRenderer.h"
#include "kyrx/scene/ViewState.h"
#include "kyrx/scene/render/Transform.h"

#include "kyrx/testsupport/GLTest.h"

#include <boost/make_shared.hpp>

#include <cmath>

namespace {

using namespace kyrx;
typedef Matrix<float, 4, 4> M4;

float const Quarter = static_cast<float>(M_PI / 2);
Rotation<float> const QuarterAboutZ(Quarter, Point<float>(0, 0, 1));

Point<float> Apply(M4 const& m, Point<float> const& p)
{
    // The fourth component of 1 makes the translation part of the matrix count.
    return Point<float>(m * Vector<float, 4>(p[0], p[1], p[2], 1.0f));
}

void ExpectNear(M4 const& a, M4 const& b, float tolerance = 1e-5f)
{
    // Compares the sixteen elements in storage order, which is the same for both matrices.
    for (unsigned i = 0; i < 16; ++i)
        EXPECT_NEAR(a.front()[i], b.front()[i], tolerance) << "element " << i;
}

void ExpectNear(Point<float> const& a, Point<float> const& b, float tolerance = 1e-5f)
{
    for (unsigned i = 0; i < 3; ++i)
        EXPECT_NEAR(a[i], b[i], tolerance) << "component " << i;
}

TEST(Transform, ComposesTheFiveParts)
{
    Transform const identity;
    // Tolerance 0: default parts must give the exact identity, without rounding.
    ExpectNear(identity.GetMatrix(), M4::Identity(), 0);
    ExpectNear(identity.GetInverseMatrix(), M4::Identity(), 0);

    Transform moved;
    moved.translation = Translation<float>(Vector<float, 3>(1, 2, 3));
    // Elements 12 to 14 hold the translation, the column-major layout that OpenGL expects.
    EXPECT_EQ(moved.GetMatrix().front()[12], 1.0f);
    EXPECT_EQ(moved.GetMatrix().front()[14], 3.0f);
    EXPECT_EQ(moved.GetInverseMatrix().front()[13], -2.0f);

    // Rotation about a centre: the centre stays, (2, 0, 0) turns to (1, 1, 0).
    Transform turned;
    turned.center = Translation<float>(Vector<float, 3>(1, 0, 0));
    turned.rotation = QuarterAboutZ;
    // Traced: minus the centre (1, 0, 0), turned to (0, 1, 0), plus the centre (1, 1, 0).
    ExpectNear(Apply(turned.GetMatrix(), Point<float>(2, 0, 0)), Point<float>(1, 1, 0));
    ExpectNear(Apply(turned.GetMatrix(), Point<float>(1, 0, 0)), Point<float>(1, 0, 0));

    // The scale acts along the axes of the scale orientation.
    Transform stretched;
    stretched.scale = Scale<float>();
    stretched.scale[0] = 2.0f;
    // Turns the doubled x axis onto y. The point (0, 1, 0) turns back to (1, 0, 0), doubles to (2,
    // 0, 0) and turns forward to (0, 2, 0), while (1, 0, 0) turns back onto the unscaled y axis
    // and stays put.
    stretched.scaleOrientation = QuarterAboutZ;
    ExpectNear(Apply(stretched.GetMatrix(), Point<float>(0, 1, 0)), Point<float>(0, 2, 0));
    ExpectNear(Apply(stretched.GetMatrix(), Point<float>(1, 0, 0)), Point<float>(1, 0, 0));

    // All five at once: p -> translation + center + R(SR(S(SR^-1(p - center)))).
    Scale<float> scale;
    scale[0] = 2.0f;
    scale[1] = 0.5f;
    scale[2] = 3.0f;
    Transform const full(Translation<float>(Vector<float, 3>(1, -1, 2)), Rotation<float>(0.7f, Point<float>(1, 2, 3)),
                         scale, Rotation<float>(-0.4f, Point<float>(0, 1, 1)),
                         Translation<float>(Vector<float, 3>(5, 6, 7)));
    // An arbitrary point off the axes, so that a wrong order of the parts shows up.
    Point<float> const p(0.3f, -2.0f, 1.5f);
    Point<float> const expected = full.translation + full.center +
        full.rotation(full.scaleOrientation(
            Point<float>(Vector<float, 3>(full.scaleOrientation.Inverse()(p - full.center)) *
                         full.scale)));
    ExpectNear(Apply(full.GetMatrix(), p), expected, 1e-4f);
    ExpectNear(full.GetMatrix() * full.GetInverseMatrix(), M4::Identity());
    ExpectNear(full.GetInverseMatrix() * full.GetMatrix(), M4::Identity());

    Transform flat;
    flat.scale[2] = 0.0f;
    // A zero scale has no inverse: the reciprocal isn't finite, and the call still returns instead
    // of throwing.
    EXPECT_FALSE(std::isfinite(flat.GetInverseMatrix()(2, 2)));
}

TEST(Transform, ViewStatesFollowTransforms)
{
    auto moved = boost::make_shared<Transform>();
    moved->translation = Translation<float>(Vector<float, 3>(1, 2, 3));
    moved->rotation = QuarterAboutZ;

    ViewState parent;
    // Gives the parent a matrix other than the identity, so that applying the two in the wrong
    // order would show.
    parent.rotate(Rotation<float>(0.3f, Point<float>(1, 0, 0)));
    ViewState const child(parent, moved);
    EXPECT_TRUE(child.getViewName().empty());
    // The child's origin is the point (1, 2, 3) of the parent, so both must project to the same
    // place.
    ExpectNear(child.project(Point<float>(0, 0, 0)), parent.project(Point<float>(1, 2, 3)));
    ExpectNear(child.getModelviewMatrix() * child.getInverseModelviewMatrix(), M4::Identity());

    // transform, then the inverse parts, restores the modelview.
    ViewState state = parent;
    state.transform(*moved);
    Transform undo;
    undo.rotation = moved->rotation.Inverse();
    // A transform rotates before it translates, so undoing "turn by R, move by t" takes the
    // inverse rotation followed by a move of -R^-1 t. Here R^-1 carries (1, 2, 3) to (2, -1, 3),
    // which makes the move (-2, 1, -3).
    undo.translation = Translation<float>(-Vector<float, 3>(moved->rotation.Inverse()(moved->translation)));
    state.transform(undo);
    ExpectNear(state.getModelviewMatrix(), parent.getModelviewMatrix());
    ExpectNear(state.getInverseModelviewMatrix(), parent.getInverseModelviewMatrix());
}

// Records what the transform renderer hands its children.
class Probe;
class ProbeRenderer : public render::Renderer {
public:
    explicit ProbeRenderer(boost::shared_ptr<Probe> const& probe) : probe(probe) {}
    void renderIn(ViewState const& state) override;
    boost::shared_ptr<Probe> probe;
};

class Probe : public ChildNode {
public:
    boost::shared_ptr<render::Renderer> CreateRenderer(boost::shared_ptr<Node> const& self) const override
    {
        return kyrx::CreateRenderer<ProbeRenderer, Probe>(self);
    }
    mutable M4 glModelview;
    mutable M4 stateModelview;
    mutable int draws = 0;
};

// Defined after Probe because it needs the complete type. The OpenGL matrix has to be read here,
// during the drawing, since the transform renderers pop it afterwards.
void ProbeRenderer::renderIn(ViewState const& state)
{
    glGetFloatv(GL_MODELVIEW_MATRIX, probe->glModelview.front());
    probe->stateModelview = state.getModelviewMatrix();
    ++probe->draws;
}

class TransformRenderTest : public test::GLTest {};

TEST_F(TransformRenderTest, MultipliesItsMatrixForItsChildrenAndRestoresTheStack)
{
    auto outer = boost::make_shared<Transform>();
    outer->translation = Translation<float>(Vector<float, 3>(0, 0, -5));
    auto inner = boost::make_shared<Transform>();
    inner->rotation = QuarterAboutZ;
    inner->scale = Scale<float>(2.0f);
    auto probe = boost::make_shared<Probe>();
    inner->addChild(probe);
    outer->addChild(inner);

    boost::shared_ptr<Node> self = outer;
    boost::shared_ptr<render::Renderer> renderer = outer->CreateRenderer(self);
    ASSERT_TRUE(renderer);

    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    M4 start = M4::Identity();
    // Shifts x by 10 in OpenGL only; the view state starts without it. The two recorded matrices
    // must therefore differ by exactly this factor.
    start(0, 3) = 10.0f;
    glLoadMatrixf(start.front());
    ViewState state;
    renderer->renderIn(state);
    M4 after;
    glGetFloatv(GL_MODELVIEW_MATRIX, after.front());
    glPopMatrix();

    ASSERT_EQ(probe->draws, 1);
    ExpectNear(probe->glModelview, start * outer->GetMatrix() * inner->GetMatrix());
    ExpectNear(probe->stateModelview, outer->GetMatrix() * inner->GetMatrix());
    // Tolerance 0: popping brings back the saved matrix itself, whereas multiplying by an inverse
    // would leave rounding errors.
    ExpectNear(after, start, 0);

    // A field changed afterwards shows in the next drawing.
    inner->scale = Scale<float>(1.0f);
    // Runs after the test's own pop, so start is no longer loaded and only the view state's matrix
    // is compared.
    renderer->renderIn(state);
    EXPECT_EQ(probe->draws, 2);
    ExpectNear(probe->stateModelview, outer->GetMatrix() * inner->GetMatrix());
}

} // namespace
