#ifndef KYRX_OBJECTS_VESSELS_WAYPOINTNODE_H
#define KYRX_OBJECTS_VESSELS_WAYPOINTNODE_H

#include "engine/model/LineNodeType.h"
#include "engine/pose/TimeLineNode.h"

#include <string>

/// One waypoint of a planned route: its position (in the node of the
/// route's line), the leg that starts at it, the corridor corners there and
/// the numbers the route table shows. Headings are degrees counter-clockwise
/// from east; speeds metres per second.
class WaypointNode : public TimeLineNode {
public:
    WaypointNode() = default;
    ~WaypointNode() override;

    double x() const { return lineNode ? lineNode->position[0] : 0; }
    double y() const { return lineNode ? lineNode->position[1] : 0; }
    double z() const { return lineNode ? lineNode->position[2] : 0; }
    bool hasLabel() const { return !label.empty(); }

    float heading = 0;
    float sinHeading = 0;
    float cosHeading = 1;
    double leftCorner[2] = {0, 0};
    double rightCorner[2] = {0, 0};
    float speed = 0;
    float legLength = 0;
    float legTime = 0;
    float elapsedTime = 0;
    /// Empty: the waypoint has no label.
    std::string label;
    float legCost = 0;
    int row = 0;
};

#endif
