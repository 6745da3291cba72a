/*
 * Tests the couplings between poses: what a lock moves at once, what later changes carry over, how
 * types merge, and how couplings and poses may die during a change. In the type masks 0x2000000
 * lets the target follow the owner and 0x1000000 the reverse. Hex digits 15 stand for absolute and
 * 2a for relative coupling, in the lowest byte for scale, in the next for position and in the
 * third for orientation. Most tests build Posed objects, couple them and compare positions; the
 * last ones compare rotations with OpenGL and check the parsing of type letters and the numbering.
 */
#include "testsupport/PoseTestSupport.h"

#include "engine/pose/ObjectPoseState.h"
#include "engine/pose/PosableStateLock.h"
#include "engine/pose/RelationshipQueryResult.h"
#include "engine/pose/RotationStack.h"
#include "engine/pose/TranslatableState.h"
#include "engine/pose/WindowLock.h"
#include "engine/pose/WindowPoseState.h"
#include "utilities/AddressLookup.h"

#include "kyrx/testsupport/GLTest.h"

#include <gtest/gtest.h>

#include <GL/gl.h>
#include <tcl.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

using Point = kyrx::Point<double>;

// A full pose (position, angles, scale) with a user that counts its news.
struct Posed {
    // The news of the starting position is cleared, so tests count just what happens afterwards.
    explicit Posed(double x = 0, double y = 0, double z = 0)
        : pose(&user, "", OrientationInfo::YawPitchRoll)
    {
        pose.setPosition(x, y, z, PoseMask::CurrentPosition);
        user.changes.clear();
    }
    // Detaches the user first; the pose itself is destroyed after this body.
    ~Posed() { user.setPosable(nullptr); }
    Point at() { return pose.getPosition(PoseMask::CurrentPosition); }
    Point angles() { return pose.getOrientationAxis(PoseMask::CurrentOrientation); }
    double scale() { return pose.getScale(PoseMask::CurrentScale); }
    void moveTo(double x, double y, double z) { pose.setPosition(x, y, z, PoseMask::CurrentPosition); }
    // Arguments follow the order of the axis entries, pitch first, and not the heading-first order
    // of the coupling letters.
    void turn(double pitch, double heading, double roll)
    {
        OrientationInfo o;
        o.axis = Point(pitch, heading, roll);
        pose.setOrientation(o, PoseMask::CurrentOrientation);
    }

    // Declared before pose, which takes its address on construction and is destroyed before it.
    RecordingUser user;
    ObjectPoseState pose;
};

void expectNear(const Point& a, const Point& b, double tolerance = 1e-5)
{
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(a[i], b[i], tolerance) << "component " << i << ": " << a[0] << " " << a[1] << " " << a[2] << " vs " << b[0] << " " << b[1] << " " << b[2];
}

class Coupling : public ::testing::Test {
protected:
    // Lets changes travel at once; the flush test covers it with a ContextScope of false.
    ContextScope context{true};
};

TEST_F(Coupling, AbsoluteTranslationOneWayAndBothWays)
{
    Posed a(1, 2, 3), b(10, 20, 30);
    // b leads (owner), a follows (target): T.
    PosableStateLock oneWay(nullptr, &b.pose, &a.pose, 0x2001500);
    EXPECT_EQ(a.at(), Point(10, 20, 30));
    b.moveTo(11, 21, 31);
    EXPECT_EQ(a.at(), Point(11, 21, 31));
    a.moveTo(0, 0, 0);
    EXPECT_EQ(b.at(), Point(11, 21, 31));
    // Only x changes, yet the follower gets all three components back: an absolute coupling copies
    // the whole position and undoes the follower's own move.
    b.moveTo(12, 21, 31);
    EXPECT_EQ(a.at(), Point(12, 21, 31));

    Posed c(1, 2, 3), d(10, 20, 30);
    // T+: locking moves the owner to the target, and either moves the other.
    PosableStateLock twoWay(nullptr, &d.pose, &c.pose, 0x3001500);
    EXPECT_EQ(d.at(), Point(1, 2, 3));
    c.moveTo(5, 5, 5);
    EXPECT_EQ(d.at(), Point(5, 5, 5));
    d.moveTo(7, 7, 7);
    EXPECT_EQ(c.at(), Point(7, 7, 7));
    // Each move reaches the other pose's user once.
    c.user.changes.clear();
    d.moveTo(8, 7, 7);
    EXPECT_EQ(c.user.changes.size(), 1u);
}

