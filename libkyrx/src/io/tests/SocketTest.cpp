/*
 * Exercises the socket classes against real kernel sockets on loopback: descriptor ownership,
 * address parsing, options, datagram and stream transfer, and the exceptions that failures raise.
 * Tests bind to port 0 and read the chosen port back, so they need no fixed port. BoundUdp and
 * TcpPair set receive time-outs that turn a lost message into an exception instead of a hang. The
 * receive calls that fill a container use its size on entry as capacity and shrink it to what
 * arrived, which is why buffers are sized anew before being reused.
 */
#include "kyrx/io/Socket.h"
#include "kyrx/io/TCPSocket.h"
#include "kyrx/io/UDPSocket.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

using kyrx::IPSocket;
using kyrx::Socket;
using kyrx::TCPSocket;
using kyrx::UDPSocket;

namespace {

// Asks for the descriptor flags, which fails on a closed number. The system may hand a closed
// number out again, so call this before anything else opens a descriptor.
bool IsOpenDescriptor(int descriptor) { return ::fcntl(descriptor, F_GETFD) != -1; }

// The port a socket was bound to.
int LocalPort(const Socket& socket)
{
    Socket::Address local;
    socket.GetLocalAddress(local);
    return local.GetPort();
}

// A UDP socket bound to a port of the system's choice on loopback, with a
// safety time-out so that a failing test cannot hang.
UDPSocket BoundUdp()
{
    UDPSocket socket;
    socket.Bind(IPSocket::Address("LOOPBACK", 0));
    socket.SetOption(Socket::ReceiveTimeout, 5);
    return socket;
}

// A listening loopback socket plus a connected client and the server side.
struct TcpPair {
    TCPSocket listener;
    TCPSocket client;
    Socket server;
    int port = 0;

    TcpPair()
    {
        listener.Bind(IPSocket::Address("LOOPBACK", 0));
        listener.Listen(1, true);
        port = LocalPort(listener);
        // One thread can play both sides because the kernel completes the handshake from the
        // listen queue, so Connect returns before Accept is called.
        client.Connect(IPSocket::Address("LOOPBACK", port));
        Socket::Address peer;
        // Assignment shares the descriptor of the returned temporary, so the connection stays open
        // when that temporary goes away.
        server = listener.Accept(peer);
        server.SetOption(Socket::ReceiveTimeout, 5);
        client.SetOption(Socket::ReceiveTimeout, 5);
    }
};

// Runs the call and returns the text of the socket exception it raised, or a marker that matches
// no expected message. Exceptions of other types pass through and fail the test.
template <typename Call>
std::string MessageOf(Call call)
{
    try {
        call();
    } catch (const Socket::Exception& e) {
        return e.what();
    }
    return "(no exception)";
}

} // namespace

TEST(Socket, HandlesShareOrDuplicateTheDescriptor)
{
    Socket none;
    EXPECT_FALSE(none);
    EXPECT_EQ(static_cast<int>(none), -1);
    Socket noneCopy(none); // nothing to duplicate, and no exception
    EXPECT_FALSE(noneCopy);

    UDPSocket receiver = BoundUdp();
    const int port = LocalPort(receiver);
    ASSERT_TRUE(receiver);

    // A copy is another descriptor of the same socket: closing it leaves the
    // original working.
    {
        Socket copy(receiver);
        ASSERT_TRUE(copy);
        EXPECT_NE(static_cast<int>(copy), static_cast<int>(receiver));
        EXPECT_EQ(LocalPort(copy), port);
        copy.Close();
        EXPECT_FALSE(copy);
    }
    UDPSocket sender;
    sender.SendTo(std::string("still here"), IPSocket::Address("LOOPBACK", port));
    std::string text(100, '\0');
    receiver.Recv(text);
    EXPECT_EQ(text, "still here");

    // Assignment shares one descriptor: closing either closes both.
    Socket shared;
    shared = receiver;
    // The number is saved before the close, because the handle no longer yields it afterwards.
    const int descriptor = receiver;
    EXPECT_EQ(static_cast<int>(shared), descriptor);
    shared.Close();
    EXPECT_FALSE(receiver);
    EXPECT_FALSE(IsOpenDescriptor(descriptor));
    // The close through the other handle already emptied this one too, so a second close has no
    // descriptor to work on and raises.
    EXPECT_THROW(receiver.Close(), Socket::Exception);

    // The last handle closes the descriptor.
    int last;
    {
        UDPSocket socket;
        last = socket;
        EXPECT_TRUE(IsOpenDescriptor(last));
    }
    EXPECT_FALSE(IsOpenDescriptor(last));
}

