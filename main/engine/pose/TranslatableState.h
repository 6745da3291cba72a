#ifndef KYRX_ENGINE_TRANSLATABLESTATE_H
#define KYRX_ENGINE_TRANSLATABLESTATE_H

#include "engine/pose/PosableStateBase.h"
#include "kyrx/math/Vector.h"

/// A pose that can only be moved: current and home positions.
class TranslatableState : public virtual PosableStateBase {
public:
    TranslatableState(PosableStateUser* user, std::string name);
    /// Takes over `existing` when takeOver is set.
    TranslatableState(PosableStateBase* existing, unsigned char takeOver);
    ~TranslatableState() override;

    long supportMask(long mask) override;
    void applyTransforms(const DrawContext& context) override;
    PosableStateInfo* pointerForMask(long mask) override;

    kyrx::Vector<double, 3> drawTranslation(const DrawContext& context);

protected:
    // Only the position of this record is used.
    PosableStateInfo current;

private:
    /// The pose's home record, made when first asked for and kept beside
    /// the pose (most poses are never asked, and every object has a pose).
    PosableStateInfo& home();
};

#endif