TEST_F(Coupling, RelativeTranslationKeepsTheOffsetAndDynamicCouplingsRatchet)
{
    Posed a(1, 0, 0), b(10, 0, 0);
    // The offset is owner minus target, 10 - 1 = 9 in x, and locking moves nothing. The owner at
    // (20, 5, 0) then puts the target at (11, 5, 0).
    PosableStateLock relative(nullptr, &b.pose, &a.pose, 0x2002a00);
    EXPECT_EQ(a.at(), Point(1, 0, 0));
    b.moveTo(20, 5, 0);
    expectNear(a.at(), Point(11, 5, 0));
    a.moveTo(0, 0, 0); // dragged alone: b stays, the old offset holds
    b.moveTo(21, 5, 0);
    expectNear(a.at(), Point(12, 5, 0));

    Posed c(1, 0, 0), d(10, 0, 0);
    // 0x20000000 makes the coupling dynamic. Moving c to (3, 3, 0) renews the offset to (7, -3,
    // 0), so d at (11, 0, 0) puts c at (4, 3, 0); the old offset of 9 would have given (2, 0, 0).
    PosableStateLock dynamic(nullptr, &d.pose, &c.pose, 0x22002a00);
    c.moveTo(3, 3, 0); // the new place becomes the offset
    d.moveTo(11, 0, 0);
    expectNear(c.at(), Point(4, 3, 0));
}

TEST_F(Coupling, AnglesAndScaleFollowAbsolutelyOrRelatively)
{
    Posed a, b;
    a.turn(0, 30, 0);
    b.turn(5, 10, 2);
    b.pose.setScale(2, PoseMask::CurrentScale);
    // Mixes kinds within one type: relative heading, absolute pitch, relative scale, and no bit
    // for roll.
    PosableStateLock lock(nullptr, &b.pose, &a.pose, 0x2080000 | 0x10000 | 0x2a);
    b.turn(6, 50, 9);
    // The heading offset is 10 - 30 = -20, so a leader at 50 puts the follower at 70.
    EXPECT_NEAR(a.angles()[1], 50 - (10 - 30), 1e-5); // relative heading keeps its offset
    EXPECT_NEAR(a.angles()[0], 6, 1e-9);              // absolute pitch
    EXPECT_NEAR(a.angles()[2], 0, 1e-9);              // roll is not coupled
    b.pose.setScale(4, PoseMask::CurrentScale);
    // The owner had scale 2 and the target 1 at lock time, so an owner scale of 4 gives 4 / 2 = 2.
    EXPECT_NEAR(a.scale(), 2, 1e-9); // the ratio 2:1 of lock time
}

TEST_F(Coupling, LocalizedOffsetsTurnWithTheLeaderAndGrowWithItsScale)
{
    Posed a(0, 5, 0), b(0, 0, 0);
    // ls: localized, relative scale; the follower sits 5 ahead of the leader.
    PosableStateLock lock(nullptr, &b.pose, &a.pose, 0x2000000 | 0x8000000 | 0x2a);
    EXPECT_NEAR(lock.getScaleRatio(), 1, 1e-12);
    b.turn(0, 90, 0); // a heading of 90 looks along +x
    expectNear(a.at(), Point(5, 0, 0));
    // Scale 2 against 1 at lock time doubles the offset from 5 to 10 and the follower's own scale
    // to 2.
    b.pose.setScale(2, PoseMask::CurrentScale);
    expectNear(a.at(), Point(10, 0, 0));
    EXPECT_NEAR(a.scale(), 2, 1e-9);
    b.moveTo(1, 1, 0);
    // The leader's place (1, 1, 0) plus the turned and doubled offset (10, 0, 0).
    expectNear(a.at(), Point(11, 1, 0));
}

