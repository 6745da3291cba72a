// A new user's first minutes: the example harbour loaded as the README
// shows, the view turned, tilted, panned and zoomed with the keys and the
// mouse alone, and the harbour still in view after every move.
#include "testsupport/ProgramRun.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The scripts below share these procedures. pose lists x, y, z, pitch, heading, roll and scale at
// indexes 0 to 6, cut to six significant digits so that poses can be compared as text. hold sends
// one key press and lets idle cycles pass before the release, so the view moves while the key is
// down. inView takes #000040 for the background, which the script must have set with bgcolor.
// loaded waits for the harbour to appear among the objects, for at most 100 rounds.
const std::string helpers = drivenProgramScript(300) + R"(
proc pose {} {
    set out {}
    foreach v [ky posable get Window.main xyzphrs] { lappend out [format %.6g $v] }
    return $out
}
proc hold {w keysym n {state 0}} {
    event generate $w <KeyPress> -keysym $keysym -state $state -x 5 -y 5
    idles $w $n
    event generate $w <KeyRelease> -keysym $keysym -state $state -x 5 -y 5
    idles $w 2
}
# Whether the harbour's middle shows inside the window, in the terrain's
# colours rather than the background's.
proc inView {w name centre} {
    idles $w 3
    shot $w $name
    lassign [$w plotPoint world {*}$centre] x y
    set x [expr {int($x)}]
    set y [expr {int($y)}]
    if {$x < 0 || $y < 0 || $x >= [winfo width $w] || $y >= [winfo height $w]} { return 0 }
    expr {[pixel $name $x $y] ne "#000040"}
}
proc loaded {w} {
    for {set i 0} {$i < 100 && ![string match *harbour* [ky posable list Object]]} {incr i} { idles $w 1; after 50 }
    idles $w 6
}
)";

// The moves build on one another: every pose is compared with the one before it, not with the
// start. The centre is noted once at the beginning, so inView keeps asking for the same spot of
// the harbour however far the view has moved.
TEST(HarbourNavigationProgram, KeysTurnTiltAndMoveTheViewAndTheWheelZooms)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    run.ownDisplay = true;
    copyExampleHarbour(run);
    run.write("kyronax/KyronaX.conf", helpers + R"(
whenReady {
    set w $toglPath(main)
    $w bgcolor #000040
    loaded $w
    set ::recordingState 1
    takeFocus $w
    set centre [lrange [ky posable get Window.main xyz] 0 2]
    puts "start=[inView $w start.png $centre]"
    set p0 [pose]
    event generate $w <KeyPress> -keysym Shift_L -x 5 -y 5
    hold $w Left 10 1
    event generate $w <KeyRelease> -keysym Shift_L -x 5 -y 5
    set p1 [pose]
    puts "turned=[expr {[lindex $p1 4] != [lindex $p0 4]}] [expr {[lrange $p1 0 2] eq [lrange $p0 0 2]}] [inView $w turned.png $centre]"
    event generate $w <KeyPress> -keysym Shift_L -x 5 -y 5
    hold $w Up 10 1
    event generate $w <KeyRelease> -keysym Shift_L -x 5 -y 5
    set p2 [pose]
    puts "tilted=[expr {[lindex $p2 3] != [lindex $p1 3]}] [inView $w tilted.png $centre]"
    hold $w Right 10
    set p3 [pose]
    puts "panned=[expr {[lrange $p3 0 2] ne [lrange $p2 0 2]}] [expr {[lrange $p3 3 5] eq [lrange $p2 3 5]}] [inView $w panned.png $centre]"
    lassign [$w plotPoint world {*}$centre] x y
    event generate $w <ButtonPress> -button 4 -x [expr {int($x)}] -y [expr {int($y)}]
    event generate $w <ButtonRelease> -button 4 -x [expr {int($x)}] -y [expr {int($y)}]
    idles $w 3
    set p4 [pose]
    puts "zoomedIn=[expr {[lindex $p4 6] > [lindex $p3 6]}] [inView $w zoomed.png $centre]"
    event generate $w <ButtonPress> -button 5 -x [expr {int($x)}] -y [expr {int($y)}] -time 5000
    event generate $w <ButtonRelease> -button 5 -x [expr {int($x)}] -y [expr {int($y)}] -time 5100
    idles $w 3
    set p5 [pose]
    puts "zoomedOut=[expr {[lindex $p5 6] < [lindex $p4 6]}] [inView $w unzoomed.png $centre]"
    set ::recordingState 0
    ky exit
    $w idleCallBack
}
)");
    // The checks below read the lines the script printed, so a failed run ends the test here.
    ASSERT_EQ(run.run({"harbour.tarn"}, 90), 0) << run.out << run.err;
    auto a = namedLines(run.out, '=');
    EXPECT_EQ(a["start"], "1") << run.out;
    // The flags say that the heading changed, that x, y and z did not, and that the harbour still
    // shows.
    EXPECT_EQ(a["turned"], "1 1 1") << "Shift+Left turns the heading in place";
    EXPECT_EQ(a["tilted"], "1 1") << "Shift+Up tilts the pitch";
    // The reverse of the turn: the position must differ while pitch, heading and roll stay equal.
    EXPECT_EQ(a["panned"], "1 1 1") << "Right moves the view without turning it";
    // Wheel button 4 must raise the scale and button 5 below must lower it again.
    EXPECT_EQ(a["zoomedIn"], "1 1");
    EXPECT_EQ(a["zoomedOut"], "1 1");
}

