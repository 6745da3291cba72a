#ifndef KYRX_X3D_X3DINDEXEDFACESET_H
#define KYRX_X3D_X3DINDEXEDFACESET_H

#include "kyrx/x3d/X3DComposedGeometryNode.h"

#include <vector>

namespace kyrx {

/// An IndexedFaceSet element: faces of the coordinate index list (each
/// ended by -1), with colours, normals and texture coordinates per vertex
/// or per face. Without a Normal node, face normals are generated and
/// smoothed across edges below the crease angle. Each face is one OpenGL
/// polygon, or, when "convex" is false, the triangles that GLU's
/// tessellator cuts it into. Indices that name no entry of their list are
/// skipped (one message per node).
class X3DIndexedFaceSet : public X3DComposedGeometryNode {
public:
    X3DIndexedFaceSet();
    ~X3DIndexedFaceSet() override;

    void Load(Element element, X3D* model) override;
    void renderIn(ViewState const& state) override;
    /// One normal per face, on the side from which its points turn
    /// counter-clockwise, or clockwise when "ccw" is false: from its first
    /// three points that span a triangle, or, when "convex" is false, from
    /// all its edges. A face without three non-collinear points gets
    /// (0, 0, 1).
    void GenerateNormals() override;

    std::vector<int> const& getColorIndex() const { return colorIndex; }
    std::vector<int> const& getCoordIndex() const { return coordIndex; }
    float getCreaseAngle() const { return creaseAngle; }
    bool getConvex() const { return convex; }
    std::vector<int> const& getNormalIndex() const { return normalIndex; }
    std::vector<int> const& getTexCoordIndex() const { return texCoordIndex; }

private:
    std::vector<int> colorIndex;
    std::vector<int> coordIndex;
    /// False when the faces may be concave: they are cut into triangles.
    bool convex;
    float creaseAngle;
    std::vector<int> normalIndex;
    std::vector<int> texCoordIndex;
    X3D* model;
};

} // namespace kyrx

#endif