TEST_F(Coupling, TypesMergeByTheComplementRuleAndAnswerPerDirection)
{
    Posed a, b;
    PosableStateLock lock(nullptr, &b.pose, &a.pose, 0x2002a00);
    lock.lock(0x1500, nullptr);
    // Absolute bits displace their relative partners: the type is 0x2001500, not the union
    // 0x2003f00.
    EXPECT_EQ(lock.getRelationshipType(nullptr), 0x2001500);
    // Asked for a direction that the coupling does not serve, it answers with the direction bit
    // alone.
    EXPECT_EQ(lock.getType(0x1000000, nullptr), 0x1000000);
    EXPECT_EQ(lock.getType(0x2000000, nullptr), 0x2001500);
    // Clears the component bits of all three bytes but leaves the direction, which lies above the
    // mask.
    lock.unlock(0xffffff, nullptr);
    EXPECT_EQ(lock.getRelationshipType(nullptr), 0x2000000);
    lock.restorePreviousLock();
    EXPECT_EQ(lock.getRelationshipType(nullptr), 0x2001500);

    // Unlocking a localized coupling takes its offsets anew.
    Posed c(0, 3, 0), d;
    // 0x8000000 marks the coupling as localized. The offset in y starts at 0 - 3 = -3 and, not
    // being dynamic, keeps that value when c moves to 7; the unlock must measure -7.
    PosableStateLock localized(nullptr, &d.pose, &c.pose, 0xa002a00);
    c.moveTo(0, 7, 0);
    localized.unlock(0x2a0000, nullptr);
    EXPECT_NEAR(localized.getPositionOffset()[1], -7, 1e-6);
}

TEST_F(Coupling, PosesLeaveWithoutDanglingAndThresholdOneSurvives)
{
    auto a = std::make_unique<Posed>(), b = std::make_unique<Posed>();
    int deaths = 0;
    // Counts destructions through a pointer, because the coupling no longer exists when the count
    // is read.
    struct Counted : PosableStateLock {
        Counted(PosableStateBase* o, PosableStateBase* t, int* n) : PosableStateLock(nullptr, o, t, 0x2001500), n(n) {}
        ~Counted() override { ++*n; }
        int* n;
    };
    // Made with new and not deleted here: losing its owner makes it delete itself.
    Counted* doomed = new Counted(&b->pose, &a->pose, &deaths);
    // Taken after construction, so the drop by one is this coupling leaving the manager.
    const int registered = RelationshipManager::instance()->getRelationshipCount();
    b.reset(); // the owner goes: the coupling goes with it
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(RelationshipManager::instance()->getRelationshipCount(), registered - 1);
    EXPECT_EQ(RelationshipManager::instance()->getConcerning(&a->pose)->numResults(), 0);
    // The remaining pose must still be movable once its coupling is gone.
    a->moveTo(1, 1, 1);
    (void)doomed;

    auto c = std::make_unique<Posed>(), d = std::make_unique<Posed>(4, 4, 4);
    PosableStateLock survivor(nullptr, &d->pose, &c->pose, 0x2001500);
    // With a threshold of 1 the coupling outlives the loss of one pose, as it must here, being a
    // local object.
    survivor.setDeleteThreshold(1);
    d.reset();
    EXPECT_EQ(survivor.numManaging(), 1);
    // The owner's slot stays empty and the target keeps its own, so the next pose locked in
    // becomes the owner.
    EXPECT_EQ(survivor.getPoseOfOwner(0), nullptr);
    Posed e(9, 9, 9);
    survivor.lock(0x1500, &e.pose); // a new owner for the remaining target
    EXPECT_EQ(survivor.getPoseOfOwner(0), &e.pose);
    e.moveTo(8, 8, 8);
    EXPECT_EQ(c->at(), Point(8, 8, 8));

    // Built empty, a coupling reacts to nothing until it has poses and bits.
    Posed f, g;
    PosableStateLock empty(nullptr, nullptr, nullptr, 0);
    f.moveTo(1, 0, 0);
    // manage() returns the slot it filled, 0 for the owner and 1 for the target. Poses without
    // type bits still move independently, until lock() pulls g to f.
    EXPECT_EQ(empty.manage(&f.pose), 0);
    EXPECT_EQ(empty.manage(&g.pose), 1);
    f.moveTo(2, 0, 0);
    EXPECT_EQ(g.at(), Point(0, 0, 0));
    empty.lock(0x2001500, nullptr);
    EXPECT_EQ(g.at(), Point(2, 0, 0));
}

