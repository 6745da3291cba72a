// Poses, couplings and histories in the real program, driven by Tcl from
// its configuration file under the test display.
#include "testsupport/ProgramRun.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Tcl put in front of each test's own script. The proc answer runs a script at global level and
// returns its code and result as "code {result}", so a failure prints in the same shape as a
// success and does not stop the script. The proc idle runs the main view's idle callback n times,
// with an update after each, so that new settings reach the view before they are read.
const std::string readyHelper = std::string("set ioPort 0\n") + whenReadyScript(200) + R"(
proc answer {script} {
    set code [catch {uplevel #0 $script} result]
    return "$code {$result}"
}
proc idle {n} {
    for {set i 0} {$i < $n} {incr i} { $::toglPath(main) idleCallBack; update }
}
)";

TEST(PoseProgram, PosesAndCouplingsThroughKyAndTheViewsLockTo)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    // The script prints one labelled answer per step, and the labels are what the checks below
    // search for. Order matters: the follower is coupled before the leader's x becomes 7, so 7 in
    // the follower shows that the coupling carried the change. Calls that use $w are built with
    // list, which fills in the widget's name before answer runs them at global level.
    run.write("kyronax/KyronaX.conf", readyHelper + R"(
whenReady {
    set w $toglPath(main)
    puts "views=[ky posable list Window]"
    puts "main=[ky posable list Window.main]"
    ky posable create .Posable leader
    ky posable create .Posable follower
    ky posable set leader xyzs 2 3 4 4
    puts "get=[ky posable get leader xS]"
    puts "couple=[answer {ky posable couple follower to leader T}]"
    ky posable set leader x 7
    puts "followed=[ky posable get follower xyz]"
    puts "again=[answer {ky posable couple follower to leader t}]"
    puts "bad=[answer {ky posable couple follower to leader Tx}]"
    puts "none=[answer {ky posable decouple leader and Window.main}]"

    # The main view follows a pose it is locked to.
    ky posable create .Posable beacon
    puts "lock=[answer [list $w lockTo beacon T]]"
    ky posable set beacon xyz 10 20 30
    puts "view=[ky posable get Window.main xyz]"
    puts "usage=[answer [list $w lockTo beacon]]"

    # A wrapper answers its own words through its address.
    ky posable create .Posable handle translate_wrapper
    puts "wrapper=[answer {ky tellObject .Posable.handle index set 3}] [answer {ky tellObject .Posable.handle index 0 set 2.5 as Float}] [answer {ky tellObject .Posable.handle index get}] [answer {ky tellObject .Posable.handle objectType}]"
    puts "attribute=[answer {ky tellObject .Posable.leader attribute}]"
    puts "change=[answer {ky tellObject .Posable.leader continuousChange 1}] [answer {ky tellObject .Posable.leader continuousChange 0}]"

    # Deleting a coupled pose takes its couplings along.
    ky posable delete leader
    ky posable set follower x 0
    puts "after=[answer {ky posable decouple follower and beacon}] [ky posable get follower x]"
    ky exit
}
)");
    ASSERT_EQ(run.run({}, 60), 0) << run.out << run.err;
    // Each entry is searched for anywhere in the output, so the order here is not tested. The
    // closing newline makes an entry match to the end of its line; "bad=" and "attribute=" check
    // just the first line of a longer usage text. In "get=", the capital S reads the inverse of
    // the scale: 1 / 4 = 0.25.
    for (const char* line : {
             "views=.Posable.Window.main\n",
             "main=.Posable.Window.main.perspective .Posable.Window.main.lockToObject "
             ".Posable.Window.main.Light\n",
             "get=2.000000000000 0.250000000000\n",
             "followed=7.000000000000 3.000000000000 4.000000000000\n",
             "bad=1 {Bad coupling-type string.  Must consist of subset of the following:\n",
             "none=1 {No coupling exists with Window.main.\n}\n",
             "lock=0 {}\n",
             "view=10.000000000000 20.000000000000 30.000000000000\n",
             "usage=1 {Incorrect use of lockTo subcommand.  Usage options:\n.pane.view.main lockTo <name> <lock-type>\n}\n",
             "wrapper=1 {Unsupported index type.  Should be one of:\nString\nFloat\nInteger\n} 0 {} 0 {2.500000} 0 {TranslatableWrapper}\n",
             "attribute=1 {Incorrect usage.  Should be one of:\n",
             "change=0 {1} 0 {0}\n",
             "after=1 {No coupling exists with beacon.\n} 0.000000000000\n",
         })
        EXPECT_NE(run.out.find(line), std::string::npos) << line << "\n"
                                                         << run.out << run.err;
    // Couplings are named in order under the coupling neighbourhood, and a
    // second couple of the same pair locks the first again.
    const size_t at = run.out.find("couple=0 {.Coupling.Coupling_");
    ASSERT_NE(at, std::string::npos) << run.out;
    // The prefix "couple=0 {" is 10 characters long, so the name starts at at + 10 and runs up to
    // the closing brace. The assertion above must come first, because npos would make these
    // offsets meaningless.
    const std::string name = run.out.substr(at + 10, run.out.find('}', at) - at - 10);
    EXPECT_NE(run.out.find("again=0 {" + name + "}"), std::string::npos) << run.out;
}

