// The on-screen widgets in the real program: the compass steers the view,
// the light director turns the window's light, ky widgets shows and hides
// them. Widgets are found on screenshots by their colours.
#include "testsupport/PictureTools.h"
#include "testsupport/ProgramRun.h"

#include "kyrx/testsupport/GLTest.h"

#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

const std::string helpers = drivenProgramScript(200) + R"(
# The box (x y w h) of the pixels of a shot for which the expression holds.
proc box {name expr} {
    set found [exec -ignorestderr convert [file join [pwd] $name] -channel R -fx "($expr) ? 1 : 0" -separate -format %@ info:]
    if {![regexp {^(\d+)x(\d+)\+(-?\d+)\+(-?\d+)$} $found -> w h x y] || $w == 0 || $h == 0} {
        return {}
    }
    return [list $x $y $w $h]
}
proc centre {b} {
    lassign $b x y w h
    return [list [expr {$x + $w / 2}] [expr {$y + $h / 2}]]
}
# The compass pointer, pink; the ring, grey with a little less blue.
set pointerColour {r > 1.3 * g && r > 1.2 * b && r > 0.1}
set ringColour {abs(r - g) < 0.004 && b < r - 0.012 && r > 0.1}
proc angle {what} { format %.3f [ky posable get Window.main $what] }
proc shotOf {w name} {
    idles $w 3
    shot $w $name
    if {[info exists ::env(KEEP_SHOTS)]} { file copy -force $name $::env(KEEP_SHOTS)/$name }
}
proc drag {w from to n} {
    lassign $from x y
    event generate $w <Motion> -x $x -y $y
    event generate $w <ButtonPress-1> -x $x -y $y
    lassign $to x y
    event generate $w <Motion> -x $x -y $y -state 256
    idles $w $n
}
proc release {w at} {
    lassign $at x y
    event generate $w <ButtonRelease-1> -x $x -y $y -state 256
}
)";

TEST(WidgetsProgram, TheCompassPointerTurnsTheViewAndTheRingTiltsIt)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    run.ownDisplay = true;
    if (const char* keep = std::getenv("KEEP_SHOTS"))
        run.env["KEEP_SHOTS"] = keep;
    run.write("kyronax/KyronaX.conf", helpers + R"(
whenReady {
    set w $toglPath(main)
    # Fixed 40 ms frames.
    set ::recordingState 1
    ky posable set Window.main phr 90 0 0
    shotOf $w looking-down.png
    set pointer [box looking-down.png $::pointerColour]
    puts "pointer=[expr {[llength $pointer] == 4}]"
    puts "min=[expr {min([winfo width $w], [winfo height $w])}]"
    set at [centre $pointer]
    lassign $at x y
    # 20 pixels to the right: one idle sets the velocity, every further
    # idle turns the view.
    drag $w $at [list [expr {$x + 20}] $y] 6
    puts "turning=[angle h] [angle p]"
    release $w [list [expr {$x + 20}] $y]
    idles $w 4
    puts "released=[angle h]"
    # A press and release without motion turns nothing.
    drag $w $at $at 3
    release $w $at
    idles $w 3
    puts "still=[angle h]"
    # ky widgets off hides every widget, on shows them again.
    ky widgets off
    shotOf $w off.png
    puts "off=[box off.png {r + g + b > 0.05}]"
    ky widgets on
    shotOf $w on.png
    puts "on=[expr {[llength [box on.png $::pointerColour]] == 4}]"

    ky posable set Window.main phr 60 0 0
    shotOf $w tilted.png
    set ring [box tilted.png $::ringColour]
    lassign $ring rx ry rw rh
    set top [list [expr {$rx + $rw / 2 + 15}] [expr {$ry + 3}]]
    lassign $top x y
    drag $w $top [list $x [expr {$y - 100}]] 2
    release $w [list $x [expr {$y - 100}]]
    idles $w 2
    puts "tilted=[angle p] [angle h]"
    ky exit
    $w idleCallBack
}
)");
    ASSERT_EQ(run.run({}, 90), 0) << run.out << run.err;
    auto a = namedLines(run.out, '=');
    ASSERT_EQ(a["pointer"], "1") << run.out << run.err;
    // k = 500 / the window's smaller side; the azimuth velocity is -20 k,
    // which turns the heading by 40 ms x 20 k x 0.5 / 400 = k degrees per idle.
    const double k = 500.0 / std::stod(a["min"]);
    char expected[64];
    std::snprintf(expected, sizeof expected, "%.3f 90.000", 5 * k);
    EXPECT_EQ(a["turning"], expected);
    std::snprintf(expected, sizeof expected, "%.3f", 5 * k);
    EXPECT_EQ(a["released"], expected);
    EXPECT_EQ(a["still"], expected);
    EXPECT_EQ(a["off"], "");
    EXPECT_EQ(a["on"], "1");
    // 100 pixels up lower the elevation by 50 k.
    std::snprintf(expected, sizeof expected, "%.3f 0.000", 60 - 50 * k);
    EXPECT_EQ(a["tilted"], expected);
}

