#ifndef KYRX_SCENE_VIEWSTATE_H
#define KYRX_SCENE_VIEWSTATE_H

#include "kyrx/scene/LocalENU.h"
#include "kyrx/scene/Screen.h"

#include "kyrx/math/Box.h"
#include "kyrx/math/Matrix.h"
#include "kyrx/math/Point.h"
#include "kyrx/math/Rotation.h"
#include "kyrx/math/Scale.h"

#include <boost/shared_ptr.hpp>

#include <string>

namespace kyrx {

namespace glo {
class Context;
}

class Transform;
class ViewpointNode;

/// What a renderer may need to know of the view it draws into: projection
/// and modelview matrices with their inverses, the physical screen, the
/// local geodetic frame (if any), the OpenGL context, the view's name,
/// whether the projection is orthographic, and the view scale. A value
/// built for one drawing or pick pass; it touches no OpenGL state itself.
class ViewState {
public:
    typedef Matrix<float, 4, 4> Matrix4;
    typedef geo::LocalENU<geo::WGS84::Ellipsoid> GeoReference;

    /// Identity matrices, a default screen, nothing else: the state in
    /// which models draw themselves.
    ViewState();
    /// Zero projections; the modelview is the inverse of the screen's
    /// orientation (its position is not used here).
    ViewState(Screen const& screen, boost::shared_ptr<glo::Context> const& context, std::string const& name);
    /// The state of a transform's children: modelview = parent's ·
    /// transform, inverse = transform's inverse · parent's inverse; the
    /// name and scale are not carried over.
    ViewState(ViewState const& parent, boost::shared_ptr<Transform> const& transform);

    /// Follows a transform: modelview · its matrix; its inverse · inverse.
    void transform(Transform const& t);
    /// Follows a rotation in the same way.
    void rotate(Rotation<float> const& r);
    /// Puts the viewer where the viewpoint says: an orthographic viewpoint
    /// sets the ortho flag (any other clears it); a plain viewpoint applies
    /// the view scale, its inverse orientation and its inverse position; a
    /// geo viewpoint with an origin makes the origin's local frame the geo
    /// reference and stands at its position in that frame, z up. An empty
    /// pointer changes nothing.
    void applyViewpoint(boost::shared_ptr<ViewpointNode> const& viewpoint);

    /// projection · modelview applied to (p, 1), divided by w: normalized
    /// device coordinates.
    Point<float> project(Point<float> const& p) const;
    /// inverse modelview · inverse projection applied to (p, 1), divided by w.
    Point<float> unProject(Point<float> const& p) const;
    /// The width and height that one pixel covers at the device-coordinate
    /// point p, in the frame of the modelview matrix. Needs non-zero pixel
    /// counts.
    Vector<float, 2u> getProjectedPixelSize(Point<float> const& p) const;

    /// The glFrustum (or, when ortho, glOrtho) matrix of a frustum box from
    /// (left, bottom, near) to (right, top, far), and its inverse. Needs
    /// right != left, top != bottom, far != near, and in perspective near
    /// and far not 0.
    void setProjection(Box<float, 3u> const& frustum);

    Matrix4 const& getProjectionMatrix() const { return projectionMatrix; }
    Matrix4 const& getModelviewMatrix() const { return modelviewMatrix; }
    Matrix4 const& getInverseProjectionMatrix() const { return inverseProjectionMatrix; }
    Matrix4 const& getInverseModelviewMatrix() const { return inverseModelviewMatrix; }
    boost::shared_ptr<GeoReference> getGeoReference() const { return geoReference; }
    boost::shared_ptr<glo::Context> getContext() const { return context; }
    bool isPicking() const { return screen.isPicking(); }
    bool isOrtho() const { return ortho; }
    Scale<float> const& getScale() const { return scale; }
    void setScale(Scale<float> const& s) { scale = s; }
    std::string const& getViewName() const { return viewName; }
    Screen const& getScreen() const { return screen; }

protected:
    Matrix4 projectionMatrix;
    Matrix4 modelviewMatrix;
    Matrix4 inverseProjectionMatrix;
    Matrix4 inverseModelviewMatrix;
    Screen screen;
    boost::shared_ptr<GeoReference> geoReference;
    boost::shared_ptr<glo::Context> context;
    std::string viewName;
    bool ortho;
    Scale<float> scale;
};

} // namespace kyrx

#endif
