#ifndef KYRX_SCENE_GROUPINGNODE_H
#define KYRX_SCENE_GROUPINGNODE_H

#include "kyrx/scene/BoundedObject.h"
#include "kyrx/scene/ChildNode.h"

#include <boost/shared_ptr.hpp>

#include <vector>

namespace kyrx {

/// A node with an ordered list of children, drawn in list order.
class GroupingNode : public ChildNode, public BoundedObject {
public:
    typedef std::vector<boost::shared_ptr<ChildNode>> Children;

    GroupingNode() = default;
    ~GroupingNode() override;

    Children const& children() const { return children_; }

    /// Appends a child (an empty pointer is ignored).
    void addChild(boost::shared_ptr<ChildNode> const& child);

protected:
    Children children_;
};

} // namespace kyrx

#endif
