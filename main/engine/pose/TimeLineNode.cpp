/*
 * Defines the virtual destructor out of line; it does not free lineNode.
 */
#include "engine/pose/TimeLineNode.h"

TimeLineNode::~TimeLineNode() = default;
