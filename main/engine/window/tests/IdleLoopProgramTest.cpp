// The real program's idle loop: a view that has drawn and refined what it
// shows is not drawn again and lets the loop wait for the next event;
// words that add or change objects ask for a frame, which the next cycle
// draws; a console command that arrives while the frame-time governor
// waits out a short frame is answered within that wait.
#include "testsupport/ProgramRun.h"

#include "kyrx/io/IPSocket.h"
#include "kyrx/io/TCPSocket.h"

#include <gtest/gtest.h>

#include <boost/filesystem.hpp>

#include <chrono>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

// Tcl, for a loop stopped and cycles run by hand: settle runs the main
// view's cycles until it is drawn and refined (the loop may rest), and
// frames the frames the next n cycles draw.
const char* const handCycles = R"(
proc settle {w} {
    for {set i 0} {$i < 400} {incr i} {
        $w idleCallBack
        if {[$w idleRest {}]} { return 1 }
    }
    return 0
}
proc frames {w n} {
    set drawn 0
    for {set i 0} {$i < $n} {incr i} {
        $w idleCallBack
        incr drawn $::drewLowRes
    }
    return $drawn
}
)";

// What the program writes when its main view, with the loop stopped, is
// driven by the script (the text b in b.kyx beside it).
std::string driven(const std::string& script)
{
    ProgramRun run;
    run.write("work/b.kyx", "<KY><Object type=\"Text\" label=\"b\" local_origin=\"5 5 0\">B</Object></KY>\n");
    run.write("kyronax/KyronaX.conf", drivenProgramScript(200) + handCycles + "whenReady {\n"
                                      "    set w $toglPath(main)\n"
                                      "    proc ::kyIdle {} {}\n"
                                      "    ky newobject Text a 0 0 0\n" +
                                          script + "    ky exit\n    $w idleCallBack\n}\n");
    const int status = run.run({}, 120);
    EXPECT_EQ(status, 0) << run.err;
    return run.out;
}

// A view that has drawn and refined what it shows draws nothing more and
// lets the loop rest; what keeps changing (a key held, a live feed) keeps
// the cycles coming, and the loop rests again once the change is drawn.
TEST(IdleLoopProgram, AFinishedViewIsNotDrawnAgainAndTheLoopWaitsForWhatChanges)
{
    REQUIRE_PROGRAM();
    const std::string out = driven(R"(
    puts "settled=[settle $w]"
    puts "idle=[frames $w 20] [$w idleRest {}]"
    # A key held: the view moves at every cycle until it is let go.
    $w keyboard 20 20 0 {} 0 65361
    set rests 0
    for {set i 0} {$i < 10} {incr i} { $w idleCallBack; incr rests [$w idleRest {}] }
    puts "held=[frames $w 5] $rests"
    $w keyboard 20 20 0 {} 1 65361
    puts "letGo=[settle $w] [frames $w 10]"
    # A live feed keeps its object visited.
    ky newobject ObjectCollection feed 0 0 0
    ky tellObject feed connect
    $w idleCallBack
    set rests 0
    for {set i 0} {$i < 20} {incr i} { $w idleCallBack; incr rests [$w idleRest {}] }
    puts "feed=$rests"
    ky tellObject feed delete
    puts "feedGone=[settle $w]"
)");
    EXPECT_EQ("", unmetNamedLines(out, {
                      {"settled", "1"},
                      {"idle", "0 1"},
                      {"held", "5 0"},
                      {"letGo", "1 0"},
                      {"feed", "0"},
                      {"feedGone", "1"},
                  }))
        << out;
}

// Words that add or change objects answer before any frame is drawn; the
// next cycle draws it.
TEST(IdleLoopProgram, WordsThatChangeTheSceneAnswerBeforeItsFrameWhichTheNextCycleDraws)
{
    REQUIRE_PROGRAM();
    const std::string out = driven(R"(
    foreach {name word} {
        newobject {ky newobject Text c 2 2 0}
        loadobject {ky loadobject b.kyx}
        maxTransparencyLevel {ky maxTransparencyLevel 2}
        widgets {ky widgets off}
    } {
        # Drawn and refined.
        frames $w 40
        set ::drewLowRes 0
        uplevel #0 $word
        set answered $::drewLowRes
        $w idleCallBack
        puts "$name=$answered $::drewLowRes"
    }
)");
    EXPECT_EQ("", unmetNamedLines(out, {
                      {"newobject", "0 1"},
                      {"loadobject", "0 1"},
                      {"maxTransparencyLevel", "0 1"},
                      {"widgets", "0 1"},
                  }))
        << out;
}

// While the view moves, the governor waits out each short frame; commands
// that arrive then are served within the wait: inside the idle cycle, once
// its frame was drawn. (The cycle serves the console first thing, before
// its frame, and the event loop between the cycles.)
TEST(IdleLoopProgram, ACommandArrivingWhileTheGovernorWaitsIsAnsweredWithinTheWait)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    run.console = true;
    const int port = freeLoopbackPort();
    run.write("kyronax/KyronaX.conf", "set ioPort " + std::to_string(port) + "\n" + whenReadyScript(300) + R"(
set ::inCycle 0
whenReady {
    rename kyIdle kyIdleCycle
    proc kyIdle {} {
        set ::inCycle 1
        kyIdleCycle
        set ::inCycle 0
    }
    ky newobject Text a 0 0 0
    # Left held: the view moves at every cycle.
    $toglPath(main) keyboard 20 20 0 {} 0 65361
    close [open ready w]
}
)");
    std::vector<std::string> answers;
    std::thread client([&] {
        for (int i = 0; i < 600 && !boost::filesystem::exists(run.path("work/ready")); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        try {
            kyrx::TCPSocket socket;
            socket.SetOption(kyrx::Socket::ReceiveTimeout, 20);
            socket.Connect(kyrx::IPSocket::Address("LOOPBACK", port));
            receiveBytes(socket, 31);
            for (int i = 0; i < 60; ++i) {
                socket.Send(std::string("list $::inCycle $::drewLowRes\n"));
                answers.push_back(receiveBytes(socket, 6));
                std::this_thread::sleep_for(std::chrono::milliseconds(7));
            }
            socket.Send(std::string("ky exit\n"));
        } catch (const std::exception& e) {
            answers.push_back(e.what());
        }
    });
    const int status = run.run({}, 60);
    client.join();
    EXPECT_EQ(status, 0) << run.err;
    std::map<std::string, int> seen;
    for (const std::string& answer : answers) ++seen[answer];
    std::string all;
    for (const auto& s : seen) all += s.first + "x" + std::to_string(s.second) + " ";
    EXPECT_GT(seen["0\n1 1\n"], 0) << all;
}

} // namespace
