#ifndef KYRX_X3D_X3DBOX_H
#define KYRX_X3D_X3DBOX_H

#include "kyrx/x3d/X3DGeometryNode.h"

#include "kyrx/math/Vector.h"

namespace kyrx {

/// A Box element centred on the origin ("size", default 2 2 2).
class X3DBox : public X3DGeometryNode {
public:
    X3DBox() : size(2.0f), solid(true) {}
    ~X3DBox() override;

    void Load(Element element, X3D* model) override;
    /// Six quadrilaterals with face normals, each showing the whole texture.
    void renderIn(ViewState const& state) override;

    Vector<float, 3u> const& getSize() const { return size; }
    bool getSolid() const { return solid; }

private:
    Vector<float, 3u> size;
    bool solid;
    Vector<float, 3u> halfSize;
};

} // namespace kyrx

#endif
