#include "x3d/X3DGroupingNode.h"

#include "glo/Error.h"

namespace kyrx {

X3DGroupingNode::~X3DGroupingNode() = default;

void X3DGroupingNode::Load(Element element, X3D* model)
{
    for (Element child = element.GetFirstNode(); child; child.Next()) {
        if (child.GetPtr()->type() != rapidxml::node_element)
            continue;
        SFNode const node = newNode(child.Name(), child, model);
        if (node)
            children.push_back(node);
    }
    X3DBoundedObject::Load(element, model);
}

void X3DGroupingNode::LoadFragment(Element element, X3D* model)
{
    for (Element sibling = element; sibling; sibling.Next()) {
        if (sibling.GetPtr()->type() != rapidxml::node_element)
            continue;
        SFNode const node = newNode(sibling.Name(), sibling, model);
        if (node)
            children.push_back(node);
    }
}

void X3DGroupingNode::Clear() { children.clear(); }

void X3DGroupingNode::addChildren(std::vector<SFNode> const& nodes)
{
    for (SFNode const& node : nodes)
        if (node)
            children.push_back(node);
}

void X3DGroupingNode::renderIn(ViewState const& state)
{
    if (preDraw(state))
        return;
    for (SFNode const& child : children) {
        child->renderIn(state);
        glo::Error();
    }
}

} // namespace kyrx
