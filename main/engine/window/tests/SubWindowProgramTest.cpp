// Sub-windows in the running program: insets and the overview of the main
// view, their words, their lock to the parent and their picture.
#include "testsupport/PictureTools.h"
#include "testsupport/ProgramRun.h"

#include "kyrx/image/Pixel.h"
#include "kyrx/image/TypedImage.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// Rows count from the bottom, as in the arrays magickRGBA returns, and each pixel takes four bytes
// of which the alpha is left out, so the result runs from 0 (black) to 765 (white). In a picture
// 100 wide, x = 3 and yFromBottom = 2 give pixel 203 and byte 812. Nothing is checked here: the
// caller has to pass a position inside the picture and the width that belongs to this very array.
int brightness(const std::vector<unsigned char>& rgba, int w, int x, int yFromBottom)
{
    const unsigned char* p = &rgba[(static_cast<std::size_t>(yFromBottom) * w + x) * 4];
    return p[0] + p[1] + p[2];
}

// Writes work/grid.tarn, a sloping grid of 20 x 20 cells of 10 units from
// the origin, so that a closer view shows a different picture.
void writeSlopingGrid(ProgramRun& run)
{
    // Twenty cells of 10 from the origin cover 0 to 200 both ways. The tests rely on this extent:
    // a view at -300 100 looks beside the grid, one at 100 100 at its middle.
    std::string grid = "BEGIN TARN 1.1\nCOLS_ROWS 20 20\nCELLSIZE 10\nSHAPE FULLGRID\nLOCAL_ORIGIN 0 0 0\n";
    for (int r = 0; r < 20; ++r) {
        // The heights rise by 13 per column and 7 per row and wrap at 40, so row 0 reads 0 13 26
        // 39 12 and row 1 starts at 7. The steps where they wrap keep the surface from looking
        // uniform.
        for (int c = 0; c < 20; ++c) grid += std::to_string((r * 7 + c * 13) % 40) + " ";
        grid += "\n";
    }
    run.write("work/grid.tarn", grid);
}

// Tcl: shoot draws a view afresh and writes it as a PNG file.
const char* const shootScript = R"(
proc shoot {w name} {
    update
    $w render
    image create photo shot
    $w makecurrent
    $w takephoto shot
    shot write $name -format png
    image delete shot
}
)";

