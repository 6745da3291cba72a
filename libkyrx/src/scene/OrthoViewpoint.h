#ifndef KYRX_SCENE_ORTHOVIEWPOINT_H
#define KYRX_SCENE_ORTHOVIEWPOINT_H

#include "kyrx/scene/ViewpointNode.h"

namespace kyrx {

/// A viewpoint whose view is drawn with an orthographic projection.
class OrthoViewpoint : public ViewpointNode {
public:
    OrthoViewpoint() = default;
    ~OrthoViewpoint() override;
};

} // namespace kyrx

#endif
