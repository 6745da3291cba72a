/*
 * Follows sizes, events and drawing from a Canvas through its View to the renderers of the view's
 * root nodes. A view gets its extent from a canvas that has a size, so the tests reshape the
 * canvas before they build a Screen or send pointer events that must arrive. A Recorder at the end
 * of the path keeps what got through. The last test draws a real model, reads the pixels back and
 * picks it, which needs a GL context.
 */
#include "kyrx/scene/Canvas.h"
#include "kyrx/scene/CenterOfWorkspace.h"
#include "kyrx/scene/Event.h"
#include "kyrx/scene/Idle.h"
#include "kyrx/scene/Pick.h"
#include "kyrx/scene/PointerButton.h"
#include "kyrx/scene/View.h"
#include "kyrx/scene/ViewState.h"
#include "kyrx/scene/ViewpointNode.h"
#include "kyrx/scene/render/Renderer.h"

#include "kyrx/x3d/X3D.h"

#include "kyrx/testsupport/GLTest.h"

#include <boost/filesystem.hpp>
#include <boost/make_shared.hpp>

#include <fstream>
#include <vector>

namespace {

using namespace kyrx;

/// A renderer that draws nothing and records what reaches it.
class Recorder : public render::Renderer {
public:
    void renderIn(ViewState const& state) override
    {
        ++draws;
        frustumWidth = state.getProjectionMatrix()(0, 0);
    }
    // Copies the events it knows, so they can be checked after the originals are gone. Each type
    // test must come before its cast, since static_cast checks nothing.
    void Handle(ui::Event& event) override
    {
        if (event.IsType<ui::PointerPosition>())
            positions.push_back(static_cast<ui::PointerPosition const&>(event).position);
        if (event.IsType<ui::Pick>())
            picks.push_back(static_cast<ui::Pick const&>(event));
    }
    int draws = 0;
    float frustumWidth = 0;
    std::vector<Point<float>> positions;
    std::vector<ui::Pick> picks;
};

/// A node whose renderer is a Recorder.
class Recorded : public Node {
public:
    // Keeps a second pointer to the renderer it hands out, so a test can read the records later;
    // another call would replace it. The method is const, hence the mutable member.
    boost::shared_ptr<render::Renderer> CreateRenderer(boost::shared_ptr<Node> const&) const override
    {
        made = boost::make_shared<Recorder>();
        return made;
    }
    mutable boost::shared_ptr<Recorder> made;
};

TEST(ViewingFramework, DefaultWorkspaceGivesThePhysicalFrustum)
{
    Canvas canvas;
    boost::shared_ptr<View> const view = boost::make_shared<View>();
    canvas.appendView(view);
    EXPECT_TRUE(view->empty()); // sized only once the canvas has a size
    canvas.OnReshape(1000, 1000);
    ASSERT_FALSE(view->empty());
    Screen const screen(canvas, *view);
    // Half of 1000 pixels at 0.0001917 each is 0.09585, on either side of the centre.
    EXPECT_NEAR(screen.getMin()[0], -0.09585f, 1e-6f);
    EXPECT_NEAR(screen.getMax()[1], 0.09585f, 1e-6f);
    EXPECT_EQ(screen.getPixelCounts(), (Vector<int, 2>(1000, 1000)));

    ViewState const state(screen, boost::shared_ptr<glo::Context>(), "v");
    CenterOfWorkspace workspace;
    Box<float, 3> const frustum = workspace.getFrustum(state);
    EXPECT_NEAR(frustum.getMin()[0], -0.09585f, 1e-6f);
    // The frustum's near rectangle has the size of the screen, so the near plane lies in the
    // screen, 0.5 from the eye.
    EXPECT_NEAR(frustum.getMin()[2], 0.5f, 1e-6f);
    EXPECT_NEAR(frustum.getMax()[0], 0.09585f, 1e-6f);
    EXPECT_NEAR(frustum.getMax()[2], 1.4f, 1e-6f);

    // An eye very close to the screen: the near plane moves out to far / 100000.
    workspace.SetEye(Point<float>(0, 0, 1e-6f), 0);
    Box<float, 3> const deep = workspace.getFrustum(state);
    EXPECT_NEAR(deep.getMin()[2], deep.getMax()[2] / 100000.0f, 1e-9f);
    // Moving the near plane out must keep the field of view, so the rectangle grows by the new
    // near distance over the eye's distance of 1e-6.
    EXPECT_NEAR(deep.getMax()[0] / frustum.getMax()[0], deep.getMax()[2] / (100000.0f * 1e-6f), 1e-2f);

    // The view scale puts the centre of rotation as far as the workspace centre.
    ViewpointNode viewpoint;
    // The default viewpoint stands 10 from its centre of rotation and the workspace centre lies
    // 0.7 from the eye: 0.7 / 10 = 0.07.
    EXPECT_NEAR(CenterOfWorkspace().getScale(boost::make_shared<ViewpointNode>())[0], 0.07f, 1e-6f);
    // This centre coincides with the viewpoint's default position. The distance is then zero, and
    // the scale falls back to 1 instead of dividing by it.
    viewpoint.set_centerOfRotation(Point<float>(0, 0, 10));
    EXPECT_EQ(CenterOfWorkspace().getScale(boost::make_shared<ViewpointNode>(viewpoint))[0], 1.0f);
}

TEST(ViewingFramework, ViewsAreLetterboxedAndDividedByTheirNormalizedViewport)
{
    Canvas canvas;
    canvas.OnReshape(800, 600);
    // With 600 rows the flip is 599 - y, so the first and last rows change places.
    EXPECT_EQ(canvas.flipY(0), 599);
    EXPECT_EQ(canvas.flipY(599), 0);
    struct Case {
        float aspect;
        Box<double, 2> viewport;
        Box<double, 2> expected;
    };
    typedef Vector<double, 2> V;
    // On 800 by 600, aspect 1 leaves a 600 pixel square with 100 free at each side, and aspect 2
    // leaves 800 by 400 with 100 free above and below. Aspect 0 turns letterboxing off, so the
    // view fills its share of the canvas.
    Case const cases[] = {
        {1.0f, Box<double, 2>(V(0, 0), V(1, 1)), Box<double, 2>(V(100, 0), V(700, 600))},
        {2.0f, Box<double, 2>(V(0, 0), V(1, 1)), Box<double, 2>(V(0, 100), V(800, 500))},
        {0.0f, Box<double, 2>(V(0.5, 0), V(1, 0.5)), Box<double, 2>(V(400, 0), V(800, 300))},
    };
    for (Case const& c : cases) {
        boost::shared_ptr<View> const view = boost::make_shared<View>();
        view->setAspect(c.aspect);
        view->setNormalizedViewport(c.viewport);
        // The canvas already has a size, so the view gets its own on joining; aspect and viewport
        // are set before that.
        canvas.appendView(view);
        EXPECT_EQ(view->getMin(), c.expected.getMin()) << c.aspect;
        EXPECT_EQ(view->getMax(), c.expected.getMax()) << c.aspect;
    }
    // A self-centred view measures its screen from its own centre.
    boost::shared_ptr<View> const self = boost::make_shared<View>(true);
    self->setNormalizedViewport(Box<double, 2>(V(0.5, 0), V(1, 0.5)));
    canvas.appendView(self);
    Screen const screen(canvas, *self);
    // The view is 400 by 300 pixels, so its edges lie 200 and 150 from its own centre. Measured
    // from the canvas centre, its left edge would be at 0.
    EXPECT_NEAR(screen.getMin()[0], -200 * 0.0001917f, 1e-6f);
    EXPECT_NEAR(screen.getMax()[1], 150 * 0.0001917f, 1e-6f);
}

TEST(ViewingFramework, ViewsRouteEventsToTheirRenderers)
{
    Canvas canvas;
    boost::shared_ptr<View> const view = boost::make_shared<View>();
    boost::shared_ptr<Recorder> const first = boost::make_shared<Recorder>(), second = boost::make_shared<Recorder>();
    view->addRootNode(boost::make_shared<Node>(), first);
    view->addRootNode(boost::make_shared<Node>(), second);
    // Selection names count up from 0 in the order in which the root nodes are added.
    EXPECT_EQ(first->getSelectionName(), 0u);
    EXPECT_EQ(second->getSelectionName(), 1u);
    canvas.appendView(view);

    // A pointer before the canvas has a size: the empty view cannot place it.
    ui::Event early{ui::PointerPosition(Point<float>(1, 1, 0))};
    EXPECT_THROW(canvas.Propagate(early), kyrx::Exception);

    canvas.OnReshape(200, 100);
    ui::Event moved{ui::PointerPosition(Point<float>(150, 25, 7))};
    canvas.Propagate(moved);
    EXPECT_EQ(moved.GetConsumer(), view);
    ASSERT_EQ(first->positions.size(), 1u);
    // Renderers get the position scaled to -1..1 over the view: 2 * 150 / 200 - 1 = 0.5 and 2 * 25
    // / 100 - 1 = -0.5. The third coordinate passes unchanged, and the view itself keeps the pixel
    // position.
    EXPECT_EQ(first->positions[0], Point<float>(0.5f, -0.5f, 7));
    EXPECT_EQ(second->positions.size(), 1u);
    EXPECT_EQ(view->getPointer().position, Point<float>(150, 25, 7));

    ui::Event release{ui::PointerButton(1, ui::PointerButton::Release)};
    canvas.Propagate(release);
    EXPECT_FALSE(view->isPickPending());
    // Neither a release nor a press of button 3 starts a pick; a press of button 2 does.
    ui::Event press{ui::PointerButton(3, ui::PointerButton::Press)};
    canvas.Propagate(press);
    EXPECT_FALSE(view->isPickPending());
    ui::Event pick{ui::PointerButton(2, ui::PointerButton::Press)};
    canvas.Propagate(pick);
    EXPECT_TRUE(view->isPickPending());
    // The press only marks the pick as pending, so it asks for the redisplay that will carry it
    // out.
    EXPECT_TRUE(pick.NeedRedisplay());

    // Idle ticks ask for a redisplay once per viewpoint change.
    auto tick = [&]() {
        // Each tick needs a new event, or a request left by an earlier one would be counted again.
        ui::Event idle{ui::Idle()};
        canvas.Propagate(idle);
        return idle.NeedRedisplay();
    };
    EXPECT_FALSE(tick());
    boost::shared_ptr<ViewpointNode> const viewpoint = boost::make_shared<ViewpointNode>();
    view->bindViewpoint(viewpoint);
    EXPECT_TRUE(tick());
    EXPECT_FALSE(tick());
    // Changing the bound viewpoint in place counts like binding another one, and again just once.
    viewpoint->set_position(Point<double>(0, 0, 20));
    EXPECT_TRUE(tick());
    EXPECT_FALSE(tick());
}

class ViewingFrameworkDrawTest : public test::GLTest {
protected:
    // Reads the 256 by 256 picture as tightly packed RGB, bottom row first, then restores GL's
    // default pack alignment of 4.
    std::vector<unsigned char> Read()
    {
        std::vector<unsigned char> rgb(3 * 256 * 256);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, 256, 256, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        return rgb;
    }
    // Counts y from the bottom row, as Read delivers it. The index is not checked, so x and y must
    // lie in 0..255.
    static bool Red(std::vector<unsigned char> const& rgb, int x, int y)
    {
        unsigned char const* p = &rgb[3 * (y * 256 + x)];
        return p[0] > 200 && p[1] < 50 && p[2] < 50;
    }
};

TEST_F(ViewingFrameworkDrawTest, ACanvasDrawsAndPicksAModelSeenFromItsViewpoint)
{
    boost::filesystem::path const file =
        boost::filesystem::temp_directory_path() / boost::filesystem::unique_path("kyrx-view-%%%%%%.x3d");
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before Load opens it. A black diffuse and a red emissive colour make the box red whatever
    // the lighting.
    std::ofstream(file.string()) << "<X3D><Scene><Shape><Appearance><Material diffuseColor='0 0 0'"
                                    " emissiveColor='1 0 0'/></Appearance><Box size='0.5 0.5 0.5'/>"
                                    "</Shape></Scene></X3D>";
    boost::shared_ptr<X3D> const model = X3D::New();
    ASSERT_TRUE(model->Load(file));
    boost::filesystem::remove(file);

    Canvas canvas;
    canvas.SetDefaultContext();
    boost::shared_ptr<View> const view = boost::make_shared<View>();
    view->bindViewpoint(boost::make_shared<ViewpointNode>());
    boost::shared_ptr<Recorded> const recorded = boost::make_shared<Recorded>();
    // The model serves as its own renderer, while the other node gets one from CreateRenderer.
    // This order gives the model the name 0 and the recorder 1.
    view->addRootNode(model);
    view->addRootNode(recorded);
    canvas.appendView(view);
    glClearColor(0, 0, 0, 1);
    glMatrixMode(GL_PROJECTION);
    // Both matrix stacks are saved here and popped at the end of the test, so what drawing loads
    // does not outlast it.
    glPushMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    canvas.OnReshape(256, 256); // draws at once
    ASSERT_EQ(view->getRenderers().size(), 2u);
    EXPECT_EQ(view->getRenderers().at(model), model);
    EXPECT_EQ(model->getSelectionName(), 0u);
    ASSERT_TRUE(recorded->made);
    EXPECT_EQ(recorded->made->getSelectionName(), 1u);
    EXPECT_EQ(recorded->made->draws, 1);

    // The scale (0.07) puts the box's centre 0.7 in front of the eye; its
    // front face, 0.25 * 0.07 nearer, reaches 0.0175 * 0.5 / 0.6825 from
    // the centre of the screen at 0.5: about 66.9 of the 128 pixels from
    // the centre to an edge.
    std::vector<unsigned char> const picture = Read();
    int red = 0;
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
            red += Red(picture, x, y);
    double const half = 0.25 * 0.07 * 0.5 / (0.7 - 0.25 * 0.07) / (128 * 0.0001917) * 128;
    // About 17890 pixels are expected. The tolerance is the square's perimeter, 8 * half, plus 8,
    // which allows an error of about one pixel along each edge.
    EXPECT_NEAR(red, 4 * half * half, 4 * half * 2 + 8);
    EXPECT_TRUE(Red(picture, 128, 128));
    // 62 pixels out is within the 66.9 even at a corner, and 70 is beyond it.
    EXPECT_TRUE(Red(picture, 128 + 62, 128 - 62));
    EXPECT_FALSE(Red(picture, 128 + 70, 128));
    EXPECT_FALSE(Red(picture, 128, 128 - 70));

    // A press over the box picks it (name 0); one beside it picks nothing.
    auto pickAt = [&](float x, float y) {
        ui::Event moved{ui::PointerPosition(Point<float>(x, y, 0))};
        canvas.Propagate(moved);
        ui::Event press{ui::PointerButton(1, ui::PointerButton::Press)};
        canvas.Propagate(press);
        canvas.OnDisplay();
    };
    pickAt(128, 128);
    ASSERT_EQ(recorded->made->picks.size(), 1u);
    // This refers into the vector, which the next pick may reallocate, so it must not be used
    // after another pickAt.
    ui::Pick const& hit = recorded->made->picks[0];
    EXPECT_EQ(hit.button, 1);
    ASSERT_EQ(hit.selections.size(), 1u);
    EXPECT_EQ(hit.selections.begin()->second.GetNames(), std::vector<unsigned>{0u});
    pickAt(20, 20);
    // A miss still delivers a Pick, with no selections, so the count rises.
    ASSERT_EQ(recorded->made->picks.size(), 2u);
    EXPECT_TRUE(recorded->made->picks[1].selections.empty());
    pickAt(300, 20); // outside the view: no pick, and none pending
    EXPECT_EQ(recorded->made->picks.size(), 2u);
    EXPECT_FALSE(view->isPickPending());
    EXPECT_TRUE(Red(Read(), 128, 128)); // the last pass drew the picture again

    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

} // namespace
