#ifndef KYRX_X3D_X3DAPPEARANCE_H
#define KYRX_X3D_X3DAPPEARANCE_H

#include "kyrx/x3d/X3DAppearanceNode.h"

namespace kyrx {

/// An Appearance element: line properties, material and texture, the last
/// of each kind among its children.
class X3DAppearance : public X3DAppearanceNode {
public:
    X3DAppearance() = default;
    ~X3DAppearance() override;

    void Load(Element element, X3D* model) override;
    void renderIn(ViewState const& state) override;

    SFNode const& getLineProperties() const { return lineProperties; }
    SFNode const& getMaterial() const { return material; }
    SFNode const& getTexture() const { return texture; }

private:
    SFNode lineProperties;
    SFNode material;
    SFNode texture;
};

} // namespace kyrx

#endif
