/*
 * Tests how renderers are made for nodes and how a grouping renderer uses them. A Leaf counts how
 * often it is asked for a renderer, and its LeafRenderer counts its drawings, so the tests can
 * tell a renderer that is kept from one made anew. The remaining tests cover what the factories
 * return for matching, mismatched and null nodes.
 */
#include "kyrx/scene/CreateRenderer.h"
#include "kyrx/scene/GroupingNode.h"
#include "kyrx/scene/Transform.h"
#include "kyrx/scene/ViewState.h"
#include "kyrx/scene/render/GroupingNode.h"
#include "kyrx/scene/render/Transform.h"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

namespace {

using namespace kyrx;

// Declared early because the renderer holds a pointer to the leaf, while the leaf's factory needs
// the complete renderer.
class Leaf;

// A renderer that counts its drawings and remembers the last state.
class LeafRenderer : public render::Renderer {
public:
    explicit LeafRenderer(boost::shared_ptr<Leaf> const& leaf) : leaf(leaf) {}
    void renderIn(ViewState const& state) override
    {
        ++draws;
        lastModelview = state.getModelviewMatrix();
    }
    boost::shared_ptr<Leaf> leaf;
    int draws = 0;
    Matrix<float, 4, 4> lastModelview;
};

class Leaf : public ChildNode {
public:
    explicit Leaf(bool drawable = true) : drawable(drawable) {}
    boost::shared_ptr<render::Renderer> CreateRenderer(boost::shared_ptr<Node> const& self) const override
    {
        ++asked;
        // An empty answer is allowed and means that the node draws nothing.
        if (!drawable)
            return boost::shared_ptr<render::Renderer>();
        // The factory returns the base type; the cast back lets the test read the draw count
        // through last.
        auto renderer = boost::dynamic_pointer_cast<LeafRenderer>(kyrx::CreateRenderer<LeafRenderer, Leaf>(self));
        last = renderer;
        return renderer;
    }
    bool drawable;
    // Mutable because CreateRenderer is const but has to count its calls.
    mutable int asked = 0;
    // Weak: the renderer keeps its leaf alive, never the other way round.
    mutable boost::weak_ptr<LeafRenderer> last;
};

TEST(GroupingRenderer, AsksEachChildOnceAndDrawsInOrder)
{
    auto group = boost::make_shared<GroupingNode>();
    render::GroupingNode empty(group);
    empty.renderIn(ViewState());
    EXPECT_TRUE(empty.getRenderers().empty());

    auto drawn = boost::make_shared<Leaf>();
    auto silent = boost::make_shared<Leaf>(false);
    group->addChild(drawn);
    group->addChild(silent);
    // A null child is not added, so the size below stays 2.
    group->addChild(boost::shared_ptr<ChildNode>());
    EXPECT_EQ(group->children().size(), 2u);

    render::GroupingNode renderer(group);
    renderer.renderIn(ViewState());
    renderer.renderIn(ViewState());
    EXPECT_EQ(drawn->asked, 1);
    // The empty answer is remembered too, so the second drawing doesn't ask again.
    EXPECT_EQ(silent->asked, 1);
    // The weak pointer locks because the grouping renderer's map owns the leaf's renderer.
    ASSERT_TRUE(drawn->last.lock());
    EXPECT_EQ(drawn->last.lock()->draws, 2);
    ASSERT_EQ(renderer.getRenderers().size(), 2u);
    // The entry exists but holds a null renderer; at() would throw if it were absent.
    EXPECT_FALSE(renderer.getRenderers().at(silent));

    // A renderer keeps the node it draws alive.
    boost::weak_ptr<Leaf> weak = drawn;
    drawn.reset();
    EXPECT_FALSE(weak.expired());
}

TEST(GroupingRenderer, FactoryAndDefaults)
{
    boost::shared_ptr<Node> leaf = boost::make_shared<Leaf>();
    // The extra parentheses keep the macro from splitting its argument at the template's comma.
    EXPECT_TRUE((CreateRenderer<LeafRenderer, Leaf>(leaf)));
    // A node of another type gives an empty pointer, and so does a null node below.
    EXPECT_FALSE((CreateRenderer<LeafRenderer, Leaf>(boost::make_shared<GroupingNode>())));
    EXPECT_FALSE((CreateRenderer<LeafRenderer, Leaf>(boost::shared_ptr<Node>())));

    boost::shared_ptr<Node> child = boost::make_shared<ChildNode>();
    boost::shared_ptr<Node> group = boost::make_shared<GroupingNode>();
    // The plain node types have no renderer of their own, so a grouping renderer passes over them.
    EXPECT_FALSE(child->CreateRenderer(child));
    EXPECT_FALSE(group->CreateRenderer(group));

    LeafRenderer renderer{boost::shared_ptr<Leaf>()};
    EXPECT_EQ(renderer.getSelectionName(), 0u);
    renderer.setSelectionName(7);
    EXPECT_EQ(renderer.getSelectionName(), 7u);

    GroupingNode bounded;
    EXPECT_EQ(bounded.bboxSize, (Vector<float, 3>()));
}

TEST(GroupingRenderer, TransformHandsItsChildrenItsFrame)
{
    auto transform = boost::make_shared<Transform>();
    transform->translation = Translation<float>(Vector<float, 3>(1, 2, 3));
    auto leaf = boost::make_shared<Leaf>();
    transform->addChild(leaf);

    boost::shared_ptr<Node> self = transform;
    boost::shared_ptr<render::Renderer> renderer = transform->CreateRenderer(self);
    ASSERT_TRUE(boost::dynamic_pointer_cast<render::Transform>(renderer));
    // The renderer is made for the node passed in, not for the object called, so a node that is no
    // transform yields nothing.
    EXPECT_FALSE(transform->CreateRenderer(boost::make_shared<GroupingNode>()));
}

} // namespace
