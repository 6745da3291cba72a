#ifndef KYRX_X3D_X3DGROUP_H
#define KYRX_X3D_X3DGROUP_H

#include "kyrx/x3d/X3DGroupingNode.h"

namespace kyrx {

/// A Group element, and the root group of a model: takes prototype
/// declarations among its children besides the ordinary nodes.
class X3DGroup : public X3DGroupingNode {
public:
    X3DGroup() = default;
    ~X3DGroup() override;

    SFNode newNode(std::string const& name, Element element, X3D* model) override;
    /// Draws the children inside a matrix push.
    void renderIn(ViewState const& state) override;
};

} // namespace kyrx

#endif
