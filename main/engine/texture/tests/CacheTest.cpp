// The load cache with items that count their loads and unloads; every item
// has a distinct measure unless a case needs equal ones, since ties go to
// the lowest address.
#include "engine/texture/Cache.h"
#include "engine/scene/FrameGovernor.h"
#include "engine/texture/Cacheable.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

class Item final : public Cacheable {
public:
    Item(float bytes, double measure) : full(bytes), measure(measure) {}
    float load(float, float room, int) override
    {
        ++loads;
        lastRoom = room;
        if (refuse)
            return -1;
        current = full;
        return 1;
    }
    float unload(float, int) override
    {
        ++unloads;
        current = 0;
        return 0;
    }
    float getCurrentSize() override { return current; }
    float getFullSize() override { return full; }
    double* getMeasures(int) override { return managed ? &measure : nullptr; }

    float full;
    double measure;
    float current = 0;
    int loads = 0;
    int unloads = 0;
    float lastRoom = 0;
    bool refuse = false;
    bool managed = true;
};

struct CacheFixture : ::testing::Test {
    CacheFixture()
    {
        cache.setTargetSize(100);
        cache.setMaxSize(150);
    }
    Item& item(float bytes, double measure)
    {
        items.emplace_back(new Item(bytes, measure));
        return *items.back();
    }
    void loadNow(Item& i)
    {
        cache.requestLoad(&i, 1, 1);
        ASSERT_TRUE(cache.processRequest());
    }
    Cache cache;
    std::vector<std::unique_ptr<Item>> items;
};

TEST_F(CacheFixture, LoadsTheMostWantedFirstOnePerStep)
{
    Item& later = item(10, -1);
    Item& sooner = item(10, -5);
    Item& unmanaged = item(10, -9);
    unmanaged.managed = false;
    cache.requestLoad(&later, 1, 1);
    cache.requestLoad(&sooner, 1, 1);
    cache.requestLoad(&unmanaged, 1, 1);
    EXPECT_TRUE(cache.processRequest());
    EXPECT_EQ(sooner.loads, 1);
    EXPECT_EQ(later.loads, 0);
    EXPECT_TRUE(cache.processRequest());
    EXPECT_EQ(later.loads, 1);
    // Only the item without measures is left, and it is never served.
    EXPECT_FALSE(cache.processRequest());
    EXPECT_EQ(unmanaged.loads, 0);
    EXPECT_FLOAT_EQ(cache.getLoadedSize(), 20);
    EXPECT_TRUE(cache.isLoaded(&sooner));
    // A complete item is served and dropped in one step.
    loadNow(sooner);
    EXPECT_FALSE(cache.hasLoadRequest(&sooner));
    EXPECT_FLOAT_EQ(cache.getLoadedSize(), 20);
}

TEST_F(CacheFixture, EvictsTheLeastWantedPastTheTargetThenOnlyPastTheMaximum)
{
    Item& a = item(40, -4);
    Item& b = item(40, -3);
    Item& c = item(10, -2);
    loadNow(a);
    loadNow(b);
    loadNow(c); // 90: within the target
    EXPECT_EQ(a.unloads + b.unloads + c.unloads, 0);
    // 130 passes the target, not the maximum: exactly one item goes (the
    // least wanted, c), although 120 is still above the target.
    Item& d = item(40, -10);
    loadNow(d);
    EXPECT_EQ(c.unloads, 1);
    EXPECT_EQ(a.unloads + b.unloads, 0);
    EXPECT_FLOAT_EQ(cache.getLoadedSize(), 120);
    EXPECT_FLOAT_EQ(d.lastRoom, (150.0f - 80.0f) / 40.0f);
    // 200 passes the maximum: b goes (past the target), then a (past the
    // maximum), and d stays as the only one left.
    Item& e = item(80, -20);
    loadNow(e);
    EXPECT_EQ(b.unloads, 1);
    EXPECT_EQ(a.unloads, 1);
    EXPECT_EQ(d.unloads, 0);
    EXPECT_FLOAT_EQ(cache.getLoadedSize(), 120);
}

TEST_F(CacheFixture, NeverEvictsAlone_OrAmongEquals)
{
    Item& big = item(500, -1);
    loadNow(big);
    Item& next = item(500, -2);
    next.measure = -1; // equal measures: no victim
    cache.requestLoad(&next, 1, 1);
    ASSERT_TRUE(cache.processRequest());
    EXPECT_EQ(big.unloads, 0);
    EXPECT_FLOAT_EQ(next.lastRoom, (150.0f - 500.0f) / 500.0f); // negative room, loads anyway
}

TEST_F(CacheFixture, EvictionPurgesRequestsAsUnwantedAsTheVictim)
{
    Item& kept = item(60, -9);
    Item& victim = item(60, -5);
    loadNow(kept);
    loadNow(victim);
    Item& wanted = item(30, -1);     // measure beyond the victim's
    Item& moreWanted = item(5, -20); // before it
    Item& served = item(30, -30);
    cache.requestLoad(&wanted, 1, 1);
    cache.requestLoad(&moreWanted, 1, 1);
    cache.requestLoad(&served, 1, 1);
    ASSERT_TRUE(cache.processRequest()); // serves `served`, evicting victim
    EXPECT_EQ(victim.unloads, 1);
    EXPECT_EQ(served.loads, 1);
    EXPECT_FALSE(cache.hasLoadRequest(&wanted));
    EXPECT_TRUE(cache.hasLoadRequest(&moreWanted));
}

TEST_F(CacheFixture, UnloadRequestsReplaceLoadRequestsAndRunFirst)
{
    Item& a = item(10, -1);
    Item& b = item(10, -2);
    loadNow(a);
    cache.requestLoad(&a, 1, 1);
    cache.requestUnload(&a, 1, 1);
    EXPECT_FALSE(cache.hasLoadRequest(&a));
    EXPECT_FALSE(cache.processRequest()); // nothing to load, the unload ran
    EXPECT_EQ(a.unloads, 1);
    EXPECT_FALSE(cache.isLoaded(&a));
    EXPECT_FLOAT_EQ(cache.getLoadedSize(), 0);

    // A refused load drops its request and joins nothing.
    b.refuse = true;
    cache.requestLoad(&b, 1, 1);
    EXPECT_TRUE(cache.processRequest());
    EXPECT_FALSE(cache.hasLoadRequest(&b));
    EXPECT_FALSE(cache.isLoaded(&b));

    // An item that drops its data by itself is summed anew.
    Item& c = item(25, -3);
    loadNow(c);
    c.current = 0;
    cache.itemUnloaded(&c);
    cache.updateLoadedSize();
    EXPECT_FLOAT_EQ(cache.getLoadedSize(), 0);
}

TEST(CacheGovernor, ShortFramesGiveTheCacheOneStep)
{
    Cache cache;
    cache.setTargetSize(100);
    cache.setMaxSize(150);
    Item a(10, -1), b(10, -2);
    cache.requestLoad(&a, 1, 1);
    cache.requestLoad(&b, 1, 1);
    for (int ms : {45, 12}) {
        float f = 0.5f;
        FrameGovernor::Hooks hooks;
        hooks.frameBoundary = [ms] { return ms / 1000.0; };
        hooks.imageWork = [&cache] { return cache.processRequest(); };
        FrameGovernor::endIdle(f, false, false, false, hooks);
    }
    // The 45 ms frame left no time; the 12 ms frame loaded the first.
    EXPECT_EQ(b.loads, 1);
    EXPECT_EQ(a.loads, 0);
}

} // namespace
