#ifndef KYRX_X3D_X3DSHAPENODE_H
#define KYRX_X3D_X3DSHAPENODE_H

#include "kyrx/x3d/X3DBoundedObject.h"
#include "kyrx/x3d/X3DChildNode.h"

namespace kyrx {

/// One appearance with one geometry; the last of each kind among the
/// element's children wins.
class X3DShapeNode : public X3DChildNode, public X3DBoundedObject {
public:
    typedef X3DNode::Element Element;

    X3DShapeNode() = default;
    ~X3DShapeNode() override;

    void Load(Element element, X3D* model) override;
    /// Inside an attribute push: the appearance (or unlit white without
    /// one), then the geometry.
    void renderIn(ViewState const& state) override;

    SFNode const& getAppearance() const { return appearance; }
    SFNode const& getGeometry() const { return geometry; }

private:
    SFNode appearance;
    SFNode geometry;
};

} // namespace kyrx

#endif
