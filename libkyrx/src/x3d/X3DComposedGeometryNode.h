#ifndef KYRX_X3D_X3DCOMPOSEDGEOMETRYNODE_H
#define KYRX_X3D_X3DCOMPOSEDGEOMETRYNODE_H

#include "kyrx/x3d/X3DGeometryNode.h"

#include "kyrx/math/Vector.h"

#include "kyrx/Reporting.h"

#include <vector>

namespace kyrx {

class X3DColor;
class X3DCoordinate;
class X3DNormal;

/// A geometry built from Coordinate, Color, Normal and TextureCoordinate
/// children, with the ccw, colorPerVertex, normalPerVertex and solid flags.
class X3DComposedGeometryNode : public X3DGeometryNode {
public:
    typedef std::vector<Vector<float, 3u>> Normals;

    X3DComposedGeometryNode();
    ~X3DComposedGeometryNode() override;

    void Load(Element element, X3D* model) override;
    void renderIn(ViewState const& state) override;
    /// Vertex `index` through the coordinate node.
    void Draw(int index) override;
    /// Appends one normal per face to the generated normals.
    virtual void GenerateNormals() = 0;

    /// The normal node's vector k, or without a normal node generated normal k.
    void ApplyNormal(int k);
    void ApplyColor(int k);
    void ApplyTexCoord(int k);
    /// A line from the coordinate's point to that point plus normal vector
    /// normalIndex (both nodes needed).
    void DrawNormal(int coordinateIndex, int normalIndex);

    SFNode const& getColor() const { return color; }
    SFNode const& getCoord() const { return coord; }
    SFNode const& getNormal() const { return normal; }
    SFNode const& getTexCoord() const { return texCoord; }
    bool getCCW() const { return ccw; }
    bool getColorPerVertex() const { return colorPerVertex; }
    bool getNormalPerVertex() const { return normalPerVertex; }
    bool getSolid() const { return solid; }
    Normals const& getGeneratedNormals() const { return generatedNormals; }

protected:
    X3DCoordinate* coordinates() const;
    X3DColor* colors() const;
    X3DNormal* normals() const;
    /// Reports skipped data once for this node.
    void Skipped(char const* what);

    SFNode color;
    SFNode coord;
    SFNode normal;
    SFNode texCoord;
    bool ccw;
    bool colorPerVertex;
    bool normalPerVertex;
    bool solid;
    Normals generatedNormals;

private:
    ReportOnce skipped;
};

} // namespace kyrx

#endif
