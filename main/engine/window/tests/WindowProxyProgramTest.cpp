// Window proxies in the running program: a sub-window's view drawn in its
// parent, a button-1 drag on it moving that view across the terrain, and
// the proxy tinting the refined terrain under it as it tints the first
// frame.
#include "testsupport/PictureTools.h"
#include "testsupport/ProgramRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The script does the measuring inside the running program and prints name=value lines; the checks
// here read those lines. It photographs the view without and with the sub-window, compares the two
// pictures, then sends a synthetic drag and reads the sub-window's position back.
TEST(WindowProxyProgram, ASubWindowsProxyShowsInItsParentAndDraggingItMovesItsView)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    run.ownDisplay = true;
    std::string grid = "BEGIN TARN 1.1\nCOLS_ROWS 11 11\nCELLSIZE 10\nSHAPE FULLGRID\nLOCAL_ORIGIN 500 600 -5\n";
    // 11 columns times 11 rows make 121 heights, so this count and the header's COLS_ROWS must
    // change together.
    for (int i = 0; i < 121; ++i)
        grid += "5\n";
    run.write("work/g.tarn", grid);
    // The pole check reads 31 pixels, from 35 above the projected point to 5 above it, and counts
    // those whose channels sum to over 60 more than without the sub-window. At least 21 must
    // brighten, which leaves room for 10 that do not. The drag goes from the proxy's centre
    // through the midpoint to 530 630, 30 units from the grid's origin on both axes, with rising
    // event times.
    run.write("kyronax/KyronaX.conf", std::string("set ioPort 0\n") + whenReadyScript(300) + viewDrivingScript() + PictureTools::photographScript() + R"(
# The brightness of the pixels of a column, from y0 down n pixels.
proc column {name x y0 n} {
    set out {}
    foreach line [split [exec convert [file join [pwd] $name] -crop 1x$n+$x+$y0 txt:-] \n] {
        if {[regexp {#([0-9A-F]{2})([0-9A-F]{2})([0-9A-F]{2})} $line -> r g b]} {
            lappend out [expr "0x$r + 0x$g + 0x$b"]
        }
    }
    return $out
}
whenReady {
    # The widgets would take the presses (and cover pixels) this test counts.
    ky widgets off
    set w $toglPath(main)
    ky loadobject [file join [pwd] g.tarn]
    $w bgcolor #000000
    idles $w 6
    photograph alone.png
    set sub [$w createSubwindow north]
    idles $w 6
    photograph proxy.png
    lassign [ky posable get Window.north xyz] rx ry rz
    lassign [$w plotPoint world $rx $ry $rz] cx cy
    set cx [expr {int($cx)}]
    set cy [expr {int($cy)}]
    # The flag pole rises 36 pixels over the point the sub-window looks at.
    set pole 0
    foreach with [column proxy.png $cx [expr {$cy - 35}] 31] without [column alone.png $cx [expr {$cy - 35}] 31] {
        incr pole [expr {$with > $without + 60}]
    }
    puts "pole=[expr {$pole > 20}]"
    # The outline and the eye point change many more pixels than the pole.
    catch {exec compare -metric AE [file join [pwd] alone.png] [file join [pwd] proxy.png] null:} changed
    puts "changed=$changed"
    puts "outline=[expr {$changed > 400}]"
    # Press on the proxy's centre, drag, release: the sub-window's view
    # follows the pointer across the grid.
    lassign [$w plotPoint world 530 630 0] tx ty
    set tx [expr {int($tx)}]
    set ty [expr {int($ty)}]
    event generate $w <ButtonPress> -button 1 -x $cx -y $cy -time 1000
    event generate $w <Motion> -x [expr {($cx + $tx) / 2}] -y [expr {($cy + $ty) / 2}] -time 1050
    event generate $w <Motion> -x $tx -y $ty -time 1100
    event generate $w <ButtonRelease> -button 1 -x $tx -y $ty -time 1150
    lassign [ky posable get Window.north xy] nx ny
    puts "moved=[expr {abs($nx - 530) < 2 && abs($ny - 630) < 2}] [format %.0f $nx] [format %.0f $ny]"
    idles $w 3
    lassign [ky posable get Window.north xy] lx ly
    puts "kept=[expr {$lx == $nx && $ly == $ny}]"
    ky exit
    $w idleCallBack
}
)");
    // A run that ends badly stops the test here and shows the program's output, since the lines
    // read below could be missing.
    ASSERT_EQ(run.run({}, 60), 0) << run.out << run.err;
    auto a = namedLines(run.out, '=');
    EXPECT_EQ(a["pole"], "1") << run.out;
    EXPECT_EQ(a["outline"], "1");
    // The line reads like "1 530 630": the flag, then the rounded position for the failure
    // message, so just the first character is compared. For an empty value substr(0, 1) is empty
    // too, which fails the check without throwing.
    EXPECT_EQ(a["moved"].substr(0, 1), "1") << a["moved"];
    // The script wants exact equality between the position after the release and the one three
    // idle cycles later, whereas the move itself may be off by less than 2 units.
    EXPECT_EQ(a["kept"], "1") << "after the drag the view stays where it was left";
}

// The refinement draws a terrain of many rows over many idle cycles, each
// over the picture of the cycles before; the translucent proxy was blended
// again on every cycle and turned the terrain under it white.
TEST(WindowProxyProgram, TheRefinedTerrainUnderAProxyIsTintedOnceAsInTheFirstFrame)
{
    REQUIRE_PROGRAM();
    // The script's settle procedure compares screenshots by the signature that convert prints, so
    // without that tool it could not tell when the picture has come to rest.
    ASSERT_TRUE(PictureTools::need("convert"));
    ProgramRun run;
    run.ownDisplay = true;
    // 121 rows of 1 m: a dozen idle cycles for each refinement.
    run.write("work/g.tarn", flatGridText(121, 121, 1, "500 600 -5", "5"));
    // The order of the pictures matters: alone.png before there is a sub-window, first.png right
    // after it is set up, refined.png once the view has settled. Taken after the second settle,
    // first.png would no longer show the first frame. settle returns 1 as soon as two successive
    // screenshots have the same signature, and 0 after 60 rounds of 250 ms, at least 15 seconds of
    // waiting.
    run.write("kyronax/KyronaX.conf", std::string("set ioPort 0\n") + whenReadyScript(300) + viewDrivingScript() +
                                          PictureTools::photographScript() + R"(
# Lets the program's own idle loop run until the screen no longer changes,
# then leaves a screenshot of the main view in name (photograph takes the
# name shot for its picture, which ends the procedure of that name).
proc settle {w name} {
    set last {}
    for {set i 0} {$i < 60} {incr i} {
        after 250 {set ::settled 1}
        vwait ::settled
        update
        exec import -window [winfo id $w] [file join [pwd] $name]
        set now [exec convert [file join [pwd] $name] -format %# info:]
        if {$now eq $last} { return 1 }
        set last $now
    }
    return 0
}
whenReady {
    ky widgets off
    set w $toglPath(main)
    ky loadobject [file join [pwd] g.tarn]
    $w bgcolor #000000
    puts "settledAlone=[settle $w refinedAlone.png]"
    photograph alone.png
    $w createSubwindow north
    set s $toglPath(north)
    $s configure -width 120 -height 90
    place $s -x 8 -y 8
    # Off the main view's line of sight, so that its proxy spans the grid.
    ky posable set Window.north xy 590 640
    ky posable set Window.north s [expr {1.5 * [ky posable get Window.main s]}]
    update
    photograph first.png
    puts "settled=[settle $w refined.png]"
    update
    puts "inset=[winfo x $s] [winfo y $s] [winfo width $s] [winfo height $s]"
    ky exit
}
)");
    ASSERT_EQ(run.run({}, 60), 0) << run.out << run.err;
    auto a = namedLines(run.out, '=');
    EXPECT_EQ(a["settledAlone"], "1") << run.out;
    EXPECT_EQ(a["settled"], "1") << "the picture comes to rest";
    int insetX = 0, insetY = 0, insetW = 0, insetH = 0;
    // With zeros left in these numbers the mask below would shrink to a corner, and the
    // sub-window's own picture would be counted as tint.
    ASSERT_EQ(std::sscanf(a["inset"].c_str(), "%d %d %d %d", &insetX, &insetY, &insetW, &insetH), 4) << run.out;

    int w = 0, h = 0, fw = 0, fh = 0, rw = 0, rh = 0;
    const std::vector<unsigned char> alone = PictureTools::magickRGBA(run.path("work/alone.png"), w, h);
    const std::vector<unsigned char> first = PictureTools::magickRGBA(run.path("work/first.png"), fw, fh);
    const std::vector<unsigned char> refined = PictureTools::magickRGBA(run.path("work/refined.png"), rw, rh);
    // One index serves all three pictures in the loop, so their sizes must agree; without this
    // check three empty pictures would agree as well.
    ASSERT_GT(w * h, 0);
    ASSERT_EQ(fw, w);
    ASSERT_EQ(fh, h);
    ASSERT_EQ(rw, w);
    ASSERT_EQ(rh, h);
    // The terrain's pixels that the proxy tints in the first frame, away
    // from the sub-window's own picture: there the refined picture shows
    // the same tint, not one that grew with every refinement cycle.
    auto sum = [](const std::vector<unsigned char>& p, size_t i) { return p[i] + p[i + 1] + p[i + 2]; };
    int tinted = 0, differing = 0, whiter = 0;
    for (int y = 0; y < h; ++y) {
        const int top = h - 1 - y; // rows from the bottom up
        for (int x = 0; x < w; ++x) {
            // The sub-window is left out with a margin of 2 pixels. At 8 8 with a size of 120 by
            // 90 the mask covers x from 6 to 129 and screen rows 6 to 99.
            if (x >= insetX - 2 && x < insetX + insetW + 2 && top >= insetY - 2 && top < insetY + insetH + 2)
                continue;
            const size_t i = 4 * (size_t(y) * w + x);
            // The sums reach at most 765. One under 60 is taken for the black background, and a
            // gain under 45 does not count as tint: a pixel going from 200 to 245 is kept, one
            // going to 244 is skipped.
            if (sum(alone, i) < 60 || sum(first, i) < sum(alone, i) + 45)
                continue;
            ++tinted;
            int most = 0;
            for (int c = 0; c < 3; ++c)
                most = std::max(most, std::abs(int(refined[i + c]) - int(first[i + c])));
            // This counts a change of more than 16 in one channel, in either direction; the next
            // counter takes a rise of the whole sum, as repeated blending would cause.
            differing += most > 16;
            whiter += sum(refined, i) > sum(first, i) + 60;
        }
    }
    EXPECT_GT(tinted, 400) << "the proxy covers the terrain in the first frame";
    // Less than a twentieth may differ, so 99 of 2000 pixels pass and 100 fail, while not a single
    // pixel may have grown whiter.
    EXPECT_LT(differing, tinted / 20) << differing << " of " << tinted << " tinted pixels differ once refined";
    EXPECT_EQ(whiter, 0) << whiter << " of " << tinted << " tinted pixels grew whiter";
}

} // namespace
