#ifndef KYRX_OBJECTS_VESSELS_NAVIGATIONPATH_H
#define KYRX_OBJECTS_VESSELS_NAVIGATIONPATH_H

#include "engine/model/Object.h"
#include "math/Point.h"

#include <vector>

/// A planned route: waypoints in time. A new path becomes the scene's
/// navigation path, which every object can then read.
class NavigationPath : public Object {
public:
    struct Waypoint {
        double time;
        kyrx::Point<double> position;
    };

    NavigationPath();
    /// The scene forgets a path that goes away.
    ~NavigationPath() override;

    ObjectRegistrationEntry* getRegistrationEntry() override { return nullptr; }
    /// The route as a line through its waypoints.
    void DrawLowRes(float detail, Window3D* window) override;

    /// Adds a waypoint, kept in time order.
    void insert(double time, double x, double y, double z);
    const std::vector<Waypoint>& getWaypoints() const { return waypoints; }
    /// Shows the path-planning pane of the navigation interface.
    void tellTclWeExist();

private:
    std::vector<Waypoint> waypoints;
};

#endif
