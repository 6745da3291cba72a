// The 3-D cursor and the one-eyed pointer in the real program.
#include "testsupport/ProgramRun.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const std::string helpers = drivenProgramScript(200) + R"(
proc xyz {pose} {
    set out {}
    foreach v [ky posable get $pose xyz] { lappend out [format %.1f $v] }
    return $out
}
)";

// The configuration script drives the program and prints name=value lines, which the checks after
// the run compare. Its steps build on each other: the c key starts tracking, a motion places the
// cursor, and the selection then ties it to the grid. The pose is read back after idles, since the
// cursor moves with the program's idle cycles.
TEST(CursorProgram, TheCursorMarksThePointUnderTheMouseAndFollowsWhatIsSelected)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    run.ownDisplay = true;
    writeFlatGrid(run);
    run.write("kyronax/KyronaX.conf", helpers + R"(
whenReady {
    set w $toglPath(main)
    ky loadobject [file join [pwd] g.tarn]
    idles $w 3
    puts "hidden=[ky tellObject .Posable.Object.3D_Cursor objectType]"
    takeFocus $w
    event generate $w <KeyPress> -keysym c -x 5 -y 5
    lassign [$w plotPoint world 530 640 0] x y
    event generate $w <Motion> -x [expr {int($x)}] -y [expr {int($y)}]
    idles $w 3
    lassign [ky posable get Object.3D_Cursor xyz] cx cy cz
    puts "onSurface=[expr {abs($cx - 530) < 1.5 && abs($cy - 640) < 1.5 && abs($cz) < 0.1}]"
    # Over nothing the cursor stays where it was.
    event generate $w <Motion> -x 2 -y 2
    idles $w 3
    lassign [ky posable get Object.3D_Cursor xyz] nx ny nz
    puts "offSurface=[expr {$nx == $cx && $ny == $cy}]"
    # The objectSelected event while tracking couples the cursor to the
    # selected pose and stops tracking.
    ky tellObject .EventMediator.user trigger objectSelected -a .Posable.Object.g_tarn
    set before [ky posable get Object.3D_Cursor xyz]
    ky posable set Object.g_tarn x 510
    idles $w 2
    lassign [ky posable get Object.3D_Cursor xyz] fx
    puts "follows=[format %.1f [expr {$fx - [lindex $before 0]}]]"
    event generate $w <Motion> -x 200 -y 200
    idles $w 2
    puts "stopped=[expr {[lindex [ky posable get Object.3D_Cursor xyz] 0] == $fx}]"
    event generate $w <KeyPress> -keysym d -x 5 -y 5
    idles $w 2
    ky exit
    $w idleCallBack
}
)");
    // A non-zero result ends the test here with the program's output in the message, before values
    // that may never have been printed are compared.
    ASSERT_EQ(run.run({}, 60), 0) << run.out << run.err;
    auto a = namedLines(run.out, '=');
    // Asked before the c key is sent, so the cursor object has to exist before tracking starts.
    EXPECT_EQ(a["hidden"], "CursorObject");
    // The script cuts the plotted pixel to whole numbers, so x and y may be off by 1.5, while the
    // height must be within 0.1.
    EXPECT_EQ(a["onSurface"], "1") << "on the surface at height 0";
    EXPECT_EQ(a["offSurface"], "1");
    // The cursor's x after the grid's pose was set to 510, less its x just before, printed with
    // one decimal and compared as text.
    EXPECT_EQ(a["follows"], "10.0");
    EXPECT_EQ(a["stopped"], "1");
}

// The order of shots carries the proof. The view is moved far away first, yet the pointer is drawn
// and erased before idles runs again, so the old terrain must still be visible around it. The blue
// background gives a colour that the terrain can be told from.
TEST(CursorProgram, TheOneEyedPointerMovesWithoutRedrawingTheScene)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    run.ownDisplay = true;
    writeFlatGrid(run);
    run.write("kyronax/KyronaX.conf", helpers + R"(
whenReady {
    set w $toglPath(main)
    ky loadobject [file join [pwd] g.tarn]
    $w bgcolor #0000ff
    idles $w 12
    lassign [$w plotPoint world 550 650 0] x y
    set x [expr {int($x)}]
    set y [expr {int($y)}]
    shot $w plain.png
    puts "scene=[pixel plain.png $x $y] [pixel plain.png 3 3]"
    set ::oneEyedFlag 1
    # The view moves away, but nothing redraws until the next idle.
    ky posable set Window.main x 100000
    event generate $w <Enter> -x $x -y $y
    event generate $w <Motion> -x [expr {$x + 1}] -y $y
    event generate $w <Motion> -x $x -y $y
    shot $w arrow.png
    # Fill row 5 is white from the second pixel on, the outline's first black.
    puts "arrow=[pixel arrow.png [expr {$x + 2}] [expr {$y + 5}]] [pixel arrow.png $x [expr {$y + 5}]]"
    puts "beside=[pixel arrow.png [expr {$x + 30}] $y]"
    event generate $w <Leave> -x $x -y $y
    shot $w erased.png
    puts "erased=[expr {[pixel erased.png [expr {$x + 2}] [expr {$y + 5}]] eq [pixel plain.png [expr {$x + 2}] [expr {$y + 5}]]}]"
    idles $w 4
    shot $w moved.png
    puts "redrawn=[pixel moved.png $x $y]"
    ky exit
    $w idleCallBack
}
)");
    ASSERT_EQ(run.run({}, 60), 0) << run.out << run.err;
    auto a = namedLines(run.out, '=');
    // Two colours of seven characters and a space make 15, as in "#RRGGBB #RRGGBB". The check
    // guards the substr calls below, which cut at 7 and 8.
    ASSERT_EQ(a["scene"].size(), 15u) << run.out;
    const std::string terrain = a["scene"].substr(0, 7);
    EXPECT_NE(terrain, "#0000FF");
    EXPECT_EQ(a["scene"].substr(8), "#0000FF");
    EXPECT_EQ(a["arrow"], "#FFFFFF #000000");
    EXPECT_EQ(a["beside"], terrain) << "motion drew the pointer only; the scene was not redrawn";
    EXPECT_EQ(a["erased"], "1");
    EXPECT_NE(a["redrawn"], terrain) << "the next idle draws the moved view";
}

} // namespace
