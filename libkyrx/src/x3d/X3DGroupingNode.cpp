/*
 * Builds and draws an ordered child list. Load and LoadFragment both pass elements to Take, which
 * asks the virtual newNode for a node, so a derived class decides what an element becomes.
 * Elements are taken in document order, so X3DGroup registers an external prototype before later
 * siblings are made. Drawing follows the same order.
 */
#include "kyrx/x3d/X3DGroupingNode.h"

#include "kyrx/glo/Error.h"

namespace kyrx {

X3DGroupingNode::~X3DGroupingNode() = default;

void X3DGroupingNode::Load(Element element, X3D* model)
{
    for (Element child = element.GetFirstNode(); child; child.Next()) {
        if (child.GetPtr()->type() != rapidxml::node_element)
            continue;
        Take(child, model);
    }
    X3DBoundedObject::Load(element, model);
}

// Starts at the given element itself, not at its first child, and appends to the children already
// held; no bounding box is read.
void X3DGroupingNode::LoadFragment(Element element, X3D* model)
{
    for (Element sibling = element; sibling; sibling.Next()) {
        if (sibling.GetPtr()->type() != rapidxml::node_element)
            continue;
        Take(sibling, model);
    }
}

void X3DGroupingNode::Take(Element element, X3D* model)
{
    std::string const name = element.Name();
    SFNode const node = newNode(name, element, model);
    if (node) {
        children.push_back(node);
        return;
    }
    // Declarations are no nodes, a geo-location reads its origin itself, and
    // a prototype instance without a type has said so already.
    if (name != "ExternProtoDeclare" && name != "ProtoDeclare" && name != "GeoOrigin" && name != "ProtoInstance")
        PassOver(element, model);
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
    // No test for empty references is needed here: Take and addChildren keep them out of the list.
    for (SFNode const& child : children) {
        child->renderIn(state);
        glo::Error();
    }
}

} // namespace kyrx
