/*
 * Keeps two poses coupled by working out the follower afresh from the leader when a change comes
 * in. lock stores offsets and a scale ratio of the owner against the target. PoseChanged filters a
 * notice and hands it to handleChangeIn, which copies the leader's value to the other pose and
 * then applies the stored offset, added when the target leads and subtracted when the owner does.
 * The other pose's notices are gathered meanwhile and sent by finishChange, with busy set against
 * the echo. Sending them may delete the coupling, so the code that runs afterwards asks a
 * DeletionWatch before touching members.
 */
#include "engine/pose/PosableStateLock.h"

#include "engine/pose/PosableStateBase.h"
#include "engine/pose/PosableStateInfo.h"
#include "engine/pose/RelationshipManager.h"
#include "engine/pose/RotationStack.h"
#include "engine/pose/WindowPoseState.h"
#include "utilities/AddressLookup.h"

#include <cmath>

namespace {

bool isWindowPose(PosableStateBase* pose)
{
    return dynamic_cast<WindowPoseState*>(pose) != nullptr;
}

// A scale that a pose does not keep (0) counts as natural size.
double scaleOf(PosableStateBase* pose)
{
    const double s = pose->getScale(PoseMask::CurrentScale);
    return s == 0 ? 1.0 : s;
}

} // namespace

// Without an owner pose the coupling stays empty and lockType is dropped. The owner is managed
// first because lock merges no bits while owner is null.
PosableStateLock::PosableStateLock(void* creatorOf, PosableStateBase* ownerPose, PosableStateBase* targetPose,
                                   long lockType)
    : PosableStateRelationship(creatorOf, 2),
      Addressable(static_cast<DottedAddress*>(nullptr)),
      owner(nullptr),
      target(nullptr),
      type(0),
      previousType(0),
      busy(false),
      ownerIsWindow(false),
      targetIsWindow(false),
      positionOffset(0, 0, 0),
      pitchOffset(0),
      headingOffset(0),
      rollOffset(0),
      scaleRatio(1.0),
      ownerScaleAtLock(1.0)
{
    RelationshipManager::instance()->registerRelationship(this);
    if (ownerPose) {
        manage(ownerPose);
        PosableStateLock::lock(lockType, targetPose);
    }
}

PosableStateLock::~PosableStateLock()
{
    // Told first, so that a finishChange or carryPosition still on the stack learns that its
    // members are gone.
    DeletionWatch::objectGone(watching);
    PosableStateLock::relinquish(nullptr);
    RelationshipManager::instance()->unregisterRelationship(this);
}

// Answers the place the pose ends up in: 0 owner, 1 target, -1 for null. An earlier target is
// detached before the new one is attached, so the coupling never holds a third pose.
int PosableStateLock::manage(PosableStateBase* pose)
{
    if (!pose) return -1;
    if (pose == owner) return 0;
    RelationshipManager* manager = RelationshipManager::instance();
    if (!owner) {
        owner = pose;
        manager->attach(this, pose);
        ownerIsWindow = isWindowPose(pose);
        return 0;
    }
    if (pose == target) return 1;
    if (target) relinquish(target);
    manager->attach(this, pose);
    target = pose;
    targetIsWindow = isWindowPose(pose);
    return 1;
}

// Letting the owner go does not promote the target: the owner's place stays free until manage or
// lock fills it.
void PosableStateLock::relinquish(PosableStateBase* pose)
{
    RelationshipManager* manager = RelationshipManager::instance();
    if (!pose || pose == owner) {
        if (owner) manager->detach(this, owner);
        owner = nullptr;
    }
    if (!pose || pose == target) {
        if (target) manager->detach(this, target);
        target = nullptr;
    }
}

// Only the pointer is swapped; type, offsets and ratio carry on as they were taken from the old
// pose.
void PosableStateLock::replace(PosableStateBase* old, PosableStateBase* replacement)
{
    if (old == owner)
        owner = replacement;
    else if (old == target)
        target = replacement;
}

int PosableStateLock::numManaging()
{
    return (owner ? 1 : 0) + (target ? 1 : 0);
}

long PosableStateLock::getType(long mask, PosableStateBase*)
{
    return (type & mask) ? type : mask;
}

void PosableStateLock::reset()
{
    // Poses, offsets and previousType stay, so restorePreviousLock can still bring a type back.
    type = 0;
    busy = false;
}