// A user that, on hearing of a change, deletes what it is given.
class Deleting : public RecordingUser {
public:
    // Deletes in the middle of the announcement, after the base class has recorded it. The
    // pointers are cleared, so later news deletes nothing more.
    void PoseChanged(PosableStateBase* pose, long mask) override
    {
        RecordingUser::PoseChanged(pose, mask);
        delete lock;
        lock = nullptr;
        delete pose2;
        pose2 = nullptr;
    }
    PosableStateLock* lock = nullptr;
    PosableStateBase* pose2 = nullptr;
};

TEST_F(Coupling, ACouplingOrPoseDeletedWhileTheChangeTravelsLeavesNothingBehind)
{
    // The follower's user deletes the coupling as it hears of the move.
    Deleting user;
    ObjectPoseState follower(&user, "", OrientationInfo::YawPitchRoll);
    user.setPosable(&follower);
    Posed leader;
    // Assigned once construction is over, so news sent while locking finds a null pointer and
    // deletes nothing.
    user.lock = new PosableStateLock(nullptr, &leader.pose, &follower, 0x2001500);
    leader.moveTo(1, 2, 3);
    EXPECT_EQ(user.lock, nullptr);
    EXPECT_EQ(follower.getPosition(PoseMask::CurrentPosition), Point(1, 2, 3));
    // The coupling is gone by now, so this move must leave the follower where the first one put
    // it.
    leader.moveTo(4, 4, 4);
    EXPECT_EQ(follower.getPosition(PoseMask::CurrentPosition), Point(1, 2, 3));

    // The follower's user deletes the leading pose, and with it the coupling.
    auto* doomed = new ObjectPoseState(nullptr, "", OrientationInfo::YawPitchRoll);
    // No pointer is kept: the coupling goes when its owner, doomed, is deleted.
    new PosableStateLock(nullptr, doomed, &follower, 0x2002a00);
    user.pose2 = doomed;
    // The pose is deleted while its own setPosition() is still running, and the call has to return
    // without touching it.
    doomed->setPosition(9, 9, 9, PoseMask::CurrentPosition);
    EXPECT_EQ(user.pose2, nullptr);
    EXPECT_EQ(RelationshipManager::instance()->getConcerning(&follower)->numResults(), 0);
    // Detached before follower, declared later than user, is destroyed.
    user.setPosable(nullptr);
}

