// Runs the real program under the test display: an object loaded into the
// empty scene is drawn over the window's background colour, from the view
// the first object gives the scene.
#include "ProgramRun.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Five rows of five values, symmetric about the peak of 30 in the middle.
const char* const grid = "BEGIN TARN 1.1\nCOLS_ROWS 5 5\nCELLSIZE 10\nSHAPE FULLGRID\nLOCAL_ORIGIN 0 0 0\n"
                         "0 5 10 5 0\n5 10 20 10 5\n10 20 30 20 10\n5 10 20 10 5\n0 5 10 5 0\n";

TEST(SceneProgram, LoadedObjectIsDrawnOverTheBackgroundColour)
{
    // Without a display or an executable program the test is skipped, not failed.
    if (!ProgramRun::available())
        GTEST_SKIP() << "needs a display and the built program";
    ProgramRun run;
    run.write("work/grid.tarn", grid);
    // The script does the probing inside the running program and prints what it finds, so the
    // checks below only parse stdout. whenReady polls every 50 ms until the view's window exists,
    // and the 30 second timer ends a stuck run with status 3.
    run.write("kyronax/KyronaX.conf", R"(
set ioPort 0
proc whenReady {script} {
    if {[info exists ::toglPath(main)] && [winfo exists $::toglPath(main)]} {
        after 200 $script
    } else {
        after 50 [list whenReady $script]
    }
}
proc pixel {file x y} {
    return [lindex [exec convert $file -crop 1x1+$x+$y txt:-] end-1]
}
# Other programs share the test display and may cover the view: raise it
# and look again, for a few seconds at most, until its corner is drawn.
proc grab {w tries} {
    set shot [file join [pwd] view.png]
    exec import -window [winfo id $w] $shot
    if {[pixel $shot 3 3] ne "#3060A0" && $tries > 0} {
        raise .
        $w postredisplay
        update
        after 200
        return [grab $w [expr {$tries - 1}]]
    }
    return $shot
}
after 30000 {puts "run did not finish"; exit 3}
whenReady {
    set w $toglPath(main)
    # The colour shows from the next frame on; a new size makes one.
    $w bgcolor #3060a0
    wm geometry . [expr {[winfo width .] - 20}]x[winfo height .]
    after 1500 {
        set w $toglPath(main)
        set shot [grab $w 25]
        exec import -window root [file join [pwd] screen.png]
        set cx [expr {[winfo width $w] / 2}]
        set cy [expr {[winfo height $w] / 2}]
        puts "corner=[pixel $shot 3 3] centre=[pixel $shot $cx $cy]"
        set tree $objframe.objects.listframe.objTree
        set labels {}
        foreach item [$tree children {}] { lappend labels [$tree item $item -text] }
        puts "listed=$labels"
        ky exit
    }
}
)");
    // Status 0 shows that the script got as far as its own exit: its timer would give 3, and a
    // killed run -1.
    ASSERT_EQ(run.run({"grid.tarn"}), 0) << run.out << run.err;
    EXPECT_NE(run.err.find("grid.tarn\n"), std::string::npos) << run.err;
    // The label must directly follow "listed=" and end the line, so the tree holds this one object
    // and nothing else.
    EXPECT_NE(run.out.find("listed=grid_tarn\n"), std::string::npos) << run.out;
    size_t at = run.out.find("corner=");
    ASSERT_NE(at, std::string::npos) << run.out << run.err;
    // The 15 characters are "corner=" (7), the colour (7) and a space, which rules out a longer
    // colour value.
    EXPECT_EQ(run.out.substr(at, 15), "corner=#3060A0 ") << run.out;
    // The grid lies in the middle of the view the first object chose.
    std::string centre = run.out.substr(run.out.find("centre=", at) + 7, 7);
    // The object must have changed the centre pixel from the background, and black does not count
    // as drawn either.
    EXPECT_NE(centre, "#3060A0") << run.out;
    EXPECT_NE(centre, "#000000") << run.out;
}

} // namespace
