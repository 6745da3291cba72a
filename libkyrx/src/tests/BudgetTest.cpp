#include "kyrx/Budget.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <utility>

namespace {

using kyrx::Budget;
using kyrx::BudgetRefusal;

// Sets the limits for a test and puts the defaults back after it.
class BudgetTest : public testing::Test {
protected:
    void SetUp() override
    {
        Budget::ProcessBytes().Set(1000);
        Budget::LoadBytes().Set(600);
        Budget::LoadVertices().Set(50);
    }
    void TearDown() override
    {
        for (kyrx::SizeLimit* limit : {&Budget::ProcessBytes(), &Budget::LoadBytes(), &Budget::LoadVertices()})
            limit->Set(limit->Default());
    }

    static std::string refusal(std::uint64_t bytes)
    {
        try {
            Budget::Take(bytes, "the grid g");
        } catch (BudgetRefusal const& e) {
            return e.what();
        }
        return std::string();
    }
};

// What the items of one load take adds up against that load's limit, and
// the load stands refused, with the message, until it ends; the next load
// starts afresh, while what the first holds still counts for the process.
TEST_F(BudgetTest, ItemsOfOneLoadAddUpAndTheNextLoadStartsAfresh)
{
    Budget::ProcessBytes().Set(900);
    Budget::Share first, second;
    {
        Budget::Load load("scene.kyx");
        first = Budget::Take(400, "the grid a");
        EXPECT_EQ(refusal(300), "scene.kyx: 300 bytes for the grid g do not fit in the 200 left of the 600 bytes that "
                                "one load may take (loadBudget)");
        EXPECT_EQ(Budget::Refused(), "scene.kyx: 300 bytes for the grid g do not fit in the 200 left of the 600 bytes "
                                     "that one load may take (loadBudget)");
        // A load opened within it is part of it.
        {
            Budget::Load inner("part.tarn");
            EXPECT_NE(refusal(300), "");
        }
        EXPECT_EQ(Budget::Held(), 400u);
    }
    EXPECT_EQ(Budget::LastRefusal(), "scene.kyx: 300 bytes for the grid g do not fit in the 200 left of the 600 bytes "
                                     "that one load may take (loadBudget)");
    {
        Budget::Load load("next.kyx");
        EXPECT_EQ(Budget::Refused(), "");
        second = Budget::Take(300, "the grid b");
        // The process holds 700 of its 900.
        EXPECT_EQ(refusal(201), "next.kyx: 201 bytes for the grid g do not fit in the 200 left of the 900 bytes that "
                                "all loaded data may hold (dataBudget)");
    }
    EXPECT_EQ(Budget::LastRefusal(), "next.kyx: 201 bytes for the grid g do not fit in the 200 left of the 900 bytes "
                                     "that all loaded data may hold (dataBudget)");
    EXPECT_EQ(Budget::Held(), 700u);
}

// What an object holds is given back when it goes, is released or is
// replaced, so that loading and clearing again and again never runs out.
TEST_F(BudgetTest, SharesGiveBackWhatTheyHold)
{
    for (int i = 0; i < 10; ++i) {
        Budget::Load load("again.kyx");
        Budget::Share share = Budget::Take(600, "the picture p");
        Budget::Share moved = std::move(share);
        EXPECT_EQ(share.Bytes(), 0u);
        EXPECT_EQ(Budget::Held(), 600u);
    }
    EXPECT_EQ(Budget::Held(), 0u);
    Budget::Share share = Budget::Take(300, "the picture p");
    share = Budget::Take(200, "the picture q");
    EXPECT_EQ(Budget::Held(), 200u);
    share.Grow(100, "more of q");
    EXPECT_EQ(share.Bytes(), 300u);
    EXPECT_THROW(share.Grow(301, "too much of q"), BudgetRefusal);
    EXPECT_EQ(share.Bytes(), 300u);
    share.Release();
    EXPECT_EQ(Budget::Held(), 0u);
    // A share that held nothing takes from the load under way.
    Budget::Load load("grown.kyx");
    share.Grow(500, "the model m");
    EXPECT_NE(refusal(101), "");
}

// Outside any load an item is a load of its own; the vertices a load's data
// draw add up like its bytes and are not held by the process.
TEST_F(BudgetTest, VerticesAddUpWithinALoadAndAnItemOutsideOneStandsAlone)
{
    EXPECT_EQ(refusal(601), "601 bytes for the grid g do not fit in the 600 bytes that one load may take (loadBudget)");
    Budget::Draw(50, "the model m");
    Budget::Draw(50, "the model m");
    Budget::Load load("models.kyx");
    Budget::Draw(30, "the model m");
    std::string message;
    try {
        Budget::Draw(30, "the model n");
    } catch (BudgetRefusal const& e) {
        message = e.what();
    }
    EXPECT_EQ(message, "models.kyx: 30 vertices for the model n do not fit in the 20 left of the 50 vertices that one "
                       "load may draw (loadVertexBudget)");
    EXPECT_EQ(Budget::Held(), 0u);
}

// A stream's account is drawn from whatever load is under way, and a load
// under way on one thread is none of another's.
TEST_F(BudgetTest, AnAccountOfItsOwnAndLoadsOfOtherThreadsAreApart)
{
    auto stream = Budget::NewAccount("stream");
    Budget::Share tiles;
    {
        Budget::Load load(stream);
        tiles = Budget::Take(500, "the tiles t");
    }
    Budget::Load scene("scene.kyx");
    Budget::Share grid = Budget::Take(400, "the grid a");
    std::string other;
    std::thread([&other] {
        try {
            Budget::Take(101, "the picture p");
        } catch (BudgetRefusal const& e) {
            other = e.what();
        }
    }).join();
    EXPECT_EQ(other, "101 bytes for the picture p do not fit in the 100 left of the 1000 bytes that all loaded data "
                     "may hold (dataBudget)");
    {
        Budget::Load load(stream);
        EXPECT_THROW(tiles.Grow(101, "more tiles"), BudgetRefusal);
        EXPECT_NE(Budget::RefusalOf(*stream), "");
    }
    EXPECT_EQ(Budget::Refused(), "");
}

} // namespace
