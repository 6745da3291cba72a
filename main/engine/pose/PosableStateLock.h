#ifndef KYRX_ENGINE_POSABLESTATELOCK_H
#define KYRX_ENGINE_POSABLESTATELOCK_H

#include "engine/pose/PosableStateRelationship.h"
#include "math/Point.h"

/// A coupling of two poses: while locked, the target follows the owner.
/// Locked relative position bits (0x2a00) move the target by as much as
/// the owner moved. The coupling is registered with the relationship
/// manager for both poses while it exists; the one who made it destroys it
/// (a destroyed pose is only let go of).
class PosableStateLock : public PosableStateRelationship {
public:
    static const long TargetFollowsOwner = 0x2000000;

    PosableStateLock(void* creator, PosableStateBase* owner, PosableStateBase* target, long type);
    ~PosableStateLock() override;

    int manage(PosableStateBase* pose) override;
    void relinquish(PosableStateBase* pose) override;
    void replace(PosableStateBase* old, PosableStateBase* replacement) override;
    int numManaging() override;
    void PoseChanged(PosableStateBase* pose, long mask) override;
    long getType(long mask, PosableStateBase* pose) override;
    PosableStateBase* getPoseOfOwner(int index) override { return index == 0 ? owner : nullptr; }
    PosableStateBase* getPoseOfTarget(int index) override { return index == 0 ? target : nullptr; }

    void lock(long type, PosableStateBase* pose);
    void unlock(long type, PosableStateBase* pose);
    void reset();

private:
    PosableStateBase* owner;
    PosableStateBase* target;
    long type;
    kyrx::Point<double> ownerPosition;
};

#endif
