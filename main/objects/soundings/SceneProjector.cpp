/*
 * Converts geographic positions to scene coordinates through a single cached projection.
 */
#include "objects/soundings/SceneProjector.h"

#include "engine/scene/Scene3D.h"

kyrx::Point<double> SceneProjector::operator()(const kyrx::ogr::SpatialReference& from, double lat, double lon)
{
    Scene3D* scene = Scene3D::mainScene;
    kyrx::ogr::SpatialReference target = scene ? scene->getSpatialReference() : kyrx::ogr::SpatialReference();
    // References are compared by handle address, not by content, so an equal reference under
    // another handle also rebuilds the projection.
    if (!projection || projectionFrom != from.get() || projectionTo != target.get()) {
        projection = kyrx::geo::Projection(from, target);
        projectionFrom = from.get();
        projectionTo = target.get();
    }
    return projection(lat, lon, 0.0);
}