TEST(WidgetsProgram, TheLightDirectorTurnsTheLightAndTheTerrainsShadingFollows)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    run.ownDisplay = true;
    if (const char* keep = std::getenv("KEEP_SHOTS"))
        run.env["KEEP_SHOTS"] = keep;
    // A plane rising to the east at 45 degrees: it faces west and up.
    run.write("work/slope.tarn", "BEGIN TARN 1.1\nCOLS_ROWS 3 3\nCELLSIZE 10\nSHAPE FULLGRID\n"
                                 "LOCAL_ORIGIN 0 0 0\n0 10 20\n0 10 20\n0 10 20\n");
    run.write("kyronax/KyronaX.conf", helpers + R"(
proc light {} {
    set out {}
    foreach v [ky posable get Window.main.Light xyz] { lappend out [expr {$v < -0.1 ? "-" : ($v > 0.1 ? "+" : "0")}] }
    return $out
}
proc brightness {name} {
    set colour [pixel $name $::px $::py]
    scan $colour #%2x%2x%2x r g b
    return [expr {$r + $g + $b}]
}
whenReady {
    set w $toglPath(main)
    set ::recordingState 1
    ky loadobject [file join [pwd] slope.tarn]
    idles $w 3
    ky posable set Window.main phr 30 0 0
    # The needle towards the viewer, over the ball.
    ky posable set Window.main.Light xyz 0 1 0
    set ::widgetLighting 0
    shotOf $w without.png
    set ::widgetLighting 1
    shotOf $w with.png
    exec convert without.png with.png -compose difference -composite -threshold 2% difference.png
    # The director sits in the upper right, away from the compass.
    set director [box difference.png {r > 0.5 && i > w * 0.62 && j < h * 0.45}]
    puts "director=[llength $director]"
    set at [centre $director]
    lassign $at x y
    set ::px [expr {[winfo width $w] / 2 - 40}]
    set ::py [expr {[winfo height $w] / 2 + 40}]
    # Dragged to the left the light comes from the west, onto the slope.
    drag $w $at [list [expr {$x - 250}] $y] 2
    puts "west=[light]"
    ky widgets off
    shotOf $w west.png
    ky widgets on
    idles $w 2
    event generate $w <Motion> -x [expr {$x + 250}] -y $y -state 256
    idles $w 2
    puts "east=[light]"
    release $w [list [expr {$x + 250}] $y]
    # After the release motion moves the light no more.
    event generate $w <Motion> -x [expr {$x - 250}] -y $y
    idles $w 2
    puts "released=[light]"
    ky widgets off
    shotOf $w east.png
    puts "shading=[expr {[brightness west.png] > [brightness east.png] + 30}]"
    ky exit
    $w idleCallBack
}
)");
    ASSERT_EQ(run.run({}, 90), 0) << run.out << run.err;
    auto a = namedLines(run.out, '=');
    ASSERT_EQ(a["director"], "4") << run.out << run.err;
    EXPECT_EQ(a["west"].substr(0, 1), "-") << run.out;
    EXPECT_EQ(a["east"].substr(0, 1), "+");
    EXPECT_EQ(a["released"], a["east"]);
    EXPECT_EQ(a["shading"], "1");
}

