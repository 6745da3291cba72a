// The time strip under the main view of the real program: what it shows,
// and the mouse on it moving the scene clock, with events on its widget.
#include "testsupport/ProgramRun.h"

#include "kyrx/image/Pixel.h"
#include "kyrx/image/TypedImage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>

namespace {

typedef kyrx::TypedImage<kyrx::Pixel<kyrx::RGB8>> RGBImage;

// A small terrain to look at, a route that gives the scene the time range
// 1000 to 1000 + 1000 m at 5 knots of 1850 m, and two notes on the terrain
// within that range.
void writeScene(ProgramRun& run)
{
    // The route's waypoints lie 1000 m apart. At 5 * 1850 / 3600 = 2.569 m a second this takes
    // about 389.2 seconds, so the range ends near 1389.2 and both notes, at 1050 and 1300, fall
    // inside it.
    run.write("work/g.tarn", "BEGIN TARN 1.1\nCOLS_ROWS 3 3\nCELLSIZE 10\nSHAPE FULLGRID\n"
                             "LOCAL_ORIGIN 500 600 -5\n1 2 3\n4 5 6\n7 8 9\n");
    // Both ends of the colour table are the same dark grey, so the terrain looks the same at any
    // height.
    run.write("work/default.clut", "clut2.0\n-1000 40 40 40 255\n1000 40 40 40 255\ndone\n");
    run.write("work/route.kyx", "<KY><Object type=\"NavigationPath\" label=\"route\" startTime=\"1000\">"
                                "<Waypoint position=\"400 700 -40\"/><Waypoint position=\"1400 700 -40\"/>"
                                "</Object></KY>");
    run.write("work/marks.kynotes", "<?xml version=\"1.0\"?>\n<Notes>\n"
                                    "\t<Note label=\"west\" x=\"505\" y=\"610\" z=\"0\" time=\"1050\"/>\n"
                                    "\t<Note label=\"east\" x=\"515\" y=\"610\" z=\"0\" time=\"1300\"/>\n"
                                    "</Notes>\n");
}

// Each event helper calls update, so the event has been handled before the script's next line
// reads the clock. The idle procedures drive the view's idle callback by hand and wait 10 ms per
// cycle, which lets animations run for a chosen time. The procedure t rounds to three decimals,
// and that limits how finely the checks below can compare times.
const std::string helpers = whenReadyScript(300) + viewDrivingScript() + R"(
set ioPort 0
set s .timecontrol
proc idle {n} {
    for {set i 0} {$i < $n} {incr i} { $::toglPath(main) idleCallBack; update; after 10 }
}
# Idle cycles for the given milliseconds.
proc idleFor {ms} {
    set end [expr {[clock milliseconds] + $ms}]
    while {[clock milliseconds] < $end} { idle 1 }
}
proc press {b x y {state 0}} { event generate $::s <ButtonPress> -button $b -x $x -y $y -state $state; update }
proc release {b x y} { event generate $::s <ButtonRelease> -button $b -x $x -y $y; update }
proc motion {x y} { event generate $::s <Motion> -x $x -y $y; update }
proc click {x y} { press 1 $x $y; release 1 $x $y }
proc wheel {delta state} { event generate $::s <MouseWheel> -delta $delta -state $state -x 300 -y 10; update }
proc t {} { return [format %.3f [kytime get]] }
proc scale {} { return [format %.4f [kytime timescale]] }
)";

// Collects the name and number pairs from the lines that start with the key and a space; a later
// pair of the same name replaces an earlier one. Reading a line stops at the first word that is
// not a number where one is due. The callers use operator[], so a name that was never printed
// reads as 0, which is why they also print the program's output when a check fails.
std::map<std::string, double> values(const std::string& out, const std::string& key)
{
    std::map<std::string, double> found;
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind(key + " ", 0) != 0)
            continue;
        std::istringstream words(line.substr(key.size() + 1));
        std::string name;
        double value;
        while (words >> name >> value)
            found[name] = value;
    }
    return found;
}

RGBImage load(const std::string& file)
{
    RGBImage image;
    image.Load(file);
    return image;
}

