// The AIS receiver's index of targets by MMSI against an ordered map: what
// one finds, the other holds, through insertions, replacements and
// erasures that move the runs of colliding MMSIs.
#include "feeds/AisTargetIndex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <random>
#include <vector>

namespace {

// Stand-ins: the index only keeps and compares the pointers.
AisTarget* fake(int n)
{
    return reinterpret_cast<AisTarget*>(static_cast<std::uintptr_t>(16 * (n + 1)));
}

void expectSame(AisTargetIndex& index, const std::map<int, AisTarget*>& expected, const std::vector<int>& keys)
{
    ASSERT_EQ(expected.size(), index.size());
    for (int mmsi : keys) {
        auto it = expected.find(mmsi);
        AisTargetIndex::Slot* slot = index.find(mmsi);
        if (it == expected.end()) {
            ASSERT_EQ(nullptr, slot) << mmsi;
        } else {
            ASSERT_NE(nullptr, slot) << mmsi;
            ASSERT_EQ(it->second, slot->target) << mmsi;
        }
    }
}

TEST(AisTargetIndex, FindsWhatAnOrderedMapHoldsThroughGrowthAndErasures)
{
    // A fleet's MMSIs in sequence, scattered ones of the 30 bits and 0:
    // with three slots in four used at most, runs of several slots form,
    // wrap around the table's end and are cut by erasures.
    std::mt19937 random(61);
    std::vector<int> keys;
    for (int i = 0; i < 600; ++i) keys.push_back(201000000 + i);
    for (int i = 0; i < 200; ++i) keys.push_back(static_cast<int>(random() & 0x3fffffff));
    keys.push_back(0);
    AisTargetIndex index;
    std::map<int, AisTarget*> expected;
    for (int step = 0; step < 6000; ++step) {
        const int mmsi = keys[random() % keys.size()];
        const int what = static_cast<int>(random() % 3);
        if (what < 2) {
            index.insert(mmsi, fake(step));
            expected[mmsi] = fake(step);
        } else if (AisTargetIndex::Slot* slot = index.find(mmsi)) {
            index.erase(slot);
            expected.erase(mmsi);
        }
        if (step % 97 == 0) expectSame(index, expected, keys);
    }
    expectSame(index, expected, keys);
    // Emptied one by one, then cleared and used again.
    for (auto& entry : std::map<int, AisTarget*>(expected)) {
        index.erase(entry.first, entry.second);
        expected.erase(entry.first);
    }
    expectSame(index, expected, keys);
    EXPECT_TRUE(index.empty());
    index.insert(7, fake(1));
    index.clear();
    EXPECT_EQ(nullptr, index.find(7));
    index.insert(7, fake(2));
    ASSERT_NE(nullptr, index.find(7));
    EXPECT_EQ(fake(2), index.find(7)->target);
}

// Only the target an MMSI holds is marked as gone or taken out; a target
// put in again is in the collection.
TEST(AisTargetIndex, OnlyTheTargetItHoldsIsMarkedOrErased)
{
    struct Case {
        const char* what;
        void (*act)(AisTargetIndex&);
        bool found;
        bool left;
    };
    const Case cases[] = {
        {"marked", [](AisTargetIndex& i) { i.markLeft(9, fake(1)); }, true, true},
        {"another target marked", [](AisTargetIndex& i) { i.markLeft(9, fake(2)); }, true, false},
        {"marked, then put in again", [](AisTargetIndex& i) { i.markLeft(9, fake(1)); i.insert(9, fake(1)); }, true, false},
        {"erased", [](AisTargetIndex& i) { i.erase(9, fake(1)); }, false, false},
        {"another target erased", [](AisTargetIndex& i) { i.erase(9, fake(2)); }, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AisTargetIndex index;
        index.insert(9, fake(1));
        index.insert(10, fake(3));
        c.act(index);
        AisTargetIndex::Slot* slot = index.find(9);
        ASSERT_EQ(c.found, slot != nullptr);
        if (slot) {
            EXPECT_EQ(fake(1), slot->target);
            EXPECT_EQ(c.left, slot->left);
        }
        ASSERT_NE(nullptr, index.find(10));
        EXPECT_FALSE(index.find(10)->left);
    }
}

// MMSIs chosen to share a slot under Fibonacci hashing (the multiples of
// the inverse of 0x9E3779B1, as 30-bit MMSIs): each is found in a few
// slots, as a fleet's MMSIs in sequence are, not at the end of one run.
TEST(AisTargetIndex, MmsisChosenToShareASlotAreFoundInAFewSlots)
{
    std::uint32_t inverse = 0x9E3779B1u;
    for (int i = 0; i < 5; ++i) inverse *= 2u - 0x9E3779B1u * inverse;
    ASSERT_EQ(1u, inverse * 0x9E3779B1u);
    std::vector<int> chosen, sequence;
    for (std::uint32_t k = 1; chosen.size() < 20000; ++k)
        if (k * inverse < (1u << 30)) chosen.push_back(static_cast<int>(k * inverse));
    for (int i = 0; i < 20000; ++i) sequence.push_back(211000000 + i);
    for (const std::vector<int>* keys : {&chosen, &sequence}) {
        SCOPED_TRACE(keys == &chosen ? "chosen to share a slot" : "in sequence");
        AisTargetIndex index;
        for (std::size_t i = 0; i < keys->size(); ++i) index.insert((*keys)[i], fake(static_cast<int>(i)));
        std::size_t read = 0, most = 0;
        for (int mmsi : *keys) {
            const std::size_t probes = index.probes(mmsi);
            read += probes;
            most = std::max(most, probes);
        }
        EXPECT_LT(static_cast<double>(read) / static_cast<double>(keys->size()), 3.0);
        EXPECT_LT(most, 64u);
        ASSERT_NE(nullptr, index.find(keys->back()));
        EXPECT_EQ(fake(static_cast<int>(keys->size() - 1)), index.find(keys->back())->target);
    }
}

} // namespace
