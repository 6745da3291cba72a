#ifndef KYRX_X3D_X3DTRANSFORM_H
#define KYRX_X3D_X3DTRANSFORM_H

#include "kyrx/x3d/X3DGroupingNode.h"

#include "kyrx/scene/Transform.h"

namespace kyrx {

/// A Transform element: its children drawn under center, rotation,
/// scale, scaleOrientation and translation; a rotation about an axis of
/// length 0 turns nothing.
class X3DTransform : public X3DGroupingNode, private kyrx::Transform {
public:
    X3DTransform() = default;
    ~X3DTransform() override;

    void Load(Element element, X3D* model) override;
    void renderIn(ViewState const& state) override;

    /// The five parts of the transformation.
    kyrx::Transform const& getTransform() const { return *this; }
    using kyrx::Transform::GetMatrix;
    std::vector<SFNode> const& getChildren() const { return X3DGroupingNode::children; }
};

} // namespace kyrx

#endif