// The raster keeps its bottom row first, so the row is counted back from the last: in a strip 40
// pixels high, 24 from the top is row 15. There is no bounds check, and the pointer leads into the
// image, so it is good only while the image exists.
const unsigned char* at(const RGBImage& image, int x, int yFromTop)
{
    const auto& raster = image.GetRaster();
    const unsigned row = raster.GetRows() - 1 - static_cast<unsigned>(yFromTop);
    return &raster.GetRow(row)[x][0];
}

TEST(TimeStripProgram, TheStripShowsTheScaleButtonsSliderAndNoteMarksAndTheMouseMovesTheClock)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    run.ownDisplay = true;
    writeScene(run);
    // The script does the mouse work and measures; the judging is left to the C++ code below. Each
    // stage prints one line that begins with its own key, which values() picks out later. The
    // stages share one clock and run in order, so a stage that needs a certain time or speed sets
    // it first. The helpers come in front, because the body uses their procedures.
    run.write("kyronax/KyronaX.conf", helpers + R"(
whenReady {
    set w $toglPath(main)
    ky loadobject [file join [pwd] g.tarn]
    ky loadobject [file join [pwd] route.kyx]
    kynotes open [file join [pwd] marks.kynotes]
    kytime stop
    kytime set 1200
    idle 10
    set W [winfo width $s]
    set c [expr {$W / 2}]
    puts "layout height [winfo height $s] width $W mainBelow [expr {[winfo rooty $s] - [winfo rooty $w] - [winfo height $w]}] toplevel [expr {[winfo width .] - $W}]"
    shot $s strip.png

    # Dragging to the right moves the time back, 50 pixels a second at
    # scale 1; pulling the pointer far below the press multiplies the
    # scale while the drag lasts, and the release brings it back.
    set t0 [t]
    press 1 $c 10
    motion [expr {$c + 100}] 10
    set t1 [t]
    motion [expr {$c + 100}] 140
    set pulled [scale]
    release 1 [expr {$c + 100}] 140
    puts "scrub before $t0 after $t1 pulled $pulled released [scale]"
    # The strip takes the released scale at its next drawing; until then a
    # press reads the times it still shows, as a user would see them.
    idle 2

    # A middle press glides to the pointer in a quarter of a second: the
    # times read at the idle cycles meanwhile step between the two (on a
    # busy machine an idle cycle may take much of that quarter, so every
    # cycle's reading counts).
    set t0 [t]
    press 2 [expr {$c + 50}] 10
    set between 0
    set last [clock milliseconds]
    set gap 0
    set end [expr {$last + 400}]
    while {[clock milliseconds] < $end} {
        idle 1
        set ms [clock milliseconds]
        if {$ms - $last > $gap} { set gap [expr {$ms - $last}] }
        set last $ms
        set now [t]
        if {$now > $t0 + 0.05 && $now < $t0 + 0.95} { incr between }
    }
    set t1 [t]
    release 2 [expr {$c + 50}] 10
    puts "glide before $t0 between $between after $t1 gap $gap"

    # Holding the middle button and moving down speeds the clock up.
    set s0 [scale]
    press 2 $c 10
    motion $c 35
    idleFor 300
    set up [scale]
    release 2 $c 35
    idleFor 100
    puts "rate before $s0 held $up later [scale]"

    # The wheel: away from the user with Control, towards with Control,
    # towards with Shift, away without a modifier.
    kytime multscale [expr {1.0 / [kytime timescale]}]
    set w0 [scale]
    wheel 120 4; set w1 [scale]
    wheel -120 4; set w2 [scale]
    wheel -120 1; set w3 [scale]
    wheel 120 0; set w4 [scale]
    puts "wheel w0 $w0 w1 $w1 w2 $w2 w3 $w3 w4 $w4"

    # Buttons: reverse, forward, real speed (which runs the clock), pause.
    click 10 30; set rev [scale]
    click 60 30; set fwd [scale]
    kytime multscale 3
    click 90 30; set real [scale]
    set t0 [t]; idleFor 400; set running [expr {[t] - $t0}]
    click 40 30
    set t0 [t]; idleFor 300; set paused [expr {[t] - $t0}]
    puts "buttons rev $rev fwd $fwd real $real running $running paused $paused"

    # A press on the slider left of the visible stretch pages back one
    # strip width at once; a quick release steps no more.
    idle 3
    kytime set 1200
    idle 3
    set t0 [t]
    click 118 30
    idleFor 200
    puts "page before $t0 after [t]"

    # Dragging the visible stretch moves the time across the whole range.
    kytime set 1200
    idle 3
    shot $s stretch.png
    set sum 0; set n 0
    image create photo probe -file [file join [pwd] stretch.png]
    for {set x 116} {$x < $W} {incr x} {
        lassign [probe get $x 38] r g b
        if {$g > 200 && $r < 180 && $b < 180} { incr sum $x; incr n }
    }
    set left 0; set right 0
    for {set x 100} {$x < $W} {incr x} {
        lassign [probe get $x 38] r g b
        if {$r > 240 && $g > 240 && $b > 240} { if {!$left} { set left $x }; set right $x }
    }
    set stretch [expr {$n ? $sum / $n : 0}]
    set t0 [t]
    press 1 $stretch 30
    motion [expr {$stretch + 40}] 30
    release 1 [expr {$stretch + 40}] 30
    puts "slider before $t0 after [t] left $left right $right"
    ky exit
}
)");
    ASSERT_EQ(run.run({}, 90), 0) << run.out << run.err;

    auto layout = values(run.out, "layout");
    EXPECT_EQ(layout["height"], 40) << run.out;
    // Along the bottom of the application window, under the main view.
    EXPECT_GE(layout["mainBelow"], 0) << run.out;
    // The difference between the widths of the application window and the strip: 0 means that the
    // strip spans the window.
    EXPECT_EQ(layout["toplevel"], 0) << run.out;
    const int W = static_cast<int>(layout["width"]);

    auto scrub = values(run.out, "scrub");
    // At 50 pixels a second, a drag of 100 pixels to the right takes the time back by 2 seconds.
    EXPECT_NEAR(scrub["after"], scrub["before"] - 2.0, 0.001) << run.out;
    // The pointer ends at 140 after a press at 10, so 130 pixels below it. The first 100 have no
    // effect, and each 3 beyond them add 1 to the factor: 1 + 30 / 3 = 11.
    EXPECT_NEAR(scrub["pulled"], 1 + (130 - 100) / 3.0, 0.001) << run.out;
    EXPECT_NEAR(scrub["released"], 1.0, 0.0001) << run.out;

    auto glide = values(run.out, "glide");
    // Readings no further apart than 110 ms put one inside the glide's
    // middle 225 ms; a machine too busy for that cannot see the steps.
    if (glide["gap"] < 110) {
        EXPECT_GE(glide["between"], 1) << run.out;
    }
    // The press is 50 pixels right of the centre, which is one second later at scale 1.
    EXPECT_NEAR(glide["after"], glide["before"] + 1.0, 0.001) << run.out;

    auto rate = values(run.out, "rate");
    // The speed keeps growing while the button is held 25 pixels below the press, by an amount
    // that depends on how many idle cycles fit in, so only a gain of a tenth is asked for.
    EXPECT_GT(rate["held"], rate["before"] * 1.1) << run.out;
    // Unlike the drag with the left button, this one keeps its speed after the release.
    EXPECT_NEAR(rate["later"], rate["held"], 0.0001) << run.out;

    auto wheel = values(run.out, "wheel");
    EXPECT_NEAR(wheel["w0"], 1.0, 0.0001) << run.out;
    // Turning away with Control multiplies the speed by 0.6, and turning back divides by the same
    // factor, which returns it to 1.
    EXPECT_NEAR(wheel["w1"], 0.6, 0.0001) << run.out;
    EXPECT_NEAR(wheel["w2"], 1.0, 0.0001) << run.out;
    EXPECT_NEAR(wheel["w3"], 1 / 0.95, 0.0001) << run.out;
    // Shift divides by 0.95, giving about 1.0526, and the turn away without a modifier then
    // multiplies that by 0.8, giving about 0.8421.
    EXPECT_NEAR(wheel["w4"], 0.8 / 0.95, 0.0001) << run.out;

    auto buttons = values(run.out, "buttons");
    EXPECT_LT(buttons["rev"], 0) << run.out;
    EXPECT_GT(buttons["fwd"], 0) << run.out;
    // The speed was multiplied by 3 just before the click, so a value of 1 shows that the button
    // itself sets it.
    EXPECT_NEAR(buttons["real"], 1.0, 0.0001) << run.out;
    // About 0.4 seconds pass at speed 1. The bounds are wide because a busy machine stretches the
    // idle cycles.
    EXPECT_GT(buttons["running"], 0.2) << run.out;
    EXPECT_LT(buttons["running"], 2.0) << run.out;
    // Both readings are rounded to three decimals, so a difference of one in the last place is let
    // through.
    EXPECT_NEAR(buttons["paused"], 0, 0.0015) << run.out;

    auto page = values(run.out, "page");
    // At 50 pixels a second a strip of W pixels shows W / 50 seconds, which is 0.02 * W: for 600
    // pixels a page is 12 seconds.
    EXPECT_NEAR(page["after"], page["before"] - 0.02 * W, 0.002) << run.out;

    auto slider = values(run.out, "slider");
    // The script finds the slider's ends as the first and last white pixels in row 38, searching
    // from column 100, so the buttons further left hardly come into it.
    EXPECT_EQ(slider["left"], 116) << run.out;
    const double sliderWidth = slider["right"] - slider["left"];
    const double range = 1000 / (5 * 1850.0 / 3600);
    // Must hold before the next check, which divides by this width.
    ASSERT_GT(sliderWidth, 100) << run.out;
    // Forty pixels of slider stand for the same share of the whole range. On a slider 400 pixels
    // wide that is 40 * 389.2 / 400 = 38.9 seconds, and the tolerance is the time of one pixel,
    // about 1 second.
    EXPECT_NEAR(slider["after"] - slider["before"], 40 * range / sliderWidth, range / sliderWidth) << run.out;

    // The picture: the time scale in green above, the buttons, the white
    // slider with a note mark at each note's time.
    RGBImage strip = load(run.path("work/strip.png"));
    // The loops below use columns up to W and at() does not check them, so a picture of another
    // width has to end the test here.
    ASSERT_EQ(static_cast<int>(strip.GetRaster().GetColumns()), W);
    int scaleTicks = 0, buttonPixels = 0;
    for (int x = 0; x < W; ++x)
        for (int y = 0; y < 20; ++y) {
            const unsigned char* p = at(strip, x, y);
            // Counts strong green with little red and blue, which leaves out white, whose three
            // parts are all high.
            if (p[1] > 200 && p[0] < 60 && p[2] < 60)
                ++scaleTicks;
        }
    // These columns end just before the slider's left edge at 116, so what is counted belongs to
    // the buttons.
    for (int x = 0; x < 112; ++x)
        for (int y = 22; y < 38; ++y) {
            const unsigned char* p = at(strip, x, y);
            if (p[1] > 200 && p[0] < 60 && p[2] < 60)
                ++buttonPixels;
        }
    EXPECT_GT(scaleTicks, 100);
    EXPECT_GT(buttonPixels, 200);
    for (double tau : {1050.0, 1300.0}) {
        // Places the note's time in proportion along the slider. For 1050 and a slider 400 pixels
        // wide this is 116 + 400 * 50 / 389.2, which is cut to column 167.
        const int x = static_cast<int>(116 + sliderWidth * (tau - 1000) / range);
        int marked = 0;
        // Looks three columns to either side, so that a mark drawn a pixel off through rounding is
        // still found.
        for (int dx = -3; dx <= 3; ++dx) {
            const unsigned char* p = at(strip, x + dx, 24);
            // A mark is light red: red is high, while green and blue lie between 150 and 215. The
            // upper limit keeps the slider's white from being counted as a mark.
            if (p[0] > 200 && p[1] > 150 && p[1] < 215 && p[2] > 150 && p[2] < 215)
                ++marked;
        }
        EXPECT_GE(marked, 2) << "no mark at " << tau << " (x " << x << ")";
    }
    // The label of the last minute before the range's end (at 1380 s) stays
    // on the slider: between the slider and the time text (whose room is
    // 240 pixels at the right end), above the letters, the ground stays dark.
    for (int x = W - 241; x < W - 230; ++x) {
        const unsigned char* p = at(strip, x, 23);
        // The sum of the three colours can reach 765, so a limit of 300 allows a dark ground but
        // not light lettering.
        EXPECT_LT(p[0] + p[1] + p[2], 300) << "x " << x << ": " << int(p[0]) << " " << int(p[1]) << " " << int(p[2]);
    }
}

} // namespace