TEST(Socket, AddressKeywordsPortsAndFailures)
{
    struct Case {
        const char* host;
        int port;
        const char* name;
        int expectedPort;
    };
    // Ports are reduced to 16 bits instead of being refused: 65536 + 80 becomes 80, and -1 becomes
    // 65535. NONE and BROADCAST give the same address.
    const Case cases[] = {
        {"ANY", 0, "0.0.0.0", 0},
        {"LOOPBACK", 80, "127.0.0.1", 80},
        {"BROADCAST", 9, "255.255.255.255", 9},
        {"NONE", 9, "255.255.255.255", 9},
        {"", 9, "255.255.255.255", 9},
        {"localhost", 65536 + 80, "127.0.0.1", 80},
        {"10.1.2.3", 65535, "10.1.2.3", 65535},
        {"127.0.0.1", -1, "127.0.0.1", 65535},
    };
    for (const Case& c : cases) {
        IPSocket::Address address(c.host, c.port);
        EXPECT_EQ(address.GetName(), c.name) << c.host;
        EXPECT_EQ(address.GetPort(), c.expectedPort) << c.host;
    }

    // Keywords are case-sensitive: "any" is a host name to look up.
    try {
        // Whether this name resolves depends on the machine, so both outcomes are accepted. What
        // must not happen is that it yields the wildcard address.
        IPSocket::Address lower("any", 1);
        EXPECT_NE(lower.GetName(), "0.0.0.0");
    } catch (const Socket::Exception& e) {
        // Finding the prefix with rfind at position 0 is a starts-with test; the rest of the text
        // comes from the resolver and varies.
        EXPECT_EQ(std::string(e.what()).rfind("Address resolution error: any ", 0), 0u) << e.what();
    }
    const std::string unresolved = MessageOf([] { IPSocket::Address("nosuchhost.invalid", 1); });
    EXPECT_EQ(unresolved.rfind("Address resolution error: nosuchhost.invalid ", 0), 0u) << unresolved;
    // A longer message than the bare prefix shows that a reason follows the host name.
    EXPECT_GT(unresolved.size(), std::string("Address resolution error: nosuchhost.invalid ").size());

    Socket::Address empty;
    // These messages are compared character for character, so rewording one in the library fails
    // here.
    EXPECT_EQ(MessageOf([&] { empty.GetName(); }), "Unknown address family");
    EXPECT_EQ(MessageOf([&] { empty.GetPort(); }), "Unkown address family");
    EXPECT_EQ(MessageOf([] { Socket::Address(Socket::Address::IPv6, 0, "ANY", 1); }),
              "IPv6 addresses not yet implemented");
    EXPECT_EQ(MessageOf([] { Socket::Address(Socket::Address::Bluetooth, 0, "ANY", 1); }),
              "Unkown bluetooth address type");
    EXPECT_EQ(MessageOf([] { Socket::Address(static_cast<Socket::Address::Family>(3), 0, "ANY", 1); }),
              "Unkown address family");

    // Copies are deep: filling one leaves the other as it was.
    IPSocket::Address original("LOOPBACK", 5);
    Socket::Address copy(original);
    Socket::Address assigned;
    assigned = original;
    UDPSocket bound = BoundUdp();
    bound.GetLocalAddress(copy);
    bound.GetLocalAddress(assigned);
    EXPECT_EQ(original.GetPort(), 5);
    EXPECT_EQ(copy.GetPort(), LocalPort(bound));
}

TEST(Socket, OptionsAndType)
{
    UDPSocket udp;
    TCPSocket tcp;
    EXPECT_EQ(udp.GetType(), Socket::DatagramType);
    EXPECT_EQ(tcp.GetType(), Socket::StreamType);
    EXPECT_THROW(Socket().GetType(), Socket::Exception);

    udp.SetOption(Socket::Broadcast, 1);
    EXPECT_EQ(udp.GetOption(Socket::Broadcast), 1);
    udp.SetOption(Socket::ReceiveTimeout, 3);
    EXPECT_EQ(udp.GetOption(Socket::ReceiveTimeout), 3);
    udp.SetOption(Socket::SendTimeout, 2);
    EXPECT_EQ(udp.GetOption(Socket::SendTimeout), 2);
    // The system chooses the default buffer size, so only its sign can be checked.
    EXPECT_GT(udp.GetOption(Socket::ReceiveBuffer), 0);
    EXPECT_THROW(Socket().SetOption(Socket::Broadcast, 1), Socket::Exception);
}

