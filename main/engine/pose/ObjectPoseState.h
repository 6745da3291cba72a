#ifndef KYRX_ENGINE_OBJECTPOSESTATE_H
#define KYRX_ENGINE_OBJECTPOSESTATE_H

#include "engine/pose/PoseState.h"
#include "kyrx/math/Vector.h"

/// The usual pose of a scene object: drawn with its position, its scale
/// (optionally at least a minimum size on screen, optionally without the
/// view's height exaggeration) and its orientation.
class ObjectPoseState : public virtual PoseState {
public:
    ObjectPoseState(PosableStateUser* user, std::string name, OrientationInfo::Type type);
    /// Takes over `existing` (its address, values, user and couplings) when
    /// takeOver is set.
    ObjectPoseState(PosableStateBase* existing, unsigned char takeOver);
    ~ObjectPoseState() override;

    void applyTransforms(const DrawContext& context) override;
    void ignoreHeightExaggeration(bool ignore) { ignoreExaggeration = ignore; }
    bool isIgnoringHeightExaggeration() const { return ignoreExaggeration; }

    /// The translation and the scale factors applyTransforms uses.
    kyrx::Vector<double, 3> drawTranslation(const DrawContext& context);
    kyrx::Vector<double, 3> drawScale(const DrawContext& context);

private:
    bool ignoreExaggeration;
};

#endif
