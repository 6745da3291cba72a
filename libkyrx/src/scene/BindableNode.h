#ifndef KYRX_SCENE_BINDABLENODE_H
#define KYRX_SCENE_BINDABLENODE_H

#include "kyrx/scene/ChildNode.h"

namespace kyrx {

/// A node that a view binds (viewpoints); it has no renderer.
class BindableNode : public ChildNode {
public:
    BindableNode() = default;
    ~BindableNode() override;
};

} // namespace kyrx

#endif
