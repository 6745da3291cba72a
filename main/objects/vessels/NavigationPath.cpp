#include "objects/vessels/NavigationPath.h"

#include "engine/scene/Scene3D.h"
#include "engine/window/Window3D.h"

#include <GL/gl.h>

#include <algorithm>

NavigationPath::NavigationPath() : Object(1, 0x201)
{
    if (Scene3D::mainScene)
        Scene3D::mainScene->SetNavPath(this);
}

NavigationPath::~NavigationPath()
{
    if (Scene3D::mainScene)
        Scene3D::mainScene->forgetNavPath(this);
}

void NavigationPath::insert(double time, double x, double y, double z)
{
    Waypoint w{time, kyrx::Point<double>(x, y, z)};
    auto at = std::upper_bound(waypoints.begin(), waypoints.end(), time,
                               [](double t, const Waypoint& p) { return t < p.time; });
    waypoints.insert(at, w);
}

void NavigationPath::DrawLowRes(float, Window3D*)
{
    if (waypoints.size() < 2)
        return;
    glBegin(GL_LINE_STRIP);
    for (const Waypoint& w : waypoints)
        glVertex3d(w.position[0], w.position[1], w.position[2]);
    glEnd();
}

void NavigationPath::tellTclWeExist()
{
    Window3D::setBridgeView(false);
}
