#ifndef KYRX_ENGINE_POSESNAPSHOTNODE_H
#define KYRX_ENGINE_POSESNAPSHOTNODE_H

#include "engine/pose/OrientationInfo.h"
#include "engine/pose/TimeLineNode.h"
#include "engine/pose/TimeSequence.h"
#include "kyrx/math/Point.h"

/// One sample of an object's history: the orientation and scale that go
/// with the position the time line keeps. A negative scale means that no
/// scale was recorded; a sample that is not oriented recorded a position
/// alone (its orientation stays zero).
/// A sample is one block: it carries its own node of the history's time
/// sequence, and, until the history's line is made, its position (the
/// line's node holds the position from then on).
class PoseSnapshotNode : public TimeLineNode {
public:
    PoseSnapshotNode() = default;
    ~PoseSnapshotNode() override;
    // The sequence node inside points back to this very sample.
    PoseSnapshotNode(const PoseSnapshotNode&) = delete;
    PoseSnapshotNode& operator=(const PoseSnapshotNode&) = delete;

    bool oriented = true;
    /// Whether the sample is in the line, while the line waits (a sample
    /// taken out of the line keeps no position).
    bool inLine = true;
    float scale = -1.0f;
    OrientationInfo orientation;
    /// The position while the line waits.
    kyrx::Point<double> position = kyrx::Point<double>(0, 0, 0);
    TimeSequence::TimeSequenceNode sequenceNode{0.0, this};
};

#endif
