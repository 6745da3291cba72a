/*
 * Gives the scene's base classes their out-of-line destructors and plain defaults: a node offers
 * no renderer, and a group appends children.
 */
#include "kyrx/scene/Node.h"
#include "kyrx/scene/BoundedObject.h"
#include "kyrx/scene/ChildNode.h"
#include "kyrx/scene/GroupingNode.h"
#include "kyrx/scene/Scene.h"
#include "kyrx/scene/render/Renderer.h"

namespace kyrx {

Node::~Node() = default;

boost::shared_ptr<render::Renderer> Node::CreateRenderer(boost::shared_ptr<Node> const&) const
{
    return boost::shared_ptr<render::Renderer>();
}

ChildNode::~ChildNode() = default;

BoundedObject::~BoundedObject() = default;

GroupingNode::~GroupingNode() = default;

void GroupingNode::addChild(boost::shared_ptr<ChildNode> const& child)
{
    // Duplicates are not filtered: a child added twice is listed twice.
    if (child)
        children_.push_back(child);
}

Scene::~Scene() = default;

render::Renderer::~Renderer() = default;

} // namespace kyrx
