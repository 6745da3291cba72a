// Objects in the real program leave the drawing state as they found it: a
// terrain drawn after coloured objects, or after the 3-D cursor has been
// shown, looks as it does on its own.
#include "testsupport/ProgramRun.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A gently sloping grid of 100 x 100 m; drawn last, after what the scene
// file puts before it.
std::string slope()
{
    std::string grid = "BEGIN TARN 1.1\nCOLS_ROWS 21 21\nCELLSIZE 5\nSHAPE FULLGRID\nLOCAL_ORIGIN 0 0 -20\n";
    for (int r = 0; r < 21; ++r)
        for (int c = 0; c < 21; ++c) grid += std::to_string(r * 0.2 + c * 0.1) + (c == 20 ? "\n" : " ");
    return grid;
}

// The terrain's pixels at a few points away from the other objects, after
// the same number of idle cycles.
const std::string helpers = drivenProgramScript(300) + R"(
proc terrain {w name} {
    idles $w 12
    shot $w $name
    set out {}
    foreach {x y} {20 20 80 25 60 60 25 85} {
        lassign [$w plotPoint world $x $y -17] px py
        append out " " [pixel $name [expr {int($px)}] [expr {int($py)}]]
    }
    return [string trim $out]
}
)";

TEST(DrawingStateProgram, ObjectsAndTheCursorLeaveTheTerrainsColoursAlone)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    run.ownDisplay = true;
    run.write("work/slope.tarn", slope());
    // Coloured lines and texts off the terrain, drawn before it.
    run.write("work/scene.kyx", R"(<KY>
<Object type="Text" label="magenta" color="1 0 1" local_origin="0 110 0" scale="8">HHH</Object>
<Object type="Text" label="cyan" color="0 1 1" local_origin="60 110 0" scale="8">HHH</Object>
<Object filename="slope.tarn"/>
</KY>
)");
    run.write("kyronax/KyronaX.conf", helpers + R"(
whenReady {
    set w $toglPath(main)
    ky posable set Window.main xy 50 50
    ky tellObjects *magenta* hide
    ky tellObjects *cyan* hide
    puts "alone=[terrain $w alone.png]"
    ky tellObjects *magenta* show
    ky tellObjects *cyan* show
    puts "afterTexts=[terrain $w texts.png]"
    ky tellObjects *magenta* hide
    ky tellObjects *cyan* hide
    # The cursor shown over the terrain and hidden again.
    takeFocus $w
    event generate $w <KeyPress> -keysym c -x 5 -y 5
    lassign [$w plotPoint world 40 40 -17] x y
    event generate $w <Motion> -x [expr {int($x)}] -y [expr {int($y)}]
    idles $w 6
    event generate $w <KeyPress> -keysym c -x 5 -y 5
    puts "afterCursor=[terrain $w cursor.png]"
    ky exit
    $w idleCallBack
}
)");
    ASSERT_EQ(run.run({"scene.kyx"}, 90), 0) << run.out << run.err;
    auto a = namedLines(run.out, '=');
    ASSERT_EQ(a["alone"].size(), 4 * 8u - 1) << run.out << run.err;
    EXPECT_EQ(a["alone"].find("#000000"), std::string::npos) << "the terrain shows at every point";
    EXPECT_EQ(a["afterTexts"], a["alone"]);
    EXPECT_EQ(a["afterCursor"], a["alone"]);
}

} // namespace
