// Sub-windows in the running program: insets and the overview of the main
// view, their words, their lock to the parent and their picture.
#include "testsupport/PictureTools.h"
#include "testsupport/ProgramRun.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

int brightness(const std::vector<unsigned char>& rgba, int w, int x, int yFromBottom)
{
    const unsigned char* p = &rgba[(static_cast<std::size_t>(yFromBottom) * w + x) * 4];
    return p[0] + p[1] + p[2];
}

TEST(SubWindowProgram, InsetsAndTheOverviewFollowTheirParentAndDrawInIt)
{
    REQUIRE_PROGRAM();
    ASSERT_TRUE(PictureTools::need("import"));
    ProgramRun run;
    run.ownDisplay = true;
    // A sloping grid, so that a closer view shows a different picture.
    std::string grid = "BEGIN TARN 1.1\nCOLS_ROWS 20 20\nCELLSIZE 10\nSHAPE FULLGRID\nLOCAL_ORIGIN 0 0 0\n";
    for (int r = 0; r < 20; ++r) {
        for (int c = 0; c < 20; ++c) grid += std::to_string((r * 7 + c * 13) % 40) + " ";
        grid += "\n";
    }
    run.write("work/grid.tarn", grid);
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
    ASSERT_EQ(w, w2);
    ASSERT_EQ(h, h2);
    int changed = 0;
    for (int dy = 5; dy < 36; ++dy) changed += std::abs(brightness(after, w, w / 2, h / 2 + dy) - brightness(before, w, w / 2, h / 2 + dy)) > 60;
    EXPECT_GT(changed, 20) << "the flag pole above the centre";

    // On the screen, the overview lies inside the parent and shows its own,
    // wider view: the grid, which the parent, off the grid, does not show.
    int rw, rh;
    std::vector<unsigned char> screen = PictureTools::magickRGBA(run.path("work/root.png"), rw, rh);
    ASSERT_FALSE(screen.empty());
    const std::string g = run.out.substr(run.out.find("geometry=") + 9);
    int nx, ny, nw, nh, mx, my, mw, mh;
    ASSERT_EQ(8, std::sscanf(g.c_str(), "%d %d %d %d %d %d %d %d", &nx, &ny, &nw, &nh, &mx, &my, &mw, &mh)) << g;
    EXPECT_GE(nx, mx);
    EXPECT_GE(ny, my);
    EXPECT_LE(nx + nw, mx + mw);
    EXPECT_LE(ny + nh, my + mh);
    int onScreen = 0, inParent = 0;
    for (int y = ny; y < ny + nh; ++y)
        for (int x = nx; x < nx + nw; ++x) {
            onScreen += brightness(screen, rw, x, rh - 1 - y) > 60;
            const int px = x - mx, py = h - 1 - (y - my);
            if (px >= 0 && py >= 0 && px < w && py < h) inParent += brightness(after, w, px, py) > 60;
        }
    // (The parent's own picture has only the anchor there.)
    EXPECT_GT(onScreen, inParent + 300) << "the grid in the overview";
}

} // namespace
