/*
 * Couples two view poses by storing how the owner differs from the target and applying that
 * difference when one of them changes. lock() merges the bits and measures the differences,
 * unlock() clears bits and measures again through lock(), and handleChangeIn() moves the follower.
 * Ratio and offsets are owner relative to target, so they are inverted when the owner leads.
 */
#include "engine/pose/WindowLock.h"

#include "engine/pose/PosableStateBase.h"
#include "engine/pose/RotationStack.h"

#include <cmath>

WindowLock::WindowLock(void* creatorOf, PosableStateBase* ownerPose, PosableStateBase* targetPose, long lockType)
    : PosableStateLock(creatorOf, ownerPose, targetPose, lockType)
{
}

void WindowLock::lock(long bits, PosableStateBase* pose)
{
    if (!owner) return;
    // Read before manage() and mergeType(), so the measurements describe the owner as it stood on
    // entry.
    const double sO = owner->getScale(PoseMask::CurrentScale);
    const kyrx::Point<double> pO = owner->getPosition(PoseMask::CurrentPosition);
    const kyrx::Point<double> aO = anglesOf(owner);
    if (pose && pose != target) manage(pose);
    mergeType(bits);

    // Owner scale 4 and target scale 2 give a ratio of 2. Relative position asks for it too,
    // because the offset is later scaled by ownerScaleAtLock.
    if (target && ((bits & 0x2a) || ((bits & 0x2a00) && (type & 0x2a)))) {
        const double sT = target->getScale(PoseMask::CurrentScale);
        scaleRatio = sT != 0 ? sO / sT : 1.0;
        ownerScaleAtLock = sO;
    } else if (!(type & 0x2a)) {
        scaleRatio = 1.0;
        ownerScaleAtLock = 1.0;
    }
    if (target && ((bits & 0x2a00) || ((bits & 0x2a) && (type & 0x2a00)))) {
        const kyrx::Point<double> pT = target->getPosition(PoseMask::CurrentPosition);
        positionOffset = (pO.IsValid() && pT.IsValid()) ? pO - pT : kyrx::Point<double>(0, 0, 0);
    }
    if (target && (bits & 0x2a0000)) {
        const kyrx::Point<double> aT = anglesOf(target);
        if (type & 0x80000) headingOffset = static_cast<float>(aO[1] - aT[1]);
        if (type & 0x20000) pitchOffset = static_cast<float>(aO[0] - aT[0]);
        if (type & 0x200000) rollOffset = static_cast<float>(aO[2] - aT[2]);
        RotationStack turn;
        if (type & 0x80000) turn.rotate(static_cast<float>(-aT[1]), 0, 0, 1);
        if (type & 0x20000) turn.rotate(static_cast<float>(-aT[0]), 1, 0, 0);
        if (type & 0x200000) turn.rotate(static_cast<float>(-aT[2]), 0, 1, 0);
        positionOffset = turn.multiply(positionOffset);
    }
    // Relative bits move nothing here, as their offsets describe the present state. With both
    // directions set the owner gives way, since its branch comes first.
    if (bits & 0x151515) {
        if (type & OwnerFollowsTarget)
            handleChangeIn(target, bits, 0);
        else if (type & TargetFollowsOwner)
            handleChangeIn(owner, bits, 0);
    }
}

void WindowLock::unlock(long mask, PosableStateBase*)
{
    type &= ~mask;
    lock(type, nullptr);
}

void WindowLock::handleChangeIn(PosableStateBase* changed, long m, unsigned char force)
{
    double sign = 1;
    PosableStateBase* other = followerOf(changed, m, force, sign);
    if (!other || !m) return;

    other->AccumulateNotifications();
    if (m & PoseMask::Scale) {
        double s = changed->getScale(PoseMask::CurrentScale);
        if (m & 0x2a) s = sign > 0 ? s * scaleRatio : s / scaleRatio;
        other->setScale(s, PoseMask::CurrentScale);
    }
    if (m & PoseMask::Orientation) carryOrientation(changed, other, m, sign);
    // A turned offset depends on the angles, so the position is carried even if m names no
    // position bit.
    const bool turnedOffset = (type & 0x2a00) && (type & 0x2a0000);
    if ((m & PoseMask::Position) || turnedOffset) {
        if (carryPosition(changed, other, m)) return;
        if ((m & 0x2a00) || turnedOffset) {
            // A view scale of 0 has no size to compare with: the offset is kept as it is.
            const double s = changed->getScale(PoseMask::CurrentScale);
            // An offset locked at owner scale 2 is halved when the changed view's scale is 4.
            const double factor = ((type & PoseMask::Scale) && s != 0) ? sign * ownerScaleAtLock / s : sign;
            const bool turned = (type & 0x2a0000) != 0;
            // Uses the target's angles whichever pose changed, since lock() stored the offset in
            // the target's frame.
            const kyrx::Point<double> v = turnBack(positionOffset, anglesOf(target), turned && (type & 0x300000),
                                                   turned && (type & 0x30000), turned && (type & 0xc0000));
            other->moveBy(factor * v[0], factor * v[1], factor * v[2], PoseMask::CurrentPosition);
        }
    }
    finishChange(other);
}
