// An object's packet feed in the real program: a feed that sends faster
// than the program takes its packets costs memory only up to the queue's
// bound, and what the feed's packets lack is said once for each kind.
#include "testsupport/PositionPacket.h"
#include "testsupport/ProgramRun.h"

#include "kyrx/io/IPSocket.h"
#include "kyrx/io/UDPSocket.h"

#include <gtest/gtest.h>

#include <boost/filesystem.hpp>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

namespace {

int count(const std::string& text, const std::string& part)
{
    int n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// Kilobytes of the number after the key in the program's output.
long kilobytesAfter(const std::string& out, const std::string& key)
{
    const std::size_t at = out.find(key);
    return at == std::string::npos ? -1 : std::stol(out.substr(at + key.size()));
}

// The port the program's feed was connected to, once it has written it
// (0 when it never did).
int feedPort(const ProgramRun& run)
{
    int port = 0;
    for (int i = 0; i < 1200 && port <= 0; ++i) {
        std::ifstream in(run.path("work/port"));
        if (!(in >> port)) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return port;
}

// While the program's main thread is held (no idle cycle takes the packets
// the receiver thread queues), thousands of datagrams of 60 KB arrive, none
// a kyrx packet. The program grows by at most the bound; once the main
// thread goes on, the dropped packets and the packets that are not kyrx
// packets are each said once.
TEST(PacketFeedProgram, AFeedFasterThanTheProgramCostsMemoryOnlyUpToItsBound)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    run.write("kyronax/KyronaX.conf", whenReadyScript(300) + peakMemoryScript() + R"(
whenReady {
    ky newobject ObjectCollection feed 0 0 0
    set port [ky tellObject feed connect]
    puts "before: [peakKilobytes]"
    set f [open port.tmp w]; puts $f $port; close $f
    file rename port.tmp port
    # Held until the sender has sent everything, and a moment more for the
    # receiver thread to take the last datagrams.
    while {![file exists sent]} { after 20 }
    after 500
    puts "held: [peakKilobytes]"
    after 1000 { ky exit }
}
)");
    const int datagrams = 8000;
    std::thread sender([&] {
        const int port = feedPort(run);
        if (port > 0) {
            kyrx::UDPSocket socket;
            const kyrx::IPSocket::Address to("LOOPBACK", port);
            const std::string datagram(60000, 'x');
            for (int i = 0; i < datagrams; ++i) {
                socket.SendTo(datagram, to);
                // The receiver thread keeps up with a feed of this pace.
                if (i % 8 == 7) std::this_thread::sleep_for(std::chrono::microseconds(500));
            }
        }
        run.write("work/sent", "");
    });
    const int status = run.run({}, 120);
    sender.join();
    ASSERT_EQ(status, 0) << run.out << run.err.substr(0, 3000);
    const long before = kilobytesAfter(run.out, "before: "), held = kilobytesAfter(run.out, "held: ");
    ASSERT_GT(before, 0) << run.out;
    ASSERT_GT(held, 0) << run.out;
    // 8000 datagrams of 60 KB are 480 MB; the queue holds 64 MiB of them.
    EXPECT_LT(held - before, 150 * 1024) << run.out;
    EXPECT_EQ(1, count(run.err, "feed: packets came faster than they were taken; the oldest are dropped"))
        << run.err.substr(0, 3000);
    EXPECT_EQ(1, count(run.err, "feed: packets that are not kyrx packets are dropped (the first had 60000 bytes)"))
        << run.err.substr(0, 3000);
    EXPECT_LT(count(run.err, "\n"), 10) << run.err.substr(0, 3000);
}

// A datagram is its own length: a live position packet moves its object
// whether the header's length field says 62 bytes or was left 0.
TEST(PacketFeedProgram, ALivePositionPacketMovesItsObjectWhateverItsLengthFieldHolds)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    run.write("kyronax/KyronaX.conf", whenReadyScript(300) + R"(
whenReady {
    ky newobject ObjectCollection feed 0 0 0
    set port [ky tellObject feed connect]
    set f [open port.tmp w]; puts $f $port; close $f
    file rename port.tmp port
    while {![file exists sent]} { after 20 }
    after 300
    kytime stop
    foreach t {1000 1001} {
        kytime set $t
        update
        after 300
        update
        puts "at $t: [ky posable get Object.feed xy]"
    }
    ky exit
}
)");
    std::thread sender([&] {
        const int port = feedPort(run);
        if (port > 0) {
            kyrx::UDPSocket socket;
            const kyrx::IPSocket::Address to("LOOPBACK", port);
            socket.SendTo(positionPacket(1000, 20, 10, true), to);
            socket.SendTo(positionPacket(1001, 21, 11, false), to);
        }
        run.write("work/sent", "");
    });
    const int status = run.run({}, 60);
    sender.join();
    ASSERT_EQ(status, 0) << run.out << run.err;
    EXPECT_NE(std::string::npos, run.out.find("at 1000: 10.000000000000 20.000000000000\n")) << run.out;
    EXPECT_NE(std::string::npos, run.out.find("at 1001: 11.000000000000 21.000000000000\n")) << run.out;
    EXPECT_EQ(std::string::npos, run.err.find("length field")) << run.err;
}

} // namespace