// The program does all the work inside its start script, which prints name=value lines and writes
// before.png, after.png and root.png. Only when the program has ended does the C++ part compare
// the lines and the pictures, so whatever is to be checked must have been printed or saved before
// ky exit.
TEST(SubWindowProgram, InsetsAndTheOverviewFollowTheirParentAndDrawInIt)
{
    REQUIRE_PROGRAM();
    ASSERT_TRUE(PictureTools::need("import"));
    ProgramRun run;
    run.ownDisplay = true;
    writeSlopingGrid(run);
    // The steps depend on each other. Setting subWindowCount to 3 makes the unnamed sub-window
    // sub3, a name the later lines use. The main view goes to 55 66 to show that its sub-windows
    // follow, then back to -300 100, since after.png can be compared with before.png only from the
    // same place. postSubToglMenu is replaced by a procedure that prints its arguments, so the
    // button press leaves a line instead of a menu that would cover the pictures. sub3 stays
    // minimised until both pictures are taken.
    run.write("kyronax/KyronaX.conf", whenReadyScript(500) + PictureTools::photographScript() + R"(
proc answer {script} { list [catch {uplevel #0 $script} m] $m }
whenReady {
    set w $toglPath(main)
    # Off the grid and without the widgets' cross lines, so that nothing
    # hides the anchors drawn at the centre.
    ky widgets off
    ky posable set Window.main xy -300 100
    after 500
    update
    photograph before.png
    puts "north=[answer [list $w createSubwindow north]]"
    set ::subWindowCount 3
    puts "auto=[answer [list $w createSubwindow]]"
    puts "overview=[answer [list $w overview]] [answer [list $w overview]]"
    puts "widgets=[winfo exists $toglPath(north)] [winfo exists $toglPath(sub3)] [winfo exists $toglPath(mainOverview)] [llength [winfo children $w]]"
    puts "inside=[expr {[winfo parent $toglPath(north)] eq $w}]"
    # The inset follows its parent once its position is locked.
    puts "lock=[answer [list $toglPath(north) view_lock_position 1]]"
    ky posable set Window.main xy 55 66
    puts "follow=[ky posable get Window.north xy] [ky posable get Window.mainOverview xy]"
    puts "own=[answer [list $toglPath(north) wireframe]] [answer [list $toglPath(north) view_set]]"
    ky posable set Window.main xy -300 100
    # Minimised, a sub-window leaves the screen and the parent's menu offers
    # to restore it.
    proc postSubToglMenu {ident x y args} { puts "menu=$ident $args" }
    puts "minimize=[answer [list $toglPath(sub3) minimize]] [winfo ismapped $toglPath(sub3)]"
    update
    event generate $w <ButtonPress-3> -x 30 -y 40
    event generate $w <ButtonRelease-3> -x 30 -y 40
    after 1500 {
        photograph after.png
        exec import -window root root.png
        set n $toglPath(mainOverview)
        puts "geometry=[winfo rootx $n] [winfo rooty $n] [winfo width $n] [winfo height $n] [winfo rootx $w] [winfo rooty $w] [winfo width $w] [winfo height $w]"
        set restored [answer [list $w restoreSubwindows]]
        update
        puts "restore=$restored [winfo ismapped $toglPath(sub3)]"
        ky exit
    }
}
)");
    ASSERT_EQ(0, run.run({"grid.tarn"})) << run.out << run.err;
    // The script's answer gives a list of Tcl's return code and the result: "0 north" is a success
    // returning north, "0 {}" a success returning nothing, as for the second call of overview, and
    // "1 {usage: " an error. The line for own is left open at its end because the usage text
    // follows. The 3 in widgets counts the main view's children: north, sub3 and mainOverview.
    for (const char* expected : {"north=0 north\n", "auto=0 sub3\n", "overview=0 mainOverview 0 {}\n",
                                 "widgets=1 1 1 3\n", "inside=1\n", "lock=0 {}\n",
                                 "follow=55.000000000000 66.000000000000 55.000000000000 66.000000000000\n",
                                 "own=0 0 1 {usage: ", "minimize=0 {} 0\n",
                                 "menu=main {entryconfigure {Restore Subwindows} -state active}\n",
                                 "restore=0 {} 1\n"})
        EXPECT_NE(std::string::npos, run.out.find(expected)) << expected << "\n"
                                                             << run.out << run.err;

    // The parent's own picture shows the anchors of its sub-windows: the
    // flag pole above the centre, where the sub-windows look.
    int w, h, w2, h2;
    std::vector<unsigned char> before = PictureTools::magickRGBA(run.path("work/before.png"), w, h);
    std::vector<unsigned char> after = PictureTools::magickRGBA(run.path("work/after.png"), w2, h2);
    ASSERT_FALSE(before.empty());
    // Both arrays are indexed with the same w and h below, so pictures of different sizes must end
    // the test here.
    ASSERT_EQ(w, w2);
    ASSERT_EQ(h, h2);
    int changed = 0;
    // Rows count upwards, so adding dy to h / 2 climbs from the centre. The loop looks at 31 rows
    // of a single column, from 5 to 35 above the centre, and more than 20 of them must have
    // changed by over 60 of the possible 765.
    for (int dy = 5; dy < 36; ++dy) changed += std::abs(brightness(after, w, w / 2, h / 2 + dy) - brightness(before, w, w / 2, h / 2 + dy)) > 60;
    EXPECT_GT(changed, 20) << "the flag pole above the centre";

    // On the screen, the overview lies inside the parent and shows its own,
    // wider view: the grid, which the parent, off the grid, does not show.
    int rw, rh;
    std::vector<unsigned char> screen = PictureTools::magickRGBA(run.path("work/root.png"), rw, rh);
    ASSERT_FALSE(screen.empty());
    // Skips the nine characters of "geometry=". The numbers that follow are the overview's
    // position on the root window and its size, then the same four for the main view.
    const std::string g = run.out.substr(run.out.find("geometry=") + 9);
    int nx, ny, nw, nh, mx, my, mw, mh;
    // All eight must have been read, as the variables have no value before this and set the bounds
    // of the loops below.
    ASSERT_EQ(8, std::sscanf(g.c_str(), "%d %d %d %d %d %d %d %d", &nx, &ny, &nw, &nh, &mx, &my, &mw, &mh)) << g;
    EXPECT_GE(nx, mx);
    EXPECT_GE(ny, my);
    EXPECT_LE(nx + nw, mx + mw);
    EXPECT_LE(ny + nh, my + mh);
    // Counts the lit pixels of the overview's rectangle twice: as the screen shows them, and as
    // the parent's own picture has them at the same place.
    int onScreen = 0, inParent = 0;
    for (int y = ny; y < ny + nh; ++y)
        for (int x = nx; x < nx + nw; ++x) {
            // Tk counts y from the top of the screen and the picture's rows from the bottom, hence
            // the flip: on a screen 1000 high, y = 0 is row 999.
            onScreen += brightness(screen, rw, x, rh - 1 - y) > 60;
            // From screen to parent picture: the parent's corner is taken off first, then y is
            // flipped within the parent's height. With my = 100 and h = 600, the screen's y = 100
            // is row 599, the top one.
            const int px = x - mx, py = h - 1 - (y - my);
            // The checks that the overview lies inside the parent are EXPECTs and let the test go
            // on when they fail, so each position is tested before the parent's picture is read.
            if (px >= 0 && py >= 0 && px < w && py < h) inParent += brightness(after, w, px, py) > 60;
        }
    // (The parent's own picture has only the anchor there.)
    EXPECT_GT(onScreen, inParent + 300) << "the grid in the overview";
}

// The pointer's depth read-out in a sub-window comes from the sub-window's
// own picture, whichever view was drawn last: here the main view, turned
// to look more steeply at the same flat floor 50 m down, drew last.
TEST(SubWindowProgram, ThePointersDepthInASubWindowIsReadFromItsOwnPicture)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    run.ownDisplay = true;
    // The origin's height of -55 and the cells' 5 put the floor at -50, which is the depth both
    // read-outs must show.
    run.write("work/g.tarn", flatGridText(11, 11, 10, "500 600 -55", "5"));
    // The raw string needs its delimiter tcl: the script contains a closing bracket followed by a
    // quote, after updateDepth, which would end a plain one. North is set to half its scale and
    // the main view is turned to a pitch of 50, so the two pictures differ at the same pixel. Each
    // read-out follows a render that settles which view drew last, and the second motion goes one
    // pixel further, to x + 1, where the floor is just as deep.
    run.write("kyronax/KyronaX.conf", drivenProgramScript(500) + R"tcl(
proc at {w x y z} {
    lassign [$w plotPoint world $x $y $z] px py
    return [list [expr {int(round($px))}] [expr {int(round($py))}]]
}
whenReady {
    set w $toglPath(main)
    ky loadobject [file join [pwd] g.tarn]
    idles $w 6
    $w createSubwindow north
    update
    set s $toglPath(north)
    ky posable set Window.north s [expr {[ky posable get Window.north s] * 0.5}]
    idles $s 6
    ky posable set Window.main p 50
    idles $w 6
    lassign [at $s 590 602 -50] x y
    puts "inside=[expr {$x > 0 && $y > 0 && $x < [winfo width $s] && $y < [winfo height $s]}]"
    puts "mainSeesTheFloorThere=[llength [$w plotPoint screen $x $y -1]]"
    $s render
    event generate $s <Motion> -x $x -y $y
    puts "subDrawnLast=$::kyReadout(updateDepth)"
    $w render
    event generate $s <Motion> -x [expr {$x + 1}] -y $y
    puts "mainDrawnLast=$::kyReadout(updateDepth)"
    ky exit
    $w idleCallBack
}
)tcl");
    ASSERT_EQ(0, run.run({"-nav"})) << run.out << run.err;
    // The first two lines guard the test itself. The point must lie within the sub-window, and the
    // main view must find a scene point (three coordinates) at the same pixel. Otherwise the main
    // view's picture would have no depth of its own there that could be mistaken for the
    // sub-window's.
    const std::string differences = unmetNamedLines(run.out, {{"inside", "1"},
                                                               {"mainSeesTheFloorThere", "3"},
                                                               {"subDrawnLast", "-50.0m"},
                                                               {"mainDrawnLast", "-50.0m"}});
    EXPECT_EQ(differences, "") << run.out << run.err;
}

// The mean brightness (r + g + b) of the middle fifth of a picture.
double middleBrightness(const std::string& file)
{
    // Three bytes per pixel here, without alpha, unlike the four of the arrays that brightness
    // reads.
    kyrx::TypedImage<kyrx::Pixel<kyrx::RGB8>> shot;
    shot.Load(file);
    const auto& raster = shot.GetRaster();
    const int w = static_cast<int>(raster.GetColumns()), h = static_cast<int>(raster.GetRows());
    const unsigned char* p = static_cast<const unsigned char*>(raster.raw());
    double sum = 0;
    long n = 0;
    // Integer division sets the bounds: a height of 500 gives rows 200 to 299. The band lies
    // around the centre, so it makes no difference whether the rows run up or down.
    for (int y = 2 * h / 5; y < 3 * h / 5; ++y)
        for (int x = 2 * w / 5; x < 3 * w / 5; ++x, ++n)
            sum += p[3 * (y * w + x)] + p[3 * (y * w + x) + 1] + p[3 * (y * w + x) + 2];
    // A very small picture can have no middle fifth: a width of 3 gives columns from 6 / 5 = 1 up
    // to, but without, 9 / 5 = 1. The answer is then 0, the same as for a black picture.
    return n ? sum / n : 0;
}

// One light position after another is set, printed for both views and, 800 ms later, photographed.
// The printed positions show which light followed which; the pictures show that the sub-window is
// really drawn with its own light.
TEST(SubWindowProgram, ASubWindowsLightMovesWithItsParentsUntilUnlocked)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    run.ownDisplay = true;
    std::string grid = "BEGIN TARN 1.1\nCOLS_ROWS 100 100\nCELLSIZE 5\nSHAPE FULLGRID\nLOCAL_ORIGIN 1000 2000 -50\n";
    // A flat floor at -50 + 20 = -30, so that its shading is even and the middle of the picture
    // stands for all of it. The line breaks come after every 25th value and not at the ends of the
    // rows of 100.
    for (int i = 0; i < 100 * 100; ++i) grid += std::string("20") + (i % 25 ? " " : "\n");
    run.write("work/grid.tarn", grid);
    // White at both ends, -40 and 0, with the floor at -30 between them: differences in brightness
    // then come from the light and not from the colours of the depths.
    run.write("work/default.clut", "clut2.0\n-40 255 255 255 255\n0 255 255 255 255\ndone\n");
    // The parent's light is moved before north is created, so the start line shows a new
    // sub-window taking over a light that is no longer where it began. North then gets the main
    // view's whole position, as both must look at the same floor for their pictures to be
    // compared. The steps are nested in after calls because each one builds on the state the last
    // one left.
    run.write("kyronax/KyronaX.conf", whenReadyScript(1500) + shootScript + R"(
proc lights {} {
    set out {}
    foreach w {main north} { lappend out [ky posable get Window.$w.Light xyz] }
    return [join $out " | "]
}
# A press of button 3 posts the view's option menu (a second one in the
# same place would be a double click).
proc menuOf {w x} {
    event generate $w <ButtonPress-3> -x $x -y 40
    event generate $w <ButtonRelease-3> -x $x -y 40
}
whenReady {
    # The menu writes what it would offer.
    proc postSubToglMenu {ident x y args} { puts "menu=$ident $args" }
    ky widgets off
    ky posable set Window.main p 90
    # The parent's light moved before the sub-window exists: the new light
    # takes its place.
    ky posable set Window.main.Light xyz 0.5 -1 1
    set w $toglPath(main)
    $w createSubwindow north
    set n $toglPath(north)
    ky posable set Window.north xyzphrs {*}[ky posable get Window.main xyzphrs]
    puts "start=[lights]"
    after 800 {
        shoot $n above.png
        # From below, the parent's light leaves the sub-window's terrain dark too.
        ky posable set Window.main.Light z -1
        puts "below=[lights]"
        after 800 {
            shoot $n below.png
            $n lighting unlock
            menuOf $n 30
            ky posable set Window.main.Light z 1
            puts "unlocked=[lights]"
            after 800 {
                shoot $n unlocked.png
                shoot $toglPath(main) parent.png
                # Locked again, it takes the parent's light; then either
                # light moves the other.
                $n lighting lock
                menuOf $n 90
                puts "locked=[lights]"
                ky posable set Window.north.Light x -2
                puts "back=[lights]"
                after 800 {
                    shoot $n relocked.png
                    ky exit
                }
            }
        }
    }
}
)");
    ASSERT_EQ(run.run({"grid.tarn"}), 0) << run.out << run.err;
    auto lines = namedLines(run.out, '=');
    // The x and y that both lights keep through the first four lines, where the script changes
    // only z. The last line has x = -2 in both, set through north's light.
    const std::string p = "0.500000000000 -1.000000000000 ";
    EXPECT_EQ(lines["start"], p + "1.000000000000 | " + p + "1.000000000000") << run.out << run.err;
    EXPECT_EQ(lines["below"], p + "-1.000000000000 | " + p + "-1.000000000000");
    // The only line in which the two differ: the parent's z went back to 1 while north, unlocked,
    // kept the -1 it had.
    EXPECT_EQ(lines["unlocked"], p + "1.000000000000 | " + p + "-1.000000000000");
    EXPECT_EQ(lines["locked"], p + "1.000000000000 | " + p + "1.000000000000");
    EXPECT_EQ(lines["back"], "-2.000000000000 -1.000000000000 1.000000000000 | -2.000000000000 -1.000000000000 1.000000000000");
    // Both presses print under the same name, menu, so the lines are looked for whole in the
    // output. The first menu comes while the light is unlocked and offers only to lock it, the
    // second after locking and offers only to unlock it.
    EXPECT_NE(run.out.find("menu=north {entryconfigure {Restore Subwindows} -state disabled} "
                           "{entryconfigure {Lock Lighting} -state active} {entryconfigure {Unlock Lighting} -state disabled}\n"),
              std::string::npos) << run.out;
    EXPECT_NE(run.out.find("menu=north {entryconfigure {Restore Subwindows} -state disabled} "
                           "{entryconfigure {Lock Lighting} -state disabled} {entryconfigure {Unlock Lighting} -state active}\n"),
              std::string::npos) << run.out;

    // The sub-window's own picture: lit from above, dark with the parent's
    // light below, still dark once unlocked while the parent is lit again.
    const double above = middleBrightness(run.path("work/above.png"));
    const double below = middleBrightness(run.path("work/below.png"));
    const double unlocked = middleBrightness(run.path("work/unlocked.png"));
    const double parent = middleBrightness(run.path("work/parent.png"));
    const double relocked = middleBrightness(run.path("work/relocked.png"));
    EXPECT_GT(above, 200) << above;
    EXPECT_LT(below, above / 2) << below << " " << above;
    // Taken in the same step as parent.png, which must be bright: one floor, dark in one view and
    // lit in the other, shows that the lights are separate.
    EXPECT_LT(unlocked, above / 2) << unlocked;
    EXPECT_GT(parent, 200) << parent;
    EXPECT_GT(relocked, 200) << relocked;
}

// The option menu that a press of button 3 posts over a view: the main view
// offers to restore its sub-windows, a sub-window to lock its light to its
// parent's and to minimise or close itself as well; every entry, chosen,
// does what it says without a script error, and an entry the program
// disabled stays so.
TEST(SubWindowProgram, TheOptionMenuOfEveryViewOffersWhatItCanDo)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    run.ownDisplay = true;
    writeGrid(run);
    // menuOf does not only read the menu, it also chooses every enabled entry except Minimize and
    // Close, which it chooses only when named. A chosen entry is written as its label, the return
    // code and the result, so "Lock Lighting:0" means that it ran without an error; the others are
    // written with their state. Each call therefore changes what the next one finds.
    run.write("kyronax/KyronaX.conf", whenReadyScript(300) + R"(
set ioPort 0
proc bgerror {message} { puts "script error=$message" }
# Each press in a place of its own: a second one in the same place would be
# a double click.
# Minimize and Close are chosen only when named.
proc menuOf {w x {choose {}}} {
    destroy .subToglMenu
    event generate $w <ButtonPress-3> -x $x -y 40
    event generate $w <ButtonRelease-3> -x $x -y 40
    update
    set m .subToglMenu
    set entries {}
    for {set i 0} {$i <= [$m index end]} {incr i} {
        set label [$m entrycget $i -label]
        set state [$m entrycget $i -state]
        if {$state eq "normal" && ($label ni {Minimize Close} || $label in $choose)} {
            set code [catch {$m invoke $i} result]
            lappend entries "$label:$code$result"
        } else {
            lappend entries "$label:$state"
        }
    }
    $m unpost
    update
    return [join $entries ", "]
}
whenReady {
    set w $toglPath(main)
    puts "main alone=[menuOf $w 30]"
    $w createSubwindow north
    $w createSubwindow south
    update
    set n $toglPath(north)
    $toglPath(south) minimize
    update
    puts "main minimised=[menuOf $w 120] [winfo ismapped $toglPath(south)]"
    puts "sub locked=[menuOf $n 30]"
    puts "sub unlocked=[menuOf $n 90]"
    puts "sub minimised=[menuOf $n 150 Minimize] [winfo ismapped $n]"
    puts "main restores=[menuOf $w 200] [winfo ismapped $n]"
    puts "sub closed=[menuOf $n 250 Close] [winfo exists $n] [info exists toglPath(north)]"
    puts "main after=[menuOf $w 300]"
    ky exit
}
)");
    ASSERT_EQ(run.run({"g.tarn"}, 60), 0) << run.out << run.err;
    // Tcl hands errors raised in event bindings and after scripts to bgerror, where no catch of
    // the script would see them. The script's bgerror prints them under this name.
    EXPECT_EQ(run.out.find("script error="), std::string::npos) << run.out;
    // The lines follow from one another. North starts locked, so the first menu offers Unlock and
    // menuOf chooses it; the second then offers Lock, which is chosen too, and so on in turn. The
    // main view can restore only while something is minimised: south the first time, north the
    // second, and the 1 after each shows the window mapped again. At the end south is on the
    // screen and north is closed, so the entry is disabled.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"main alone", "Restore Subwindows:disabled"},
        {"main minimised", "Restore Subwindows:0 1"},
        {"sub locked", "Restore Subwindows:disabled, Lock Lighting:disabled, Unlock Lighting:0, Minimize:normal, "
                       "Close:normal"},
        {"sub unlocked", "Restore Subwindows:disabled, Lock Lighting:0, Unlock Lighting:disabled, Minimize:normal, "
                         "Close:normal"},
        {"sub minimised", "Restore Subwindows:disabled, Lock Lighting:disabled, Unlock Lighting:0, Minimize:0, "
                          "Close:normal 0"},
        {"main restores", "Restore Subwindows:0 1"},
        {"sub closed", "Restore Subwindows:disabled, Lock Lighting:0, Unlock Lighting:disabled, Minimize:normal, "
                       "Close:0 0 0"},
        {"main after", "Restore Subwindows:disabled"},
    };
    EXPECT_EQ("", unmetNamedLines(run.out, expected)) << run.out << run.err;
}

