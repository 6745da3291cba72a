#ifndef KYRX_ENGINE_POSESNAPSHOTNODE_H
#define KYRX_ENGINE_POSESNAPSHOTNODE_H

#include "engine/pose/OrientationInfo.h"
#include "engine/pose/TimeLineNode.h"

/// One sample of an object's history: the orientation and scale that go
/// with the position the time line keeps. A negative scale means that no
/// scale was recorded; a sample that is not oriented recorded a position
/// alone (its orientation stays zero).
class PoseSnapshotNode : public TimeLineNode {
public:
    PoseSnapshotNode() = default;
    ~PoseSnapshotNode() override;

    OrientationInfo orientation;
    float scale = -1.0f;
    bool oriented = true;
};

#endif
