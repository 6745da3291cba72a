/*
 * Derives the view frustum and the view scale from where the eye sits relative to the screen.
 * setView passes getFrustum's box to the state's projection, while getScale sets the eye's
 * distance against the viewpoint's through Ratio. Both work with eye 0.
 */
#include "kyrx/scene/Workspace.h"

#include "kyrx/scene/ViewState.h"
#include "kyrx/scene/ViewpointNode.h"

namespace kyrx {

Scale<float> Workspace::Ratio(float a, boost::shared_ptr<ViewpointNode> const& viewpoint)
{
    if (!viewpoint)
        return Scale<float>();
    Vector<float, 3> const position(viewpoint->get_position());
    float const distance = norm(position - viewpoint->get_centerOfRotation());
    // Written as a negation so that a NaN distance also gives the unit scale.
    if (!(distance > 0.0f))
        return Scale<float>();
    return Scale<float>(a / distance);
}

Workspace::Workspace() : eyes(1, Point<float>(0.0f, 0.0f, 0.5f)) {}

Workspace::~Workspace() = default;

Point<float> Workspace::GetEye(SixDOF<float> const& offset, int eye) const
{
    // A negative index becomes a huge unsigned one, so at() throws for it as well.
    return offset.reverse(eyes.at(static_cast<std::size_t>(eye)));
}

void Workspace::SetEye(Point<float> const& position, int eye)
{
    eyes.at(static_cast<std::size_t>(eye)) = position;
}

float Workspace::GetNear(SixDOF<float> const& offset, int eye) const { return GetEye(offset, eye)[2]; }

Scale<float> Workspace::getScale(boost::shared_ptr<ViewpointNode> const& viewpoint) const
{
    return Ratio(norm(GetEye(SixDOF<float>(), 0)), viewpoint);
}

Box<float, 3u> Workspace::getFrustum(ViewState const& state) const
{
    Screen const& screen = state.getScreen();
    SixDOF<float> const& off = screen.getOffset();
    float const n = GetNear(off, 0);
    float const f = GetFar(off, 0);
    float k = 1.0f;
    // Limits far/near to 100000. With n = 0.5 and f = 100000 the ratio is 200000, so k = 2 and the
    // near plane moves to 1. The edges grow by the same k, which keeps the viewing angles.
    if (f / n > 100000.0f)
        k = f / (n * 100000.0f);
    Point<float> const e = GetEye(off, 0);
    Box<float, 2u> const& extent = state.isPicking() ? screen.getPickBox() : static_cast<Box<float, 2u> const&>(screen);
    return Box<float, 3u>(Vector<float, 3>((extent.getMin()[0] - e[0]) * k, (extent.getMin()[1] - e[1]) * k, n * k),
                          Vector<float, 3>((extent.getMax()[0] - e[0]) * k, (extent.getMax()[1] - e[1]) * k, f));
}

void Workspace::setView(ViewState& state) const { state.setProjection(getFrustum(state)); }

} // namespace kyrx