// A zoom window closed from its own menu is gone for good: its widget, its
// view and its anchor in the parent's picture, which is again as it was
// before the window opened; nothing fails drawing afterwards, and a zoom
// window of the same name opens again and shows the scene.
TEST(SubWindowProgram, AZoomWindowClosedFromItsMenuLeavesNothingBehindAndOpensAgain)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    run.ownDisplay = true;
    writeSlopingGrid(run);
    // The main view stays at -300 100, off the grid, for its three pictures, so the anchor alone
    // can make them differ. The reopened window is moved to 100 100, the middle of the grid,
    // because its picture has to show terrain.
    run.write("kyronax/KyronaX.conf", whenReadyScript(500) + shootScript + R"(
set ioPort 0
proc bgerror {message} { puts "script error=$message" }
proc answer {script} { list [catch {uplevel #0 $script} m] $m }
whenReady {
    set w $toglPath(main)
    ky widgets off
    ky posable set Window.main xy -300 100
    after 500
    shoot $toglPath(main) before.png
    $w createSubwindow north
    update
    shoot $toglPath(main) open.png
    set n $toglPath(north)
    event generate $n <ButtonPress-3> -x 30 -y 40
    event generate $n <ButtonRelease-3> -x 30 -y 40
    update
    puts "close=[answer {.subToglMenu invoke Close}]"
    update
    puts "closed=[winfo exists $n] [info exists toglPath(north)] [llength [winfo children $w]] [answer {ky posable get Window.north xy}]"
    after 500 {
        shoot $toglPath(main) closed.png
        puts "again=[answer [list $toglPath(main) createSubwindow north]]"
        update
        puts "shown=[winfo ismapped $toglPath(north)]"
        ky posable set Window.north xy 100 100
        shoot $toglPath(north) reopened.png
        ky exit
    }
}
)");
    ASSERT_EQ(0, run.run({"grid.tarn"})) << run.out << run.err;
    EXPECT_EQ(run.out.find("script error="), std::string::npos) << run.out;
    // After closing, the widget, the toglPath entry and the main view's children are all gone (0 0
    // 0), and asking for the view's position fails with code 1, as its address no longer exists.
    EXPECT_EQ("", unmetNamedLines(run.out, {{"close", "0 {}"},
                                            {"closed", "0 0 0 1 {Invalid address: Window.north}"},
                                            {"again", "0 north"},
                                            {"shown", "1"}}))
        << run.out << run.err;

    // The flag pole above the centre of the parent's picture, where the
    // zoom window looks, stands while it is open and is gone once it closed.
    int w, h, w2, h2, w3, h3;
    const std::vector<unsigned char> before = PictureTools::magickRGBA(run.path("work/before.png"), w, h);
    const std::vector<unsigned char> open = PictureTools::magickRGBA(run.path("work/open.png"), w2, h2);
    const std::vector<unsigned char> closed = PictureTools::magickRGBA(run.path("work/closed.png"), w3, h3);
    ASSERT_FALSE(before.empty());
    // One w and h serve for all three pictures below, so their sizes must agree.
    ASSERT_TRUE(w == w2 && w == w3 && h == h2 && h == h3);
    int whileOpen = 0, afterClosing = 0;
    // The same 31 rows above the centre are compared with the picture taken before the window
    // opened. More than 20 must differ while it is open, and none once it is closed.
    for (int dy = 5; dy < 36; ++dy) {
        const int was = brightness(before, w, w / 2, h / 2 + dy);
        whileOpen += std::abs(brightness(open, w, w / 2, h / 2 + dy) - was) > 60;
        afterClosing += std::abs(brightness(closed, w, w / 2, h / 2 + dy) - was) > 60;
    }
    EXPECT_GT(whileOpen, 20) << "the flag pole of the open zoom window";
    EXPECT_EQ(afterClosing, 0) << "the flag pole of the closed zoom window";
    // The zoom window opened again shows the grid.
    EXPECT_GT(middleBrightness(run.path("work/reopened.png")), 100);
}

} // namespace
