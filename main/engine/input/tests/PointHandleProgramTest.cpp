// The point handle, the view nudger and the view drag in the real program,
// driven by X events on its main view.
#include "testsupport/ProgramRun.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The answer proc runs its argument at global level inside catch, so a command that fails yields
// code 1 and its message instead of ending the script, and success without a result reads as 0 {}.
// The near proc cuts a 5 by 5 pixel square with ImageMagick's convert and looks for the colour in
// its text listing, so the picture must already be in the working directory.
const std::string readyHelper = std::string("set ioPort 0\n") + whenReadyScript(200) + viewDrivingScript() + R"(
proc answer {script} {
    set code [catch {uplevel #0 $script} result]
    return "$code {$result}"
}
# Loads the grid and selects it for editing.
proc selectGrid {w} {
    ky loadobject [file join [pwd] g.tarn]
    idles $w 3
    ky tellObject .Posable.Object.g_tarn edit 1
    ky tellObject .Posable.Object.g_tarn select 1
}
proc z {} { format %.3f [lindex [ky posable get Object.g_tarn xyz] 2] }
# Whether the colour shows within two pixels of the point.
proc near {name x y colour} {
    set box [exec convert [file join [pwd] $name] -crop 5x5+[expr {$x - 2}]+[expr {$y - 2}] txt:-]
    return [expr {[string first $colour $box] >= 0}]
}
)";

// Counts idles, not time: each idle with a key held moves the object by 1 / view scale, or by ten
// times that with Control. The stages never put the height back, so each result starts from the
// one before, and a changed number of idles shifts the later values too.
TEST(PointHandleProgram, HeldUpAndDownMoveTheSelectedObjectByOneOverTheViewScalePerIdle)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    writeGrid(run);
    // This grid's origin is at height 0, so its own movement can be read off directly: 4 idles at
    // scale 2 give 4 * 0.5 = 2.000.
    run.write("work/g2.tarn", "BEGIN TARN 1.1\nCOLS_ROWS 2 2\nCELLSIZE 10\nSHAPE FULLGRID\n"
                              "LOCAL_ORIGIN 400 600 0\n1 2\n3 4\n");
    // Movement happens in the idles between a press and its release, not in the key events
    // themselves; without idles between them the height would stay as it was.
    run.write("kyronax/KyronaX.conf", readyHelper + R"(
whenReady {
    set w $toglPath(main)
    selectGrid $w
    ky posable set Window.main s 1
    idles $w 2
    takeFocus $w
    puts "start=[z]"
    event generate $w <KeyPress> -keysym Up -x 5 -y 5
    idles $w 5
    event generate $w <KeyRelease> -keysym Up -x 5 -y 5
    idles $w 2
    puts "up=[z]"
    event generate $w <KeyPress> -keysym Control_L -x 5 -y 5
    event generate $w <KeyPress> -keysym Up -x 5 -y 5
    idles $w 5
    event generate $w <KeyRelease> -keysym Up -x 5 -y 5
    event generate $w <KeyRelease> -keysym Control_L -x 5 -y 5
    puts "control=[z]"
    # Down while Up is held switches direction; releasing Up then is not
    # the held key and changes nothing.
    event generate $w <KeyPress> -keysym Up -x 5 -y 5
    idles $w 2
    event generate $w <KeyPress> -keysym Down -x 5 -y 5
    idles $w 3
    event generate $w <KeyRelease> -keysym Up -x 5 -y 5
    idles $w 1
    event generate $w <KeyRelease> -keysym Down -x 5 -y 5
    idles $w 3
    puts "switched=[z]"
    # At view scale 2 a step is half as large.
    ky posable set Window.main s 2
    event generate $w <KeyPress> -keysym Up -x 5 -y 5
    idles $w 4
    event generate $w <KeyRelease> -keysym Up -x 5 -y 5
    puts "half=[z]"
    # Selecting another object moves the handle to it: the keys move the
    # new selection and leave the old one.
    ky loadobject [file join [pwd] g2.tarn]
    idles $w 2
    ky tellObject .Posable.Object.g2_tarn edit 1
    ky tellObject .Posable.Object.g_tarn select 1
    idles $w 2
    ky tellObject .Posable.Object.g2_tarn select 1
    idles $w 2
    event generate $w <KeyPress> -keysym Up -x 5 -y 5
    idles $w 4
    event generate $w <KeyRelease> -keysym Up -x 5 -y 5
    puts "other=[z] [format %.3f [lindex [ky posable get Object.g2_tarn xyz] 2]]"
    ky tellObject .Posable.Object.g_tarn select 1
    # Nothing selected: the keys pass on and nothing moves.
    ky tellObject .Posable.Object.g_tarn select 0
    event generate $w <KeyPress> -keysym Up -x 5 -y 5
    idles $w 3
    event generate $w <KeyRelease> -keysym Up -x 5 -y 5
    puts "unselected=[z]"
    puts "handle=[answer {ky tellObject .Interactor.pointHandle hide}] [answer {ky tellObject .Interactor.pointHandle show}]"
    puts "grabber=[answer {ky tellObject .Interactor.pointHandle.keyGrabber filter add mouse1Down}]"
    ky exit
    $w idleCallBack
}
)");
    ASSERT_EQ(run.run({}, 60), 0) << run.out << run.err;
    // Worked through: -5 + 5 * 1 = 0, then 5 * 10 more with Control is 50. Two idles up and four
    // down, the last of them after Up's release, give 50 + 2 - 4 = 48, and 4 * 0.5 at scale 2
    // leads back to 50. The closing newline keeps a longer number from matching.
    for (const char* line : {"start=-5.000\n", "up=0.000\n", "control=50.000\n", "switched=48.000\n", "half=50.000\n", "other=50.000 2.000\n",
                             "unselected=50.000\n", "handle=0 {} 0 {}\n", "grabber=0 {}\n"})
        EXPECT_NE(run.out.find(line), std::string::npos) << line << run.out << run.err;
}

