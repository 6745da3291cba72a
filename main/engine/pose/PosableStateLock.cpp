#include "engine/pose/PosableStateLock.h"

#include "engine/pose/PosableStateBase.h"
#include "engine/pose/PosableStateInfo.h"
#include "engine/pose/RelationshipManager.h"

#include <cmath>

PosableStateLock::PosableStateLock(void* creatorOf, PosableStateBase* ownerPose, PosableStateBase* targetPose,
                                   long lockType)
    : PosableStateRelationship(creatorOf, 0), owner(nullptr), target(nullptr), type(lockType)
{
    RelationshipManager::instance()->registerRelationship(this);
    manage(ownerPose);
    manage(targetPose);
}

PosableStateLock::~PosableStateLock()
{
    RelationshipManager* manager = RelationshipManager::instance();
    if (owner) manager->detach(this, owner);
    if (target) manager->detach(this, target);
    manager->unregisterRelationship(this);
}

int PosableStateLock::manage(PosableStateBase* pose)
{
    if (!pose) return numManaging();
    if (!owner) {
        owner = pose;
        ownerPosition = owner->getPosition(PoseMask::CurrentPosition);
    } else if (!target) {
        target = pose;
    } else {
        return numManaging();
    }
    RelationshipManager::instance()->attach(this, pose);
    return numManaging();
}

void PosableStateLock::relinquish(PosableStateBase* pose)
{
    if (!pose) return;
    if (pose == owner)
        owner = nullptr;
    else if (pose == target)
        target = nullptr;
    else
        return;
    RelationshipManager::instance()->detach(this, pose);
}

void PosableStateLock::replace(PosableStateBase* old, PosableStateBase* replacement)
{
    if (old == owner) owner = replacement;
    if (old == target) target = replacement;
}

int PosableStateLock::numManaging()
{
    return (owner ? 1 : 0) + (target ? 1 : 0);
}

void PosableStateLock::PoseChanged(PosableStateBase* pose, long)
{
    if (!owner || !target || pose != owner || !(type & TargetFollowsOwner)) return;
    kyrx::Point<double> now = owner->getPosition(PoseMask::CurrentPosition);
    kyrx::Point<double> delta(now[0] - ownerPosition[0], now[1] - ownerPosition[1], now[2] - ownerPosition[2]);
    ownerPosition = now;
    bool finite = std::isfinite(delta[0]) && std::isfinite(delta[1]) && std::isfinite(delta[2]);
    long moved = 0x800000;
    if (type & 0x200) moved |= 0x300;
    if (type & 0x800) moved |= 0xc00;
    if (type & 0x2000) moved |= 0x3000;
    if (finite && moved != 0x800000) {
        kyrx::Point<double> at = target->getPosition(PoseMask::CurrentPosition);
        target->setPosition((moved & 0x300) ? at[0] + delta[0] : at[0], (moved & 0xc00) ? at[1] + delta[1] : at[1],
                            (moved & 0x3000) ? at[2] + delta[2] : at[2], PoseMask::CurrentPosition);
    }
}

long PosableStateLock::getType(long mask, PosableStateBase* pose)
{
    if (pose && pose != owner && pose != target) return 0;
    return type & mask;
}

void PosableStateLock::lock(long bits, PosableStateBase*)
{
    type |= bits;
    if (owner) ownerPosition = owner->getPosition(PoseMask::CurrentPosition);
}

void PosableStateLock::unlock(long bits, PosableStateBase*)
{
    type &= ~bits;
}

void PosableStateLock::reset()
{
    type = 0;
}