// The boxes (left, top, right, bottom) of the black outlines of the scale
// labels in a shot: black pixels within the terrain's extent of their row
// (the terrain has no black of its own), joined where they touch and
// along a row across the gaps between letters.
std::vector<std::array<int, 4>> labelOutlines(const std::vector<unsigned char>& rgba, int w, int h)
{
    auto at = [&](int x, int y) { return &rgba[(static_cast<std::size_t>(y) * w + x) * 4]; };
    auto black = [&](int x, int y) { const unsigned char* p = at(x, y); return p[0] + p[1] + p[2] == 0; };
    auto grey = [&](int x, int y) {
        const unsigned char* p = at(x, y);
        return std::abs(p[0] - p[1]) < 8 && std::abs(p[1] - p[2]) < 8 && p[0] > 150;
    };
    std::vector<char> mark(static_cast<std::size_t>(w) * h, 0);
    for (int y = 0; y < h; ++y) {
        int first = -1, last = -1;
        for (int x = 0; x < w; ++x)
            if (!black(x, y) && !grey(x, y)) {
                if (first < 0) first = x;
                last = x;
            }
        // Rows of the terrain only, not of the compass above it.
        if (last - first < w / 4) continue;
        for (int x = first + 1; x < last; ++x)
            if (black(x, y)) mark[static_cast<std::size_t>(y) * w + x] = 1;
    }
    std::vector<std::array<int, 4>> boxes;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (mark[static_cast<std::size_t>(y) * w + x] != 1) continue;
            std::array<int, 4> b = {x, y, x, y};
            std::vector<std::array<int, 2>> todo = {{x, y}};
            mark[static_cast<std::size_t>(y) * w + x] = 2;
            while (!todo.empty()) {
                const auto p = todo.back();
                todo.pop_back();
                b = {std::min(b[0], p[0]), std::min(b[1], p[1]), std::max(b[2], p[0]), std::max(b[3], p[1])};
                // The letters of a label stand up to 3 pixels apart in a row;
                // labels whose outlines do not touch stay apart.
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = dy ? -1 : -3; dx <= (dy ? 1 : 3); ++dx) {
                        const int nx = p[0] + dx, ny = p[1] + dy;
                        if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
                        char& m = mark[static_cast<std::size_t>(ny) * w + nx];
                        if (m == 1) {
                            m = 2;
                            todo.push_back({nx, ny});
                        }
                    }
            }
            // Stray black at the terrain's edge is no label.
            if (b[3] - b[1] >= 5) boxes.push_back(b);
        }
    return boxes;
}