TEST_F(Coupling, ChainsCarryChangesOnAndCyclesStop)
{
    std::vector<std::unique_ptr<Posed>> poses;
    // Declared after the poses so that it is destroyed first; a pose dying earlier would delete
    // couplings that these pointers still own.
    std::vector<std::unique_ptr<PosableStateLock>> locks;
    for (int i = 0; i <= 10; ++i) poses.push_back(std::make_unique<Posed>(i, 0, 0));
    for (int i = 0; i < 10; ++i)
        locks.push_back(std::make_unique<PosableStateLock>(nullptr, &poses[i]->pose, &poses[i + 1]->pose, 0x2002a00));
    poses[0]->moveTo(100, 0, 0);
    // Neighbours start 1 apart and keep that distance, so pose 10 ends at 110 after travelling
    // through ten couplings.
    for (int i = 0; i <= 10; ++i) EXPECT_NEAR(poses[i]->at()[0], 100 + i, 1e-4) << i;

    // Three poses coupled in a ring, both ways: one change ends, each pose
    // moved once.
    Posed p, q, r;
    PosableStateLock pq(nullptr, &p.pose, &q.pose, 0x3001500), qr(nullptr, &q.pose, &r.pose, 0x3001500),
        rp(nullptr, &r.pose, &p.pose, 0x3001500);
    p.user.changes.clear();
    q.user.changes.clear();
    r.user.changes.clear();
    p.moveTo(3, 2, 1);
    EXPECT_EQ(q.at(), Point(3, 2, 1));
    EXPECT_EQ(r.at(), Point(3, 2, 1));
    // Two couplings lead to each pose, one from either side of the ring, so up to two
    // announcements are accepted.
    EXPECT_LE(q.user.changes.size(), 2u);
    EXPECT_LE(r.user.changes.size(), 2u);
}

TEST_F(Coupling, WithoutAContextNothingMovesUntilTheFlushThenOnce)
{
    Posed a, b;
    PosableStateLock lock(nullptr, &b.pose, &a.pose, 0x2001500);
    {
        // Replaces the fixture's context until the end of the block, so the three moves just leave
        // the coupling waiting.
        ContextScope none(false);
        b.moveTo(1, 0, 0);
        b.moveTo(2, 0, 0);
        b.moveTo(3, 0, 0);
        EXPECT_EQ(a.at(), Point(0, 0, 0));
        a.user.changes.clear();
    }
    // The flush carries over the leader's latest place in one move; 1 and 2 are never seen by the
    // follower.
    RelationshipManager::instance()->flush();
    EXPECT_EQ(a.at(), Point(3, 0, 0));
    EXPECT_EQ(a.user.changes.size(), 1u);
    // Nothing is pending any more, so a second flush adds no news.
    RelationshipManager::instance()->flush();
    EXPECT_EQ(a.user.changes.size(), 1u);
}

TEST_F(Coupling, WindowCouplingsLockTheirOwnWay)
{
    WindowPoseState parent(nullptr, ""), child(nullptr, "");
    // Both directions but no component bits: neither view moves the other yet.
    WindowLock lock(nullptr, &child, &parent, 0x3000000);
    parent.setPosition(5, 0, 0, PoseMask::CurrentPosition);
    child.setPosition(1, 0, 0, PoseMask::CurrentPosition);
    EXPECT_EQ(parent.getPosition(PoseMask::CurrentPosition), Point(5, 0, 0));
    EXPECT_EQ(child.getPosition(PoseMask::CurrentPosition), Point(1, 0, 0));

    // Relative translation, then relative heading: the offset turns into
    // the target's frame.
    parent.setOrientation(0, 90, 0x8c0000);
    lock.lock(0x2a00, nullptr);
    // Owner minus target: 1 - 5 = -4 in x.
    expectNear(lock.getPositionOffset(), Point(-4, 0, 0));
    lock.lock(0x80000, nullptr);
    expectNear(lock.getPositionOffset(), Point(0, -4, 0));
    // Unlocking always takes the offsets anew, here unturned.
    lock.unlock(0x80000, nullptr);
    expectNear(lock.getPositionOffset(), Point(-4, 0, 0));
    // The view that follows keeps its place relative to the other.
    child.setPosition(1, 2, 0, PoseMask::CurrentPosition);
    // The owner leads here, so the offset is subtracted: (1, 2, 0) - (-4, 0, 0) = (5, 2, 0).
    expectNear(parent.getPosition(PoseMask::CurrentPosition), Point(5, 2, 0));

    // Absolute translation on a two-way window coupling moves the owner.
    WindowPoseState main(nullptr, ""), sub(nullptr, "");
    main.setPosition(3, 4, 5, PoseMask::CurrentPosition);
    WindowLock follow(nullptr, &sub, &main, 0x3000000);
    follow.lock(0x1500, nullptr);
    EXPECT_EQ(sub.getPosition(PoseMask::CurrentPosition), Point(3, 4, 5));
    main.setPosition(6, 4, 5, PoseMask::CurrentPosition);
    EXPECT_EQ(sub.getPosition(PoseMask::CurrentPosition), Point(6, 4, 5));
}

