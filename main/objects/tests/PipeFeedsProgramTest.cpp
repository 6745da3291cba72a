// Streams read from named pipes in the real program: a writer that pauses,
// sends a line in pieces or has not come yet never holds up the program,
// and what it sends later still arrives.
#include "testsupport/NmeaSentence.h"
#include "testsupport/ProgramRun.h"

#include "kyrx/io/IPSocket.h"
#include "kyrx/io/TCPSocket.h"

#include <gtest/gtest.h>

#include <boost/filesystem.hpp>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = boost::filesystem;
using Clock = std::chrono::steady_clock;

// The command console of a run, asked one command at a time; each answer
// is timed.
class Console {
public:
    explicit Console(int port)
    {
        socket.SetOption(kyrx::Socket::ReceiveTimeout, 5);
        socket.Connect(kyrx::IPSocket::Address("LOOPBACK", port));
        greeting = receiveBytes(socket, 31);
    }
    // The result of the command ("" when it failed or did not come).
    std::string ask(const std::string& command)
    {
        const Clock::time_point start = Clock::now();
        socket.Send(command + "\n");
        std::string answer;
        int lines = 0;
        while (lines < 2) {
            const std::string c = receiveBytes(socket, 1);
            if (c.empty()) break;
            answer += c;
            lines += c == "\n";
        }
        slowest = std::max(slowest, Clock::now() - start);
        if (answer.compare(0, 2, "0\n") != 0 || lines < 2) return std::string();
        return answer.substr(2, answer.size() - 3);
    }
    // Asks until the answer is the one wanted or the seconds are over.
    bool waitFor(const std::string& command, const std::string& wanted, double seconds = 20)
    {
        const Clock::time_point end = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
        while (Clock::now() < end) {
            if (ask(command) == wanted) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        last = ask(command);
        return false;
    }

    kyrx::TCPSocket socket;
    std::string greeting;
    std::string last;
    Clock::duration slowest = Clock::duration::zero();
};

// Waits for the file the run writes once its script has loaded what it
// reads.
bool waitForFile(const std::string& path)
{
    for (int i = 0; i < 600; ++i) {
        if (fs::exists(path)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

// A write into a pipe whose reader has gone fails; it does not end the
// tests.
const bool pipeSignalIgnored = (::signal(SIGPIPE, SIG_IGN), true);

void send(int fd, const std::string& text)
{
    ASSERT_EQ(static_cast<ssize_t>(text.size()), ::write(fd, text.data(), text.size()));
}

// A sounding stream whose data file is a named pipe: five soundings and the
// start of a sixth, then a pause in which the console answers at once; the
// sixth line's end and a seventh after the pause; then a second writer after
// the first has gone. Every sounding arrives, none is skipped.
TEST(PipeFeedsProgram, ASoundingStreamOnAPipeWhoseWriterPausesLeavesTheProgramAnswering)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    run.console = true;
    const int port = freeLoopbackPort();
    const std::string pipe = run.path("work/feed.xyz");
    ASSERT_EQ(0, ::mkfifo(pipe.c_str(), 0600));
    run.write("work/feed.sss", "BEGIN SOUNDING_STREAM\nFNAME feed.xyz\nFTYPE utmxyz\nRESOLUTION 1\nHANDLER sa\n");
    run.write("kyronax/KyronaX.conf", "set ioPort " + std::to_string(port) + "\n" + whenReadyScript(300) +
                                          objectInfoScript() + R"(
proc soundings {} {
    set items [$::objframe.objects.listframe.objTree children {}]
    set id [string range [lindex $items end] 3 end]
    if {[regexp {Sounding count: (\d+)} [objectInfo $id] -> n]} {return $n}
    return -1
}
whenReady {
    puts "load [catch {ky loadobject feed.sss} m] $m"
    close [open ready w]
}
)");
    std::string failure;
    std::vector<std::string> seen;
    Clock::duration slowestInPause = Clock::duration::zero();
    std::thread writer([&] {
        if (!waitForFile(run.path("work/ready"))) {
            failure = "the program never got ready";
            return;
        }
        try {
            Console console(port);
            const int fd = ::open(pipe.c_str(), O_WRONLY);
            if (fd < 0) {
                failure = "the pipe does not open for writing";
                console.ask("ky exit");
                return;
            }
            send(fd, "100 200 5\n101 200 5\n102 200 5\n103 200 5\n104 200 5\n105 2");
            seen.push_back(console.waitFor("soundings", "5") ? "5" : "not 5 but " + console.last);
            console.slowest = Clock::duration::zero();
            for (int i = 0; i < 6; ++i) {
                seen.push_back(console.ask("ky ping"));
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
            }
            slowestInPause = console.slowest;
            send(fd, "00 5\n106 200 5\n");
            seen.push_back(console.waitFor("soundings", "7") ? "7" : "not 7 but " + console.last);
            ::close(fd);
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            const int next = ::open(pipe.c_str(), O_WRONLY);
            send(next, "107 200 5\n");
            seen.push_back(console.waitFor("soundings", "8") ? "8" : "not 8 but " + console.last);
            ::close(next);
            console.ask("ky exit");
        } catch (const std::exception& e) {
            failure = e.what();
        }
    });
    const int status = run.run({}, 90);
    writer.join();
    EXPECT_EQ("", failure);
    EXPECT_EQ(0, status) << run.out << run.err;
    EXPECT_NE(std::string::npos, run.out.find("load 0 ")) << run.out << run.err;
    const std::vector<std::string> expected = {"5", "pong", "pong", "pong", "pong", "pong", "pong", "7", "8"};
    EXPECT_EQ(expected, seen) << run.out << run.err;
    EXPECT_LT(slowestInPause, std::chrono::seconds(1));
    EXPECT_EQ(std::string::npos, run.err.find("skipped")) << run.err;
}

// A vessel's GPS log on a named pipe, not preloaded, in two runs: a writer
// that holds the pipe from the start, sends two fixes and the start of a
// third, and pauses; and a pipe that no one writes until the vessel is
// loaded. Loading returns at once, and every fix arrives: the third as a
// whole once its end comes, all of them when the writer comes late.
TEST(PipeFeedsProgram, AGpsLogOnAPipeIsReadAsItComesWhetherItsWriterPausesOrComesLate)
{
    REQUIRE_PROGRAM();
    const std::string fix1 = nmeaSentence("$GPGGA,120001,4806.000,N,01131.000,E,1,08,0.9,5.0,M,,M,,");
    const std::string fix2 = nmeaSentence("$GPGGA,120002,4812.000,N,01131.000,E,1,08,0.9,5.0,M,,M,,");
    const std::string fix3 = nmeaSentence("$GPGGA,120003,4818.000,N,01131.000,E,1,08,0.9,5.0,M,,M,,");
    for (bool writerFirst : {true, false}) {
        SCOPED_TRACE(writerFirst ? "a writer that pauses" : "a writer that comes late");
        ProgramRun run;
        const std::string pipe = run.path("work/gps.nmea");
        ASSERT_EQ(0, ::mkfifo(pipe.c_str(), 0600));
        run.write("work/scene.kyx", "<KY><Object type=\"Vessel\" label=\"boat\"><Source type=\"gps\" "
                                    "filename=\"gps.nmea\"/></Object></KY>");
        run.write("kyronax/KyronaX.conf", whenReadyScript(300) + R"(
proc latitude {} {
    if {[catch {ky tellObject boat getGPSinfo latitude} l]} { return 0 }
    return $l
}
proc watch {tries} {
    if {[latitude] > 48.29 || $tries == 0} {
        puts "latitude [latitude]"
        ky exit
        return
    }
    after 50 [list watch [expr {$tries - 1}]]
}
whenReady {
    set start [clock milliseconds]
    set loaded [catch {ky loadobject scene.kyx} m]
    puts "loaded $loaded in [expr {[clock milliseconds] - $start}] ms"
    close [open ready w]
    watch 400
}
)");
        // The pipe held for writing from the start (opened for reading and
        // writing, so that opening waits for no reader).
        int early = -1;
        if (writerFirst) {
            early = ::open(pipe.c_str(), O_RDWR | O_NONBLOCK);
            ASSERT_GE(early, 0);
            send(early, fix1 + fix2 + fix3.substr(0, 20));
        }
        std::thread writer([&] {
            // Past 10 s the program is taken for held up by the pipe, and
            // the writer lets go of it.
            const bool ready = waitForFile(run.path("work/ready"));
            std::this_thread::sleep_for(std::chrono::milliseconds(ready ? 700 : 0));
            if (writerFirst) {
                send(early, fix3.substr(20));
                ::close(early);
                return;
            }
            const int late = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
            if (late < 0) return;
            send(late, fix1 + fix2 + fix3);
            ::close(late);
        });
        const int status = run.run({}, 60);
        writer.join();
        EXPECT_EQ(0, status) << run.out << run.err;
        int loaded = -1;
        long took = -1;
        const std::size_t at = run.out.find("loaded ");
        ASSERT_NE(std::string::npos, at) << run.out << run.err;
        ASSERT_EQ(2, std::sscanf(run.out.c_str() + at, "loaded %d in %ld ms", &loaded, &took)) << run.out;
        EXPECT_EQ(0, loaded) << run.out << run.err;
        EXPECT_LT(took, 2000) << run.out;
        EXPECT_NE(std::string::npos, run.out.find("latitude 48.3")) << run.out << run.err;
        EXPECT_EQ(std::string::npos, run.err.find("holds no NMEA sentences")) << run.err;
        EXPECT_EQ(std::string::npos, run.err.find("checksum")) << run.err;
    }
}

} // namespace
