/*
 * Tests how a producer fans items out to the queues registered with it. An item sent is a shared
 * buffer or a plain int, and the tests read it back from the queues after the send, or from taker
 * threads while sends are still running. The queues stay owned by the test: resetting its pointer
 * is how a queue leaves the producer, as no removal call is used. The last test compares whole
 * sequences, so it checks the order between queues as well as completeness.
 */
#include "kyrx/io/Producer.h"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <algorithm>
#include <chrono>
#include <future>
#include <thread>
#include <vector>

namespace {

using Item = boost::shared_ptr<std::vector<char>>;
using Queue = kyrx::ThreadedQueue<Item>;

// Empties the queue without waiting. The test for empty and the pop are two separate calls, so
// this is only right while no other thread takes from the same queue.
std::vector<Item> Drain(Queue& queue)
{
    std::vector<Item> items;
    while (!queue.empty())
        items.push_back(queue.pop());
    return items;
}

} // namespace

TEST(Producer, DeliversTheSameItemToEveryLiveQueue)
{
    kyrx::Producer<Item> producer;
    auto first = boost::make_shared<Queue>();
    auto second = boost::make_shared<Queue>();
    auto twice = boost::make_shared<Queue>();
    producer.AddOutQueue(first);
    producer.AddOutQueue(twice);
    producer.AddOutQueue(second);
    // Registering a queue again adds a second delivery instead of being ignored, so one Send
    // leaves two entries in this queue.
    producer.AddOutQueue(twice);

    Item datagram = boost::make_shared<std::vector<char>>(100, 'x');
    producer.Send(datagram);
    auto a = Drain(*first), b = Drain(*second), c = Drain(*twice);
    ASSERT_EQ(a.size(), 1u);
    ASSERT_EQ(b.size(), 1u);
    ASSERT_EQ(c.size(), 2u);
    EXPECT_EQ(a[0], datagram); // shared, not copied
    EXPECT_EQ(b[0], datagram);
    EXPECT_EQ(c[1], datagram);

    // The producer does not keep a released queue alive, and the others
    // go on receiving.
    boost::weak_ptr<Queue> gone = first;
    first.reset();
    EXPECT_TRUE(gone.expired());
    producer.Send(boost::make_shared<std::vector<char>>(1, 'y'));
    EXPECT_EQ(Drain(*second).size(), 1u);
    EXPECT_EQ(Drain(*twice).size(), 2u);

    // With no live queue at all, sending is harmless.
    second.reset();
    twice.reset();
    // The drained vectors a, b and c still hold references, so the count is measured here instead
    // of assumed. A producer that kept the item after a send would raise it.
    const long holders = datagram.use_count();
    producer.Send(datagram);
    EXPECT_EQ(datagram.use_count(), holders);
}

TEST(Producer, ARangeGoesToEveryLiveQueueInOrder)
{
    kyrx::Producer<Item> producer;
    auto first = boost::make_shared<Queue>();
    auto second = boost::make_shared<Queue>();
    producer.AddOutQueue(first);
    producer.AddOutQueue(second);
    std::vector<Item> items;
    for (int i = 0; i < 5; ++i)
        items.push_back(boost::make_shared<std::vector<char>>(i + 1, 'r'));
    // The range is split as 2 + 3 items with the second queue released in between, so the first
    // queue must join both calls into one run of five.
    producer.Send(items.begin(), items.begin() + 2);
    second.reset();
    producer.Send(items.begin() + 2, items.end());
    producer.Send(items.end(), items.end()); // nothing at all
    EXPECT_EQ(Drain(*first), items);         // the same buffers, in order
}

// Several threads send through one producer while takers drain the queues
// and a queue is registered meanwhile: both first queues get every item, in
// one and the same order.
TEST(Producer, AllQueuesSeeOneOrderUnderConcurrentSenders)
{
    kyrx::Producer<int> producer;
    auto first = boost::make_shared<kyrx::ThreadedQueue<int>>();
    auto second = boost::make_shared<kyrx::ThreadedQueue<int>>();
    producer.AddOutQueue(first);
    producer.AddOutQueue(second);

    const int senders = 4, perSender = 1000, total = senders * perSender;
    auto drain = [](boost::shared_ptr<kyrx::ThreadedQueue<int>> queue) {
        std::vector<int> got;
        // Counts items instead of testing for empty, because the queue may run empty for a moment
        // while senders are still working.
        while (static_cast<int>(got.size()) < total)
            got.push_back(queue->pop());
        return got;
    };
    auto takeFirst = std::async(std::launch::async, drain, first);
    auto takeSecond = std::async(std::launch::async, drain, second);

    std::vector<std::thread> threads;
    for (int s = 0; s < senders; ++s)
        threads.emplace_back([&producer, s] {
            // Each sender has its own block of values, sender 2 for example 2000 to 2999, so
            // together they send 0 to 3999 without duplicates.
            for (int i = 0; i < perSender; ++i)
                producer.Send(s * perSender + i);
        });
    // The senders may be anywhere in their loops at this point, so this queue can get any number
    // of items from none to all 4000.
    auto late = boost::make_shared<kyrx::ThreadedQueue<int>>();
    producer.AddOutQueue(late);
    for (auto& thread : threads)
        thread.join();

    ASSERT_EQ(takeFirst.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    ASSERT_EQ(takeSecond.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    std::vector<int> a = takeFirst.get(), b = takeSecond.get();
    // Compared before sorting, since this is the check on order. Sorting a copy afterwards shows
    // that no value was lost or repeated.
    EXPECT_EQ(a, b);
    std::vector<int> sorted = a;
    std::sort(sorted.begin(), sorted.end());
    for (int i = 0; i < total; ++i)
        ASSERT_EQ(sorted[i], i);

    // The late queue got a tail of the same sequence.
    std::vector<int> tail;
    while (!late->empty())
        tail.push_back(late->pop());
    ASSERT_LE(tail.size(), a.size());
    // Lines the tail up with the end of the full sequence: with 1500 late items, they must equal
    // a[2500] to a[3999]. An empty tail passes too.
    EXPECT_TRUE(std::equal(tail.begin(), tail.end(), a.end() - static_cast<long>(tail.size())));
}
