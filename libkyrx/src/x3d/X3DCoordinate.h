#ifndef KYRX_X3D_X3DCOORDINATE_H
#define KYRX_X3D_X3DCOORDINATE_H

#include "kyrx/x3d/X3DCoordinateNode.h"

#include "kyrx/math/Vector.h"

#include <vector>

namespace kyrx {

/// A Coordinate element: the points of a geometry ("point"). A USE
/// reference uses the points of its target.
class X3DCoordinate : public X3DCoordinateNode {
public:
    typedef std::vector<Vector<float, 3u>> Points;

    X3DCoordinate() = default;
    ~X3DCoordinate() override;

    void Load(Element element, X3D* model) override;
    /// Vertex and array draw of all points (point sets).
    void renderIn(ViewState const& state) override;
    /// glVertex of point k; nothing for an index outside the list.
    void Draw(int k) override;

    /// A copy of point k; (0, 0, 0) outside the list.
    Vector<float, 3u> getValue(int k) const;
    /// The points in use (the target's for a USE reference).
    Points const& getPoints() const { return Resolved(*this).points; }
    bool contains(int k) const { return k >= 0 && static_cast<std::size_t>(k) < getPoints().size(); }

private:
    Points points;
};

} // namespace kyrx

#endif
