#ifndef KYRX_X3D_X3DTEXTURECOORDINATE_H
#define KYRX_X3D_X3DTEXTURECOORDINATE_H

#include "kyrx/x3d/X3DTextureCoordinateNode.h"

#include "kyrx/math/Vector.h"

#include <vector>

namespace kyrx {

/// A TextureCoordinate element: (s, t) per vertex ("point").
class X3DTextureCoordinate : public X3DTextureCoordinateNode {
public:
    typedef std::vector<Vector<float, 2u>> Points;

    X3DTextureCoordinate() = default;
    ~X3DTextureCoordinate() override;

    void Load(Element element, X3D* model) override;
    /// glTexCoord of point k; nothing outside the list.
    void Draw(int k) override;

    Points const& getPoints() const { return Resolved(*this).points; }

private:
    Points points;
};

} // namespace kyrx

#endif
