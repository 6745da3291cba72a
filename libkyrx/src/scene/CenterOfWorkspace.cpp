/*
 * Derives the view scale and the far distance from how far the eye is from the centre.
 */
#include "kyrx/scene/CenterOfWorkspace.h"

namespace kyrx {

CenterOfWorkspace::CenterOfWorkspace() : center(0.0f, 0.0f, -0.2f) {}

CenterOfWorkspace::~CenterOfWorkspace() = default;

Scale<float> CenterOfWorkspace::getScale(boost::shared_ptr<ViewpointNode> const& viewpoint) const
{
    return Ratio(norm(GetEye(SixDOF<float>(), 0) - center), viewpoint);
}

// An eye 0.5 from the centre gives 1.0.
float CenterOfWorkspace::GetFar(SixDOF<float> const& offset, int eye) const
{
    return 2.0f * norm(GetEye(offset, eye) - offset.reverse(center));
}

} // namespace kyrx
