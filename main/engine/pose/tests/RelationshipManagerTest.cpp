/*
 * Checks that a changed pose reaches the relationships coupled to it with the right mask. A setter
 * on a TwoClassPose hands its mask to the shared RelationshipManager, which asks contextProbe
 * whether there is a context, then delivers to PoseChanged at once or keeps the mask until a flush
 * or the next immediate delivery. contextProbe is static, so a test that replaces it puts the old
 * one back before it ends. The last two tests leave delivery aside and check how pointers are
 * stored and removed.
 */
#include "testsupport/PoseTestSupport.h"

#include "engine/pose/RelationshipQueryResult.h"

#include <gtest/gtest.h>

namespace {

TEST(RelationshipManager, ChangesWaitForAContextAndArriveOnceCombined)
{
    TwoClassPose a, b;
    RecordingRelationship coupling(2);
    coupling.manage(&a);
    coupling.manage(&b);
    {
        ContextScope none(false);
        a.setPosition(1, 0, 0, 0x800300);
        a.setScale(2, 0x40003f);
        b.setPosition(0, 1, 0, 0x800c00);
        RelationshipManager::instance()->flush(); // still no context
        EXPECT_TRUE(coupling.delivered.empty());
    }
    ContextScope valid(true);
    RelationshipManager::instance()->flush();
    ASSERT_EQ(coupling.delivered.size(), 2u);
    // Waiting changes of one pose are joined by OR, 0x800300 | 0x40003f = 0xc0033f, while another
    // pose keeps an entry of its own.
    EXPECT_EQ(coupling.delivered[0], std::make_pair(static_cast<PosableStateBase*>(&a), 0xc0033fL));
    EXPECT_EQ(coupling.delivered[1], std::make_pair(static_cast<PosableStateBase*>(&b), 0x800c00L));
    RelationshipManager::instance()->flush();
    EXPECT_EQ(coupling.delivered.size(), 2u);

    // A change waiting for a pose joins its next immediate delivery.
    {
        ContextScope none(false);
        a.setPosition(5, 0, 0, 0x800300);
    }
    a.setPosition(0, 0, 5, 0x803000);
    EXPECT_EQ(coupling.delivered.back().second, 0x803300);
}

// Counts how often the manager asks whether there is a context.
int probes = 0;
bool countedProbe()
{
    ++probes;
    return true;
}

TEST(RelationshipManager, APoseThatNothingConcernsAsksForNoContext)
{
    bool (*saved)() = RelationshipManager::contextProbe;
    RelationshipManager::contextProbe = &countedProbe;
    probes = 0;
    TwoClassPose lone;
    for (int i = 0; i < 100; ++i) lone.setPosition(i, 0, 0, 0x800300);
    EXPECT_EQ(probes, 0) << "a pose without relationships";

    TwoClassPose other;
    {
        RecordingRelationship coupling(2);
        coupling.manage(&lone);
        coupling.manage(&other);
        lone.setPosition(1, 2, 3, 0x800300);
        EXPECT_EQ(probes, 1) << "a coupled pose asks once per change";
        ASSERT_EQ(coupling.delivered.size(), 1u);
        EXPECT_EQ(coupling.delivered[0].second, 0x800300L);
    }
    // Once the coupling is gone the pose is alone again.
    lone.setPosition(4, 5, 6, 0x800300);
    EXPECT_EQ(probes, 1);
    RelationshipManager::contextProbe = saved;
}

TEST(RelationshipManager, ABatchAsksForTheContextOnceAndWaitsWhenThereIsNone)
{
    bool (*saved)() = RelationshipManager::contextProbe;
    RelationshipManager::contextProbe = &countedProbe;
    probes = 0;
    TwoClassPose a, b;
    RecordingRelationship coupling(2);
    coupling.manage(&a);
    coupling.manage(&b);
    {
        RelationshipManager::Batch outer;
        for (int i = 1; i <= 50; ++i) a.setPosition(i, 0, 0, 0x800300);
        {
            RelationshipManager::Batch inner;
            b.setPosition(1, 0, 0, 0x800300);
        }
        b.setPosition(2, 0, 0, 0x800300);
    }
    EXPECT_EQ(probes, 1) << "one question for the batch, nested ones included";
    // 50 changes of a, one of b in the inner batch and one after it make 52. The end of the inner
    // batch must not end the outer one, or the last change would ask again.
    EXPECT_EQ(coupling.delivered.size(), 52u) << "every change delivered at once";
    a.setPosition(7, 0, 0, 0x800300);
    EXPECT_EQ(probes, 2) << "after the batch, each change asks again";
    RelationshipManager::contextProbe = saved;

    // Without a context the changes of a batch wait for the next flush.
    {
        ContextScope none(false);
        // Declared after none, so it is destroyed first and the batch ends while there is still no
        // context.
        RelationshipManager::Batch batch;
        a.setPosition(8, 0, 0, 0x800300);
        b.setScale(2, 0x40003f);
    }
    EXPECT_EQ(coupling.delivered.size(), 53u);
    ContextScope valid(true);
    RelationshipManager::instance()->flush();
    // a and b wait as separate poses, so the flush adds two: 53 + 2 = 55.
    EXPECT_EQ(coupling.delivered.size(), 55u);
}

// Removes itself from the pose's list while the list is being delivered.
class LeavingRelationship : public RecordingRelationship {
public:
    LeavingRelationship() : RecordingRelationship(0) {}
    void PoseChanged(PosableStateBase* pose, long mask) override
    {
        RecordingRelationship::PoseChanged(pose, mask);
        // Detaching here shortens the very list the manager is walking; recording comes first so
        // the delivery still counts.
        RelationshipManager::instance()->detach(this, pose);
    }
};

TEST(RelationshipManager, ARelationshipLeavingDuringDeliveryDoesNotHideTheNext)
{
    ContextScope valid(true);
    TwoClassPose pose;
    RecordingRelationship older(0);
    LeavingRelationship leaving;
    RecordingRelationship newer(0);
    older.manage(&pose);
    // Placed in the middle, so whichever way the list is walked a neighbour still follows the one
    // that leaves.
    leaving.manage(&pose);
    newer.manage(&pose);
    pose.setPosition(1, 0, 0, 0x800300);
    EXPECT_EQ(newer.delivered.size(), 1u);
    EXPECT_EQ(leaving.delivered.size(), 1u);
    EXPECT_EQ(older.delivered.size(), 1u);
}

TEST(RelationshipManager, TablesGrowInStepsAndRemovalFillsTheGap)
{
    RelationshipManager manager;
    char dummies[21];
    // Addresses of chars serve as distinct pointers with no object behind them, so the manager may
    // store and compare them but must not follow them.
    auto fake = [&](int i) { return reinterpret_cast<PosableStateRelationship*>(&dummies[i]); };
    for (int i = 0; i < 20; ++i)
        manager.registerRelationship(fake(i));
    EXPECT_EQ(manager.getRelationshipCapacity(), 20);
    manager.registerRelationship(fake(20));
    EXPECT_EQ(manager.getRelationshipCapacity(), 40);
    manager.registerRelationship(fake(20)); // already there
    EXPECT_EQ(manager.getRelationshipCount(), 21);

    RelationshipManager small;
    small.registerRelationship(fake(0));
    small.registerRelationship(fake(1));
    small.registerRelationship(fake(2));
    // The last entry moves into the gap: 0, 1, 2 becomes 2, 1, so removal does not keep the order.
    small.unregisterRelationship(fake(0));
    EXPECT_EQ(small.getRelationship(0), fake(2));
    EXPECT_EQ(small.getRelationship(1), fake(1));
    EXPECT_EQ(small.getRelationship(2), nullptr);

    // Unlike a relationship registered twice, a null pose gets a new record on repeated calls; 36
    // records, numbered 0 to 35, bring the capacity to 70.
    for (int i = 0; i < 36; ++i)
        EXPECT_EQ(manager.manage(nullptr), i);
    EXPECT_EQ(manager.getRecordCapacity(), 70);
}

TEST(RelationshipQueryResult, NewestFirstAndRemovalOfEveryCopy)
{
    // A short list is walked, a long one indexed: both answer alike.
    for (int older : {0, 20}) {
        RelationshipQueryResult list;
        char d[24];
        auto r = [&](int i) { return reinterpret_cast<PosableStateRelationship*>(&d[i]); };
        EXPECT_EQ(list.first(), nullptr);
        // With 20 older entries these are d[3] to d[22], so none coincides with r(0), r(1) or
        // r(2).
        for (int i = 0; i < older; ++i) list.addResult(r(3 + i % 21));
        list.addResult(r(0));
        list.addResult(r(1));
        list.addResult(r(0));
        list.addResult(r(2));
        EXPECT_EQ(list.numResults(), older + 4);
        EXPECT_TRUE(list.contains(r(0)));
        EXPECT_EQ(list.first(), r(2));
        EXPECT_EQ(list.next(), r(0));
        // Takes out both copies of r(0), one of them the entry next() has just returned. The walk
        // must go on with r(1), the next older entry.
        list.removeResult(r(0));
        EXPECT_FALSE(list.contains(r(0)));
        EXPECT_EQ(list.numResults(), older + 2);
        EXPECT_EQ(list.next(), r(1));
        for (int i = older - 1; i >= 0; --i) EXPECT_EQ(list.next(), r(3 + i % 21)) << older;
        EXPECT_EQ(list.next(), nullptr);
        EXPECT_EQ(list.next(), nullptr);
        list.removeResult(r(1));
        EXPECT_EQ(list.first(), r(2));
        EXPECT_EQ(list.next(), older ? r(3 + (older - 1) % 21) : nullptr);
        EXPECT_EQ(list.numResults(), older + 1);
    }
}

} // namespace
