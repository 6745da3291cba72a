#ifndef KYRX_X3D_X3DSPHERE_H
#define KYRX_X3D_X3DSPHERE_H

#include "kyrx/x3d/X3DGeometryNode.h"

namespace kyrx {

/// A Sphere element: 72 triangle strips of 5 degrees from pole to pole.
class X3DSphere : public X3DGeometryNode {
public:
    X3DSphere() : radius(1.0f), solid(true) {}
    ~X3DSphere() override;

    void Load(Element element, X3D* model) override;
    void renderIn(ViewState const& state) override;

    float getRadius() const { return radius; }
    bool getSolid() const { return solid; }

private:
    float radius;
    bool solid;
};

} // namespace kyrx

#endif
