#ifndef KYRX_X3D_X3DINDEXEDLINESET_H
#define KYRX_X3D_X3DINDEXEDLINESET_H

#include "kyrx/x3d/X3DGeometryNode.h"

#include "kyrx/Reporting.h"

#include <vector>

namespace kyrx {

/// An IndexedLineSet element: line strips of the coordinate index list
/// (each ended by -1), coloured per vertex or per line. Coordinate indices
/// that name no point are skipped (one message per node).
class X3DIndexedLineSet : public X3DGeometryNode {
public:
    X3DIndexedLineSet() : colorPerVertex(true) {}
    ~X3DIndexedLineSet() override;

    void Load(Element element, X3D* model) override;
    void renderIn(ViewState const& state) override;

    SFNode const& getColor() const { return color; }
    SFNode const& getCoord() const { return coord; }
    std::vector<int> const& getColorIndex() const { return colorIndex; }
    bool getColorPerVertex() const { return colorPerVertex; }
    std::vector<int> const& getCoordIndex() const { return coordIndex; }

private:
    SFNode color;
    SFNode coord;
    std::vector<int> colorIndex;
    bool colorPerVertex;
    std::vector<int> coordIndex;
    ReportOnce skipped;
};

} // namespace kyrx

#endif
