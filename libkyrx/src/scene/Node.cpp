#include "scene/Node.h"
#include "scene/BoundedObject.h"
#include "scene/ChildNode.h"
#include "scene/GroupingNode.h"
#include "scene/Scene.h"
#include "scene/render/Renderer.h"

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
    if (child)
        children_.push_back(child);
}

Scene::~Scene() = default;

render::Renderer::~Renderer() = default;

} // namespace kyrx
