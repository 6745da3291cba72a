/*
 * Stores a viewpoint's fields, stamping the modification time at each set, and turns a viewpoint
 * into a view state's modelview matrix. applyViewpoint takes one of three paths: a plain
 * viewpoint, a geographic one without an origin, or one with an origin. Each path multiplies the
 * modelview on the right and its inverse on the left by the inverted factors in reverse order,
 * which keeps the two matrices a matching pair.
 */
#include "kyrx/scene/ViewpointNode.h"

#include "kyrx/scene/GeoViewpoint.h"
#include "kyrx/scene/OrthoViewpoint.h"
#include "kyrx/scene/ViewState.h"

#include "kyrx/math/Translation.h"

namespace kyrx {

ViewpointNode::ViewpointNode() : modificationTime(Time::Now()), position(0.0, 0.0, 10.0) {}

ViewpointNode::~ViewpointNode() = default;

void ViewpointNode::set_orientation(Rotation<float> const& value)
{
    orientation = value;
    modificationTime = Time::Now();
}

void ViewpointNode::set_position(Point<double> const& value)
{
    position = value;
    modificationTime = Time::Now();
}

void ViewpointNode::set_centerOfRotation(Point<float> const& value)
{
    centerOfRotation = value;
    modificationTime = Time::Now();
}

// The view state's part of viewpoints: it lives here, with the kinds it
// tells apart.
void ViewState::applyViewpoint(boost::shared_ptr<ViewpointNode> const& viewpoint)
{
    if (!viewpoint)
        return;
    ortho = static_cast<bool>(boost::dynamic_pointer_cast<OrthoViewpoint>(viewpoint));
    Matrix4 const r = viewpoint->get_orientation().GetMatrix();
    Matrix4 const rInverse = viewpoint->get_orientation().GetInverseMatrix();
    boost::shared_ptr<GeoViewpoint> const geo = boost::dynamic_pointer_cast<GeoViewpoint>(viewpoint);
    if (!geo) {
        Translation<float> const p{Vector<float, 3>(viewpoint->get_position())};
        // The rightmost factor acts first: move the viewpoint to the origin, undo its orientation,
        // then scale. At (0, 0, 10) with the identity orientation and scale 1, the world origin
        // lands at (0, 0, -10).
        modelviewMatrix = modelviewMatrix * scale.GetMatrix() * rInverse * p.GetInverseMatrix();
        inverseModelviewMatrix = p.GetMatrix() * r * scale.GetInverseMatrix() * inverseModelviewMatrix;
        return;
    }
    boost::shared_ptr<GeoOrigin> const origin = geo->get_geoOrigin();
    if (!origin) {
        Translation<float> const p{Vector<float, 3>(viewpoint->get_position())};
        modelviewMatrix = modelviewMatrix * rInverse * p.GetInverseMatrix();
        inverseModelviewMatrix = p.GetMatrix() * r * inverseModelviewMatrix;
        return;
    }
    // Must be replaced before the position below is converted through it.
    geoReference.reset(new GeoReference(GeoReference::GeodeticPoint(origin->getGeoCoords())));
    GeoReference::CentredPoint const centred{GeoReference::GeodeticPoint(viewpoint->get_position())};
    Translation<float> const p{Vector<float, 3>((*geoReference)(centred))};
    // The quarter turn about x carries -z to +y and +y to +z, so the identity orientation looks
    // along the reference frame's +y with +z up.
    Rotation<float> const q(1.5707964f, Point<float>(1.0f, 0.0f, 0.0f));
    modelviewMatrix = modelviewMatrix * rInverse * q.GetInverseMatrix() * p.GetInverseMatrix();
    inverseModelviewMatrix = p.GetMatrix() * q.GetMatrix() * r * inverseModelviewMatrix;
}

} // namespace kyrx
