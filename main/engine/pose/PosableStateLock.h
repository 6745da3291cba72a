#ifndef KYRX_ENGINE_POSABLESTATELOCK_H
#define KYRX_ENGINE_POSABLESTATELOCK_H

#include "engine/pose/DeletionWatch.h"
#include "engine/pose/PosableStateRelationship.h"
#include "kyrx/math/Point.h"
#include "utilities/Addressable.h"

#include <sstream>
#include <string>

/// A coupling of two poses, the owner and the target: a change of one is
/// carried over to the other as the coupling type says. Component bits are
/// the pose-mask bits: absolute bits (0x15 scale, 0x1500 translation,
/// 0x10000 pitch, 0x40000 heading, 0x100000 roll) give the follower the
/// leader's value; relative bits (the bit above each) keep the offset of
/// lock time. Scale and position travel whole, angles one by one. The
/// direction bits say who follows whom; localized offsets are kept in the
/// owner's frame; a dynamic coupling takes a follower moved by anything
/// else at its new place.
///
/// The coupling registers with the relationship manager and is attached to
/// both poses' lists while it holds them; it is deleted by whoever made it
/// or, by its delete threshold (2 unless set otherwise), by the manager
/// when one of its poses is destroyed.
class PosableStateLock : public PosableStateRelationship, public Addressable {
public:
    static const long OwnerFollowsTarget = 0x1000000;
    static const long TargetFollowsOwner = 0x2000000;
    static const long Localized = 0x8000000;
    static const long Dynamic = 0x20000000;

    /// The lock mask of a coupling type, letters of T t H h P p R r S s
    /// l d + < with blanks between them as they come, or -1 after
    /// appending couplingTypeText to the result of AddressLookup::interp.
    static long parseCouplingType(const std::string& type);
    /// The answer to a bad coupling type.
    static constexpr const char* couplingTypeText =
        "Bad coupling-type string.  Must consist of subset of the following:\n"
        " (t)T - (Relative-)couple translation\n"
        " (h)H - (Relative-)couple heading\n"
        " (p)P - (Relative-)couple pitch\n"
        " (r)R - (Relative-)couple roll\n"
        " (s)S - (Relative-)couple scale\n"
        "    l - Localized-relative coupling (apply scale, orientation to translation)\n"
        "    d - Dynamic coupling (one-way couplings allow target objects to \"rachet\")\n"
        "    + - Two-way coupling (changes in either will affect either)\n"
        "    < - Reverse coupling (changes in left-hand posable affect right-hand posable)\n"
        "For instance: \"THPR\" or \"T hpr\" or \"T\" or \"th\"\n";
    /// The number of the next coupling named by number ("Coupling_<n>"),
    /// one count for the whole process: answers it, then counts on.
    static long nextCouplingNumber();

    /// With an owner, manages it and locks the type onto the target.
    PosableStateLock(void* creator, PosableStateBase* owner, PosableStateBase* target, long type);
    ~PosableStateLock() override;

    /// Takes the pose as owner when there is none (0), else as target (1),
    /// letting an earlier target go.
    int manage(PosableStateBase* pose) override;
    /// Lets go of the pose (null: both).
    void relinquish(PosableStateBase* pose) override;
    void replace(PosableStateBase* old, PosableStateBase* replacement) override;
    int numManaging() override;
    void PoseChanged(PosableStateBase* pose, long mask) override;
    /// The coupling type when it shares a bit with mask, else mask itself.
    long getType(long mask, PosableStateBase* pose) override;
    PosableStateBase* getPoseOfOwner(int) override { return owner; }
    PosableStateBase* getPoseOfTarget(int) override { return target; }
    long getRelationshipType(PosableStateBase*) const { return type; }

    /// Adds the bits to the coupling (an absolute bit replaces its relative
    /// twin and the reverse) and takes the offsets anew; the pose, when
    /// given, becomes the target.
    virtual void lock(long type, PosableStateBase* pose);

    /// What the offsets are taken from on the owner's side.
    struct OwnerPose {
        double scale = 1.0;
        kyrx::Point<double> position;
        kyrx::Point<double> angles;
    };
    /// The pose's scale (0 counting as 1), position and angles now.
    static OwnerPose poseOf(PosableStateBase* pose);
    /// lock, with the offsets taken from the owner as it stood then: a
    /// coupling made late keeps the offsets it would have had.
    void lockAgainst(const OwnerPose& ownerPose, long type, PosableStateBase* pose);
    /// Clears the bits; a coupling still localized takes its offsets anew.
    virtual void unlock(long mask, PosableStateBase* pose);
    void reset();
    /// Locks again the type before the last unlock.
    void restorePreviousLock();
    /// Carries a change of one pose over to the other; with force, the
    /// mask is used whatever the coupling's direction and bits.
    void handleChangeIn(PosableStateBase* changed, long mask, unsigned char force);

    void getHtmlInfo(std::stringstream& out, short level) override;

    const kyrx::Point<double>& getPositionOffset() const { return positionOffset; }
    double getScaleRatio() const { return scaleRatio; }
    bool isBusy() const { return busy; }

protected:
    /// Exactly one of the two poses is a window's: a view's scale is the
    /// reciprocal of an object's.
    bool oneWindow() const { return ownerIsWindow != targetIsWindow; }
    /// Merges the bits into the coupling type by the complement rule.
    void mergeType(long bits);
    /// The pose's current angles, (0, 0, 0) for a pose that keeps none.
    static kyrx::Point<double> anglesOf(PosableStateBase* pose);

    // The steps of carrying a change over, shared by the coupling kinds.
    /// Unless forced, refuses a change while busy or against the direction
    /// and narrows m to the coupling's bits. Answers the pose the change is
    /// carried to (null: none) and the sign of the offsets for it.
    PosableStateBase* followerOf(PosableStateBase* changed, long& m, unsigned char force, double& sign);
    /// The changed pose's orientation, then the angle offsets, for other.
    void carryOrientation(PosableStateBase* changed, PosableStateBase* other, long m, double sign);
    /// The changed pose's position for other. True when a relative coupling
    /// forced with absolute translation has turned absolute (and applied
    /// itself): the change is then done.
    bool carryPosition(PosableStateBase* changed, PosableStateBase* other, long m);
    /// The offset turned back out of a frame of three angles, the
    /// rotations present as the bits say.
    static kyrx::Point<double> turnBack(const kyrx::Point<double>& offset, const kyrx::Point<double>& angles,
                                        bool roll, bool pitch, bool heading);
    /// Sends other's gathered change out, deaf to its echo.
    void finishChange(PosableStateBase* other);

    PosableStateBase* owner;
    PosableStateBase* target;
    long type;
    long previousType;
    bool busy;
    bool ownerIsWindow;
    bool targetIsWindow;
    kyrx::Point<double> positionOffset;
    float pitchOffset;
    float headingOffset;
    float rollOffset;
    double scaleRatio;
    double ownerScaleAtLock;
    /// The watches of code that carries a change while the coupling may
    /// be deleted (a pose's user may delete it on hearing of the change).
    DeletionWatch* watching = nullptr;
};

#endif
