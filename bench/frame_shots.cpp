// Pictures of a fixed set of scenes drawn by a kyronax program, and their
// comparison, to show that a change of the drawing code changed nothing
// on screen: the pictures of the build before the change and of the build
// after it must be equal to the pixel.
//
//     frame_shots take [--small] <kyronax> <folder> [scene ...]
//     frame_shots compare <before folder> <after folder>
//     frame_shots list
//
// take runs the given program once per scene (all scenes, or those named),
// each run in a folder of its own with an X server of its own (Xvfb), and
// writes one PNG per view of the scene into the folder: <scene>.png, or
// <scene>-<view>.png for a scene of several views (the sub-window scene
// shows the main view and the sub-window, the vessels scene the vessel
// with its wake and the AIS targets). Beside each scene's pictures it
// writes <scene>.log, what the program said. Each scene is fixed: its
// files, its view, its scene time (the clock stopped, replays preloaded)
// and its window size; the idle cycles are driven by hand until the
// refinement is done, so the picture is the finished one; and each view
// is taken twice in the run, the second time after the main view has been
// moved through the scene by held arrow keys and put back, and must come
// out the same both times; then once more after the scene was saved
// (ky savescene), cleared and loaded back, and must come out the same
// again (but for a current model, which a scene file cannot hold, and a
// vessel's wake, laid as it moves). A scene whose pictures differ, or a run
// that fails, is reported and take exits with 1 (the second picture is
// kept beside the first as <picture>.again.png, the one from the saved
// scene as <picture>.resaved.png). A program that does not
// start (a copy of it that finds no interface scripts beside it) is named
// and take exits with 2 before any scene.
//
// Besides its small scenes, take shows frames_bench's big ones, made by
// the same code, at the view each sets before its key is held: 100,000
// texts, a chart cell of 100,000 features, 10,000 AIS targets and a DXF
// drawing of 200,000 lines (whose refinement is given the cycles it needs).
// With --small they are made at frames_bench's small size (a hundredth of
// the counts), which takes a few seconds: pictures to compare with those
// of another take at that size only.
//
// compare sets each PNG of the first folder beside the one of the same
// name in the second with ImageMagick's compare -metric AE and prints the
// number of pixels that differ (0 for equal pictures), and exits with 1
// when any differs, has another size or is missing on either side.
//
// The scenes are made from the files of this tool's own tree: the test
// data (tests/data) and the example harbour its build wrote, and small
// files it writes itself (a current model through ncgen, a DXF drawing,
// point data, annotations, the big scenes). Both sets of pictures are
// taken with the same frame_shots, so that only the program differs
// between them:
//
//  1. Build the tree before the change (the "before" tree) and the tree
//     after it, each in its own build folder:
//         cmake -S before -B before/build -G Ninja && cmake --build before/build
//         cmake -S after -B after/build -G Ninja && cmake --build after/build
//  2. Take the pictures of the build before, then of the build after,
//     with one of the two trees' frame_shots:
//         after/build/bench/frame_shots take before/build/bin/kyronax shots-before
//         after/build/bench/frame_shots take after/build/bin/kyronax shots-after
//  3. Compare them; every scene must give 0:
//         after/build/bench/frame_shots compare shots-before shots-after
//
// Needs Xvfb, ImageMagick (compare) and ncgen (netcdf-bin).

#include "testsupport/PictureTools.h"
#include "testsupport/ProgramRun.h"

#include "BenchOptions.h"
#include "BenchTiming.h"
#include "BigScenes.h"
#include "ProgramBench.h"
#include "SceneFiles.h"

#include <boost/filesystem.hpp>

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace fs = boost::filesystem;

