#ifndef KYRX_X3D_X3DGEOMETRYNODE_H
#define KYRX_X3D_X3DGEOMETRYNODE_H

#include "kyrx/x3d/X3DChildNode.h"

namespace kyrx {

/// Base of every geometry node.
class X3DGeometryNode : public X3DChildNode {
protected:
    /// Loads a "Coordinate" or "Color" child element into its slot (the
    /// last of each kind wins); false for any other element.
    static bool LoadCoordinateOrColor(Element child, X3D* model, SFNode& coord, SFNode& color);
};

} // namespace kyrx

#endif