TEST_F(Coupling, QueriesFindCouplingsByPosesCreatorMaskAndClass)
{
    Posed a, b, c;
    // Serves purely as an address by which getCreatedBy() can recognise its coupling.
    int creator = 0;
    {
        auto* none = RelationshipManager::instance()->getLocksBetween(&a.pose, &c.pose);
        EXPECT_EQ(none->numResults(), 0);
        EXPECT_EQ(none->first(), nullptr);
        delete none;
    }
    // In both couplings b follows a, but ab says it as target following owner and ba as owner
    // following target. The queries ending in FromOwner tell them apart.
    PosableStateLock ab(&creator, &a.pose, &b.pose, 0x2001500);
    PosableStateLock ba(nullptr, &b.pose, &a.pose, 0x1001500);
    WindowPoseState v(nullptr, ""), w(nullptr, "");
    WindowLock window(nullptr, &v, &w, 0x3000000);
    WindowLock aWindow(nullptr, &a.pose, &c.pose, 0x3000000);
    RelationshipManager* manager = RelationshipManager::instance();
    // Walks the result and then frees it, as count() does too, so each query can be written inside
    // its expectation.
    auto has = [](RelationshipQueryResult* r, PosableStateRelationship* wanted) {
        bool found = false;
        for (PosableStateRelationship* x = r->first(); x; x = r->next()) found |= x == wanted;
        delete r;
        return found;
    };
    auto count = [](RelationshipQueryResult* r) {
        int n = r->numResults();
        delete r;
        return n;
    };
    EXPECT_EQ(count(manager->getLocksBetween(&b.pose, &a.pose)), 2); // either order
    EXPECT_EQ(count(manager->getLocksBetween(&a.pose, &c.pose)), 0); // not a window coupling
    // The general query does find the window coupling that getLocksBetween() leaves out.
    EXPECT_EQ(count(manager->getBetween(&a.pose, &c.pose)), 1);
    EXPECT_TRUE(has(manager->getWithOwner(&a.pose), &ab));
    EXPECT_FALSE(has(manager->getWithOwner(&a.pose), &ba));
    EXPECT_TRUE(has(manager->getWithTarget(&a.pose), &ba));
    EXPECT_EQ(count(manager->getCreatedBy(&creator)), 1);
    EXPECT_TRUE(has(manager->getWithinMaskFromOwner(0x1500), &ab));
    EXPECT_FALSE(has(manager->getWithinMaskFromOwner(0x1500), &ba));
    EXPECT_TRUE(has(manager->getWithinMask(0x1500), &ba));
    EXPECT_TRUE(has(manager->getMatchingMaskFromOwner(0x2001500), &ab));
    EXPECT_TRUE(has(manager->getMatchingAtLeastMaskFromOwner(0x2000500), &ab));
    // The type 0x2001500 shares just the direction bit with 0x2002000; the 0x2000 bit is absent,
    // so "at least" fails.
    EXPECT_FALSE(has(manager->getMatchingAtLeastMaskFromOwner(0x2002000), &ab));
    EXPECT_TRUE(has(manager->getWithoutMaskFromOwner(0x1500), &ba));
    EXPECT_TRUE(has(manager->getOfType("WindowLock"), &window));
    EXPECT_FALSE(has(manager->getOfType("WindowLock"), &ab));
    EXPECT_TRUE(has(manager->getNotOfType("WindowLock"), &ab));
    EXPECT_TRUE(has(manager->getThoseThatUpdate(&b.pose, 0x1500, "PosableStateLock"), &ab));
    // The same coupling is refused once the class name does not fit, even though it does update b.
    EXPECT_FALSE(has(manager->getThoseThatUpdate(&b.pose, 0x1500, "WindowLock"), &ab));

    // Within a list: only its members are candidates, newest match first.
    RelationshipQueryResult* ofA = manager->getConcerning(&a.pose);
    RelationshipQueryResult* locks = manager->getLocksBetween(&a.pose, &b.pose, ofA);
    // Finds ab and ba; aWindow is in the list as well, since it concerns a, but does not join a
    // and b.
    ASSERT_EQ(locks->numResults(), 2);
    delete locks;
}

