/*
 * Gives the waypoint's virtual destructor its one out-of-line definition.
 */
#include "objects/vessels/WaypointNode.h"

WaypointNode::~WaypointNode() = default;
