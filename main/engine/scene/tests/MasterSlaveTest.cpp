/*
 * Checks the view state record by itself, then a master and a slave that talk over loopback UDP
 * within one process. The fixture's hooks stand in for the program: the master reads its state
 * from view, and the slave puts what it takes into applied and loaded. Nothing runs in the
 * background here: a test changes view, polls the master or sends raw bytes, waits for the
 * datagrams to arrive, then polls the slave and looks at the two lists and the caught messages.
 */
#include "engine/scene/MasterSlave.h"

#include "kyrx/testsupport/TempFolder.h"
#include "testsupport/ProgramRun.h"
#include "testsupport/ReportCatcher.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <string>
#include <thread>
#include <vector>

namespace {

// Gives each number a value of its own, so that two swapped fields would show after a round trip.
// The scale is above 0, as decode demands; x alone varies and tells one state from another.
ViewState state(double x)
{
    ViewState s;
    s.x = x;
    s.y = -2.5;
    s.z = 1e6;
    s.heading = 45;
    s.pitch = 20;
    s.roll = -3;
    s.scale = 0.0002;
    s.heightExaggeration = 2;
    s.timeScale = 60;
    s.timeOffset = 1.5e9;
    return s;
}

TEST(ViewState, TheRecordIs88LittleEndianBytesAndIsCheckedOnReading)
{
    const ViewState s = state(1);
    const std::string bytes = s.encode();
    ASSERT_EQ(bytes.size(), 88u);
    EXPECT_EQ(bytes[0], 10);
    // 1.0 is 0x3ff0000000000000: its highest byte comes last.
    EXPECT_EQ(static_cast<unsigned char>(bytes[15]), 0x3f);
    // x fills bytes 8 to 15, so the two highest bytes of 1.0, 0x3f and 0xf0, stand at 15 and 14.
    EXPECT_EQ(static_cast<unsigned char>(bytes[14]), 0xf0);
    // Heading, pitch, roll at offsets 32, 40, 48.
    ViewState back;
    std::string problem;
    ASSERT_TRUE(ViewState::decode(bytes.data(), bytes.size(), back, problem)) << problem;
    EXPECT_TRUE(back == s);
    EXPECT_EQ(back.heading, 45);
    EXPECT_EQ(back.timeOffset, 1.5e9);

    // Reserved bytes do not matter; every number does.
    std::string reserved = bytes;
    // Offset 3 lies within the reserved bytes 1 to 7, which decode skips.
    reserved[3] = 'x';
    EXPECT_TRUE(ViewState::decode(reserved.data(), reserved.size(), back, problem));
    ViewState other = s;
    other.timeScale = 61;
    EXPECT_FALSE(other == s);

    // Encodes a copy of s with one number replaced, counted from x as 0: field 6 is the scale and
    // field 9 the time offset. The encoder checks nothing, so it writes the bad values that decode
    // must refuse.
    auto with = [&](int field, double value) {
        ViewState t = s;
        (&t.x)[field] = value;
        return t.encode();
    };
    const struct {
        std::string bytes;
        const char* problem;
    } refused[] = {
        {bytes.substr(0, 40), "a view state of 40 bytes (88 expected)"},
        {bytes + "x", "a view state of 89 bytes (88 expected)"},
        {with(0, std::nan("")), "not finite"},
        {with(9, std::numeric_limits<double>::infinity()), "not finite"},
        {with(6, 0), "a scale of 0 or less"},
        {with(6, -1), "a scale of 0 or less"},
    };
    for (const auto& r : refused) {
        // Starts from x = 7, which is in none of the records, so a refused record that still wrote
        // to its output would be noticed.
        ViewState untouched = state(7);
        EXPECT_FALSE(ViewState::decode(r.bytes.data(), r.bytes.size(), untouched, problem));
        EXPECT_NE(std::string::npos, problem.find(r.problem)) << problem;
        EXPECT_TRUE(untouched == state(7));
    }
}

// A slave and a master joined through the first of two free ports. The message catcher is a member
// and so exists before SetUp runs, which is why the lines told by open can be counted in the
// tests.
class MasterSlaveLoopback : public ::testing::Test {
protected:
    void SetUp() override
    {
        ports = freeLoopbackUdpPorts(2);
        MasterSlave::Hooks slaveHooks;
        slaveHooks.apply = [this](const ViewState& s) { applied.push_back(s); };
        slaveHooks.load = [this](const std::string& name) { loaded.push_back(name); };
        slave.reset(new MasterSlave(slaveHooks));
        MasterSlave::Hooks masterHooks;
        // Copies view at the time of the call, so a test changes what the master sends by
        // assigning to view before a poll.
        masterHooks.current = [this](ViewState& s) {
            s = view;
            return true;
        };
        master.reset(new MasterSlave(masterHooks));
        slave->open(ports[0], 0);
        master->open(0, ports[0]);
        master->setDestination("127.0.0.1", ports[0]);
        ASSERT_TRUE(slave->isSlave());
        ASSERT_TRUE(master->isMaster());
        ASSERT_FALSE(slave->isMaster());
    }
    // Sends raw bytes to the slave from a loopback socket of its own.
    void sendRaw(const std::string& bytes)
    {
        kyrx::UDPSocket s;
        s.SendTo(bytes, kyrx::IPSocket::Address("127.0.0.1", ports[0]));
    }
    // Gives datagrams time to reach the slave's socket. A poll right after sending could find
    // nothing yet, or only some of the states that should fall into one cycle.
    void settle() { std::this_thread::sleep_for(std::chrono::milliseconds(30)); }

