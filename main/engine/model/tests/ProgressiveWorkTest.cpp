// The work that waits for spare time: pieces taken in turn until the time
// is spent or no piece finds work, and work that goes leaves the list,
// also in the middle of a round.
#include "engine/model/ProgressiveWork.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

// Work of a number of pieces; each piece notes its name in the log and
// may run something of its own.
struct Pieces : ProgressiveWork {
    Pieces(std::string name, int count, std::string& log) : name(std::move(name)), left(count), log(log) { enlist(); }
    bool progress() override
    {
        if (left == 0) return false;
        --left;
        log += name;
        if (then) then();
        return true;
    }
    using ProgressiveWork::withdraw;
    std::string name;
    int left;
    std::string& log;
    std::function<void()> then;
};

// A clock that moves one unit per reading.
struct Ticks {
    double now = 0;
    double operator()() { return now++; }
};

TEST(ProgressiveWork, PiecesTakeTurnsUntilTheTimeIsSpentOrNoneIsLeft)
{
    std::string log;
    Pieces a("a", 2, log), b("b", 4, log);
    Ticks unbounded;
    EXPECT_TRUE(ProgressiveWork::runUntil(1e9, std::ref(unbounded)));
    EXPECT_EQ("ababbb", log);
    log.clear();
    EXPECT_FALSE(ProgressiveWork::runUntil(1e9, std::ref(unbounded))) << "nothing left to do";
    EXPECT_EQ("", log);

    // The clock is read before each piece: a deadline three readings away
    // leaves time for two pieces.
    a.left = b.left = 5;
    Ticks ticks;
    EXPECT_TRUE(ProgressiveWork::runUntil(3, std::ref(ticks)));
    EXPECT_EQ("ab", log);
    log.clear();
    Ticks late{10};
    EXPECT_FALSE(ProgressiveWork::runUntil(3, std::ref(late))) << "no time left";
    EXPECT_EQ("", log);
}

TEST(ProgressiveWork, WorkThatGoesLeavesTheList)
{
    std::string log;
    {
        Pieces gone("g", 3, log);
    }
    auto a = std::make_unique<Pieces>("a", 3, log);
    Pieces b("b", 3, log);
    auto e = std::make_unique<Pieces>("e", 3, log);
    // b's first piece destroys a, which has had its turn, and e, which has
    // not, and withdraws itself: the round goes on without them.
    b.then = [&] {
        a.reset();
        e.reset();
        b.withdraw();
    };
    Ticks ticks;
    EXPECT_TRUE(ProgressiveWork::runUntil(1e9, std::ref(ticks)));
    EXPECT_EQ("ab", log);
    log.clear();
    Pieces d("d", 1, log);
    EXPECT_TRUE(ProgressiveWork::runUntil(1e9, std::ref(ticks)));
    EXPECT_EQ("d", log);
}

TEST(ProgressiveWork, APieceThatRunsTheLoopAgainDoesNotStartASecondRound)
{
    std::string log;
    Pieces a("a", 2, log);
    Ticks ticks;
    bool nested = true;
    a.then = [&] { nested = ProgressiveWork::runUntil(1e9, std::ref(ticks)); };
    EXPECT_TRUE(ProgressiveWork::runUntil(1e9, std::ref(ticks)));
    EXPECT_FALSE(nested);
    EXPECT_EQ("aa", log);
}

} // namespace
