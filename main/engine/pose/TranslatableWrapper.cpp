/*
 * Joins a movable pose to the wrapper for indexed data: permitted writes reach TranslatableState's
 * records, while taking the place of another pose goes through PosableStateWrapper.
 */
#include "engine/pose/TranslatableWrapper.h"

#include "engine/pose/PosableWrapperSupport.h"

TranslatableWrapper::TranslatableWrapper(PosableStateUser* user, std::string name)
    : PosableStateBase(user, name), PosableStateWrapper(user, name), TranslatableState(user, name)
{
}

// TranslatableState is told 0, not takeOver, because replace() does the taking over once all bases
// are built.
TranslatableWrapper::TranslatableWrapper(PosableStateBase* existing, bool takeOver)
    : PosableStateBase(takeOver ? existing : nullptr),
      PosableStateWrapper(existing),
      TranslatableState(existing, 0)
{
    if (takeOver && existing)
        replace(existing);
}

TranslatableWrapper::~TranslatableWrapper() = default;

PosableStateInfo* TranslatableWrapper::pointerForMask(long mask)
{
    if (askingPointerForSet && !isLocalSet() && getSupport() && !getSupport()->indexContentsModifiable(this)) {
        // Dropped on refusal too, or a later plain read would count as a write.
        askingPointerForSet = false;
        return nullptr;
    }
    return TranslatableState::pointerForMask(mask);
}

void TranslatableWrapper::replace(PosableStateBase* old)
{
    PosableStateWrapper::replace(old);
}
