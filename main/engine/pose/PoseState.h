#ifndef KYRX_ENGINE_POSESTATE_H
#define KYRX_ENGINE_POSESTATE_H

#include "engine/pose/PosableStateBase.h"

/// A full pose (position, orientation, scale) in the current class only.
class PoseState : public virtual PosableStateBase {
public:
    PoseState(PosableStateUser* user, std::string name, OrientationInfo::Type type);
    explicit PoseState(PosableStateBase* existing);
    ~PoseState() override;

    long supportMask(long mask) override;
    /// Returns the selected current values to the origin, zero angles and
    /// scale 1, and announces the mask whatever changed.
    void unsetPoseInfo(long mask) override;
    PosableStateInfo* pointerForMask(long mask) override;

protected:
    PosableStateInfo current;
};

#endif
