#ifndef KYRX_X3D_X3DCONE_H
#define KYRX_X3D_X3DCONE_H

#include "kyrx/x3d/X3DGeometryNode.h"

namespace kyrx {

/// A Cone element about the y axis, apex up: a bottom cap of 20 points
/// and a side of 21 apex-rim pairs.
class X3DCone : public X3DGeometryNode {
public:
    X3DCone() : bottom(true), height(2.0f), bottomRadius(1.0f), side(true), solid(true) {}
    ~X3DCone() override;

    void Load(Element element, X3D* model) override;
    void renderIn(ViewState const& state) override;

    bool getBottom() const { return bottom; }
    float getHeight() const { return height; }
    float getBottomRadius() const { return bottomRadius; }
    bool getSide() const { return side; }
    bool getSolid() const { return solid; }

private:
    bool bottom;
    float height;
    float bottomRadius;
    bool side;
    bool solid;
};

} // namespace kyrx

#endif
