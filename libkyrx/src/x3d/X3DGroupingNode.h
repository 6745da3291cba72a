#ifndef KYRX_X3D_X3DGROUPINGNODE_H
#define KYRX_X3D_X3DGROUPINGNODE_H

#include "kyrx/x3d/X3DBoundedObject.h"
#include "kyrx/x3d/X3DChildNode.h"

#include <vector>

namespace kyrx {

/// A node with an ordered list of child nodes (never empty references)
/// and a declared bounding box.
class X3DGroupingNode : public X3DChildNode, protected X3DBoundedObject {
public:
    typedef X3DNode::Element Element;

    X3DGroupingNode() = default;
    ~X3DGroupingNode() override;

    /// Offers every child element to newNode and appends what it yields,
    /// then reads the bounding box.
    void Load(Element element, X3D* model) override;
    /// Draws the children in order.
    void renderIn(ViewState const& state) override;
    /// Offers the element and each following sibling to newNode.
    virtual void LoadFragment(Element element, X3D* model);
    virtual void Clear();

    /// Appends the references in order (empty ones are dropped).
    void addChildren(std::vector<SFNode> const& nodes);

    std::vector<SFNode> const& getChildren() const { return children; }
    using X3DBoundedObject::getBBoxCenter;
    using X3DBoundedObject::getBBoxSize;

protected:
    std::vector<SFNode> children;

private:
    /// Appends the node that newNode makes of the element, or reports the
    /// element when it yields none.
    void Take(Element element, X3D* model);
};

} // namespace kyrx

#endif
