// The view nudger and the hb interface's view drag in the real program:
// held keys move and turn the main view by their step per idle at a fixed
// 40 ms frame (the frame time while recording), button-1 drags pan it.
#include "testsupport/ProgramRun.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const std::string helpers = drivenProgramScript(200) + R"(
proc view {what} {
    set out {}
    foreach v [ky posable get Window.main $what] { lappend out [format %.4f $v] }
    return $out
}
proc hold {w keysym n {state 0}} {
    event generate $w <KeyPress> -keysym $keysym -state $state -x 5 -y 5
    idles $w $n
    event generate $w <KeyRelease> -keysym $keysym -state $state -x 5 -y 5
    idles $w 2
}
proc still {w} {
    ky posable set Window.main xyz 0 0 10
    ky posable set Window.main phr 0 0 0
    ky posable set Window.main s 1
}
)";

TEST(ViewNudgerProgram, HeldKeysMoveAndTurnTheViewByTheirStepPerFrame)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    run.write("kyronax/KyronaX.conf", helpers + R"(
whenReady {
    set w $toglPath(main)
    set ::recordingState 1
    takeFocus $w
    still $w
    hold $w Up 5
    puts "up=[view xyz]"
    still $w
    event generate $w <KeyPress> -keysym Control_L -x 5 -y 5
    hold $w Right 5
    event generate $w <KeyRelease> -keysym Control_L -x 5 -y 5
    puts "control=[view xyz]"
    still $w
    event generate $w <KeyPress> -keysym Shift_L -x 5 -y 5
    hold $w Left 5
    puts "turned=[view phr] [view xyz]"
    event generate $w <KeyRelease> -keysym Shift_L -x 5 -y 5
    still $w
    ky posable set Window.main h 90
    hold $w Up 3
    hold $w Prior 2
    puts "headed=[view xyz]"
    # Pressing Right while Left is held switches; releasing Left passes on.
    still $w
    event generate $w <KeyPress> -keysym Left -x 5 -y 5
    idles $w 2
    event generate $w <KeyPress> -keysym Right -x 5 -y 5
    idles $w 3
    event generate $w <KeyRelease> -keysym Left -x 5 -y 5
    idles $w 1
    event generate $w <KeyRelease> -keysym Right -x 5 -y 5
    idles $w 2
    puts "switched=[view xyz]"
    # The perspective stays within 1 to 20, however long the keys are held.
    ky posable set Window.main s 0.0001
    hold $w braceright 150 1
    puts "widest=[format %.3f [ky posable get Window.main.perspective s]]"
    hold $w 9 150
    puts "narrowest=[format %.3f [ky posable get Window.main.perspective s]]"
    ky exit
    $w idleCallBack
}
)");
    ASSERT_EQ(run.run({}, 90), 0) << run.out << run.err;
    auto a = namedLines(run.out, '=');
    // 0.001 / scale per 40 ms idle, 20 times that with Control.
    EXPECT_EQ(a["up"], "0.0000 0.0000 10.0050");
    EXPECT_EQ(a["control"], "0.1000 0.0000 10.0000");
    // With Shift the keys turn by 0.1 degree per idle.
    EXPECT_EQ(a["turned"], "0.0000 -0.5000 0.0000 0.0000 0.0000 10.0000");
    // Left 2 idles, Right 3, and 1 more after Left's release.
    EXPECT_EQ(a["switched"], "0.0020 0.0000 10.0000");
    EXPECT_EQ(a["widest"], "20.000");
    EXPECT_EQ(a["narrowest"], "1.000");
    // Heading 90: Up moves up, Prior also 0.001 along the heading's right.
    EXPECT_EQ(a["headed"], "0.0000 0.0020 10.0050");
}

TEST(ViewNudgerProgram, TheHbInterfacePansTheViewWithButtonOneDrags)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    run.ownDisplay = true;
    run.write("kyronax/KyronaX.conf", helpers + R"(
whenReady {
    set w $toglPath(main)
    still $w
    ky posable set Window.main p 90
    # Motion before any press moves nothing.
    event generate $w <Motion> -x 100 -y 100
    event generate $w <Motion> -x 130 -y 100
    puts "idle=[view xyz]"
    event generate $w <ButtonPress> -button 1 -x 100 -y 100
    event generate $w <Motion> -x 130 -y 100
    event generate $w <Motion> -x 130 -y 110
    event generate $w <ButtonRelease> -button 1 -x 130 -y 110
    event generate $w <Motion> -x 200 -y 200
    puts "dragged=[view xyz]"
    ky exit
    $w idleCallBack
}
)");
    ASSERT_EQ(run.run({"-hb"}, 60), 0) << run.out << run.err;
    auto a = namedLines(run.out, '=');
    EXPECT_EQ(a["idle"], "0.0000 0.0000 10.0000");
    // Pitch 90: no vertical stretch; 30 px right moves -x, 10 px down +y,
    // at 0.001 per pixel.
    EXPECT_EQ(a["dragged"], "-0.0300 0.0100 10.0000");
}

} // namespace
