// The terrain rubber band in the real program: laid on a grid by the
// grid's rubberband word, its corners moved through wrappers, and the cells
// under it copied, hidden and shown from the keyboard; its keyword files
// load and save.
#include "testsupport/ProgramRun.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Each test writes its input files and a Tcl start-up script, lets the program run it, and
// compares the lines it printed. These helpers open both scripts. say evaluates its argument in
// the caller's scope, so it sees $w and $g, and prints a name, a blank and the answer, which
// namedLines then splits for lookup by name; a Tcl error becomes an answer beginning "error: " and
// the script goes on. lastId takes the last entry of the object tree, so it must follow directly
// on the step that adds the object.
const std::string helpers = drivenProgramScript(200) + R"(
proc lastId {} {
    set items [$::objframe.objects.listframe.objTree children {}]
    return [string range [lindex $items end] 3 end]
}
proc say {name script} {
    if {[catch {uplevel 1 $script} answer]} { set answer "error: $answer" }
    puts "$name $answer"
}
proc key {w keysym {state 0}} {
    # The interface may take the focus while it lists a new object.
    takeFocus $w
    event generate $w <KeyPress> -keysym $keysym -state $state -x 5 -y 5
    event generate $w <KeyRelease> -keysym $keysym -state $state -x 5 -y 5
    update
}
proc xyz {pose} {
    set out {}
    foreach v [ky posable get $pose xyz] { lappend out [format %.1f $v] }
    return $out
}
)";

// 8 x 6 cells of 10 m at (0, 0, -100), cell (c, r) holding 10 r + c + 1.
std::string grid()
{
    // Values count from the origin's height of -100: cell (0, 0) holds 1 and lies at -99, cell (7,
    // 5) holds 58 and lies at -42.
    std::string text = "BEGIN TARN 1.1\nCOLS_ROWS 8 6\nCELLSIZE 10\nSHAPE FULLGRID\nLOCAL_ORIGIN 0 0 -100\n";
    // The first row written lies at y = 0 and the last at y = 50. With fewer than ten columns no
    // two cells share a value, so a height read back identifies its cell.
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 8; ++c)
            text += std::to_string(10 * r + c + 1) + "\n";
    return text;
}

// One run takes the band through all its states, and the order matters: the cells cut by the plain
// h must stay hidden while the detached r and the capital R are tried, or the final r would have
// nothing to restore.
TEST(RubberbandProgram, TheBandSnapsToTheGridAndCutsCopiesAndRestoresItsCells)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    run.write("work/grid.tarn", grid());
    // The wrapper w moves one corner at a time, the one chosen by "index 0 set". After the band is
    // laid on the grid again both corners are set anew. In key, state 4 is Control and state 1 is
    // Shift.
    run.write("kyronax/KyronaX.conf", helpers + R"(
whenReady {
    set w $toglPath(main)
    ky loadobject grid.tarn
    set g [lastId]
    idles $w 2
    say attach {ky tellObject $g rubberband}
    say selected {ky tellSelectedObject getName}
    ky posable create .Posable w translate_wrapper
    ky tellObject .Posable.w attachTo .Interactor.tarnRubberband.band
    ky tellObject .Posable.w index 0 set 1 as Integer
    say corner0 {xyz .Interactor.tarnRubberband.band}
    say corner1 {xyz w}
    # Snapped to the 10 m nodes and kept on the grid; the height is free.
    ky posable set w xyz 34.9 66 7
    say snapped {xyz w}
    ky tellObject .Posable.w index 0 set 0 as Integer
    ky posable set w xy 10.2 -3
    say clamped {xyz .Interactor.tarnRubberband.band}
    say refused {ky tellObject .Posable.w index 0 set 7 as Integer}
    # Columns 1 to 3, rows 0 to 5: Control+H cuts and keeps the band.
    takeFocus $w
    key $w h 4
    say hole {list [ky tellObject $g getat 20 10] [ky tellObject $g getat 50 10]}
    say kept {ky tellSelectedObject getName}
    ky tellObject $g restore
    # A plain h cuts again and takes the band off the grid.
    key $w h
    say hole2 {ky tellObject $g getat 30 40}
    say dropped {ky tellSelectedObject getName}
    # Detached, the letters pass on: r restores nothing.
    key $w r
    say stillHidden {ky tellObject $g getat 30 40}
    # Capitals do nothing either.
    ky tellObject $g rubberband
    ky tellObject .Posable.w index 0 set 0 as Integer
    ky posable set w xy 10 0
    ky tellObject .Posable.w index 0 set 1 as Integer
    ky posable set w xy 30 50
    key $w R 1
    say capital {ky tellObject $g getat 30 40}
    key $w r
    say restored {ky tellObject $g getat 30 40}
    # c copies the nodes under the band into a new grid.
    ky tellObject $g rubberband
    ky tellObject .Posable.w index 0 set 1 as Integer
    ky posable set w xy 30 50
    ky tellObject .Posable.w index 0 set 0 as Integer
    ky posable set w xy 10 0
    key $w c
    set c [lastId]
    say copy {list [ky tellObject $c getat 10 0] [ky tellObject $c getat 30 50] [ky tellObject $c getat 40 50]}
    # A band of zero size acts on the one node under it.
    ky tellObject $g rubberband
    ky tellObject .Posable.w index 0 set 1 as Integer
    ky posable set w xy 40 20
    ky tellObject .Posable.w index 0 set 0 as Integer
    ky posable set w xy 40 20
    key $w h
    say zero {list [ky tellObject $g getat 40 20] [ky tellObject $g getat 50 20]}
    idles $w 2
    ky exit
    $w idleCallBack
}
)");
    ASSERT_EQ(run.run({}, 60), 0) << run.out << run.err;
    auto a = namedLines(run.out, ' ');
    // What getat prints for a hidden node; the answers are compared as text, so the six decimals
    // count.
    const std::string hidden = "-10000000.000000";
    EXPECT_EQ(a["attach"], "");
    EXPECT_EQ(a["selected"], ".Interactor.tarnRubberband.band");
    EXPECT_EQ(a["corner0"], "0.0 0.0 -99.0") << "the grid's origin at its lowest value";
    EXPECT_EQ(a["corner1"], "70.0 50.0 -42.0") << "the far corner at the highest value";
    // 34.9 goes to the node at 30, 66 lies past the last row and stops at 50, and the height 7 is
    // kept.
    EXPECT_EQ(a["snapped"], "30.0 50.0 7.0");
    // Only x and y were set, so the height is still the -99 the corner began with.
    EXPECT_EQ(a["clamped"], "10.0 0.0 -99.0");
    // The second node is in column 5, outside the band: 10 + 5 + 1 = 16, at -84.
    EXPECT_EQ(a["hole"], hidden + " -84.000000");
    EXPECT_EQ(a["kept"], ".Interactor.tarnRubberband.band");
    EXPECT_EQ(a["hole2"], hidden);
    EXPECT_EQ(a["dropped"], "");
    EXPECT_EQ(a["stillHidden"], hidden);
    EXPECT_EQ(a["capital"], hidden);
    // Row 4, column 3 holds 44, hence -56.
    EXPECT_EQ(a["restored"], "-56.000000");
    // The band's corner nodes hold 2 and 54, hence -98 and -46; x = 40 is one column beyond the
    // band and reads as hidden.
    EXPECT_EQ(a["copy"], "-98.000000 -46.000000 " + hidden);
    // The eastern neighbour, holding 26, keeps its -74.
    EXPECT_EQ(a["zero"], hidden + " -74.000000");
}

