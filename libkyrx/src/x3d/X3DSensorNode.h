#ifndef KYRX_X3D_X3DSENSORNODE_H
#define KYRX_X3D_X3DSENSORNODE_H

#include "kyrx/x3d/X3DChildNode.h"

namespace kyrx {

/// Base of the sensor nodes: an "enabled" flag. Sensors draw nothing.
class X3DSensorNode : public X3DChildNode {
public:
    X3DSensorNode() : enabled(true) {}
    ~X3DSensorNode() override;

    void Load(Element element, X3D* model) override;

    bool isEnabled() const { return enabled; }

private:
    bool enabled;
};

} // namespace kyrx

#endif
