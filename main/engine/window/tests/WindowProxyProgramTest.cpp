// Window proxies in the running program: a sub-window's view drawn in its
// parent, and a button-1 drag on it moving that view across the terrain.
#include "testsupport/PictureTools.h"
#include "testsupport/ProgramRun.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(WindowProxyProgram, ASubWindowsProxyShowsInItsParentAndDraggingItMovesItsView)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    run.ownDisplay = true;
    std::string grid = "BEGIN TARN 1.1\nCOLS_ROWS 11 11\nCELLSIZE 10\nSHAPE FULLGRID\nLOCAL_ORIGIN 500 600 -5\n";
    for (int i = 0; i < 121; ++i)
        grid += "5\n";
    run.write("work/g.tarn", grid);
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
    ASSERT_EQ(run.run({}, 60), 0) << run.out << run.err;
    auto a = namedLines(run.out, '=');
    EXPECT_EQ(a["pole"], "1") << run.out;
    EXPECT_EQ(a["outline"], "1");
    EXPECT_EQ(a["moved"].substr(0, 1), "1") << a["moved"];
    EXPECT_EQ(a["kept"], "1") << "after the drag the view stays where it was left";
}

} // namespace
