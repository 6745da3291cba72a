// Streams read from named pipes in the real program: a writer that pauses,
// sends a line in pieces or has not come yet never holds up the program,
// and what it sends later still arrives.
#include "testsupport/NmeaSentence.h"
#include "testsupport/PositionPacket.h"
#include "testsupport/ProgramRun.h"

#include "kyrx/io/IPSocket.h"
#include "kyrx/io/TCPSocket.h"

#include <gtest/gtest.h>

#include <boost/filesystem.hpp>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <functional>
#include <ostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = boost::filesystem;
using Clock = std::chrono::steady_clock;

// The command console of a run, asked one command at a time; each answer
// is timed.
// A console whose answer does not come within the receive time-out (a
// program held up) is taken for unanswering from then on.
class Console {
public:
    explicit Console(int port, int timeoutSeconds = 5)
    {
        socket.SetOption(kyrx::Socket::ReceiveTimeout, timeoutSeconds);
        socket.Connect(kyrx::IPSocket::Address("LOOPBACK", port));
        greeting = receiveBytes(socket, 31);
        answering = greeting.size() == 31;
    }
    // The result of the command ("" when it failed or did not come).
    std::string ask(const std::string& command)
    {
        const Clock::time_point start = Clock::now();
        socket.Send(command + "\n");
        if (!answering) return std::string();
        std::string answer;
        int lines = 0;
        while (lines < 2) {
            const std::string c = receiveBytes(socket, 1);
            if (c.empty()) break;
            answer += c;
            lines += c == "\n";
        }
        slowest = std::max(slowest, Clock::now() - start);
        answering = lines == 2;
        if (answer.compare(0, 2, "0\n") != 0 || lines < 2) return std::string();
        return answer.substr(2, answer.size() - 3);
    }
    // Asks until the answer is the one wanted, the seconds are over or the
    // console stops answering.
    bool waitFor(const std::string& command, const std::string& wanted, double seconds = 20)
    {
        const Clock::time_point end = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
        while (Clock::now() < end && answering) {
            if (ask(command) == wanted) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        last = answering ? ask(command) : "(no answer)";
        return false;
    }

    kyrx::TCPSocket socket;
    std::string greeting;
    std::string last;
    bool answering = false;
    Clock::duration slowest = Clock::duration::zero();
};

// Waits for the file the run writes once its script has loaded what it
// reads.
bool waitForFile(const std::string& path, double seconds = 30)
{
    for (int i = 0; i < seconds * 20; ++i) {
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

// A stream of the program that reads a named pipe, and what its writer
// sends: the first part ends in the middle of a line or a record, the
// writer pauses, then sends the rest. shown is the body of a Tcl procedure
// of the phase ("pause" or "end") that answers what the object shows.
struct PipedStream {
    const char* name;
    // The pipe, in the working folder, and the other files there.
    std::string pipe;
    std::vector<std::pair<std::string, std::string>> files;
    // What ky loadobject loads.
    std::string load;
    std::string shown;
    std::string first;
    std::string rest;
    // What the object shows in the writer's pause and once the rest came.
    std::string inPause;
    std::string atEnd;
};

std::ostream& operator<<(std::ostream& out, const PipedStream& c) { return out << c.name; }

// A swath of the ascii swath file: its header and its soundings.
std::string swath(int easting, int soundings)
{
    std::string text = "Pos: (easting northing) " + std::to_string(easting) +
        " 2000\nAttitude: (roll pitch heading heave) 1 2 90 0\nSoundings: " + std::to_string(soundings) + "\n";
    for (int k = 0; k < soundings; ++k)
        text += std::to_string(easting) + " " + std::to_string(2000 + k) + " -" + std::to_string(20 + k) + "\n";
    return text;
}

const std::string track = "43.0712, -70.7110, 14:03:27.5, 12.4, 0.7, 9.8,\n"
                          "43.0713, -70.7111, 14:03:28.5, 12.6, 0.7, 9.9,\n"
                          "43.0714, -70.7112, 14:03:29.5, 12.8, 0.7, 10.0,\n";
const std::string vehicle = "5, 0, 10:00:00, 3, 41.5, -70.7,\n"
                            "6, 0, 10:01:00, 3, 41.5, -70.699,\n";
const std::string positions =
    positionPacket(1000, 20, 10) + positionPacket(1001, 21, 11) + positionPacket(1002, 22, 12);

const PipedStream pipedStreams[] = {
    {"ResonPoints", "survey.pts", {}, "survey.pts",
     "return [ky posable get Object.survey_pts xy]",
     "SOL E: 1000 N: 20", "00\n1000.5 2000 -3 1\n1001 2000 -3 1\n",
     "0.000000000000 0.000000000000", "1000.000000000000 2000.000000000000"},
    {"Swaths", "survey.swath",
     {{"survey.sws", "BEGIN SWATH_STREAM\nFNAME survey.swath\nFTYPE ascii\nRESOLUTION 1\nHANDLER sa\n"}},
     "survey.sws",
     "set info [objectInfo [lastId]]\n"
     "    regexp {Sounding count: (\\d+)} $info -> n\n"
     "    regexp {Swath count: (\\d+)} $info -> s\n"
     "    return \"$n soundings $s swaths\"",
     swath(1000, 3) + swath(1001, 3).substr(0, 110), swath(1001, 3).substr(110) + swath(1002, 2),
     "4 soundings 1 swaths", "8 soundings 3 swaths"},
    {"TrackLines", "track.csv",
     {{"track.kyx", "<KY><Object type=\"DataLines\" label=\"track\" datafile=\"track.csv\" datatype=\"Remus\"/></KY>"}},
     "track.kyx",
     "ky saveobject [lastId] [file join [pwd] saved.gdl]\n"
     "    set f [open saved.gdl]\n"
     "    set lines [split [string trim [read $f]] \\n]\n"
     "    close $f\n"
     "    set last [lindex $lines end]\n"
     "    return \"[llength [lrange $lines [expr {[lsearch -glob $lines NEW*] + 1}] end]] points, "
     "the last at depth [lindex $last 2] value [lindex $last 3]\"",
     track + "43.0715, -70.7113, 14:03:30.5, 13.4, 0.7, 10", ".1,\n",
     "3 points, the last at depth -12.8 value 10", "4 points, the last at depth -13.4 value 10.1"},
    {"VehicleReplay", "auv.txt",
     {{"auv.kyx", "<KY><Object type=\"Vip\" label=\"auv\" datafile=\"auv.txt\" datatype=\"Remus\"/></KY>"}},
     "auv.kyx",
     "return [format {%.1f %.1f %.1f} {*}[ky posable get Object.auv xyz]]",
     vehicle + "7, 0, 10:02:00, 3, 41.502, -70.69", "7,\n",
     "358194.2 4595657.6 -6.0", "358365.5 4595876.4 -7.0"},
    {"PacketReplay", "feed.pkt",
     {{"feed.kyx", "<KY><Object type=\"ObjectCollection\" label=\"feed\"><File>feed.pkt</File></Object></KY>"}},
     "feed.kyx",
     "kytime stop\n"
     "    kytime set [expr {$phase eq \"pause\" ? 1001 : 1002}]\n"
     "    update\n"
     "    return [ky posable get Object.feed xy]",
     positions.substr(0, 62 + 62 + 40), positions.substr(62 + 62 + 40),
     "11.000000000000 21.000000000000", "12.000000000000 22.000000000000"},
};

class PipeStreamsProgram : public ::testing::TestWithParam<PipedStream> {
};

// A stream whose file is a named pipe held by a writer from the start: the
// writer sends part of the data, ending in the middle of a line or a
// record, and pauses. The load returns, the console answers every command
// at once all through the pause, and the object shows what came whole;
// once the writer sends the rest, it shows all of it. Reading the pipe
// never holds the program up.
TEST_P(PipeStreamsProgram, AWriterThatPausesMidRecordNeverHoldsTheProgramUp)
{
    REQUIRE_PROGRAM();
    const PipedStream& c = GetParam();
    ProgramRun run;
    run.console = true;
    const int port = freeLoopbackPort();
    const std::string pipe = run.path("work/" + c.pipe);
    ASSERT_EQ(0, ::mkfifo(pipe.c_str(), 0600));
    for (const auto& f : c.files) run.write("work/" + f.first, f.second);
    run.write("kyronax/KyronaX.conf", "set ioPort " + std::to_string(port) + "\n" + whenReadyScript(300) +
                                          objectInfoScript() + R"(
proc lastId {} {
    set items [$::objframe.objects.listframe.objTree children {}]
    return [string range [lindex $items end] 3 end]
}
proc shown {phase} {
    )" + c.shown + R"(
}
whenReady {
    puts "load [catch {ky loadobject )" + c.load + R"(} m] $m"
    close [open ready w]
}
)");
    // Held for writing from the start (opened for reading and writing, so
    // that opening waits for no reader), the first part already in it.
    int fd = ::open(pipe.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    send(fd, c.first);
    std::vector<std::string> seen;
    std::string failure;
    Clock::duration slowestInPause = Clock::duration::zero();
    kyrx::TCPSocket last;
    std::thread writer([&] {
        // A program held up by the pipe gets the rest and its end, and the
        // command to end: the test fails rather than waits.
        const auto giveUp = [&](const std::string& why) {
            failure = why;
            send(fd, c.rest);
            ::close(fd);
            fd = -1;
            try {
                last.Connect(kyrx::IPSocket::Address("LOOPBACK", port));
                last.Send(std::string("ky exit\n"));
            } catch (const std::exception&) {
            }
        };
        if (!waitForFile(run.path("work/ready"), 15)) return giveUp("the load did not return");
        try {
            Console console(port, 3);
            if (!console.waitFor("shown pause", c.inPause, 10)) {
                seen.push_back("in the pause: " + console.last);
                return giveUp(console.answering ? "" : "the program stopped answering in the pause");
            }
            console.slowest = Clock::duration::zero();
            for (int i = 0; i < 5; ++i) {
                seen.push_back(console.ask("ky ping"));
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
            }
            slowestInPause = console.slowest;
            if (slowestInPause > std::chrono::seconds(1)) return giveUp("the program was held up in the pause");
            send(fd, c.rest);
            seen.push_back(console.waitFor("shown end", c.atEnd, 10) ? "whole" : "at the end: " + console.last);
            console.ask("ky exit");
        } catch (const std::exception& e) {
            failure = e.what();
        }
    });
    const int status = run.run({}, 45);
    writer.join();
    if (fd >= 0) ::close(fd);
    EXPECT_EQ("", failure);
    EXPECT_EQ(0, status) << run.out << run.err;
    EXPECT_NE(std::string::npos, run.out.find("load 0 ")) << run.out << run.err;
    EXPECT_EQ((std::vector<std::string>{"pong", "pong", "pong", "pong", "pong", "whole"}), seen) << run.out << run.err;
    EXPECT_LT(slowestInPause, std::chrono::seconds(1));
    EXPECT_EQ(std::string::npos, run.err.find("skipped")) << run.err;
}

INSTANTIATE_TEST_SUITE_P(Streams, PipeStreamsProgram, ::testing::ValuesIn(pipedStreams),
                         [](const ::testing::TestParamInfo<PipedStream>& info) { return info.param.name; });

} // namespace
