#ifndef KYRX_SCENE_CENTEROFWORKSPACE_H
#define KYRX_SCENE_CENTEROFWORKSPACE_H

#include "kyrx/scene/Workspace.h"

namespace kyrx {

/// A workspace with a centre (behind the screen by default) that the view
/// scale puts the viewpoint's centre of rotation at; the far plane lies
/// twice the eye-to-centre distance away.
class CenterOfWorkspace : public Workspace {
public:
    CenterOfWorkspace();
    ~CenterOfWorkspace() override;

    Scale<float> getScale(boost::shared_ptr<ViewpointNode> const& viewpoint) const override;
    float GetFar(SixDOF<float> const& offset, int eye) const override;

    Point<float> const& GetCow() const { return center; }

private:
    Point<float> center;
};

} // namespace kyrx

#endif
