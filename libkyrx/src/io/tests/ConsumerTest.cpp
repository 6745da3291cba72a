#include "kyrx/io/Consumer.h"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <chrono>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Records what it consumes. With a gate, each Consume first waits until the
// consumer thread has been asked to stop, then passes an interruption point
// and records the item only afterwards.
class Recorder {
public:
    explicit Recorder(bool gated = false) : gated_(gated) {}

    void Consume(int item)
    {
        if (gated_) {
            {
                std::lock_guard<std::mutex> lock(mutex_);
                entered_ = true;
            }
            changed_.notify_all();
            const auto limit = Clock::now() + std::chrono::seconds(10);
            while (!boost::this_thread::interruption_requested() && Clock::now() < limit)
                boost::this_thread::yield();
            boost::this_thread::interruption_point(); // must not throw here
        }
        std::lock_guard<std::mutex> lock(mutex_);
        items_.push_back(item);
        changed_.notify_all();
    }

    bool WaitFor(size_t count)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(10), [&] { return items_.size() >= count; });
    }

    bool WaitEntered()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(10), [&] { return entered_; });
    }

    std::vector<int> Items()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return items_;
    }

private:
    bool gated_;
    bool entered_ = false;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<int> items_;
};

using RecordingConsumer = kyrx::Consumer<Recorder, int>;

} // namespace

TEST(Consumer, FeedsTheWorkerInOrderAndStopsAtOnceWhenIdle)
{
    auto worker = boost::make_shared<Recorder>();
    auto consumer = std::make_unique<RecordingConsumer>(worker);
    auto queue = consumer->GetInQueue();
    for (int i = 0; i < 100; ++i)
        queue->push(i);
    ASSERT_TRUE(worker->WaitFor(100));
    std::vector<int> expected(100);
    for (int i = 0; i < 100; ++i)
        expected[i] = i;
    EXPECT_EQ(worker->Items(), expected);

    // Idle in its one-second wait: destruction does not sit the wait out.
    const auto start = Clock::now();
    consumer.reset();
    EXPECT_LT(SecondsSince(start), 0.5);
    EXPECT_EQ(worker.use_count(), 1); // the thread let its copy go
}

TEST(Consumer, WithoutWorkerEndsAtOnce)
{
    boost::shared_ptr<Recorder> none;
    const auto start = Clock::now();
    {
        RecordingConsumer consumer(none);
        consumer.GetInQueue()->push(1);
    }
    EXPECT_LT(SecondsSince(start), 0.5);
}

// Stopping while items are queued: the item in hand is consumed in full even
// though the worker passes an interruption point, and the rest stay queued.
TEST(Consumer, StopFinishesTheItemInHandAndLeavesTheRest)
{
    auto worker = boost::make_shared<Recorder>(true);
    auto consumer = std::make_unique<RecordingConsumer>(worker);
    auto queue = consumer->GetInQueue();
    for (int i = 0; i < 6; ++i)
        queue->push(i);
    ASSERT_TRUE(worker->WaitEntered());

    auto stopped = std::async(std::launch::async, [&consumer] { consumer.reset(); });
    ASSERT_EQ(stopped.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(worker->Items(), std::vector<int>{0});

    std::vector<int> left;
    while (!queue->empty())
        left.push_back(queue->pop());
    EXPECT_EQ(left, (std::vector<int>{1, 2, 3, 4, 5}));
}
