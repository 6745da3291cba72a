#ifndef KYRX_X3D_X3DPOINTSET_H
#define KYRX_X3D_X3DPOINTSET_H

#include "kyrx/x3d/X3DGeometryNode.h"

#include "kyrx/Reporting.h"

namespace kyrx {

/// A PointSet element: its points drawn unlit and untextured with one
/// array draw, point i in colour i. A colour list shorter than the points
/// is not used (one message per node).
class X3DPointSet : public X3DGeometryNode {
public:
    X3DPointSet() = default;
    ~X3DPointSet() override;

    void Load(Element element, X3D* model) override;
    void renderIn(ViewState const& state) override;

    SFNode const& getColor() const { return color; }
    SFNode const& getCoord() const { return coord; }

private:
    SFNode color;
    SFNode coord;
    ReportOnce skipped;
};

} // namespace kyrx

#endif
