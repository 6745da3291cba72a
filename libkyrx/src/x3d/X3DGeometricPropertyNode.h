#ifndef KYRX_X3D_X3DGEOMETRICPROPERTYNODE_H
#define KYRX_X3D_X3DGEOMETRICPROPERTYNODE_H

#include "kyrx/x3d/X3DNode.h"

namespace kyrx {

/// Base of the nodes that hold per-vertex lists.
class X3DGeometricPropertyNode : public X3DNode {
public:
    void Draw(int) override {}

protected:
    /// The node whose list is used: the USE target when it is of the same
    /// kind, else this node.
    template <class N>
    N const& Resolved(N const& self) const
    {
        N const* const target = dynamic_cast<N const*>(useTarget.get());
        return target ? *target : self;
    }
};

} // namespace kyrx

#endif
