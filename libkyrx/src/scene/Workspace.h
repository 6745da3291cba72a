#ifndef KYRX_SCENE_WORKSPACE_H
#define KYRX_SCENE_WORKSPACE_H

#include "kyrx/math/Box.h"
#include "kyrx/math/Point.h"
#include "kyrx/math/Scale.h"
#include "kyrx/math/SixDOF.h"

#include <boost/shared_ptr.hpp>

#include <vector>

namespace kyrx {

class ViewState;
class ViewpointNode;

/// Where the viewer's eyes sit in front of the physical screen. The frame
/// is the one in which the canvas's offset places the screen (with the
/// identity pose: x to the right, y up, z out of the screen towards the
/// viewer); lengths are in the canvas's physical unit. The frustum of a
/// view has the screen as its near plane and the eye as its centre.
class Workspace {
public:
    Workspace();

    /// The frustum box (left, bottom, near) to (right, top, far) for the
    /// state's screen, or for its pick box when picking.
    virtual Box<float, 3u> getFrustum(ViewState const& state) const;
    virtual ~Workspace();
    /// The uniform view scale for a viewpoint: the eye's distance from the
    /// screen origin over the viewpoint's distance to its centre of
    /// rotation (1 when that distance is 0).
    virtual Scale<float> getScale(boost::shared_ptr<ViewpointNode> const& viewpoint) const;
    /// The eye's distance in front of the screen plane.
    virtual float GetNear(SixDOF<float> const& offset, int eye) const;
    virtual float GetFar(SixDOF<float> const& offset, int eye) const = 0;

    /// Sets the state's projection to getFrustum.
    void setView(ViewState& state) const;
    /// An eye position seen from the screen's pose.
    Point<float> GetEye(SixDOF<float> const& offset, int eye) const;
    /// Replaces an existing eye position.
    void SetEye(Point<float> const& position, int eye);

protected:
    /// a over the viewpoint's distance to its centre of rotation; 1
    /// without a viewpoint or when that distance is 0.
    static Scale<float> Ratio(float a, boost::shared_ptr<ViewpointNode> const& viewpoint);

    std::vector<Point<float>> eyes;
};

} // namespace kyrx

#endif
