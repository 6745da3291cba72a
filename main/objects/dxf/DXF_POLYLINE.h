#ifndef KYRX_OBJECTS_DXF_DXF_POLYLINE_H
#define KYRX_OBJECTS_DXF_DXF_POLYLINE_H

#include "objects/dxf/DXF_entity.h"

/// A POLYLINE with its VERTEX records: drawn when it is a 3-D polygon mesh
/// (flag 16: meshM rows of meshN vertices, closed in M by flag 1 and in N
/// by flag 32) or a polyface mesh (flag 64: meshM points, then faces that
/// name three or four of them), as lit two-sided polygons with computed
/// normals, compiled on the first draw into a display list that later draws
/// call. Other polylines are read and not drawn (one warning per run).
class DXF_POLYLINE : public DXF_entity {
public:
    ~DXF_POLYLINE() override;

    int readFrom(std::FILE* file) override;
    void Draw(float detail, const DrawContext& context) override;

    int getFlags() const { return flags; }
    int getMeshM() const { return meshM; }
    int getMeshN() const { return meshN; }
    const std::vector<kyrx::Vector<float, 3>>& getNormals() const { return normals; }
    /// Whether the mesh's counts and indices fit its vertices.
    bool isDrawable() const;
    /// The vertices of the mesh's strips or faces; none when not drawn.
    std::uint64_t drawnVertices() const override;
    /// Computes the normals and issues the mesh's OpenGL calls.
    void emitMesh();

    static bool& warn;

private:
    void computeMeshNormals();
    void computeFaceNormals();
    const kyrx::Point<float>& P(int row, int column) const;

    int flags = 0;
    int meshM = 0;
    int meshN = 0;
    std::vector<kyrx::Vector<float, 3>> normals;
    bool needsCompile = true;
    unsigned displayList = 0;
};

#endif
