#include "kyrx/io/SocketReceiver.h"
#include "kyrx/io/UDPSocket.h"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using kyrx::IPSocket;
using kyrx::Socket;
using kyrx::SocketReceiver;
using kyrx::UDPSocket;

namespace {

using Datagram = boost::shared_ptr<std::vector<char>>;
using Queue = kyrx::ThreadedQueue<Datagram>;
using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The next datagram of a queue, or an empty pointer after a few seconds.
Datagram Next(Queue& queue)
{
    if (!queue.wait_not_empty(5.0))
        return Datagram();
    return queue.pop();
}

std::string Text(const Datagram& datagram)
{
    return datagram ? std::string(datagram->begin(), datagram->end()) : std::string("(none)");
}

// A UDP socket bound as the object's connect command binds it: any
// address, a port of the system's choice.
struct Feed {
    UDPSocket socket;
    int port = 0;
    UDPSocket sender;

    Feed()
    {
        socket.Bind(IPSocket::Address("ANY", 0));
        Socket::Address local;
        socket.GetLocalAddress(local);
        port = local.GetPort();
    }

    void Send(const std::string& bytes) { sender.SendTo(bytes, IPSocket::Address("LOOPBACK", port)); }
};

} // namespace

TEST(SocketReceiver, HandsEveryDatagramWholeToEachQueue)
{
    Feed feed;
    ASSERT_NE(feed.port, 0);
    auto first = boost::make_shared<Queue>();
    auto second = boost::make_shared<Queue>();
    SocketReceiver receiver(feed.socket);
    receiver.AddOutQueue(first);
    receiver.AddOutQueue(second);
    feed.socket.Close(); // the receiver works on its own descriptor

    std::string hundred(100, '\0');
    for (size_t i = 0; i < hundred.size(); ++i)
        hundred[i] = static_cast<char>(i + 1);
    feed.Send(hundred);
    Datagram a = Next(*first), b = Next(*second);
    ASSERT_TRUE(a);
    EXPECT_EQ(a, b); // one buffer, shared
    EXPECT_EQ(a->size(), 100u);
    EXPECT_EQ(Text(a), hundred);

    // A burst arrives in order.
    for (int i = 0; i < 20; ++i)
        feed.Send("packet " + std::to_string(i));
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(Text(Next(*first)), "packet " + std::to_string(i));
        EXPECT_EQ(Text(Next(*second)), "packet " + std::to_string(i));
    }

    // A queue its owner let go is dropped; the other goes on receiving.
    second.reset();
    feed.Send("after");
    EXPECT_EQ(Text(Next(*first)), "after");
}

TEST(SocketReceiver, SkipsEmptyAndOversizeDatagramsAndGoesOn)
{
    Feed feed;
    auto queue = boost::make_shared<Queue>();
    SocketReceiver receiver(feed.socket);
    receiver.AddOutQueue(queue);

    const std::string largest(SocketReceiver::BufferSize, 'L');
    feed.Send("one");
    feed.Send("");
    feed.Send(std::string(SocketReceiver::BufferSize + 1, 'X'));
    feed.Send(largest);
    feed.Send("two");

    EXPECT_EQ(Text(Next(*queue)), "one");
    Datagram whole = Next(*queue);
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->size(), largest.size());
    EXPECT_TRUE(Text(whole) == largest);
    EXPECT_EQ(Text(Next(*queue)), "two");
    EXPECT_TRUE(queue->empty());
}

// A burst that the thread takes several datagrams at a time: each arrives
// in order with its own length, and the empty and oversize ones among them
// are skipped without disturbing the others.
TEST(SocketReceiver, BurstsArriveInOrderWithTheirOwnLengths)
{
    Feed feed;
    auto queue = boost::make_shared<Queue>();
    SocketReceiver receiver(feed.socket);
    receiver.AddOutQueue(queue);

    std::vector<std::string> sent;
    for (int i = 0; i < 60; ++i) {
        std::string datagram = "#" + std::to_string(i) + ":";
        datagram.resize(datagram.size() + (i * 37) % 700, static_cast<char>('a' + i % 26));
        sent.push_back(datagram);
        feed.Send(datagram);
        if (i == 20)
            feed.Send("");
        if (i == 40)
            feed.Send(std::string(SocketReceiver::BufferSize + 1, 'X'));
    }
    for (const std::string& expected : sent) {
        const Datagram got = Next(*queue);
        ASSERT_TRUE(got) << "after " << expected.substr(0, 4);
        EXPECT_EQ(got->size(), expected.size());
        EXPECT_TRUE(Text(got) == expected) << expected.substr(0, 4);
    }
    EXPECT_TRUE(queue->empty());
}

TEST(SocketReceiver, StopsPromptlyWhenDestroyed)
{
    // Idle in its receive: stopped within the one-second time-out.
    {
        Feed feed;
        auto queue = boost::make_shared<Queue>();
        auto receiver = std::make_unique<SocketReceiver>(feed.socket);
        receiver->AddOutQueue(queue);
        feed.Send("ready");
        ASSERT_EQ(Text(Next(*queue)), "ready"); // the thread is running
        const auto start = Clock::now();
        receiver.reset();
        EXPECT_LT(SecondsSince(start), 1.5);
        feed.socket.Close();

        // With the caller's socket closed too, no descriptor holds the port.
        UDPSocket again;
        EXPECT_NO_THROW(again.Bind(IPSocket::Address("ANY", feed.port)));
    }

    // A socket without descriptor ends the thread at once.
    const auto start = Clock::now();
    {
        SocketReceiver receiver{Socket()};
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_LT(SecondsSince(start), 0.5);
}