namespace {

std::string fileBytes(const fs::path& file)
{
    std::ifstream in(file.string(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string testData(const std::string& relative)
{
    return fileBytes(fs::path(KYRONAX_TESTDATA_DIR) / relative);
}

std::string quoted(const std::string& path)
{
    std::string q = "'";
    for (char c : path) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// What a shell command printed (its standard output and errors), and its
// exit status.
std::string commandOutput(const std::string& command, int& status)
{
    std::string text;
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (!pipe) {
        status = -1;
        return text;
    }
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, n);
    const int raw = ::pclose(pipe);
    status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return text;
}

std::string trimmed(std::string text)
{
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return text;
}

// A picture's width and height as ImageMagick reads them ("WxH").
std::string pictureSize(const fs::path& picture)
{
    int status = 0;
    const std::string size = trimmed(commandOutput("identify -format %wx%h " + quoted(picture.string()), status));
    return status == 0 ? size : "unreadable";
}

// The pixels that differ between two pictures by compare -metric AE: the
// count, or -1 with what went wrong when they could not be compared (two
// sizes, or what compare said).
long differingPixels(const fs::path& a, const fs::path& b, std::string& said)
{
    const std::string sizeA = pictureSize(a), sizeB = pictureSize(b);
    if (sizeA != sizeB) {
        said = "sizes differ: " + sizeA + " and " + sizeB;
        return -1;
    }
    int status = 0;
    said = trimmed(
        commandOutput("compare -metric AE " + quoted(a.string()) + " " + quoted(b.string()) + " null:", status));
    // compare exits with 0 for equal pictures, 1 for different ones and 2
    // when it cannot compare them.
    if (status != 0 && status != 1) return -1;
    char* end = nullptr;
    const double n = std::strtod(said.c_str(), &end);
    return end != said.c_str() ? static_cast<long>(n) : -1;
}

// The Tcl common to every scene's run. The scene's script sets the scene
// up and lists its views as name, window and the script that frames the
// view (each run again before the view's second picture).
const char* const shotScript = R"tcl(
set ::views {}
set ::shotWindows {}
if {![info exists ::refinementCycles]} { set ::refinementCycles 240 }
# The views taken once more after the scene was saved and loaded back:
# all, or those named, or none ({}).
if {![info exists ::resaved]} { set ::resaved all }
proc view {name window {framing {}}} {
    set window [uplevel 1 [list subst $window]]
    lappend ::views $name $window $framing
    if {[lsearch -exact $::shotWindows $window] < 0} { lappend ::shotWindows $window }
}
# The frame-time governor chooses the level of detail of a low-resolution
# frame from the time the frames before it took. Frames of the idle cycle
# that each follow a pause of over 50 ms take it to its coarsest level and
# hold it there, so that the last low-resolution frame, and with it
# whatever the refinement leaves of it, is the same in every run on a busy
# machine or a quiet one, and after fast frames as before any. The view's
# framing, set after the render (whose frame would answer the request), has
# the cycle draw each of them; the first frames the view.
proc pausedFrames {render framing} {
    set main $::toglPath(main)
    for {set i 0} {$i < 14} {incr i} {
        after 60
        if {$render} { foreach w $::shotWindows { $w render } }
        uplevel #0 $framing
        idles $main 1
    }
}
# Draws the windows afresh and drives the idle cycles until the pictures
# are finished: the refinement of every transparency level, then, for
# scenes that redraw at every cycle, low-resolution frames after pauses.
proc finish {cycles framing} {
    pausedFrames 1 $framing
    idles $::toglPath(main) $cycles
    pausedFrames 0 {}
}
proc picture {w file} {
    image create photo kyShot
    $w makecurrent
    $w takephoto kyShot
    kyShot write [file join [pwd] $file] -format png
    image delete kyShot
}
# Moves the main view through the scene as a user would, the right and
# then the up arrow key held for some frames, and puts it back.
proc moveThrough {} {
    set main $::toglPath(main)
    foreach key {65363 65362} {
        $main keyboard 200 200 0 {} 0 $key
        idles $main 12
        $main keyboard 200 200 0 {} 1 $key
        idles $main 2
    }
    puts "moved to [ky posable get Window.main xyzphrs]"
}
# Each view twice: the second time after the view has moved through the
# scene and come back, drawn afresh and refined twice as long, so that a
# picture still refining, one that is not repeatable and one that moving
# left changed all show. A view without a framing of its own is framed as
# the set-up left it.
proc takeViews {} {
    set views {}
    foreach {name window framing} $::views {
        if {$framing eq {}} { set framing [list ky posable set Window.main xyzphrs {*}[ky posable get Window.main xyzphrs]] }
        lappend views $name $window $framing
    }
    foreach round {1 2} {
        foreach {name window framing} $views {
            if {$round == 2} moveThrough
            finish [expr {$round * $::refinementCycles}] $framing
            puts "view $name [winfo width $window]x[winfo height $window]"
            picture $window shot-$name-$round.png
        }
    }
    if {$::resaved eq {}} return
    # The scene saved, cleared and loaded back from its file, at the scene
    # time it was saved at.
    set time [kytime get]
    ky savescene [file join [pwd] resaved.kyx] [pwd]
    ky clearScene
    idles $::toglPath(main) 2
    ky loadobject [file join [pwd] resaved.kyx]
    idles $::toglPath(main) 2
    kytime set $time
    kytime stop
    foreach {name window framing} $views {
        if {$::resaved ne "all" && [lsearch -exact $::resaved $name] < 0} continue
        finish [expr {2 * $::refinementCycles}] $framing
        picture $window shot-$name-3.png
    }
}
whenReady {
    # The toplevel's size, the same in every run, so that the view's is too.
    wm geometry . 1046x600+0+0
    # The pointer out of every view, so that neither the 3-D cursor nor the
    # names shown near the mouse depend on where it happens to be.
    event generate . <Motion> -warp 1 -x 1279 -y 1023
    update
    idles $toglPath(main) 1
    kytime stop
    if {[catch setUp message]} {
        puts "set-up failed: $message"
    } elseif {[catch takeViews message]} {
        puts "pictures failed: $message"
    } else {
        puts "shots taken"
    }
    ky exit
    $toglPath(main) idleCallBack
}
)tcl";

// One scene: the files it needs in the working folder, the program's
// arguments, and its Tcl: a procedure setUp that loads and places what
// the scene shows and names its views with view.
struct Scene {
    std::string name;
    std::string summary;
    std::vector<std::string> args;
    std::function<std::string(ProgramRun&)> files; // answers what went wrong, "" when nothing
    std::string script;
};

void copyHarbour(ProgramRun& run)
{
    for (const char* name : {"harbour.tarn", "default.clut"})
        run.write(std::string("work/") + name, fileBytes(fs::path(KYRONAX_EXAMPLES_DIR) / name));
}

std::string harbourFiles(ProgramRun& run)
{
    copyHarbour(run);
    return std::string();
}

std::string ncgen(ProgramRun& run, const std::string& name, const std::string& cdl)
{
    run.write("work/" + name + ".cdl", cdl);
    int status = 0;
    const std::string said =
        commandOutput("cd " + quoted(run.work) + " && ncgen -o " + name + ".kyn " + name + ".cdl", status);
    return status == 0 ? std::string() : "ncgen (Debian package netcdf-bin) failed: " + said;
}

// The harbour's current: four by four cells of 300 m over it, flowing
// north-east at 0.2 and 0.3 m/s through the model's 1000 s.
std::string harbourCurrent()
{
    std::string u, v;
    for (int i = 0; i < 32; ++i) {
        u += std::string(i ? ", " : "") + "0.2";
        v += std::string(i ? ", " : "") + "0.3";
    }
    return "netcdf tide {\ndimensions: time = 2 ; row = 4 ; col = 4 ;\nvariables:\n  double time(time) ;\n"
           "  float u(time, row, col) ;\n    u:localz = 0. ;\n  float v(time, row, col) ;\n"
           ":localx = 452000. ; :localy = 5712000. ; :localz = 0. ; :cellsize = 300.f ;\n"
           ":kyx = \"<KY><Object type='Current' scale='300'><Layer headColor='1 0 0' tailColor='1 1 0'/>"
           "</Object></KY>\" ;\ndata:\n  time = 0, 1000 ;\n  u = " +
        u + " ;\n  v = " + v + " ;\n}\n";
}

// The lines of a receiver's log from the first that begins with `from`.
std::string logFrom(const std::string& log, const std::string& from)
{
    const std::size_t at = log.find("\n" + from);
    return at == std::string::npos ? std::string() : log.substr(at + 1);
}

// A small drawing in DXF's text form: three layers in their colours, a
// closed outline, lines, an arc and a filled face.
std::string drawing()
{
    auto layer = [](const char* name, int colour) {
        return std::string("0\nLAYER\n2\n") + name + "\n70\n0\n62\n" + std::to_string(colour) + "\n6\nCONTINUOUS\n";
    };
    return "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n70\n3\n" + layer("QUAY", 3) + layer("PIER", 1) +
        layer("BERTH", 5) +
        "0\nENDTAB\n0\nENDSEC\n"
        "0\nSECTION\n2\nENTITIES\n"
        "0\nLWPOLYLINE\n8\nQUAY\n90\n4\n70\n1\n10\n0\n20\n0\n10\n120\n20\n0\n10\n120\n20\n60\n10\n0\n20\n60\n"
        "0\nLINE\n8\nPIER\n10\n30\n20\n60\n30\n0\n11\n30\n21\n110\n31\n0\n"
        "0\nLINE\n8\nPIER\n10\n90\n20\n60\n30\n0\n11\n90\n21\n110\n31\n0\n"
        "0\nARC\n8\nPIER\n10\n60\n20\n110\n30\n0\n40\n30\n50\n0\n51\n180\n"
        "0\n3DFACE\n8\nBERTH\n10\n40\n20\n70\n30\n0\n11\n80\n21\n70\n31\n0\n12\n80\n22\n100\n32\n0\n13\n40\n23\n100\n33\n0\n"
        "0\nENDSEC\n0\nEOF\n";
}

const char* const objectTree = R"tcl(
proc tree {} { return $::objframe.objects.listframe.objTree }
proc layerOf {cell label} {
    foreach item [[tree] children $cell] { if {[[tree] item $item -text] eq $label} { return $item } }
    return {}
}
)tcl";

// The big scenes of frames_bench that frame_shots takes.
const char* const bigShots[] = {"ais-10k", "chart-100k", "texts-100k", "dxf-200k"};

// The idle cycles a big scene's refinement needs: a drawing's refinement
// redraws ten lines of each of its eight layers a cycle, and a picture taken
// part way through it would differ from one taken further on.
long refinementCycles(const std::string& scene, double scale)
{
    return scene == "dxf-200k" ? 240 + bench::scaled(200000, scale) / 64 : 240;
}

// The scenes; scale is that of the big scenes' counts.
std::vector<Scene> scenes(double scale)
{
    std::vector<Scene> all;

    all.push_back({"harbour", "the example harbour's terrain, with the widgets", {}, harbourFiles,
                   R"tcl(
proc setUp {} {
    ky loadobject harbour.tarn
    ky posable set Window.main xyzphrs 452600 5712450 -14 35 -20 0 [ky posable get Window.main s]
    view {} {$::toglPath(main)}
}
)tcl"});

    all.push_back({"chart", "an S-57 chart cell of the test data, its soundings shown", {}, [](ProgramRun& run) {
                       run.write("work/AA500001.000", testData("s57/AA500001.000"));
                       return std::string();
                   },
                   std::string(objectTree) + R"tcl(
proc setUp {} {
    ky widgets off
    ky loadobject AA500001.000
    set cell [lindex [[tree] children {}] end]
    ky tellObject [string range [layerOf $cell Sounding] 3 end] show
    lassign [ky posable get Window.main xyzs] x y z scale
    view {} {$::toglPath(main)} [list ky posable set Window.main xyzphrs $x $y $z 60 0 0 [expr {$scale * 1.8}]]
}
)tcl"});

    all.push_back({"vessels",
                   "a vessel replaying a receiver's log with its wake on, and AIS targets of a log",
                   {},
                   [](ProgramRun& run) {
                       // The log's second run, where the receiver moves at 30 knots.
                       const std::string log = logFrom(testData("nmea/bt451.log"), "$GPGGA,143306.00");
                       if (log.empty()) return std::string("tests/data/nmea/bt451.log has no fix at 14:33:06");
                       run.write("work/gps.log", log);
                       run.write("work/ais.log", testData("ais/ais-nmea.log"));
                       run.write("work/boat.kyx", "<KY><Object type=\"Vessel\" label=\"boat\" draw_tail=\"yes\" "
                                                  "hull_size=\"2 7 1.2\" bow_size=\"2 2.5 1.2\" stern_size=\"2 1 1.2\" "
                                                  "bridge_size=\"1.4 2 1\">"
                                                  "<Source type=\"gps\" filename=\"gps.log\" preload=\"1\"/>"
                                                  "</Object></KY>\n");
                       run.write("work/receiver.kyx", "<KY><Object type=\"Vessel\" label=\"receiver\">"
                                                      "<Source type=\"ais\" filename=\"ais.log\" preload=\"1\"/>"
                                                      "</Object></KY>\n");
                       return std::string();
                   },
                   R"tcl(
proc setUp {} {
    ky widgets off
    set w $::toglPath(main)
    ky loadobject boat.kyx
    # The vessel runs along its track, laying its wake, from 14:33:06.5
    # to its last fix at 14:33:08.
    for {set i 0} {$i <= 15} {incr i} {
        kytime set [format %.1f [expr {1260369186.5 + $i / 10.0}]]
        idles $w 2
    }
    # The AIS targets take the scene time as they load.
    ky loadobject receiver.kyx
    lassign [ky posable get Object.boat xyz] x y
    view wake $w [list ky posable set Window.main xyzphrs [expr {$x + 4}] [expr {$y + 5}] 0 50 300 0 0.011]
    view ais $w {ky posable set Window.main xyzphrs -526560 5964780 0 70 0 0 0.0007}
}
# The wake is laid as the vessel moves, and the vessel loaded back has not
# moved since.
set ::resaved ais
)tcl"});

    all.push_back({"currents", "a current model over the harbour with a grid of floaters drifting in it", {},
                   [](ProgramRun& run) {
                       copyHarbour(run);
                       return ncgen(run, "tide", harbourCurrent());
                   },
                   std::string(objectTree) + R"tcl(
proc setUp {} {
    ky widgets off
    set w $::toglPath(main)
    ky loadobject harbour.tarn
    ky loadobject tide.kyn
    kytime set 0
    set framing {ky posable set Window.main xyzphrs 452550 5712500 -10 55 0 0 0.0006}
    eval $framing
    idles $w 3
    # A grid of floaters released at the start of the model's time by a
    # click south-west of the middle, then the clock 400 s on.
    set model [lindex [[tree] children {}] end]
    set layer [string range [lindex [[tree] children $model] 0] 3 end]
    ky tellObject $layer addGridOfFloaters
    lassign [$w plotPoint world 452400 5712300 0] x y
    set x [expr {int(round($x))}]
    set y [expr {int(round($y))}]
    event generate $w <Motion> -x $x -y $y -time 1000
    event generate $w <ButtonPress> -button 1 -x $x -y $y -time 1000
    event generate $w <ButtonRelease> -button 1 -x $x -y $y -time 1050
    idles $w 1
    # Button 3 ends the placing, which would release another grid.
    event generate $w <ButtonPress> -button 3 -x $x -y $y -time 3000
    idles $w 1
    puts "floaters: [llength [[tree] children obj$layer]]"
    kytime set 400
    view {} {$::toglPath(main)} $framing
}
# A scene file holds no current model: its data lives in the netCDF file.
set ::resaved {}
)tcl"});

    all.push_back({"annotations", "a caption, a label and a coordinate grid", {},
                   [](ProgramRun& run) {
                       run.write("work/box.cga", "BEGIN COORD 1.0\nDIMENSIONS XYZ 1000 500 50\nREFERENCE LOCAL\n"
                                                 "BGCOLOR 0 0 0.6\nLINECOLOR 1 1 0\nBACKGROUND_OFFSET 1\n"
                                                 "BACKGROUND 1 XYMIN\nLOCAL_ORIGIN 0 0 0\n"
                                                 "LINES X MIN_MAX MIN_MAX\nLINES Y MIN_MAX MIN_MAX\n"
                                                 "TICKS_LABELS X MIN MIN 20 SPACING_EVEN 250\n"
                                                 "TICKS_LABELS Y MIN MIN 20 SPACING_EVEN 125\n");
                       run.write("work/quay.label", "BEGIN LABEL 1.0\nTEXT \"Quay\"\nFONT HELVETICA_18\nCOLOR 1 1 1\n"
                                                    "BACKGROUND COLOR 1 0 0 1 BOX\nINTEREST POINT 0 0 10\n"
                                                    "LOCAL_ORIGIN 500 250 0\n");
                       run.write("work/times.cap", "BEGIN CAPTION 1.0\nN_RECORDS 2\nCOLOR 1 1 0\nFONT HELVETICA_18\n"
                                                   "LOCAL_ORIGIN 0 0 0\n"
                                                   "NEW 100 200 \"Harbour survey\nsecond line\"\nLOCATION -0.8 0.6\n"
                                                   "FONT TIMES_ROMAN_24\nBACKGROUND COLOR 0 0.6 0 1 OUTLINED_BOX\n"
                                                   "NEW 300 400\nTEXT \"later\"\nBACKGROUND COLOR 0 0 1 1 BOX\n");
                       return std::string();
                   },
                   R"tcl(
proc setUp {} {
    ky widgets off
    ky loadobject box.cga
    ky loadobject quay.label
    ky loadobject times.cap
    kytime set 155
    set scale [expr {[ky posable get Window.main s] * 1.6}]
    view {} {$::toglPath(main)} [list ky posable set Window.main xyzphrs 500 250 0 40 15 0 $scale]
}
)tcl"});

    all.push_back({"x3d", "an X3D model of the test data on a flat grid", {}, [](ProgramRun& run) {
                       writeFlatGrid(run);
                       run.write("work/hut.x3d", testData("x3d/Figure02.1Hut.x3d"));
                       return std::string();
                   },
                   R"tcl(
proc setUp {} {
    ky widgets off
    ky loadobject g.tarn
    ky loadobject hut.x3d
    ky posable set .Posable.Object.hut_x3d xyz 550 650 5
    view {} {$::toglPath(main)} {ky posable set Window.main xyzS 550 650 5 50; ky posable set Window.main ph 40 30}
}
)tcl"});

    all.push_back({"dxf", "a DXF drawing of three layers in their colours", {}, [](ProgramRun& run) {
                       run.write("work/plan.dxf", drawing());
                       return std::string();
                   },
                   R"tcl(
proc setUp {} {
    ky widgets off
    ky loadobject plan.dxf
    lassign [ky posable get Window.main xyzs] x y z scale
    view {} {$::toglPath(main)} [list ky posable set Window.main xyzphrs $x $y $z 50 0 0 $scale]
}
)tcl"});

    all.push_back({"dxf-kinds",
                   "a DXF drawing of 6,000 entities of every kind that draws, on ten layers, with blocks",
                   {},
                   [](ProgramRun& run) {
                       bench::writeEntityKindsDrawing(run.path("work/kinds.dxf"), 6000);
                       return std::string();
                   },
                   R"tcl(
proc setUp {} {
    ky widgets off
    ky loadobject kinds.dxf
    lassign [ky posable get Window.main xyzs] x y z scale
    view whole {$::toglPath(main)} [list ky posable set Window.main xyzphrs $x $y $z 40 10 0 $scale]
    view close {$::toglPath(main)} [list ky posable set Window.main xyzphrs [expr {$x - 150}] [expr {$y + 80}] $z 75 0 0 [expr {$scale * 4}]]
}
)tcl"});

    all.push_back({"glyphs", "column data points drawn as each of the nine glyphs", {}, [](ProgramRun& run) {
                       std::string points = "BEGIN DATA_POINTS 1.0\nN_RECORDS 9\nGLYPH COLUMN 4\nXYZ\nCOLOR CODE 5\n"
                                            "SIZE CONSTANT 6\nLOCAL_ORIGIN 0 0 0\n";
                       const char* glyphs[] = {"CON", "CUB", "CYL", "DIA", "INV", "SPH", "UCU", "UCY", "USP"};
                       const char* colours = "RGBCMERGB";
                       for (int i = 0; i < 9; ++i)
                           points += std::to_string(20 * (i % 3)) + " " + std::to_string(20 * (i / 3)) + " " +
                               std::to_string(2 * i) + " " + glyphs[i] + " " + colours[i] + "\n";
                       run.write("work/marks.gdp", points);
                       return std::string();
                   },
                   R"tcl(
proc setUp {} {
    ky widgets off
    ky loadobject marks.gdp
    view {} {$::toglPath(main)} {ky posable set Window.main xyzS 20 20 8 220; ky posable set Window.main ph 40 20}
}
)tcl"});

    all.push_back({"textures",
                   "the harbour under a picture of part of it, beside grounds under a grid and a lattice, and cubes "
                   "carrying the picture",
                   {"scene.kyx"},
                   [](ProgramRun& run) {
                       copyHarbour(run);
                       // The picture: 64 by 48 pixels of 5 m over the middle of the harbour; the
                       // colour table shows around it.
                       PictureTools::writePPM(run.path("work/quay.ppm"), 64, 48, PictureTools::pattern(64, 48));
                       if (!PictureTools::run("convert " + quoted(run.path("work/quay.ppm")) + " " +
                                              quoted(run.path("work/quay.png"))))
                           return std::string("ImageMagick's convert failed");
                       run.write("work/quay.pgw", "5\n0\n0\n-5\n452450\n5712650\n");
                       run.write("work/tiles.grid", "BEGIN GRID 1.0\nIMAGE WIDTH 128 HEIGHT 128 COLOR 1 1 1 0.6\n"
                                                    "MAINGRID HSIZE 40 VSIZE 40 LINEWIDTH 8 COLOR 0 1 0 1\n"
                                                    "SUBGRID HDIVS 4 VDIVS 4 LINEWIDTH 2 COLOR 1 1 0 1\n");
                       run.write("work/dots.lat", "BEGIN LATTICE 1.0\nIMAGE WIDTH 128 HEIGHT 128 HSIZE 40 VSIZE 40\n"
                                                  "LATTICE ROWS 4 COLS 4 COLOR 1 0 0 1\nSTYLE DOT 6\n");
                       // Two flat grounds of 200 m either side of the picture.
                       auto ground = [&](const char* name, const char* origin) {
                           std::string grid = std::string("BEGIN TARN 1.1\nCOLS_ROWS 41 41\nCELLSIZE 5\nSHAPE FULLGRID\n"
                                                          "LOCAL_ORIGIN ") + origin + "\n";
                           for (int i = 0; i < 41 * 41; ++i) grid += (i % 41 == 40) ? "1\n" : "1 ";
                           run.write(std::string("work/") + name, grid);
                       };
                       ground("west.tarn", "452230 5712450 -2");
                       ground("east.tarn", "452800 5712380 -2");
                       std::string cubes = "BEGIN DATA_POINTS 1.0\nN_RECORDS 4\nGLYPH CUB\nXYZ\nCOLOR TEXTURE\n"
                                           "SIZE CONSTANT 25\nLOCAL_ORIGIN 0 0 0\n";
                       for (const char* at : {"452500 5712500 5", "452600 5712560 5", "452700 5712620 5", "452800 5712500 5"})
                           cubes += std::string(at) + "\n";
                       run.write("work/cubes.gdp", cubes);
                       run.write("work/scene.kyx",
                                 "<KY>\n<Texture filename=\"quay.pgw\" label=\"quay\"/>\n"
                                 "<Texture filename=\"tiles.grid\" label=\"tiles\"/>\n"
                                 "<Texture filename=\"dots.lat\" label=\"dots\"/>\n"
                                 "<Object filename=\"harbour.tarn\" texture=\"quay\"/>\n"
                                 "<Object filename=\"west.tarn\" texture=\"tiles\"/>\n"
                                 "<Object filename=\"east.tarn\" texture=\"dots\"/>\n"
                                 "<Object filename=\"cubes.gdp\" texture=\"quay\"/>\n</KY>\n");
                       return std::string();
                   },
                   R"tcl(
proc setUp {} {
    ky widgets off
    set ::closer [expr {[ky posable get Window.main s] * 0.8}]
    view {} {$::toglPath(main)} {ky posable set Window.main xyzphrs 452600 5712450 -14 35 -20 0 $::closer}
}
)tcl"});

    all.push_back({"subwindow", "the harbour in the main view and in a sub-window looking closer at its quays", {},
                   harbourFiles,
                   R"tcl(
proc setUp {} {
    ky widgets off
    set w $::toglPath(main)
    ky loadobject harbour.tarn
    ky posable set Window.main xyzphrs 452600 5712450 -14 35 -20 0 [ky posable get Window.main s]
    $w createSubwindow north
    update
    ky posable set Window.north xyzphrs 452750 5712800 -10 45 10 0 [expr {[ky posable get Window.main s] * 3}]
    view main {$::toglPath(main)}
    view north {$::toglPath(north)}
}
)tcl"});

    all.push_back({"navigation", "the harbour and a route in the navigation interface (-nav)", {"-nav"},
                   [](ProgramRun& run) {
                       copyHarbour(run);
                       run.write("work/route.kyx", "<KY><Object type=\"NavigationPath\" label=\"route\" startTime=\"1000\">"
                                                   "<Waypoint position=\"452250 5712150 -5\"/>"
                                                   "<Waypoint position=\"452600 5712450 -5\"/>"
                                                   "<Waypoint position=\"452800 5712800 -5\"/></Object></KY>\n");
                       return std::string();
                   },
                   R"tcl(
proc setUp {} {
    ky loadobject harbour.tarn
    ky loadobject route.kyx
    kytime set 1000
    view {} {$::toglPath(main)} {ky posable set Window.main xyzphrs 452550 5712450 -14 40 -15 0 0.0006}
}
)tcl"});

    // The big scenes of frames_bench, at the view each sets before the
    // key is held, made by the same code at the same scale or, small, at
    // frames_bench's small one.
    for (const bench::BigScene& big : bench::bigScenes()) {
        if (std::find(std::begin(bigShots), std::end(bigShots), big.name) == std::end(bigShots)) continue;
        all.push_back({big.name,
                       big.what + (scale < 1 ? " at a hundredth of its counts" : "") +
                           ", frames_bench's scene at its first view",
                       {},
                       [big, scale](ProgramRun& run) {
                           const std::string setUp = big.make(run.work, scale);
                           if (setUp.empty()) return std::string("its files could not be made");
                           run.write("work/big-scene.tcl", setUp);
                           return std::string();
                       },
                       R"tcl(
proc setUp {} {
    source big-scene.tcl
    view {} {$::toglPath(main)}
}
set ::refinementCycles )tcl" + std::to_string(refinementCycles(big.name, scale)) + "\n"});
    }

    return all;
}

int take(const std::string& program, const fs::path& folder, const std::vector<std::string>& only, double scale)
{
    const std::vector<Scene> all = scenes(scale);
    for (const std::string& name : only)
        if (std::none_of(all.begin(), all.end(), [&](const Scene& scene) { return scene.name == name; })) {
            std::cerr << "no such scene: " << name << " (frame_shots list names them)" << std::endl;
            return 2;
        }
    if (::access(program.c_str(), X_OK) != 0) {
        std::cerr << "no program at " << program << std::endl;
        return 2;
    }
    if (!bench::programStarts(program)) return 2;
    fs::create_directories(folder);
    bool failed = false;
    for (const Scene& scene : all) {
        if (!only.empty() && std::find(only.begin(), only.end(), scene.name) == only.end()) continue;
        ProgramRun run;
        run.binary = program;
        const std::string problem = scene.files(run);
        if (!problem.empty()) {
            std::cout << scene.name << ": " << problem << std::endl;
            failed = true;
            continue;
        }
        run.write("kyronax/KyronaX.conf", drivenProgramScript(300) + scene.script + shotScript);
        const int status = run.run(scene.args, 240);
        std::ofstream((folder / (scene.name + ".log")).string()) << run.out << "--- errors ---\n" << run.err;
        if (status != 0 || run.out.find("\nshots taken\n") == std::string::npos) {
            std::istringstream said(run.out);
            std::string line, why = "the program ended with status " + std::to_string(status);
            while (std::getline(said, line))
                if (line.rfind("set-up failed", 0) == 0 || line.rfind("pictures failed", 0) == 0 ||
                    line == "run did not finish")
                    why = line;
            std::cout << scene.name << ": " << why << " (see " << (folder / (scene.name + ".log")).string() << ")"
                      << std::endl;
            failed = true;
            continue;
        }
        // The views in the order the scene named them.
        std::istringstream said(run.out);
        std::vector<std::string> views;
        for (std::string line; std::getline(said, line);) {
            if (line.rfind("view ", 0) != 0) continue;
            std::istringstream words(line.substr(5));
            std::string name, size;
            words >> name >> size;
            if (size.empty()) name.clear(); // an unnamed view
            if (std::find(views.begin(), views.end(), name) == views.end()) views.push_back(name);
        }
        for (const std::string& view : views) {
            const std::string picture = scene.name + (view.empty() ? "" : "-" + view) + ".png";
            const fs::path first = fs::path(run.work) / ("shot-" + view + "-1.png");
            const fs::path second = fs::path(run.work) / ("shot-" + view + "-2.png");
            std::string said;
            const long differ = differingPixels(first, second, said);
            fs::copy_file(first, folder / picture, fs::copy_option::overwrite_if_exists);
            const fs::path again = folder / (picture.substr(0, picture.size() - 4) + ".again.png");
            const fs::path third = fs::path(run.work) / ("shot-" + view + "-3.png");
            const fs::path resaved = folder / (picture.substr(0, picture.size() - 4) + ".resaved.png");
            fs::remove(again);
            fs::remove(resaved);
            if (differ != 0) {
                failed = true;
                if (fs::exists(second)) fs::copy_file(second, again);
                std::cout << picture << ": not repeatable, "
                          << (differ > 0 ? std::to_string(differ) + " pixels differ from " : said + "; see ")
                          << again.string() << std::endl;
                continue;
            }
            const long changed = fs::exists(third) ? differingPixels(first, third, said) : 0;
            if (changed != 0) {
                failed = true;
                fs::copy_file(third, resaved);
                std::cout << picture << ": not the same from the saved scene, "
                          << (changed > 0 ? std::to_string(changed) + " pixels differ from " : said + "; see ")
                          << resaved.string() << std::endl;
                continue;
            }
            std::cout << picture << ": taken" << std::endl;
        }
    }
    return failed ? 1 : 0;
}

std::vector<std::string> pictures(const fs::path& folder)
{
    std::vector<std::string> names;
    if (!fs::is_directory(folder)) return names;
    for (fs::directory_iterator it(folder), end; it != end; ++it) {
        const std::string name = it->path().filename().string();
        if (it->path().extension() == ".png" && name.find(".again.png") == std::string::npos &&
            name.find(".resaved.png") == std::string::npos)
            names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

int compare(const fs::path& before, const fs::path& after)
{
    std::vector<std::string> names = pictures(before);
    for (const std::string& name : pictures(after))
        if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    if (names.empty()) {
        std::cerr << "no pictures in " << before.string() << " or " << after.string() << std::endl;
        return 2;
    }
    bool differ = false;
    for (const std::string& name : names) {
        const fs::path a = before / name, b = after / name;
        std::cout << name.substr(0, name.size() - 4) << ": ";
        if (!fs::exists(a) || !fs::exists(b)) {
            std::cout << "missing in " << (fs::exists(a) ? after : before).string() << std::endl;
            differ = true;
            continue;
        }
        std::string said;
        const long n = differingPixels(a, b, said);
        if (n < 0)
            std::cout << "not compared: " << said << std::endl;
        else
            std::cout << n << std::endl;
        differ = differ || n != 0;
    }
    return differ ? 1 : 0;
}

const char* const usageLines = "usage: frame_shots take [--small] <kyronax> <folder> [scene ...]\n"
                               "       frame_shots compare <before folder> <after folder>\n"
                               "       frame_shots list";

int usage()
{
    std::cerr << usageLines << "\n";
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    const double scale = bench::smallSize(argc, argv) ? 0.01 : 1;
    std::vector<std::string> words;
    bench::Options()
        .usage(usageLines)
        .small("with take, the big scenes at a hundredth of their counts")
        .words(words)
        .take(argc, argv);
    const std::string action = words.empty() ? "" : words[0];
    if (action == "take" && words.size() >= 3)
        return take(fs::absolute(words[1]).string(), fs::absolute(words[2]),
                    std::vector<std::string>(words.begin() + 3, words.end()), scale);
    if (action == "compare" && words.size() == 3) return compare(words[1], words[2]);
    if (action == "list" && words.size() == 1) {
        for (const Scene& scene : scenes(scale)) std::cout << scene.name << ": " << scene.summary << "\n";
        return 0;
    }
    return usage();
}
