/*
 * Keeps the projection and modelview matrices of a pass together with their inverses, and maps
 * points between model and device coordinates. Each change updates a matrix and its inverse side
 * by side, so nothing is ever inverted numerically. A state built from a screen must go through
 * setProjection before points are projected, and the ortho flag must be settled before that call.
 */
#include "kyrx/scene/ViewState.h"

#include "kyrx/scene/Transform.h"

#include "kyrx/glo/Context.h"

namespace kyrx {

namespace {

Point<float> Apply(Matrix<float, 4, 4> const& m, Point<float> const& p)
{
    // The conversion from four components to a point divides by w, which perspective needs.
    return Point<float>(m * Vector<float, 4>(p[0], p[1], p[2], 1.0f));
}

} // namespace

ViewState::ViewState()
    : projectionMatrix(Matrix4::Identity()),
      modelviewMatrix(Matrix4::Identity()),
      inverseProjectionMatrix(Matrix4::Identity()),
      inverseModelviewMatrix(Matrix4::Identity()),
      ortho(false)
{
}

// Both projection matrices are left out of the list and stay at their default until setProjection
// fills them.
ViewState::ViewState(Screen const& screen, boost::shared_ptr<glo::Context> const& context,
                     std::string const& name)
    : modelviewMatrix(screen.getOffset().orientation.GetInverseMatrix()),
      inverseModelviewMatrix(screen.getOffset().orientation.GetMatrix()),
      screen(screen),
      context(context),
      viewName(name),
      ortho(false)
{
}

ViewState::ViewState(ViewState const& parent, boost::shared_ptr<Transform> const& transform)
    : projectionMatrix(parent.projectionMatrix),
      modelviewMatrix(parent.modelviewMatrix),
      inverseProjectionMatrix(parent.inverseProjectionMatrix),
      inverseModelviewMatrix(parent.inverseModelviewMatrix),
      screen(parent.screen),
      geoReference(parent.geoReference),
      context(parent.context),
      ortho(parent.ortho)
{
    // An empty transform leaves the child in the parent's own frame.
    if (transform)
        this->transform(*transform);
}

void ViewState::transform(Transform const& t)
{
    // The new matrix goes on the right, so it acts on points first; the inverse of a product
    // reverses the order, so its inverse goes on the left.
    modelviewMatrix = modelviewMatrix * t.GetMatrix();
    inverseModelviewMatrix = t.GetInverseMatrix() * inverseModelviewMatrix;
}

void ViewState::rotate(Rotation<float> const& r)
{
    modelviewMatrix = modelviewMatrix * r.GetMatrix();
    inverseModelviewMatrix = r.GetInverseMatrix() * inverseModelviewMatrix;
}

Point<float> ViewState::project(Point<float> const& p) const
{
    return Apply(projectionMatrix * modelviewMatrix, p);
}

Point<float> ViewState::unProject(Point<float> const& p) const
{
    // Undoes project, so the projection is taken back first and the modelview second.
    return Apply(inverseModelviewMatrix * inverseProjectionMatrix, p);
}

Vector<float, 2u> ViewState::getProjectedPixelSize(Point<float> const& p) const
{
    Vector<int, 2u> const& counts = screen.getPixelCounts();
    // Device coordinates span 2, so a pixel is 2 / count wide and p lies in its middle: for 800
    // pixels the step is 0.00125 to either side, 0.0025 in all.
    Point<float> const d(1.0f / static_cast<float>(counts[0]), 1.0f / static_cast<float>(counts[1]), 0.0f);
    Point<float> const size = unProject(p + d) - unProject(p - d);
    return Vector<float, 2u>(size[0], size[1]);
}

void ViewState::setProjection(Box<float, 3u> const& frustum)
{
    float const l = frustum.getMin()[0], b = frustum.getMin()[1], n = frustum.getMin()[2];
    float const r = frustum.getMax()[0], t = frustum.getMax()[1], f = frustum.getMax()[2];
    // Cleared first, so that the result does not depend on what the state
    // held before (a default state holds identities).
    projectionMatrix = Matrix4();
    inverseProjectionMatrix = Matrix4();
    Matrix4& p = projectionMatrix;
    Matrix4& q = inverseProjectionMatrix;
    if (ortho) {
        // With near 1 and far 3, z = -1 maps to 1 - 2 = -1 and z = -3 to 3 - 2 = 1; w stays 1.
        p(0, 0) = 2.0f / (r - l);
        p(0, 3) = -(r + l) / (r - l);
        p(1, 1) = 2.0f / (t - b);
        p(1, 3) = -(t + b) / (t - b);
        p(2, 2) = -2.0f / (f - n);
        p(2, 3) = -(f + n) / (f - n);
        p(3, 3) = 1.0f;
        q(0, 0) = (r - l) / 2.0f;
        q(0, 3) = (r + l) / 2.0f;
        q(1, 1) = (t - b) / 2.0f;
        q(1, 3) = (t + b) / 2.0f;
        q(2, 2) = -(f - n) / 2.0f;
        q(2, 3) = -(f + n) / 2.0f;
        q(3, 3) = 1.0f;
    } else {
        // With near 1 and far 3, z = -3 gives 6 - 3 = 3 and w = 3, hence depth 1. Going back,
        // depth 1 gives z = -1 and w = -1/3 + 2/3 = 1/3, hence -3 again.
        p(0, 0) = 2.0f * n / (r - l);
        p(0, 2) = (r + l) / (r - l);
        p(1, 1) = 2.0f * n / (t - b);
        p(1, 2) = (t + b) / (t - b);
        p(2, 2) = -(f + n) / (f - n);
        p(2, 3) = -2.0f * f * n / (f - n);
        p(3, 2) = -1.0f;
        q(0, 0) = (r - l) / (2.0f * n);
        q(0, 3) = (r + l) / (2.0f * n);
        q(1, 1) = (t - b) / (2.0f * n);
        q(1, 3) = (t + b) / (2.0f * n);
        q(2, 3) = -1.0f;
        q(3, 2) = -(f - n) / (2.0f * f * n);
        q(3, 3) = (f + n) / (2.0f * f * n);
    }
}

} // namespace kyrx