TEST(WidgetsProgram, TheFirstHarbourViewShowsEveryScaleLabelAndTheWholeLocation)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    run.ownDisplay = true;
    copyExampleHarbour(run);
    run.write("kyronax/KyronaX.conf", helpers + R"(
whenReady {
    set w $toglPath(main)
    idles $w 20
    shot $w first.png
    update
    set text [.status.location cget -text]
    puts "location=$text"
    puts "location fits=[expr {[font measure [ttk::style lookup TLabel -font] $text] <= [winfo width .status.location] - 4}]"
    puts "width=[winfo width .]"
    # The session recorder's state shows in the status bar.
    beginRecord
    update
    puts "recording width=[winfo width .] [.status.session cget -text]"
    endRecord
    ky exit
    $w idleCallBack
}
)");
    ASSERT_EQ(run.run({"harbour.tarn"}, 90), 0) << run.out << run.err;
    auto said = namedLines(run.out, '=');
    // The harbour has no geographic reference: the view's x, y and z alone.
    EXPECT_EQ(said["location"], "452600.00, 5712500.00, -13.73") << run.out;
    EXPECT_EQ(said["location fits"], "1") << said["location"];
    EXPECT_EQ(said["recording width"], said["width"] + " Recording") << "the window keeps its width";
    int w = 0, h = 0;
    const std::vector<unsigned char> rgba = PictureTools::magickRGBA(run.path("work/first.png"), w, h, "-flip");
    ASSERT_GT(w * h, 0);
    // Four labels of "100 m" (one at each end of the two bars), each a box
    // of its own, none touching another.
    const auto boxes = labelOutlines(rgba, w, h);
    std::string found;
    for (const auto& b : boxes)
        found += " " + std::to_string(b[0]) + "," + std::to_string(b[1]) + "-" + std::to_string(b[2]) + "," +
            std::to_string(b[3]);
    EXPECT_EQ(boxes.size(), 4u) << found;
    for (const auto& b : boxes) {
        EXPECT_LE(b[2] - b[0], 36) << "one label wide:" << found;
        EXPECT_LE(b[3] - b[1], 15) << "one label high:" << found;
    }
}

// The scale labels over a black floor: each shows every pixel of its
// letters as the font draws them, the outline around the letters, drawn at
// their depth, covering none of them.
class WidgetsLettersProgram : public kyrx::test::GLTest {};

TEST_F(WidgetsLettersProgram, TheScaleLabelsShowTheirWholeLetters)
{
    REQUIRE_PROGRAM();
    if (IsSkipped()) return;
    // The letters of "100 m" as the font lights them: their pixels from
    // the lowest, leftmost one lit.
    if (!glutGet(GLUT_INIT_STATE)) {
        int argc = 1;
        char name[] = "kyengine_widgets_tests";
        char* argv[] = {name, nullptr};
        glutInit(&argc, argv);
    }
    glViewport(0, 0, 64, 32);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glColor3f(1, 1, 1);
    glRasterPos2f(-0.75f, -0.5f);
    for (const char* c = "100 m"; *c; ++c) glutBitmapCharacter(GLUT_BITMAP_HELVETICA_10, *c);
    glFinish();
    std::vector<unsigned char> font(64 * 32 * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, 64, 32, GL_RGBA, GL_UNSIGNED_BYTE, font.data());
    std::vector<std::array<int, 2>> letters;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x)
            if (font[(y * 64 + x) * 4] > 128) letters.push_back({x, y});
    ASSERT_GT(letters.size(), 20u);
    int left = 64, bottom = 32;
    for (const auto& p : letters) {
        left = std::min(left, p[0]);
        bottom = std::min(bottom, p[1]);
    }
    for (auto& p : letters) p = {p[0] - left, p[1] - bottom};

    ProgramRun run;
    run.ownDisplay = true;
    copyExampleHarbour(run);
    run.write("kyronax/KyronaX.conf", helpers + R"(
whenReady {
    set w $toglPath(main)
    ky tellObject harbour_tarn hide
    idles $w 20
    shot $w labels.png
    ky exit
    $w idleCallBack
}
)");
    ASSERT_EQ(run.run({"harbour.tarn"}, 90), 0) << run.out << run.err;
    int w = 0, h = 0;
    const std::vector<unsigned char> rgba = PictureTools::magickRGBA(run.path("work/labels.png"), w, h);
    ASSERT_GT(w * h, 0);
    auto lit = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < w && y < h && rgba[(static_cast<std::size_t>(y) * w + x) * 4] > 150;
    };
    // The places where every pixel of the letters is lit.
    int whole = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            whole += std::all_of(letters.begin(), letters.end(),
                                 [&](const std::array<int, 2>& p) { return lit(x + p[0], y + p[1]); });
    // Four labels, one at each end of the two bars.
    EXPECT_EQ(whole, 4);
}

} // namespace