TEST(HarbourNavigationProgram, ButtonOneDragsPanTheHarbourInTheHbInterface)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    run.ownDisplay = true;
    copyExampleHarbour(run);
    // The drag goes 30 pixels across and then 20 down, in two motions with the button held.
    // Afterwards x and y must differ as a pair, while pitch, heading, roll and scale are equal; z
    // is left out of both comparisons.
    run.write("kyronax/KyronaX.conf", helpers + R"(
whenReady {
    set w $toglPath(main)
    $w bgcolor #000040
    loaded $w
    set centre [lrange [ky posable get Window.main xyz] 0 2]
    set p0 [pose]
    event generate $w <ButtonPress> -button 1 -x 300 -y 200 -time 1000
    event generate $w <Motion> -x 330 -y 200 -time 1050
    event generate $w <Motion> -x 330 -y 220 -time 1100
    event generate $w <ButtonRelease> -button 1 -x 330 -y 220 -time 1150
    set p1 [pose]
    puts "dragged=[expr {[lrange $p1 0 1] ne [lrange $p0 0 1]}] [expr {[lrange $p1 3 6] eq [lrange $p0 3 6]}] [inView $w dragged.png $centre]"
    ky exit
    $w idleCallBack
}
)");
    ASSERT_EQ(run.run({"-hb", "harbour.tarn"}, 90), 0) << run.out << run.err;
    auto a = namedLines(run.out, '=');
    EXPECT_EQ(a["dragged"], "1 1 1") << run.out;
}

// Button 2 held still glides the view to the point under the pointer: on
// the harbour, or on the plane of the view's centre where the pointer is
// over the widgets drawn in front of it (the cross at the centre, the
// vertical scale bar, the compass ring), never towards the eye.
TEST(HarbourNavigationProgram, ButtonTwoGlidesToThePointUnderThePointer)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    run.ownDisplay = true;
    copyExampleHarbour(run);
    // Places are given as pixel offsets from the window's middle, so the compass is pressed 155
    // pixels above it. The starting pose is set again before each place, and once more after the
    // glide, because the point reached has to be projected through the view the press was made in.
    // It must fall within two pixels of the press, and its height between -20 and 10 rules out a
    // glide towards the eye.
    run.write("kyronax/KyronaX.conf", helpers + R"(
whenReady {
    set w $toglPath(main)
    loaded $w
    set p0 [ky posable get Window.main xyzphrs]
    set cx [expr {[winfo width $w] / 2}]
    set cy [expr {[winfo height $w] / 2}]
    foreach {place dx dy} {harbour 90 30 centre 0 0 scale 0 60 compass 0 -155} {
        ky posable set Window.main xyzphrs {*}$p0
        idles $w 3
        set x [expr {$cx + $dx}]
        set y [expr {$cy + $dy}]
        event generate $w <Motion> -x $x -y $y
        idles $w 1
        event generate $w <ButtonPress> -button 2 -x $x -y $y
        idles $w 60
        event generate $w <ButtonRelease> -button 2 -x $x -y $y
        set reached [ky posable get Window.main xyz]
        # Where the view went, seen from where it started.
        ky posable set Window.main xyzphrs {*}$p0
        idles $w 2
        lassign [$w plotPoint world {*}$reached] px py
        puts "$place=[expr {abs($px - $x) < 2 && abs($py - $y) < 2}] [expr {[lindex $reached 2] > -20 && [lindex $reached 2] < 10}]"
    }
    ky exit
    $w idleCallBack
}
)");
    ASSERT_EQ(run.run({"harbour.tarn"}, 90), 0) << run.out << run.err;
    // Each: under the pressed pixel, and on the harbour's heights.
    EXPECT_EQ(unmetNamedLines(run.out, {{"harbour", "1 1"}, {"centre", "1 1"}, {"scale", "1 1"}, {"compass", "1 1"}}),
              "")
        << run.out << run.err;
}

} // namespace