TEST(RubberbandProgram, KeywordFilesOfBandsAndCursorsLoadAndSave)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    // Carriage returns at the line ends must not disturb the keywords or the last number.
    run.write("work/b.rubberband", "BEGIN RUBBERBAND_OBJECT 1.0\r\nLOCAL_ORIGIN 7 8 9\r\n");
    run.write("work/c.cursor", "BEGIN CURSOR_OBJECT 1.0\nLOCAL_ORIGIN 1 2 3\n");
    // The extension says cursor but the header names a band, so the load has to fail.
    run.write("work/bad.cursor", "BEGIN RUBBERBAND_OBJECT 1.0\nLOCAL_ORIGIN 1 2 3\n");
    run.write("kyronax/KyronaX.conf", helpers + R"(
whenReady {
    ky loadobject b.rubberband
    set b [lastId]
    say band {list [ky tellObject .Posable.Object.b_rubberband objectType] [xyz Object.b_rubberband]}
    ky loadobject c.cursor
    set c [lastId]
    say cursor {list [ky tellObject .Posable.Object.c_cursor objectType] [xyz Object.c_cursor]}
    say bad {ky loadobject bad.cursor}
    ky posable set Object.b_rubberband xyz 1.5 2 3
    ky saveobject $b saved.rubberband
    ky saveobject $c saved.cursor
    ky exit
}
)");
    ASSERT_EQ(run.run({}, 60), 0) << run.out << run.err;
    auto a = namedLines(run.out, ' ');
    EXPECT_EQ(a["band"], "RubberBandObject {7.0 8.0 9.0}");
    EXPECT_EQ(a["cursor"], "CursorObject {1.0 2.0 3.0}");
    // Only the prefix that say puts before a caught error is compared, leaving the wording free.
    EXPECT_EQ(a["bad"].compare(0, 7, "error: "), 0) << a["bad"];
    EXPECT_EQ(run.read("work/saved.rubberband").compare(0, 28, "BEGIN RUBBERBAND_OBJECT 1.0\n"), 0)
        << run.read("work/saved.rubberband");
    // The band was moved after loading, so this shows that saving writes the present position and
    // not the 7 8 9 it was read with.
    EXPECT_NE(run.read("work/saved.rubberband").find("LOCAL_ORIGIN 1.500000 2.000000 3.000000"), std::string::npos);
    EXPECT_EQ(run.read("work/saved.cursor").compare(0, 24, "BEGIN CURSOR_OBJECT 1.0\n"), 0) << run.read("work/saved.cursor");
}

} // namespace
