#ifndef KYRX_ENGINE_WINDOWLOCK_H
#define KYRX_ENGINE_WINDOWLOCK_H

#include "engine/pose/PosableStateLock.h"

/// The coupling between the view poses of two windows: a sub-window's view
/// (the owner) and its parent window's view (the target), locked both ways
/// with no component bits at first; the window's words add and remove
/// components later. Relative offsets are measured in the target's frame
/// as far as relative angles are coupled; scales are used as they are.
class WindowLock : public PosableStateLock {
public:
    WindowLock(void* creator, PosableStateBase* owner, PosableStateBase* target, long type);

    void lock(long type, PosableStateBase* pose) override;
    /// Clears the bits and always takes the offsets anew.
    void unlock(long mask, PosableStateBase* pose) override;
    /// The window coupling's own application of absolute values.
    void handleChangeIn(PosableStateBase* changed, long mask, unsigned char force);
};

#endif