void PosableStateLock::mergeType(long bits)
{
    // Shifts each absolute bit up and each relative bit down to find its twin, which is then
    // cleared. With type 0x2002a00 and bits 0x1500 the complement is 0x2a00, and the type becomes
    // 0x2001500. Direction bits have no twin and simply add up.
    const long complement = ((bits & 0x151515) << 1) + ((bits & 0x2a2a2a) >> 1);
    type = (type & ~complement) | bits;
}

kyrx::Point<double> PosableStateLock::anglesOf(PosableStateBase* pose)
{
    kyrx::Point<double> a = pose ? pose->getOrientationAxis(PoseMask::CurrentOrientation) : kyrx::Point<double>::Invalid();
    return std::isnan(a[0]) ? kyrx::Point<double>(0, 0, 0) : a;
}

void PosableStateLock::lock(long bits, PosableStateBase* pose)
{
    RelationshipManager* manager = RelationshipManager::instance();
    if (!owner) {
        // A pose other than the target takes the free owner's place, but the bits are not merged
        // and no offsets are taken; that needs another call.
        if (pose && target && pose != target) {
            owner = pose;
            manager->attach(this, pose);
            ownerIsWindow = isWindowPose(pose);
        }
        return;
    }
    lockAgainst(poseOf(owner), bits, pose);
}

PosableStateLock::OwnerPose PosableStateLock::poseOf(PosableStateBase* pose)
{
    OwnerPose p;
    p.scale = scaleOf(pose);
    p.position = pose->getPosition(PoseMask::CurrentPosition);
    // Left invalid for a pose without angles, unlike anglesOf, because lockAgainst must tell such
    // an owner from one turned to (0, 0, 0).
    p.angles = pose->getOrientationAxis(PoseMask::CurrentOrientation);
    return p;
}

void PosableStateLock::lockAgainst(const OwnerPose& ownerPose, long bits, PosableStateBase* pose)
{
    if (!owner) return;
    double sO = ownerPose.scale;
    if (oneWindow()) sO = 1.0 / sO;
    const kyrx::Point<double> pO = ownerPose.position;
    const kyrx::Point<double> aO = ownerPose.angles;
    if (pose && pose != target) manage(pose);
    mergeType(bits);
    const bool localized = (type & Localized) != 0;

    if ((bits & 0x2a) || (bits & Localized)) {
        if (target) {
            // For two objects, owner scale 2 and target scale 4 give 0.5. A target later at 6 puts
            // the owner at 6 * 0.5 = 3, and an owner at 3 puts the target at 3 / 0.5 = 6.
            scaleRatio = sO / scaleOf(target);
            ownerScaleAtLock = sO;
        }
    } else if (!(type & 0x2a)) {
        // No relative scale is left in the type, so an old ratio must not linger; ownerScaleAtLock
        // is a divisor in handleChangeIn, and 1 is neutral there.
        scaleRatio = 1.0;
        ownerScaleAtLock = 1.0;
    }
    if (((bits & 0x2a00) || (bits & Localized)) && target) {
        const kyrx::Point<double> pT = target->getPosition(PoseMask::CurrentPosition);
        // Owner at (5, 0, 0) and target at (2, 0, 0) give (3, 0, 0). If either position is invalid
        // the offset is zero, so later moves add nothing.
        positionOffset = (pO.IsValid() && pT.IsValid()) ? pO - pT : kyrx::Point<double>(0, 0, 0);
    }
    if (((bits & 0x2a0000) || localized) && target) {
        const kyrx::Point<double> aT = anglesOf(target);
        const bool ownerTurns = !std::isnan(aO[0]);
        if (ownerTurns) {
            // Only angles whose relative bit is set are taken here; the others keep their earlier
            // offset unless the coupling is localized.
            if (type & 0x80000) headingOffset = static_cast<float>(aO[1] - aT[1]);
            if (type & 0x20000) pitchOffset = static_cast<float>(aO[0] - aT[0]);
            if (type & 0x200000) rollOffset = static_cast<float>(aO[2] - aT[2]);
        }
        if (localized) {
            headingOffset = ownerTurns ? static_cast<float>(aO[1] - aT[1]) : 0.0f;
            pitchOffset = ownerTurns ? static_cast<float>(aO[0] - aT[0]) : 0.0f;
            rollOffset = ownerTurns ? static_cast<float>(aO[2] - aT[2]) : 0.0f;
            // The offset is turned into the owner's frame by undoing heading, pitch and roll.
            // turnBack applies the opposite angles in reverse order, so the two must be changed
            // together. For an owner without angles the target's stand in.
            const kyrx::Point<double> a = ownerTurns ? aO : aT;
            RotationStack turn;
            turn.rotate(static_cast<float>(-a[1]), 0, 0, 1);
            turn.rotate(static_cast<float>(-a[0]), 1, 0, 0);
            turn.rotate(static_cast<float>(-a[2]), 0, 1, 0);
            positionOffset = turn.multiply(positionOffset);
        }
    }
    // Absolute components are given to the follower at once. When both directions are set, the
    // target leads here.
    if (bits & 0x151515) {
        if (type & OwnerFollowsTarget)
            handleChangeIn(target, bits, 0);
        else if (type & TargetFollowsOwner)
            handleChangeIn(owner, bits, 0);
    }
}

