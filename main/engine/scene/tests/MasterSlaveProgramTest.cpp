// Two instances on this machine: a master and its slave (loopback only).
#include "engine/scene/ViewState.h"
#include "kyrx/io/UDPSocket.h"
#include "testsupport/ProgramRun.h"

#include <gtest/gtest.h>

#include <boost/filesystem.hpp>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

const char* grid = "BEGIN TARN 1.1\nCOLS_ROWS 3 2\nCELLSIZE 2.5\nSHAPE FULLGRID\nLOCAL_ORIGIN 0 0 0\n1 2 3\n4 5 6\n";

std::string line(const std::string& text, const std::string& key)
{
    const std::string::size_type at = text.find(key);
    if (at == std::string::npos) return "";
    return text.substr(at, text.find('\n', at) - at);
}

TEST(MasterSlaveProgram, TheSlaveFollowsTheMastersViewClockAndFiles)
{
    REQUIRE_PROGRAM();
    const int port = freeLoopbackUdpPorts(1)[0];
    ProgramRun master, slave;
    master.write("work/grid.tarn", grid);
    slave.write("work/grid.tarn", grid);
    // The master changes its view and clock for a while, and loads a file.
    master.write("kyronax/KyronaX.conf", whenReadyScript(300) + "set masterPort " + std::to_string(port) + "\nset masterAddress 127.0.0.1\n" + R"(
proc step {i} {
    # The name goes alone: a view state arriving in the same cycle of the
    # slave would take its place.
    if {$i == 12} {
        ky loadobject grid.tarn
    } else {
        ky posable set Window.main xyzhpS [expr {1000 + $i}] 2000 30 [expr {10 + $i}] 35 0.004
    }
    if {$i < 20} {
        after 250 [list step [expr {$i + 1}]]
    } else {
        puts "master=[ky posable get Window.main xyzhpS]"
        puts "masterclock=[kytime get]"
        after 1500 {ky exit}
    }
}
whenReady {step 0}
)");
    // The slave hears only 127.0.0.1; it reports what it shows once the
    // master's last view has arrived.
    slave.write("kyronax/KyronaX.conf", whenReadyScript(100) + "set slavePort " + std::to_string(port) + "\nset masterSource 127.0.0.1\n" + R"(
proc watch {n} {
    set x [lindex [ky posable get Window.main x] 0]
    if {($x == 1020.0 && [llength [$::objframe.objects.listframe.objTree children {}]] > 0) || $n > 400} {
        puts "slave=[ky posable get Window.main xyzhpS]"
        puts "slaveclock=[kytime get]"
        puts "objects=[llength [$::objframe.objects.listframe.objTree children {}]]"
        ky exit
        return
    }
    after 100 [list watch [expr {$n + 1}]]
}
proc ready {} {
    set f [open listening w]
    close $f
    watch 0
}
whenReady ready
)");
    int slaveStatus = -2;
    std::thread slaveThread([&] { slaveStatus = slave.run({}, 60); });
    // Meanwhile datagrams the slave must refuse: a short record, a record
    // with a scale of 0, a file it cannot open, and a good record from a
    // sender outside masterSource (127.0.0.2 is on this machine too). They
    // go once the slave is up and listening: a busy machine may take many
    // seconds to start it.
    for (int wait = 0; wait < 400 && !boost::filesystem::exists(slave.path("work/listening")); ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (!boost::filesystem::exists(slave.path("work/listening"))) {
        slaveThread.join();
        FAIL() << "the slave did not come up\n"
               << slave.out << slave.err;
    }
    {
        kyrx::UDPSocket s;
        const kyrx::IPSocket::Address to("127.0.0.1", port);
        ViewState zero;
        zero.scale = 0;
        ViewState far;
        far.x = -5;
        far.scale = 1;
        // Only the last datagram of one of the slave's cycles counts, and a
        // busy machine makes its cycles long: each goes a few times, so
        // that every one is last in some cycle.
        for (const std::string& datagram : {zero.encode().substr(0, 40), zero.encode(), std::string("no_such_file.tarn"),
                                            std::string("\x01\x02\xfe\xff\x1b[2J", 8)})
            for (int i = 0; i < 4; ++i) {
                s.SendTo(datagram, to);
                std::this_thread::sleep_for(std::chrono::milliseconds(150));
            }
        kyrx::UDPSocket outside;
        outside.Bind(kyrx::IPSocket::Address("127.0.0.2", 0));
        outside.SendTo(far.encode(), to);
    }
    const int masterStatus = master.run({}, 60);
    slaveThread.join();
    ASSERT_EQ(0, masterStatus) << master.out << master.err;
    ASSERT_EQ(0, slaveStatus) << slave.out << slave.err;

    EXPECT_NE(std::string::npos, master.out.find("master broadcasting to " + std::to_string(port) + "\n"))
        << master.out;
    EXPECT_NE(std::string::npos, slave.out.find("slave listening to " + std::to_string(port) + "\n")) << slave.out;
    const std::string shown = line(master.out, "master=");
    ASSERT_FALSE(shown.empty()) << master.out << master.err;
    EXPECT_EQ(line(slave.out, "slave=").substr(6), shown.substr(7)) << slave.out << slave.err;
    // The slave's clock runs from the master's offset and scale.
    const double masterTime = std::atof(line(master.out, "masterclock=").substr(12).c_str());
    const double slaveTime = std::atof(line(slave.out, "slaveclock=").substr(11).c_str());
    EXPECT_GT(masterTime, 0);
    EXPECT_NEAR(slaveTime, masterTime, 5.0);
    EXPECT_EQ(line(slave.out, "objects="), "objects=1") << slave.out << slave.err;
    EXPECT_NE(std::string::npos, slave.err.find("grid.tarn")) << "the loader names the file" << slave.err;
    for (const char* refused : {"Slave: a view state of 40 bytes (88 expected) was ignored",
                                "Slave: a view state with a scale of 0 or less was ignored",
                                "Slave: cannot open file no_such_file.tarn",
                                "Slave: a file name that is not printable text was refused (8 bytes)",
                                "Slave: datagram from 127.0.0.2 ignored (not in masterSource)"})
        EXPECT_NE(std::string::npos, slave.err.find(refused)) << refused << "\n"
                                                              << slave.err;
    // The bytes of a datagram that is no name never reach the error stream.
    EXPECT_EQ(std::string::npos, slave.err.find("\x1b[2J")) << slave.err;
}

} // namespace
