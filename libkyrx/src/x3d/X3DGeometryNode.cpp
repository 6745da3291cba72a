/*
 * Sorts one child element of a geometry into its coordinate or colour slot by name. The caller
 * loops over the children and deals with those answered by false, as X3DIndexedLineSet::Load does.
 */
#include "kyrx/x3d/X3DGeometryNode.h"

#include "kyrx/x3d/X3DColor.h"
#include "kyrx/x3d/X3DCoordinate.h"

namespace kyrx {

bool X3DGeometryNode::LoadCoordinateOrColor(Element child, X3D* model, SFNode& coord, SFNode& color)
{
    if (child.GetPtr()->type() != rapidxml::node_element)
        return false;
    std::string const name = child.Name();
    if (name == "Coordinate")
        coord = SFNode(new X3DCoordinate, child, model);
    else if (name == "Color")
        color = SFNode(new X3DColor, child, model);
    else
        return false;
    return true;
}

} // namespace kyrx