void PosableStateLock::unlock(long mask, PosableStateBase*)
{
    previousType = type;
    type &= ~mask;
    if (type & Localized) lock(type, nullptr);
}

void PosableStateLock::restorePreviousLock()
{
    // Goes through the merge, so bits set since the unlock stay unless their twin comes back.
    lock(previousType, nullptr);
}

void PosableStateLock::PoseChanged(PosableStateBase* pose, long mask)
{
    if (busy || !pose || (pose != owner && pose != target)) return;
    const long m = type & mask;
    // A localized coupling goes on without a shared bit, since a turn or a new scale of the leader
    // also shifts the follower.
    if (!m && !(type & Localized)) return;
    const bool follower = (pose == target && (type & TargetFollowsOwner)) || (pose == owner && (type & OwnerFollowsTarget));
    if ((type & Dynamic) && follower) {
        // The follower was moved by something else, so the offsets are taken again where it now
        // stands. Absolute components get the leader's value back in the same call.
        lock(type, nullptr);
        return;
    }
    handleChangeIn(pose, m, 0);
}

// With force the busy and direction tests are skipped and m stays as given, but the pose must
// still be one of the two. The sign is -1 for a changed owner because offsets are owner minus
// target.
PosableStateBase* PosableStateLock::followerOf(PosableStateBase* changed, long& m, unsigned char force, double& sign)
{
    if (!changed || (changed != owner && changed != target)) return nullptr;
    if (!force) {
        if (busy) return nullptr;
        if (changed == owner && !(type & TargetFollowsOwner)) return nullptr;
        if (changed == target && !(type & OwnerFollowsTarget)) return nullptr;
        m &= type;
    }
    sign = changed == owner ? -1.0 : 1.0;
    return changed == owner ? target : owner;
}

void PosableStateLock::carryOrientation(PosableStateBase* changed, PosableStateBase* other, long m, double sign)
{
    if (OrientationInfo* o = changed->getOrientation(PoseMask::CurrentOrientation)) {
        const OrientationInfo copy = *o;
        other->setOrientation(copy, m | PoseMask::Current);
        // Locked at owner heading 30 and target heading 10, the offset is 20; an owner turned to
        // 50 then gives the target 50 - 20 = 30.
        if (m & 0x2a0000)
            other->rotateBy(sign * pitchOffset, sign * headingOffset, sign * rollOffset, m | PoseMask::Current);
    }
}

bool PosableStateLock::carryPosition(PosableStateBase* changed, PosableStateBase* other, long m)
{
    const kyrx::Point<double> p = changed->getPosition(PoseMask::CurrentPosition);
    if (p.IsValid()) other->setPosition(p, PoseMask::CurrentPosition);
    // Absolute translation was asked for while the type is still relative. lock clears 0x2a00
    // before it calls handleChangeIn again, so the nested call does not enter this branch.
    if ((type & 0x2a00) && (m & 0x1500)) {
        DeletionWatch deleted(watching);
        lock(0x1500, nullptr);
        // Stands in for finishChange, which the outer handleChangeIn skips after a true answer.
        // gone() is asked first because owner and target cannot be read once the coupling is
        // deleted; the comparison leaves out a pose it has let go meanwhile.
        if (!deleted.gone() && (other == owner || other == target)) other->ResumeSingularNotification(false);
        return true;
    }
    return false;
}