TEST(PoseProgram, AHistoryReplaysAtTheSceneTimeAndDrawsItsPath)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    // The pixels are read off the screen, where other tests' windows must not be.
    run.ownDisplay = true;
    // The track has eleven samples, 10 s apart from 1000 to 1100, with x going from -5 to 5 and y
    // alternating between 0 and 0.5. The path is coloured pure red but not yet visible for the
    // "hidden" picture, which shows that nothing else in the view is red enough to be counted.
    run.write("kyronax/KyronaX.conf", readyHelper + R"(
# The box around the red pixels of the view, as width x height.
proc redBox {widget} {
    set file [file join [pwd] shot.png]
    raise [winfo toplevel $widget]
    update
    exec import -window [winfo id $widget] $file
    if {[exec convert $file -fill black +opaque #FF0000 -format %\[fx:maxima\] info:] == 0} { return none }
    return [exec convert $file -fill black +opaque #FF0000 -trim -format %wx%h info:]
}
whenReady {
    set w $toglPath(main)
    ky newobject ObjectCollection track 0 0 0
    for {set i 0} {$i <= 10} {incr i} {
        ky tellObject track setPositionTime [expr {$i - 5}] [expr {($i % 2) * 0.5}] 0 [expr {1000 + 10 * $i}]
    }
    kytime stop
    ky posable set Window.main xyzphrs 0 0 0 90 0 0 0.03
    kytime set 1045
    idle 3
    puts "at=[ky posable get Object.track xy]"
    ky tellObject track path color 1 0 0 1
    puts "hidden=[redBox $w]"
    ky tellObject track path visible 1
    idle 3
    puts "whole=[redBox $w]"
    ky tellObject track path start -20
    ky tellObject track path end 20
    idle 3
    puts "section=[redBox $w]"
    # With a time offset the samples are read that much later, and the
    # scene's time range moves that much earlier.
    ky tellObject track path timeOffset 20
    kytime set 1046
    idle 3
    puts "offset=[ky posable get Object.track xy]"
    kytime dontrepeat
    kytime set 2000
    idle 3
    puts "end=[kytime get] [ky posable get Object.track xy]"
    ky exit
}
)");
    ASSERT_EQ(run.run({}, 60), 0) << run.out << run.err;
    const std::string& out = run.out;
    // Time 1045 is halfway between samples 4 (-1, 0) and 5 (0, 0.5), which gives -0.5 and 0.25.
    // With the offset of 20, time 1046 reads the track at 1066, six tenths of the way from sample
    // 6 (1, 0) to sample 7 (2, 0.5): 1.6 and 0.3.
    EXPECT_NE(out.find("at=-0.500000000000 0.250000000000\n"), std::string::npos) << out << run.err;
    EXPECT_NE(out.find("hidden=none\n"), std::string::npos) << out << run.err;
    // Between two samples the fraction is a single-precision number.
    EXPECT_NE(out.find("offset=1.600000023842 0.300000011921\n"), std::string::npos) << out;
    // The last sample is at 1100, so with the offset the range ends at 1080. Setting 2000 stops
    // there and shows the last position, 5, 0.
    EXPECT_NE(out.find("end=1080.000000 5.000000000000 0.000000000000\n"), std::string::npos) << out;
    // atoi stops at the x, so "whole=412x20" gives 412. The answer "none" gives 0 and a missing
    // label -1, and both fail the check for more than 200 pixels.
    auto width = [&](const char* key) {
        const size_t at = out.find(key);
        if (at == std::string::npos) return -1;
        return std::atoi(out.c_str() + at + std::string(key).size());
    };
    const int whole = width("whole="), section = width("section=");
    EXPECT_GT(whole, 200) << out;
    // From the sample 20 s before the time to the one 20 s after it, and
    // (as a line strip runs) on to the next: five of the ten steps.
    EXPECT_GT(section, whole / 4) << out;
    EXPECT_NEAR(section, whole / 2, 6) << out;
}

} // namespace