TEST(Socket, DatagramsArriveWholeOrNotAtAll)
{
    UDPSocket receiver = BoundUdp();
    const int port = LocalPort(receiver);
    // Never bound explicitly: the system gives it a port at its first send, which is why its local
    // port can be compared with the reported one further down.
    UDPSocket sender;
    const IPSocket::Address to("LOOPBACK", port);

    // A buffer of 65000 bytes is shrunk to the 100 received.
    std::vector<char> datagram(100);
    for (size_t i = 0; i < datagram.size(); ++i)
        datagram[i] = static_cast<char>(i);
    sender.SendTo(datagram.data(), static_cast<int>(datagram.size()), to);
    std::vector<char> buffer(65000);
    receiver.Recv(buffer);
    EXPECT_EQ(buffer, datagram);

    // The sender is reported by the receive-from.
    sender.SendTo(std::string("abc"), to);
    std::vector<unsigned char> bytes(10);
    Socket::Address from;
    receiver.RecvFrom(bytes, from);
    EXPECT_EQ(bytes, (std::vector<unsigned char>{'a', 'b', 'c'}));
    EXPECT_EQ(from.GetName(), "127.0.0.1");
    EXPECT_EQ(from.GetPort(), LocalPort(sender));

    // A datagram larger than the buffer is refused: the buffer keeps its
    // size, and the next datagram is received intact.
    sender.SendTo(std::string(200, 'x'), to);
    sender.SendTo(std::string("next"), to);
    std::string text(100, '.');
    // The refused datagram is used up all the same, otherwise the next Recv would meet the 200
    // bytes again.
    EXPECT_THROW(receiver.Recv(text), Socket::DatagramTooLargeException);
    EXPECT_EQ(text.size(), 100u);
    receiver.Recv(text);
    EXPECT_EQ(text, "next");

    // An empty datagram reads as a closed connection.
    sender.SendTo("", 0, to);
    // The last Recv shrank the text to the four bytes of "next", so it is brought back to 100
    // before its size is checked again.
    text.assign(100, '.');
    EXPECT_EQ(MessageOf([&] { receiver.Recv(text); }), "Connection closed");
    EXPECT_EQ(text.size(), 100u);
}

