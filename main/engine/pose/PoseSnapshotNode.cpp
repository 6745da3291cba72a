/*
 * Defines the sample's destructor out of line; members clean up themselves.
 */
#include "engine/pose/PoseSnapshotNode.h"

PoseSnapshotNode::~PoseSnapshotNode() = default;