// Aims by projection: plotPoint turns the grid's origin into window pixels, the pointer drags it
// by (60, 20), and the new origin is projected again to see that it followed. Two pixels of slack
// cover the rounding of the start to whole pixels.
TEST(PointHandleProgram, APressOnTheHandleDragsTheObjectAcrossItsPlane)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    run.ownDisplay = true;
    writeGrid(run);
    // The position is compared as text after the release, so a change in the last printed digit
    // already makes still 0. The final drag ends far outside the window, where no particular
    // position is expected, only three coordinates.
    run.write("kyronax/KyronaX.conf", readyHelper + R"(
whenReady {
    set w $toglPath(main)
    selectGrid $w
    idles $w 3
    lassign [$w plotPoint world 500 600 -5] x y
    set x [expr {int(round($x))}]
    set y [expr {int(round($y))}]
    shot $w before.png
    puts "dot=[near before.png $x $y #FF6666]"
    event generate $w <Motion> -x $x -y $y
    event generate $w <ButtonPress> -button 1 -x $x -y $y
    idles $w 1
    event generate $w <Motion> -x [expr {$x + 30}] -y [expr {$y + 10}]
    event generate $w <Motion> -x [expr {$x + 60}] -y [expr {$y + 20}]
    idles $w 1
    event generate $w <ButtonRelease> -button 1 -x [expr {$x + 60}] -y [expr {$y + 20}]
    idles $w 3
    lassign [ky posable get Object.g_tarn xyz] px py pz
    lassign [$w plotPoint world $px $py $pz] nx ny
    puts "moved=[expr {abs($nx - $x - 60) < 2 && abs($ny - $y - 20) < 2}] [format %.3f $pz]"
    shot $w after.png
    puts "moveddot=[near after.png [expr {$x + 60}] [expr {$y + 20}] #FF6666]"
    # After the release motion moves nothing.
    event generate $w <Motion> -x 10 -y 10
    idles $w 1
    puts "still=[expr {[ky posable get Object.g_tarn xyz] eq [list $px $py $pz]}]"
    # A handle dragged off the window: the ray misses nothing fatal.
    event generate $w <ButtonPress> -button 1 -x [expr {$x + 60}] -y [expr {$y + 20}]
    event generate $w <Motion> -x -400 -y -3000
    event generate $w <ButtonRelease> -button 1 -x -400 -y -3000
    idles $w 2
    puts "alive=[llength [ky posable get Object.g_tarn xyz]]"
    ky exit
    $w idleCallBack
}
)");
    ASSERT_EQ(run.run({}, 60), 0) << run.out << run.err;
    // The current point is drawn in the current-point colour (1, 0.4, 0.4).
    for (const char* line : {"dot=1\n", "moved=1 -5.000\n", "moveddot=1\n", "still=1\n", "alive=3\n"})
        EXPECT_NE(run.out.find(line), std::string::npos) << line << run.out << run.err;
}

