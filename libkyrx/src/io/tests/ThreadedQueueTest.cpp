#include "kyrx/io/ThreadedQueue.h"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include <algorithm>
#include <chrono>
#include <future>
#include <limits>
#include <map>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

} // namespace

TEST(ThreadedQueue, KeepsOrderAndDestroysWhatIsLeft)
{
    boost::weak_ptr<int> leftover;
    {
        kyrx::ThreadedQueue<boost::shared_ptr<int>> queue;
        EXPECT_TRUE(queue.empty());
        for (int i = 0; i < 3; ++i)
            queue.push(boost::make_shared<int>(i));
        EXPECT_FALSE(queue.empty());
        EXPECT_EQ(*queue.pop(), 0);
        EXPECT_EQ(*queue.pop(), 1);
        boost::shared_ptr<int> last = queue.pop();
        EXPECT_EQ(*last, 2);
        EXPECT_TRUE(queue.empty());

        queue.push(boost::make_shared<int>(7));
        leftover = queue.pop();
        EXPECT_TRUE(leftover.expired()); // popped and dropped
        auto kept = boost::make_shared<int>(8);
        queue.push(kept);
        leftover = kept;
        kept.reset();
        EXPECT_FALSE(leftover.expired()); // the queue holds it
    }
    EXPECT_TRUE(leftover.expired());
}

TEST(ThreadedQueue, PopBlocksUntilAnotherThreadPushes)
{
    kyrx::ThreadedQueue<int> queue;
    auto popped = std::async(std::launch::async, [&queue] { return queue.pop(); });
    EXPECT_EQ(popped.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
    queue.push(42);
    ASSERT_EQ(popped.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_EQ(popped.get(), 42);
}

TEST(ThreadedQueue, WaitNotEmptyCountsWholeSecondsOnly)
{
    kyrx::ThreadedQueue<int> queue;

    // Fractions of a second, negative and NaN waits return at once.
    for (double seconds : {0.5, 0.999, 0.0, -3.0, std::numeric_limits<double>::quiet_NaN()}) {
        const auto start = Clock::now();
        EXPECT_FALSE(queue.wait_not_empty(seconds)) << seconds;
        EXPECT_LT(SecondsSince(start), 0.25) << seconds;
    }

    // 1.9 waits one whole second.
    auto start = Clock::now();
    EXPECT_FALSE(queue.wait_not_empty(1.9));
    const double waited = SecondsSince(start);
    EXPECT_GE(waited, 0.95);
    EXPECT_LT(waited, 1.6);

    // A push ends the wait early; a queue with items answers at once.
    start = Clock::now();
    std::thread pusher([&queue] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        queue.push(1);
    });
    EXPECT_TRUE(queue.wait_not_empty(5.0));
    EXPECT_LT(SecondsSince(start), 2.0);
    pusher.join();
    EXPECT_TRUE(queue.wait_not_empty(0.0));
    EXPECT_FALSE(queue.empty());
}

// Several producers and several takers on one queue: every item arrives
// exactly once, and each taker sees each producer's items in order.
// Only a push into an empty queue wakes the waiting threads; that wakes
// them all, so each waiter gets an item of a range pushed at once.
TEST(ThreadedQueue, EveryWaiterWakesForItemsPushedTogether)
{
    kyrx::ThreadedQueue<int> queue;
    std::vector<std::future<int>> takers;
    for (int t = 0; t < 3; ++t)
        takers.push_back(std::async(std::launch::async, [&queue] { return queue.pop(); }));
    std::this_thread::sleep_for(std::chrono::milliseconds(50)); // all three wait
    const std::vector<int> items = {7, 8, 9};
    queue.push(items.begin(), items.end());
    std::vector<int> got;
    for (auto& taker : takers) {
        ASSERT_EQ(taker.wait_for(std::chrono::seconds(5)), std::future_status::ready);
        got.push_back(taker.get());
    }
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, items);
    EXPECT_TRUE(queue.empty());

    // A range keeps its order behind what is queued already.
    queue.push(1);
    queue.push(items.begin(), items.end());
    for (int expected : {1, 7, 8, 9})
        EXPECT_EQ(queue.pop(), expected);
}

// A bounded queue drops its oldest items to take a new one, counts what it
// dropped, and always keeps the newest; what is taken makes room.
TEST(ThreadedQueue, ABoundedQueueDropsItsOldestItems)
{
    kyrx::ThreadedQueue<int> queue;
    queue.push(9);
    queue.bound(10, [](const int& weight) { return static_cast<std::size_t>(weight); });
    EXPECT_EQ(0u, queue.takeDropped()) << "what it holds fits";
    queue.push(4); // 9 + 4 passes 10
    EXPECT_EQ(1u, queue.takeDropped());
    const std::vector<int> three = {3, 3, 3};
    queue.push(three.begin(), three.end());
    EXPECT_EQ(1u, queue.takeDropped());
    EXPECT_EQ(0u, queue.takeDropped()) << "counted once";
    EXPECT_EQ(3, queue.pop());
    queue.push(4); // 3 + 3 + 4 fits once the 3 was taken
    EXPECT_EQ(0u, queue.takeDropped());
    queue.push(25);
    EXPECT_EQ(3u, queue.takeDropped());
    EXPECT_EQ(25, queue.pop());
    EXPECT_TRUE(queue.empty());
    // Without a bound nothing is dropped.
    queue.bound(0, nullptr);
    for (int i = 0; i < 100; ++i) queue.push(i);
    EXPECT_EQ(0u, queue.takeDropped());
    EXPECT_EQ(100u, queue.size());
}

TEST(ThreadedQueue, ManyProducersAndTakers)
{
    const int producers = 4, takers = 3, perProducer = 2000;
    kyrx::ThreadedQueue<std::pair<int, int>> queue;

    std::vector<std::future<std::vector<std::pair<int, int>>>> taken;
    for (int t = 0; t < takers; ++t) {
        taken.push_back(std::async(std::launch::async, [&queue] {
            std::vector<std::pair<int, int>> got;
            for (;;) {
                std::pair<int, int> item = queue.pop();
                if (item.first < 0)
                    return got;
                got.push_back(item);
            }
        }));
    }
    std::vector<std::thread> pushers;
    for (int p = 0; p < producers; ++p)
        pushers.emplace_back([&queue, p] {
            for (int i = 0; i < perProducer; ++i)
                queue.push({p, i});
        });
    for (auto& pusher : pushers)
        pusher.join();
    for (int t = 0; t < takers; ++t)
        queue.push({-1, 0});

    std::map<int, std::vector<int>> seen;
    for (auto& future : taken) {
        ASSERT_EQ(future.wait_for(std::chrono::seconds(20)), std::future_status::ready);
        std::map<int, int> lastOf;
        for (const auto& item : future.get()) {
            auto last = lastOf.find(item.first);
            if (last != lastOf.end()) {
                EXPECT_LT(last->second, item.second) << "producer " << item.first;
            }
            lastOf[item.first] = item.second;
            seen[item.first].push_back(item.second);
        }
    }
    ASSERT_EQ(static_cast<int>(seen.size()), producers);
    for (auto& entry : seen) {
        std::sort(entry.second.begin(), entry.second.end());
        ASSERT_EQ(static_cast<int>(entry.second.size()), perProducer);
        for (int i = 0; i < perProducer; ++i)
            ASSERT_EQ(entry.second[i], i);
    }
    EXPECT_TRUE(queue.empty());
}
