#ifndef KYRX_X3D_X3DCYLINDER_H
#define KYRX_X3D_X3DCYLINDER_H

#include "kyrx/x3d/X3DGeometryNode.h"

namespace kyrx {

/// A Cylinder element about the y axis: top and bottom caps of 20 points
/// and a side of 21 vertex pairs.
class X3DCylinder : public X3DGeometryNode {
public:
    X3DCylinder() : bottom(true), height(2.0f), radius(1.0f), side(true), solid(true), top(true) {}
    ~X3DCylinder() override;

    void Load(Element element, X3D* model) override;
    void renderIn(ViewState const& state) override;

    bool getBottom() const { return bottom; }
    float getHeight() const { return height; }
    float getRadius() const { return radius; }
    bool getSide() const { return side; }
    bool getSolid() const { return solid; }
    bool getTop() const { return top; }

    /// The angle parameter's steps of the rims: counting up from 0 while
    /// t <= limit, or down from 2 while t >= 0, in float steps of 0.1; each
    /// step gives (t, angle).
    static void Steps(bool up, float limit, void (*each)(float t, float angle, void* data), void* data);

private:
    bool bottom;
    float height;
    float radius;
    bool side;
    bool solid;
    bool top;
};

} // namespace kyrx

#endif
