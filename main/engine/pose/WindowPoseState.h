#ifndef KYRX_ENGINE_WINDOWPOSESTATE_H
#define KYRX_ENGINE_WINDOWPOSESTATE_H

#include "engine/pose/PoseState.h"

#include <string>

class DrawContext;

/// The pose of a window's view: where the eye is, how it is turned and how
/// far it is zoomed. Besides the current values it keeps home, minimum and
/// maximum values; every announced change first clamps the current values
/// of the components it names to the limits that have been set.
class WindowPoseState : public virtual PoseState {
public:
    /// The user is the view manager whose pose this is (none for a pose
    /// made by name from a script). All values start reset.
    WindowPoseState(PosableStateUser* user, std::string name,
                    OrientationInfo::Type type = OrientationInfo::YawPitchRoll);
    ~WindowPoseState() override;

    void NotifyPose(long mask) override;
    long supportMask(long mask) override;
    /// Forgets the limits and home values of the classes in mask, then
    /// resets the current values it names and announces mask.
    void unsetPoseInfo(long mask) override;
    /// Scale, orientation, then the turn from the scene's z-up frame into
    /// the eye frame; the view's position is the reference point that the
    /// object poses subtract.
    void applyTransforms(const DrawContext& context) override;
    PosableStateInfo* pointerForMask(long mask) override;

    /// 4 × the view's scale × the distance between the two positions, in
    /// single precision.
    static float viewToObjectPoseInfo(const PosableStateInfo& view, const PosableStateInfo& object);

    long getHomeSet() const { return homeSet; }
    long getMinimumSet() const { return minimumSet; }
    long getMaximumSet() const { return maximumSet; }

private:
    void clamp(long mask);

    PosableStateInfo home;
    long homeSet;
    PosableStateInfo minimum;
    PosableStateInfo maximum;
    long minimumSet;
    long maximumSet;
    bool unsetting;
};

#endif
