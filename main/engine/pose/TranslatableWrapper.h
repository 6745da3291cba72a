#ifndef KYRX_ENGINE_TRANSLATABLEWRAPPER_H
#define KYRX_ENGINE_TRANSLATABLEWRAPPER_H

#include "engine/pose/PosableStateWrapper.h"
#include "engine/pose/TranslatableState.h"

/// A movable pose that is at the same time a wrapper onto indexed data.
/// Writes are refused while the data at its index may not be changed,
/// except while the support itself sets the pose.
class TranslatableWrapper : public TranslatableState, public virtual PosableStateWrapper {
public:
    TranslatableWrapper(PosableStateUser* user, std::string name);
    /// A literal name would otherwise pick the conversion constructor
    /// (a pointer converts to bool).
    TranslatableWrapper(PosableStateUser* user, const char* name)
        : TranslatableWrapper(user, std::string(name ? name : ""))
    {
    }
    /// Takes over `existing` (and its serial number) when takeOver is set.
    TranslatableWrapper(PosableStateBase* existing, bool takeOver);
    ~TranslatableWrapper() override;

    PosableStateInfo* pointerForMask(long mask) override;
    void replace(PosableStateBase* old) override;
};

#endif