kyrx::Point<double> PosableStateLock::turnBack(const kyrx::Point<double>& offset, const kyrx::Point<double>& a,
                                               bool roll, bool pitch, bool heading)
{
    // Offsets pass through single precision, as on the matrix stack.
    kyrx::Point<double> v(static_cast<float>(offset[0]), static_cast<float>(offset[1]), static_cast<float>(offset[2]));
    if (!roll && !pitch && !heading) return v;
    RotationStack turn;
    if (roll) turn.rotate(static_cast<float>(a[2]), 0, 1, 0);
    if (pitch) turn.rotate(static_cast<float>(a[0]), 1, 0, 0);
    if (heading) turn.rotate(static_cast<float>(a[1]), 0, 0, 1);
    return turn.multiply(v);
}

void PosableStateLock::finishChange(PosableStateBase* other)
{
    DeletionWatch deleted(watching);
    busy = true;
    other->ResumeSingularNotification(false);
    // A user hearing of the change may have deleted the coupling, and busy would then be a write
    // to freed memory.
    if (!deleted.gone()) busy = false;
}

void PosableStateLock::handleChangeIn(PosableStateBase* changed, long m, unsigned char force)
{
    double sign = 1;
    PosableStateBase* other = followerOf(changed, m, force, sign);
    const bool localized = (type & Localized) != 0;
    if (!other || (!m && !localized)) return;

    // Gathers the scaling, turning and moving below into one notice, so every way out after this
    // line has to resume notification.
    other->AccumulateNotifications();
    if (m & PoseMask::Scale) {
        double s = scaleOf(changed);
        if (oneWindow()) s = 1.0 / s;
        if ((m & 0x2a) || localized) s = sign > 0 ? s * scaleRatio : s / scaleRatio;
        other->setScale(s, PoseMask::CurrentScale);
    }
    if ((m & PoseMask::Orientation) || localized) carryOrientation(changed, other, m, sign);
    if ((m & PoseMask::Position) || localized) {
        if (carryPosition(changed, other, m)) return;
        if ((m & 0x2a00) || localized) {
            // With a scale bit or a localized coupling the offset grows with the leader. An offset
            // of (3, 0, 0) taken at owner scale 1 has factor -2 once the owner's scale is 2, which
            // puts the target at the owner's position minus (6, 0, 0).
            const double factor = ((type & PoseMask::Scale) || localized) ? sign * scaleOf(changed) / ownerScaleAtLock : sign;
            const kyrx::Point<double> v = turnBack(positionOffset, anglesOf(changed), localized, localized, localized);
            // A relative move, which counts on carryPosition having just put other at the leader's
            // position.
            other->moveBy(factor * v[0], factor * v[1], factor * v[2], PoseMask::CurrentPosition);
        }
    }
    finishChange(other);
}

void PosableStateLock::getHtmlInfo(std::stringstream& out, short level)
{
    out << "<h" << level << ">PosableStateLock:</h" << level << ">";
    out << "<h" << level + 1 << ">Owner</h" << level + 1 << ">";
    if (owner)
        owner->getHtmlInfo(out, level);
    else
        out << "None.";
    out << "<h" << level + 1 << ">Target</h" << level + 1 << ">";
    if (target)
        target->getHtmlInfo(out, level);
    else
        out << "None.";
}

long PosableStateLock::parseCouplingType(const std::string& type)
{
    // The target follows the owner by default. "THPR" gives 0x2151500.
    long mask = 0x2000000;
    for (char c : type) {
        switch (c) {
        case ' ':
        case '\t':
        case '\n':
            break;
        case 'T':
            mask |= 0x1500;
            break;
        case 't':
            mask |= 0x2a00;
            break;
        case 'H':
            mask |= 0x40000;
            break;
        case 'h':
            mask |= 0x80000;
            break;
        case 'P':
            mask |= 0x10000;
            break;
        case 'p':
            mask |= 0x20000;
            break;
        case 'R':
            mask |= 0x100000;
            break;
        case 'r':
            mask |= 0x200000;
            break;
        case 'S':
            mask |= 0x15;
            break;
        case 's':
            mask |= 0x2a;
            break;
        case 'l':
            mask |= 0x8000000;
            break;
        case 'd':
            mask |= 0x20000000;
            break;
        case '+':
            mask |= 0x1000000;
            break;
        case '<':
            // Takes the default direction away, so the owner alone follows, even when a '+' stands
            // before or after.
            mask = (mask & ~0x2000000L) | 0x1000000;
            break;
        default:
            // One unknown character rejects the whole type, whatever was gathered before it.
            AddressLookup::appendMessage(couplingTypeText, "");
            return -1;
        }
    }
    return mask;
}

long PosableStateLock::nextCouplingNumber()
{
    static long count = 0;
    return count++;
}
