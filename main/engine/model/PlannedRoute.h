#ifndef KYRX_ENGINE_PLANNEDROUTE_H
#define KYRX_ENGINE_PLANNEDROUTE_H

#include "kyrx/math/Point.h"

/// What the scene and its objects know of the route planned through the
/// scene: when it passes a point. The scene keeps one at a time
/// (Scene3D::SetNavPath); the object types provide it (a navigation path),
/// and the terrain takes the tide at the planned time of passage.
class PlannedRoute {
public:
    /// The planned time at which the route passes (p.x, p.y), or NaN.
    virtual double getTimeAt(const kyrx::Point<double>& p) const = 0;

protected:
    ~PlannedRoute() = default;
};

#endif