TEST(Socket, NonBlockingCallsWithNothingToDoWouldBlock)
{
    UDPSocket udp = BoundUdp();
    udp.SetNonBlocking();
    std::string text(50, '.');
    Socket::Address from;
    EXPECT_THROW(udp.Recv(text), Socket::WouldBlockException);
    EXPECT_THROW(udp.RecvFrom(text, from), Socket::WouldBlockException);
    // A call that would block leaves both the size and the contents of the buffer alone.
    EXPECT_EQ(text, std::string(50, '.'));

    TCPSocket listener;
    listener.Bind(IPSocket::Address("LOOPBACK", 0));
    listener.Listen(1, true);
    listener.SetNonBlocking();
    Socket::Address peer;
    EXPECT_THROW(listener.Accept(peer), Socket::WouldBlockException);

    // A connection taken from a non-blocking listener does not block either.
    TCPSocket client;
    client.Connect(IPSocket::Address("LOOPBACK", LocalPort(listener)));
    Socket server;
    // The listener does not wait, so the accept is repeated until the connection shows up: up to
    // 500 tries, 2 ms apart, or about one second.
    for (int attempt = 0; attempt < 500 && !server; ++attempt) {
        try {
            server = listener.Accept(peer);
        } catch (const Socket::WouldBlockException&) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    ASSERT_TRUE(server);
    // The client's own port identifies the accepted connection as the one made above.
    EXPECT_EQ(peer.GetPort(), LocalPort(client));
    // Nothing set this socket non-blocking or gave it a time-out, so if the mode were not carried
    // over from the listener, this call would hang.
    EXPECT_THROW(server.Recv(text), Socket::WouldBlockException);
}

TEST(Socket, StreamConversationAndClosedPeer)
{
    TcpPair pair;
    Socket::Address remote;
    pair.client.GetRemoteAddress(remote);
    EXPECT_EQ(remote.GetPort(), pair.port);

    pair.client.Send(std::string("hello"));
    std::string text(64, '\0');
    pair.server.Recv(text);
    EXPECT_EQ(text, "hello");
    pair.server.Send("ok\n", 3);
    std::vector<char> answer(64);
    pair.client.Recv(answer);
    EXPECT_EQ(std::string(answer.begin(), answer.end()), "ok\n");

    // The client has read all that was sent to it, so the server sees an orderly end of stream and
    // not a reset.
    pair.client.Close();
    text.assign(64, '\0');
    EXPECT_THROW(pair.server.Recv(text), Socket::ConnectionClosedException);

    // Writing to the peer that went away raises instead of ending the
    // process with a signal.
    bool raised = false;
    // The first send can still succeed, as the kernel accepts the bytes before the peer's reset
    // comes back. The loop goes on until the error surfaces.
    for (int i = 0; i < 100 && !raised; ++i) {
        try {
            pair.server.Send(std::string(1000, 'z'));
        } catch (const Socket::Exception&) {
            raised = true;
        }
    }
    EXPECT_TRUE(raised);
}

// A non-blocking sender whose socket fills up part way through finishes the
// buffer instead of dropping its tail.
TEST(Socket, LargeSendOnNonBlockingSocketArrivesComplete)
{
    TcpPair pair;
    // With a send buffer this small, 1 MiB cannot be taken in one go, so Send has to cope with a
    // full socket.
    pair.client.SetOption(Socket::SendBuffer, 4096);
    pair.client.SetNonBlocking();

    std::string data(1024 * 1024, '\0');
    // The added i / 4096 shifts the pattern by one per block: byte 0 is 0 and byte 4096 is 1. A
    // lost or swapped block therefore shows in the comparison.
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<char>(i * 7 + i / 4096);

    std::string received;
    // The reader needs its own thread, since Send can finish only while the other end is being
    // drained.
    std::thread reader([&] {
        std::string chunk;
        while (received.size() < data.size()) {
            // Recv shrank the chunk to what arrived, so its full capacity is restored for each
            // round.
            chunk.resize(8192);
            try {
                pair.server.Recv(chunk);
            } catch (const Socket::Exception&) {
                // An error, including the five-second receive time-out, ends the reader, so the
                // join below returns even if the data stops short.
                return;
            }
            received += chunk;
        }
    });
    // The failure is kept as text and checked after the join, because destroying a thread that is
    // still joinable would terminate the process.
    std::string failure;
    try {
        pair.client.Send(data);
    } catch (const Socket::Exception& e) {
        failure = e.what();
    }
    reader.join();
    EXPECT_EQ(failure, "");
    EXPECT_TRUE(received == data) << received.size() << " of " << data.size() << " bytes";
}

// Sending and receiving what is there: a full socket takes nothing and an
// empty one gives nothing, neither waits, what was taken arrives in order,
// and a peer that went away raises.
TEST(Socket, SendSomeAndRecvSomeNeverWait)
{
    TcpPair pair;
    pair.client.SetOption(Socket::SendBuffer, 4096);
    pair.client.SetNonBlocking();
    std::string data(4 * 1024 * 1024, '\0');
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<char>(i * 13 + i / 1000);

    EXPECT_EQ(pair.client.SendSome(data.data(), 0), 0u);
    std::vector<char> chunk(8192);
    // The server socket was left in blocking mode, so the zero shows that RecvSome does not wait
    // whatever the mode.
    EXPECT_EQ(pair.server.RecvSome(chunk.data(), chunk.size()), 0u) << "nothing has arrived";
    const auto start = std::chrono::steady_clock::now();
    size_t taken = 0;
    // Here taken is both the running total and the offset of the next piece. The loop ends when
    // the socket takes nothing more or the data is used up.
    for (size_t sent; taken < data.size() && (sent = pair.client.SendSome(data.data() + taken, data.size() - taken)) > 0;)
        taken += sent;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_GT(taken, 0u);
    EXPECT_LT(taken, data.size()) << "the peer reads nothing, so the socket fills";
    EXPECT_LT(seconds, 1.0) << "a full socket is not waited on";
    EXPECT_EQ(pair.client.SendSome(data.data() + taken, data.size() - taken), 0u);

    size_t received = 0;
    bool same = true;
    // Zero bytes means nothing has arrived yet, not that the peer closed, so the loop pauses and
    // tries again.
    while (received < taken) {
        const size_t n = pair.server.RecvSome(chunk.data(), chunk.size());
        if (n == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // Compares the piece with the data at the old offset, so it must run before received
        // grows: after 8192 bytes, the next piece is checked from data[8192]. With n at zero the
        // comparison is trivially true.
        same = same && std::equal(chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(n), data.begin() + static_cast<std::ptrdiff_t>(received));
        received += n;
    }
    EXPECT_EQ(received, taken);
    EXPECT_TRUE(same);

    pair.client.Send(std::string("end"));
    // RecvSome does not wait, so the three bytes are given time to cross loopback first.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(pair.server.RecvSome(chunk.data(), chunk.size()), 3u);
    pair.client.Close();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // A closed peer raises instead of returning zero, which keeps it distinct from an empty
    // socket.
    EXPECT_THROW(pair.server.RecvSome(chunk.data(), chunk.size()), Socket::ConnectionClosedException);

    TcpPair other;
    other.server.Close();
    bool raised = false;
    for (int i = 0; i < 100 && !raised; ++i) {
        try {
            other.client.SendSome(data.data(), 1000);
        } catch (const Socket::Exception&) {
            raised = true;
        }
        // The pause gives the peer's reset time to arrive, as the first sends may be accepted
        // before the close is noticed.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(raised);
}

TEST(Socket, ListenerRebindsWhileOldConnectionsLinger)
{
    int port;
    {
        TcpPair pair;
        port = pair.port;
        pair.server.Close(); // the server closes first and keeps the port in TIME_WAIT
        std::string text(8, '\0');
        // The client sees the end of stream before it closes its own side, which fixes the order
        // of the two closes.
        EXPECT_THROW(pair.client.Recv(text), Socket::ConnectionClosedException);
        pair.client.Close();
    }
    TCPSocket again;
    // Without address reuse on the listening socket, the lingering connection would make this bind
    // fail with the address in use.
    again.Bind(IPSocket::Address("LOOPBACK", port));
    again.Listen(1, true);
    EXPECT_EQ(LocalPort(again), port);
}

TEST(Socket, FailedCallsRaiseWithTheSystemText)
{
    // Nobody listens on a port just released.
    int port;
    {
        TCPSocket probe;
        probe.Bind(IPSocket::Address("LOOPBACK", 0));
        // The probe is bound but never listens, and its destructor frees the port at the end of
        // the block.
        port = LocalPort(probe);
    }
    TCPSocket client;
    EXPECT_EQ(MessageOf([&] { client.Connect(IPSocket::Address("LOOPBACK", port)); }), "Connection refused");

    UDPSocket first = BoundUdp();
    UDPSocket second;
    // The first socket still holds the port here; it has to outlive this bind for the conflict to
    // occur.
    EXPECT_EQ(MessageOf([&] { second.Bind(IPSocket::Address("LOOPBACK", LocalPort(first))); }),
              "Address already in use");
    EXPECT_EQ(MessageOf([] { Socket().Send("x", 1); }), "Bad file descriptor");
    // This socket has a valid descriptor, so the message is about the negative length, unlike the
    // case above.
    EXPECT_EQ(MessageOf([] { UDPSocket().Send("x", -1); }), "Invalid argument");
}

namespace {
// An empty handler is needed to interrupt a receive: an ignored signal would not wake the call,
// and the default action would end the process.
void IgnoreSignal(int) {}
} // namespace

TEST(Socket, SignalDuringReceiveRaisesInterrupted)
{
    struct sigaction action = {};
    struct sigaction previous = {};
    action.sa_handler = IgnoreSignal; // no SA_RESTART
    sigemptyset(&action.sa_mask);
    // Installed before the thread starts and before the first signal is sent, since SIGUSR1
    // without a handler kills the process.
    ASSERT_EQ(sigaction(SIGUSR1, &action, &previous), 0);

    UDPSocket socket = BoundUdp();
    // Atomic because the waiting thread writes it while the main thread polls it.
    std::atomic<int> outcome{0}; // 1 interrupted, 2 anything else
    std::thread waiting([&] {
        std::string text(10, '\0');
        try {
            socket.Recv(text);
            outcome = 2;
        } catch (const Socket::Interrupted&) {
            outcome = 1;
        } catch (...) {
            outcome = 2;
        }
    });
    const pthread_t handle = waiting.native_handle();
    // A signal that lands before the thread is inside Recv has no effect on it, so signals are
    // repeated. 400 rounds of 5 ms make about two seconds, less than the socket's five-second
    // time-out.
    for (int i = 0; i < 400 && outcome == 0; ++i) {
        pthread_kill(handle, SIGUSR1);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    waiting.join();
    // The old action returns only after the join, when no thread is left to be signalled by this
    // test.
    sigaction(SIGUSR1, &previous, nullptr);
    EXPECT_EQ(outcome, 1);
}