// Finds the post by calculation. The tools' size follows the view scale in powers of two, and the
// unit proc repeats that: at scale 1, 0.03 is doubled six times to 1.92, so the unit is 1/64. The
// press then aims 2/64 west and south of the origin and 18/64 below it. If the layout of the tools
// changes, these factors must follow or the press misses.
TEST(PointHandleProgram, ACornerPostRaisesTheObjectAndHideKeepsOnlyTheDot)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    run.ownDisplay = true;
    writeGrid(run);
    // The rise is multiplied by the view scale, so the expected number does not depend on the
    // scale the view opens with. The second press reuses the first one's pixel, this time with the
    // tools hidden.
    run.write("kyronax/KyronaX.conf", readyHelper + R"(
# The grid step of the handle's tools at the view's scale.
proc unit {} {
    set ratio [expr {0.03 / [ky posable get Window.main s]}]
    set factor 1.0
    while {$ratio > 2} { set ratio [expr {$ratio / 2}]; set factor [expr {$factor * 2}] }
    while {$ratio < 1} { set ratio [expr {$ratio * 2}]; set factor [expr {$factor / 2}] }
    return $factor
}
whenReady {
    set w $toglPath(main)
    selectGrid $w
    idles $w 3
    set s [ky posable get Window.main s]
    set r [expr {2 * [unit]}]
    # The south-west post, near the foot of its thin line.
    lassign [$w plotPoint world [expr {500 - $r}] [expr {600 - $r}] [expr {-5 - 9 * $r}]] x y
    set x [expr {int(round($x))}]
    set y [expr {int(round($y))}]
    event generate $w <Motion> -x $x -y $y
    event generate $w <ButtonPress> -button 1 -x $x -y $y
    event generate $w <Motion> -x $x -y [expr {$y - 40}]
    event generate $w <ButtonRelease> -button 1 -x $x -y [expr {$y - 40}]
    idles $w 2
    lassign [ky posable get Object.g_tarn xyz] px py pz
    puts "raised=[format %.4f [expr {($pz + 5) * $s}]] [format %.1f $px] [format %.1f $py]"
    # Hidden tools leave nothing to pick there: the press misses.
    ky tellObject .Interactor.pointHandle hide
    idles $w 2
    event generate $w <ButtonPress> -button 1 -x $x -y $y
    event generate $w <Motion> -x $x -y [expr {$y - 80}]
    event generate $w <ButtonRelease> -button 1 -x $x -y [expr {$y - 80}]
    idles $w 2
    puts "hidden=[expr {[lindex [ky posable get Object.g_tarn xyz] 2] == $pz}]"
    ky exit
    $w idleCallBack
}
)");
    // Four decimals are enough to count pixels: 39 or 41 of them would print 0.0195 or 0.0205. The
    // 500.0 and 600.0 show that the post changes the height alone.
    ASSERT_EQ(run.run({}, 60), 0) << run.out << run.err;
    // 40 pixels up at 0.0005 / scale each.
    for (const char* line : {"raised=0.0200 500.0 600.0\n", "hidden=1\n"})
        EXPECT_NE(run.out.find(line), std::string::npos) << line << run.out << run.err;
}

} // namespace
