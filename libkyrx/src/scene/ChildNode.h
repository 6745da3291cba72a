#ifndef KYRX_SCENE_CHILDNODE_H
#define KYRX_SCENE_CHILDNODE_H

#include "kyrx/scene/Node.h"

namespace kyrx {

/// A node that may stand among the children of a grouping node.
class ChildNode : public Node {
public:
    ChildNode() = default;
    ~ChildNode() override;
};

} // namespace kyrx

#endif