// The coupling's rotations are those of the OpenGL modelview stack.
class CouplingRotation : public kyrx::test::GLTest {};

TEST_F(CouplingRotation, TurnsOffsetsAsTheModelviewStackDoes)
{
    // Single turns, mixed signs and angles beyond 180 degrees, each row in the order pitch,
    // heading, roll.
    const float angles[][3] = {{0, 90, 0}, {10, 35, -20}, {-45, 180.5f, 3}, {89, -270, 60}};
    const Point offset(3, -4, 5);
    for (const auto& a : angles) {
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glLoadIdentity();
        // Same order, axes and negated angles as WindowLock::lock() uses to turn an offset into
        // the target's frame.
        glRotatef(-a[1], 0, 0, 1);
        glRotatef(-a[0], 1, 0, 0);
        glRotatef(-a[2], 0, 1, 0);
        Pk_Matrix4 read;
        read.GetGLMatrix();
        // The matrix has been read by now, so the modelview stack can be put back as it was.
        glPopMatrix();
        const float in[4] = {3, -4, 5, 1};
        float out[4];
        read.Multiply(in, out);

        RotationStack stack;
        stack.rotate(-a[1], 0, 0, 1);
        stack.rotate(-a[0], 1, 0, 0);
        stack.rotate(-a[2], 0, 1, 0);
        const Point turned = stack.multiply(offset);
        // The tolerance leaves room for single-precision rounding on the OpenGL side.
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(turned[i], out[i], 2e-6) << a[0] << " " << a[1] << " " << a[2];
    }
}

} // namespace

TEST(CouplingType, LettersMakeTheMaskAndABadLetterIsToldInTheLookUpInterpreter)
{
    // The capital T gives absolute position bits, while the small h, p and r give relative ones.
    // Without "<" the target follows the owner.
    EXPECT_EQ(PosableStateLock::parseCouplingType("T hpr"),
              PosableStateLock::TargetFollowsOwner | 0x1500 | 0x80000 | 0x20000 | 0x200000);
    EXPECT_EQ(PosableStateLock::parseCouplingType("T<"), PosableStateLock::OwnerFollowsTarget | 0x1500);

    {
        AddressLookup::InterpScope none(nullptr);
        // Without an interpreter the bad letter is still reported, through the result -1 alone.
        EXPECT_EQ(PosableStateLock::parseCouplingType("Tx"), -1);
    }
    Tcl_Interp* in = Tcl_CreateInterp();
    {
        AddressLookup::InterpScope scope(in);
        EXPECT_EQ(PosableStateLock::parseCouplingType("Tx"), -1);
    }
    // The message stays in the interpreter after the scope has ended, so it is read before the
    // interpreter is deleted.
    EXPECT_STREQ(Tcl_GetStringResult(in), PosableStateLock::couplingTypeText);
    Tcl_DeleteInterp(in);
}

TEST(CouplingType, CouplingNumbersCountOnForTheWholeProcess)
{
    // Compares with the first number drawn, not a fixed one, because other code in the process may
    // have taken numbers before.
    const long first = PosableStateLock::nextCouplingNumber();
    EXPECT_EQ(PosableStateLock::nextCouplingNumber(), first + 1);
    EXPECT_EQ(PosableStateLock::nextCouplingNumber(), first + 2);
}
