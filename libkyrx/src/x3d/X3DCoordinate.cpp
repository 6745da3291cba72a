/*
 * Supplies the points of a geometry, either all at once as an array draw or one by one by index.
 * Access by index goes through getPoints and so follows a USE reference.
 */
#include "kyrx/x3d/X3DCoordinate.h"

#include "kyrx/glo/Immediate.h"

namespace kyrx {

X3DCoordinate::~X3DCoordinate() = default;

void X3DCoordinate::Load(Element element, X3D* model)
{
    LoadArray(element, "point", points);
    X3DNode::Load(element, model);
}

void X3DCoordinate::renderIn(ViewState const& state)
{
    if (preDraw(state))
        return;
    glVertexPointer(3, GL_FLOAT, 0, points.empty() ? nullptr : points.front().front());
    glEnableClientState(GL_VERTEX_ARRAY);
    // Reads the enabled arrays at once, so a colour array for these points must be set up before
    // this call.
    glDrawArrays(GL_POINTS, 0, static_cast<GLsizei>(points.size()));
}

void X3DCoordinate::Draw(int k)
{
    if (contains(k))
        glo::Vertex(getPoints()[static_cast<std::size_t>(k)]);
}

Vector<float, 3u> X3DCoordinate::getValue(int k) const
{
    return contains(k) ? getPoints()[static_cast<std::size_t>(k)] : Vector<float, 3u>();
}

} // namespace kyrx
