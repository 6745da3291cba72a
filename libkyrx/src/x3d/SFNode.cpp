/*
 * Builds shared node references and, given an element, loads the node through X3DNode::Load.
 */
#include "kyrx/x3d/SFNode.h"

#include "kyrx/x3d/X3DNode.h"

namespace kyrx {

SFNode::SFNode(X3DNode* node) : boost::shared_ptr<X3DNode>(node) {}

SFNode::SFNode(X3DNode* node, Element element, X3D* model) : boost::shared_ptr<X3DNode>(node)
{
    // An empty reference skips the load.
    if (*this)
        X3DNode::Load(element, model, *this);
}

SFNode::SFNode(SFNode const& node, Element element, X3D* model) : boost::shared_ptr<X3DNode>(node)
{
    if (*this)
        X3DNode::Load(element, model, *this);
}

} // namespace kyrx