    std::vector<int> ports;
    std::unique_ptr<MasterSlave> slave, master;
    std::vector<ViewState> applied;
    std::vector<std::string> loaded;
    ViewState view = state(1);
    ReportCatcher messages;
    kyrx::test::TempFolder folder{"masterslave"};
};

TEST_F(MasterSlaveLoopback, TheMasterSendsChangesOnlyAndTheSlaveTakesTheLastOfACycle)
{
    EXPECT_EQ(1, messages.count("slave listening to " + std::to_string(ports[0])));
    EXPECT_EQ(1, messages.count("master broadcasting to " + std::to_string(ports[0])));
    // The first cycle sends; cycles without a change send nothing.
    for (int i = 0; i < 3; ++i) master->poll();
    settle();
    slave->poll();
    ASSERT_EQ(1u, applied.size());
    EXPECT_TRUE(applied[0] == state(1));
    EXPECT_TRUE(master->lastSent() == state(1));

    // Three states within one cycle: only the third counts.
    for (double x : {2.0, 3.0, 4.0}) {
        // The slave is not polled inside this loop, so x = 2, 3 and 4 all wait for its next poll
        // and only 4 is applied.
        view = state(x);
        master->poll();
    }
    settle();
    slave->poll();
    ASSERT_EQ(2u, applied.size());
    EXPECT_EQ(applied[1].x, 4);

    // A file name, then a state in the same cycle: the name is lost.
    const std::string file = folder.write("a.marker", "x").string();
    // The file has to exist, since the slave refuses a name it cannot open; an empty loaded list
    // then means that the name was overtaken, not refused.
    master->sendFileName(file);
    view = state(5);
    master->poll();
    settle();
    slave->poll();
    EXPECT_TRUE(loaded.empty());
    ASSERT_EQ(3u, applied.size());
    // And a name on its own is loaded.
    master->sendFileName(file);
    settle();
    slave->poll();
    ASSERT_EQ(1u, loaded.size());
    EXPECT_EQ(loaded[0], file);
    slave->poll();
    EXPECT_EQ(1u, loaded.size()) << "nothing more arrived";
}

TEST_F(MasterSlaveLoopback, TheSlaveRefusesWhatItCannotTrustAndGoesOn)
{
    ViewState bad = state(1);
    bad.scale = 0;
    const std::string file = folder.write("b.marker", "x").string();
    const struct {
        std::string bytes;
        std::string message;
    } refused[] = {
        {state(1).encode().substr(0, 40), "a view state of 40 bytes (88 expected) was ignored"},
        {bad.encode(), "a view state with a scale of 0 or less was ignored"},
        {(folder.path() / "missing.kyx").string(), "Slave: cannot open file " + (folder.path() / "missing.kyx").string()},
        {(folder.path() / "Kai_S\xc3\xbc" "d.kyx").string(), "Slave: cannot open file " + (folder.path() / "Kai_S\xc3\xbc" "d.kyx").string()},
        // What is no text is not taken for a name, nor shown.
        {file + std::string(1, '\0') + "junk", "Slave: a file name that is not printable text was refused"},
        {std::string("\x01\x02\xfe\xff\x80", 5), "Slave: a file name that is not printable text was refused (5 bytes)"},
        {file + "\n\x1b[2J", "Slave: a file name that is not printable text was refused"},
        {file + "\xc2\x9b" + "2J", "Slave: a file name that is not printable text was refused"},
        {"b.marker\xfc", "Slave: a file name that is not printable text was refused"},
    };
    for (const auto& r : refused) {
        // Several rows share one message text, so each is measured by the growth of its count and
        // not by the count itself.
        const int before = messages.count(r.message);
        sendRaw(r.bytes);
        settle();
        slave->poll();
        EXPECT_EQ(before + 1, messages.count(r.message)) << r.message << "\n"
                                                         << messages.all();
    }
    EXPECT_TRUE(applied.empty());
    EXPECT_TRUE(loaded.empty());
    // An empty datagram must be survived. It has no check of its own here; the next look at
    // applied covers it too.
    sendRaw("");
    settle();
    slave->poll();

    // Senders outside masterSource are not heard, whatever they send.
    slave->setSources("10.11.12.13 192.0.2.1");
    sendRaw(state(8).encode());
    settle();
    slave->poll();
    EXPECT_TRUE(applied.empty());
    EXPECT_EQ(1, messages.count("Slave: datagram from 127.0.0.1 ignored (not in masterSource)")) << messages.all();
    // Named by address, the loopback sender is heard again.
    slave->setSources("10.11.12.13 127.0.0.1");
    sendRaw(state(9).encode());
    settle();
    slave->poll();
    ASSERT_EQ(1u, applied.size());
    EXPECT_EQ(applied[0].x, 9);
}

TEST_F(MasterSlaveLoopback, AFailedSendIsReportedAndRetried)
{
    master->setDestination("127.0.0.1", 0); // port 0 cannot be sent to
    master->poll();
    EXPECT_EQ(1, messages.count("Master send error: ")) << messages.all();
    // The failed state must not be kept as sent: the master sends changes only, so it would take
    // the unchanged view for delivered and stay silent.
    EXPECT_FALSE(master->lastSent() == state(1));
    master->setDestination("127.0.0.1", ports[0]);
    // view is still state(1), so this poll sends only because the failure left the state marked as
    // unsent.
    master->poll();
    settle();
    slave->poll();
    EXPECT_EQ(1u, applied.size());
}

} // namespace
