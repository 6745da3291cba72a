// The readers that read their files a little at a time, as the data come,
// given inputs that never end and named pipes that have no writer.
#include "testsupport/ProgramRun.h"

#include "kyrx/io/IPSocket.h"
#include "kyrx/io/TCPSocket.h"

#include <gtest/gtest.h>

#include <boost/filesystem.hpp>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <sys/stat.h>

namespace {

namespace fs = boost::filesystem;

// A Reson point file, a sounding stream's data, a swath file, a track, a
// vehicle's records, a packet replay, an NMEA log and a recorded session,
// each a link to /dev/zero (which never ends) and a named pipe that no
// one writes: ky loadobject of the endless point file is refused at once
// with the file named, and playing the session is refused; the other
// readers go on, the pipes waiting for their writers, and read a bounded
// amount each idle cycle. All the while the console
// answers and the program's memory stays where it was.
TEST(StreamInputsProgram, EndlessInputsAndPipesWithoutWritersKeepTheProgramAnswering)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    run.console = true;
    const int port = freeLoopbackPort();
    for (const char* name : {"pts", "xyz", "swath", "trk", "vip", "pkt", "nmea", "ses"}) {
        fs::create_symlink("/dev/zero", run.path(std::string("work/zero.") + name));
        ASSERT_EQ(0, ::mkfifo(run.path(std::string("work/pipe.") + name).c_str(), 0600)) << name;
    }
    std::string scene = "<KY>\n";
    for (const std::string kind : {"zero", "pipe"}) {
        run.write("work/" + kind + ".sss", "BEGIN SOUNDING_STREAM\nFNAME " + kind + ".xyz\nRESOLUTION 1\n");
        run.write("work/" + kind + ".sws",
                  "BEGIN SWATH_STREAM\nFNAME " + kind + ".swath\nFTYPE ascii\nRESOLUTION 1\nHANDLER sa\n");
        scene += "<Object type=\"DataLines\" label=\"" + kind + "Track\" datafile=\"" + kind +
            ".trk\" datatype=\"Remus\"/>\n<Object type=\"Vip\" label=\"" + kind + "Vip\" datafile=\"" + kind +
            ".vip\" datatype=\"Remus\"/>\n<Object type=\"Vessel\" label=\"" + kind + "Boat\"><Source type=\"gps\" filename=\"" +
            kind + ".nmea\"/><File>" + kind + ".pkt</File></Object>\n";
    }
    run.write("work/streams.kyx", scene + "</KY>\n");
    run.write("kyronax/KyronaX.conf", "set ioPort " + std::to_string(port) + "\n" + whenReadyScript(300) +
                                          peakMemoryScript() + R"(
whenReady {
    markPeak
    foreach f {zero.pts pipe.pts zero.sss pipe.sss zero.sws pipe.sws streams.kyx} {
        puts "$f=[catch {ky loadobject $f} m] $m"
    }
    foreach f {zero.ses pipe.ses} {
        puts "$f=[catch {$toglPath(main) recorder play [file join [pwd] $f]} m] $m"
    }
    close [open ready w]
}
)");
    // The console's answers, the program busy with its streams.
    std::vector<std::string> answers;
    std::thread client([&] {
        try {
            std::string greeting;
            std::unique_ptr<kyrx::TCPSocket> socket = consoleWhenReady(run, port, 20, greeting);
            answers.push_back(greeting);
            for (int i = 0; i < 10; ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
                socket->Send(std::string("ky ping\n"));
                answers.push_back(receiveBytes(*socket, 7));
            }
            // Less than 64 MB more than before the streams came.
            socket->Send(std::string("expr {[peakGrowth] < 65536}\n"));
            answers.push_back(receiveBytes(*socket, 4));
            socket->Send(std::string("ky exit\n"));
        } catch (const std::exception& e) {
            answers.push_back(e.what());
        }
    });
    const int status = run.run({}, 60);
    client.join();
    EXPECT_EQ(status, 0) << run.out << run.err;
    std::vector<std::string> expected = {"---   Welcome to KyronaX   ---\n"};
    for (int i = 0; i < 10; ++i) expected.push_back("0\npong\n");
    expected.push_back("0\n1\n");
    EXPECT_EQ(answers, expected) << run.out << run.err;
    const std::string work = run.path("work/");
    const std::string device = "a character device, not a regular file", pipe = "a named pipe, not a regular file";
    EXPECT_EQ("", unmetNamedLines(run.out, {
                                               {"zero.pts", "1 Problem loading zero.pts: Reson point file zero.pts holds no survey line "
                                                            "with points in its first 1048576 bytes: nothing to load"},
                                               {"pipe.pts", "0 "},
                                               {"zero.sss", "0 "},
                                               {"pipe.sss", "0 "},
                                               {"zero.sws", "0 "},
                                               {"pipe.sws", "0 "},
                                               {"streams.kyx", "0 "},
                                               {"zero.ses", "1 Error opening " + work + "zero.ses: " + device + "."},
                                               {"pipe.ses", "1 Error opening " + work + "pipe.ses: " + pipe + "."},
                                           }))
        << run.out << run.err;
}

} // namespace
