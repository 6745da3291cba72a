#ifndef KYRX_ENGINE_EXAGGERATABLESTATE_H
#define KYRX_ENGINE_EXAGGERATABLESTATE_H

#include "engine/pose/TranslatableState.h"

/// A movable pose whose scale is a vertical exaggeration factor, with
/// current and home values.
class ExaggeratableState : public virtual TranslatableState {
public:
    ExaggeratableState(PosableStateUser* user, const char* name);
    /// Takes over `existing` (and its serial number) when takeOver is set;
    /// otherwise a new pose.
    ExaggeratableState(PosableStateBase* existing, unsigned char takeOver);
    ~ExaggeratableState() override;

    void getPoseInfo(kyrx::Point<double>& position, OrientationInfo& orientation, double& scale,
                     long mask) override;
    using PosableStateBase::getPoseInfo;
    long supportMask(long mask) override;
    double getScale(long mask) override;
    void setScale(double scale, long mask) override;
    void scaleBy(double factor, long mask) override;
    void applyTransforms(const DrawContext& context) override;

private:
    float* exaggerationFor(long mask);

    float currentExaggeration;
    float homeExaggeration;
};

#endif
