#ifndef KYRX_ENGINE_TRANSLATABLESTATE_H
#define KYRX_ENGINE_TRANSLATABLESTATE_H

#include "engine/pose/PosableStateBase.h"
#include "kyrx/math/Vector.h"

#include <memory>

/// A pose that can only be moved: current and home positions.
class TranslatableState : public virtual PosableStateBase {
public:
    TranslatableState(PosableStateUser* user, std::string name);
    /// Takes over `existing` when takeOver is set.
    TranslatableState(PosableStateBase* existing, unsigned char takeOver);
    ~TranslatableState() override;

    long supportMask(long mask) override;
    void applyTransforms(ViewManager* view) override;
    PosableStateInfo* pointerForMask(long mask) override;

    kyrx::Vector<double, 3> drawTranslation(ViewManager* view);

protected:
    // Only the positions of these records are used. The home record is made
    // when first asked for: most poses never are.
    PosableStateInfo current;
    std::unique_ptr<PosableStateInfo> home;
};

#endif
