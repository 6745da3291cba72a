// Current models in the real program: a netCDF scene made with ncgen
// loads its model and layers, the layers show arrows, streaks and the
// arrow image, and floaters are released with the mouse.
#include "objects/currents/tests/CurrentFixtures.h"
#include "testsupport/ProgramRun.h"

#include "kyrx/testsupport/CommandOutput.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace {

// Drives the program from Tcl: each test writes these procs and its own whenReady body to
// KyronaX.conf, runs the program on a scene, then checks printed name=value lines, messages or
// screenshots. ids drops the leading three characters, obj, from a tree item, so obj$layer leads
// back to it. answer evaluates its script in the global scope, so the variables it names must be
// global; its reply starts with catch's code, 0 for success. near wants all three channels within
// 60 at one pixel. at projects through the current view, so ask it before the view changes.
const std::string helpers = drivenProgramScript(300) + R"(
proc walk {tree item} {
    set out {}
    foreach child [$tree children $item] {
        lappend out [$tree item $child -text] [walk $tree $child]
    }
    return $out
}
proc tree {} { return $::objframe.objects.listframe.objTree }
# The ids of the objects listed below an item of the object tree.
proc ids {{item {}}} {
    set out {}
    foreach child [[tree] children $item] { lappend out [string range $child 3 end] }
    return $out
}
proc answer {script} {
    set code [catch {uplevel #0 $script} result]
    return "$code {$result}"
}
# Whether a colour within 60 of red, green and blue shows within three
# pixels of the point.
proc near {name x y r g b} {
    # A point off the picture shows nothing (and must not stop the run).
    if {[catch {exec convert [file join [pwd] $name] -crop 7x7+[expr {$x - 3}]+[expr {$y - 3}] txt:-} box]} {
        return 0
    }
    foreach {all pr pg pb} [regexp -all -inline {\((\d+),(\d+),(\d+)} $box] {
        if {abs($pr - $r) < 60 && abs($pg - $g) < 60 && abs($pb - $b) < 60} { return 1 }
    }
    return 0
}
# With the clock stopped at t, photographs the view from above (x, y) at
# the scale 0.0015.
proc shootFromAbove {w x y name {t 0}} {
    kytime stop
    kytime set $t
    ky posable set Window.main xyz $x $y 0
    ky posable set Window.main s 0.0015
    idles $w 3
    shot $w $name
}
proc at {w x y z} {
    lassign [$w plotPoint world $x $y $z] px py
    return [list [expr {int(round($px))}] [expr {int(round($py))}]]
}
)";

// Turns CDL text into the netCDF scene work/<name>.kyn. The assertion is fatal only for this
// function: after a failed ncgen it returns and the calling test goes on, so the run that follows
// fails as well.
void makeScene(ProgramRun& run, const std::string& name, const std::string& cdl)
{
    run.write("work/" + name + ".cdl", cdl);
    // The cd lets ncgen read and write by bare file names. Only the directory is quoted, so name
    // must hold no spaces or shell characters.
    const std::string command = "cd '" + run.path("work") + "' && ncgen -o " + name + ".kyn " + name + ".cdl";
    ASSERT_EQ(0, std::system(command.c_str())) << command;
}

// The pixels of a screenshot of the run whose red, green and blue ($3,
// $4, $5 of ImageMagick's text form) pass the awk condition.
int countPixels(ProgramRun& run, const std::string& name, const std::string& condition)
{
    // A pixel line such as "0,0: (255,0,0) ..." splits at brackets and commas into 0, "0: ", 255,
    // 0, 0, which puts red in $3. NR > 1 skips the header line, and n + 0 prints 0 instead of an
    // empty line when no pixel matches. The condition stands inside single quotes for the shell,
    // so it must not contain any.
    const std::string text = kyrx::test::commandOutput("convert '" + run.path("work/" + name) +
                                                       "' txt:- | awk -F'[(),]+' 'NR > 1 && " + condition +
                                                       " {n++} END {print n + 0}'");
    return std::atoi(text.c_str());
}

// Copies the packed model of the test data (two steps of 4 x 3 cells, at
// 0 and 1000 seconds since 2026-01-01) to work/packed.kyn.
void copyPackedModel(ProgramRun& run)
{
    // Binary mode and the stream buffer iterators keep every byte, white space included. A fixture
    // that cannot be opened gives an empty packed.kyn rather than an error here.
    std::ifstream fixture(std::string(KYRX_TESTDATA) + "/netcdf/packed_current.kyn", std::ios::binary);
    run.write("work/packed.kyn", std::string(std::istreambuf_iterator<char>(fixture), {}));
}

// The limit on red keeps yellow out: (255, 255, 0) has enough green but fails $3 < 80, so the red
// and yellow arrows in the same picture are not counted as streaks.
const char* const greenish = "$3 < 80 && $4 > 150";
// No pixel can count as both: this wants green below 80, greenish wants it above 150. A mixture
// half-way along a streak, such as (0, 128, 128), passes neither.
const char* const blueish = "$3 < 80 && $4 < 80 && $5 > 150";

// Loads one model with three layer entries, of which two are usable: the arrows are checked at
// computed points, the streaks by counting pixels, since they have no fixed place.
TEST(CurrentProgram, ASceneModelShowsItsLevelsAsArrowsAndStreaks)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    run.ownDisplay = true;
    makeScene(run, "model",
              sigmaModel("", "<KY><Object type='Current' hassigma='yes' hastides='yes' surface='depth' scale='1000'>"
                             "<Layer index='1' headColor='1 0 0' tailColor='1 1 0'/>"
                             "<Layer index='2' displayType='streaks' spacing='250' headColor='0 1 0' tailColor='0 0 1' lineWidth='3'/>"
                             "<Layer index='7'/></Object></KY>"));
    // The raw string ends at the first closing bracket followed by a double quote, so the Tcl code
    // must never contain that pair. The clock is stopped before the first picture and stays so:
    // what differs between arrows.png and later.png comes from the frames drawn in between, not
    // from a flow at another time.
    run.write("kyronax/KyronaX.conf", helpers + R"(
whenReady {
    set w $toglPath(main)
    kytime stop
    kytime set 1300
    # Far enough out that the streaks stay in view wherever they crawl.
    ky posable set Window.main xyz 1100 2050 -30
    ky posable set Window.main s 0.00025
    idles $w 3
    puts "tree=[walk [tree] {}]"
    set model [lindex [ids] end]
    lassign [ids [lindex [[tree] children {}] end]] quarter bottom
    puts "density=[answer {ky tellObject $model currentDensity 0}]"
    puts "lengthType=[answer {ky tellObject $model lengthType 0}]"
    puts "words=[lrange [ky tellObject $quarter list] 0 3]"
    # The arrow of row 1, column 0 at 1300 s, half-way between the steps:
    # from (1000, 2100) by 1000 × (0.155, -0.055), at the quarter level's
    # height there, -4.25.
    shot $w arrows.png
    lassign [at $w 1000 2100 -4.25] tx ty
    lassign [at $w 1155 2045 -4.25] hx hy
    puts "tail=[near arrows.png $tx $ty 255 255 0]"
    puts "head=[near arrows.png $hx $hy 255 0 0]"
    idles $w 4
    shot $w later.png
    ky exit
    $w idleCallBack
}
)");
    // Fatal, because without a completed run the output and pictures read below would mean
    // nothing. Both output streams are added to the failure message.
    ASSERT_EQ(run.run({"model.kyn"}), 0) << run.out << run.err;
    auto a = namedLines(run.out, '=');
    EXPECT_EQ(a["tree"], "Current {Sigma_0_250000 {} Sigma_1_000000 {}}") << run.err;
    EXPECT_EQ(a["density"], "0 {1.500000}");
    EXPECT_EQ(a["lengthType"], "0 {0}");
    EXPECT_EQ(a["words"], "addFloater addManyFloaters addGroupOfFloaters addGridOfFloaters");
    EXPECT_EQ(a["tail"], "1");
    EXPECT_EQ(a["head"], "1");
    EXPECT_NE(run.err.find("NUMBER of Traces :  4"), std::string::npos) << "seeds on every second row and column";
    // An index must be below the number of sigma levels, here 0 to 2. Layers 1 and 2 pass and 7 is
    // refused with this message, which is why the tree above lists only two layers while the run
    // still ends with 0.
    EXPECT_NE(run.err.find("CurrentLayer: index 7 is not below the model's 3 sigma levels"), std::string::npos);
    // The streaks run from blue tails to green heads and crawl on.
    const int green = countPixels(run, "arrows.png", greenish), blue = countPixels(run, "arrows.png", blueish);
    EXPECT_GT(green, 20);
    EXPECT_GT(blue, 20);
    // Compares only the number of green pixels, not their places: it relies on the crawl changing
    // how many are lit.
    EXPECT_NE(green, countPixels(run, "later.png", greenish)) << "four frames later the streaks have moved";
}

// A model whose northward velocities were never written (a _FillValue of
// NaN) shows its eastward arrows, and says once how many values are no
// numbers.
TEST(CurrentProgram, AModelWithVelocitiesThatAreNoNumbersShowsTheOthers)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    run.ownDisplay = true;
    // Head and tail are both red, so whole arrows count in the red pixel check at the end, not
    // just one end of each.
    makeScene(run, "nan", nanModel("<KY><Object type='Current' scale='800'><Layer headColor='1 0 0' tailColor='1 0 0'/>"
                                   "</Object></KY>"));
    run.write("kyronax/KyronaX.conf", helpers + R"(
whenReady {
    set w $toglPath(main)
    shootFromAbove $w 150 150 arrows.png
    ky exit
    $w idleCallBack
}
)");
    ASSERT_EQ(run.run({"nan.kyn"}), 0) << run.out << run.err;
    const std::string message = "Current: 34 of the 64 velocity values of nan.kyn are not numbers: they count as cells "
                                "without data";
    const std::size_t first = run.err.find(message);
    EXPECT_NE(first, std::string::npos) << run.err;
    // Searching on from one past the first match finds a repeat of the message. If there was no
    // first match, npos + 1 wraps to 0 and the whole text is searched again, finding nothing, so
    // only the check above fails.
    EXPECT_EQ(run.err.find(message, first + 1), std::string::npos) << run.err;
    EXPECT_GT(countPixels(run, "arrows.png", "$3 > 150 && $4 < 80 && $5 < 80"), 50);
}

// A model packed into shorts as CF writers pack them (the fixture in
// tests/data/netcdf): its arrows are as long as the unpacked velocities
// make them, and the cells its _FillValue and missing_value mark, or that
// were never written, show no arrow.
TEST(CurrentProgram, APackedModelShowsItsVelocitiesUnpackedAndItsFillsEmpty)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    run.ownDisplay = true;
    copyPackedModel(run);
    // The expected head follows from the unpacked velocity: 400 × (0.25, 0.1) = (100, 140) - (0,
    // 100). Velocities left packed, or unpacked with a wrong factor, would put the red end
    // elsewhere and near would miss it.
    run.write("kyronax/KyronaX.conf", helpers + R"(
whenReady {
    set w $toglPath(main)
    # The model's first step, at 2026-01-01 00:00:00.
    shootFromAbove $w 150 100 arrows.png 1767225600
    # Row 1, column 0 flows at (0.25, 0.1): 400 times that from (0, 100).
    lassign [at $w 0 100 0] tx ty
    lassign [at $w 100 140 0] hx hy
    puts "tail=[near arrows.png $tx $ty 255 0 0]"
    puts "head=[near arrows.png $hx $hy 255 0 0]"
    # Row 2, column 3 holds the fills of both grids.
    lassign [at $w 300 200 0] fx fy
    puts "filled=[near arrows.png $fx $fy 255 0 0]"
    ky exit
    $w idleCallBack
}
)");
    ASSERT_EQ(run.run({"packed.kyn"}), 0) << run.out << run.err;
    auto a = namedLines(run.out, '=');
    EXPECT_EQ(a["tail"], "1") << run.err;
    EXPECT_EQ(a["head"], "1") << "the arrow ends where the unpacked velocity takes it";
    // near also answers 0 for a point off the picture or a picture without arrows. The tail and
    // head checks on the same screenshot show that arrows were drawn, which gives this 0 its
    // meaning.
    EXPECT_EQ(a["filled"], "0") << "a filled cell draws no arrow";
    EXPECT_EQ(run.err.find("are not numbers"), std::string::npos) << run.err;
}

// The model's times count seconds since 2026-01-01 as their units say: on
// that new year the arrows show the first step, 1000 s later the second,
// and the clock stays within the model's time range.
TEST(CurrentProgram, TheModelTimesCountFromTheDateTheirUnitsName)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    run.ownDisplay = true;
    copyPackedModel(run);
    // heads tests both possible ends in each picture, so "1 0" means the first step and nothing of
    // the second. The ends (100, 140) and (120, 100) lie about 45 units apart, far enough for near
    // to tell them apart. The clock is read after the last picture, so it shows what the time 1000
    // was turned into.
    run.write("kyronax/KyronaX.conf", helpers + R"(
# Whether the arrow of row 1, column 0 ends where the first step's
# velocity (0.25, 0.1) takes it, and where the second's (0.3, 0) does:
# 400 times that from (0, 100).
proc heads {w name t} {
    shootFromAbove $w 150 100 $name $t
    lassign [at $w 100 140 0] ax ay
    lassign [at $w 120 100 0] bx by
    return "[near $name $ax $ay 255 0 0] [near $name $bx $by 255 0 0]"
}
whenReady {
    set w $toglPath(main)
    puts "newYear=[heads $w newyear.png 1767225600]"
    puts "later=[heads $w later.png 1767226600]"
    # Before the model's first time the clock comes round to its last.
    puts "before=[heads $w before.png 1000]"
    puts "clock=[kytime get]"
    ky exit
    $w idleCallBack
}
)");
    ASSERT_EQ(run.run({"packed.kyn"}), 0) << run.out << run.err;
    auto a = namedLines(run.out, '=');
    EXPECT_EQ(a["newYear"], "1 0") << "2026-01-01 00:00:00 shows the first step\n" << run.err;
    EXPECT_EQ(a["later"], "0 1") << "1000 s later the second";
    EXPECT_EQ(a["before"], "0 1");
    // The last step: 1767225600 + 1000. The comparison is of text, so the six decimals belong to
    // the expectation.
    EXPECT_EQ(a["clock"], "1767226600.000000");
}

// A model's times in the calendar of its time variable: day 59 of 2000 is
// March 1 without leap days, February 29 in the Gregorian calendar; the
// clock set before the model's first time comes round to its last. A
// calendar the program does not know leaves the model out, by name.
TEST(CurrentProgram, TheModelTimesFollowTheirCalendar)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    run.ownDisplay = true;
    // One calendar and the clock reading it must lead to. The model's last time is day 59, or 58.5
    // for 360_day, and the clock is set to 1000, long before 2000, so it comes round to that last
    // time.
    struct Case {
        // Written as the calendar attribute of the time variable; when empty, the attribute is
        // left out altogether.
        const char* calendar;
        // The text kytime get must print, or null when the model must be refused. Day 59 after
        // 946684800 (2000-01-01) is 946684800 + 59 × 86400 = 951782400. In 360_day, January has 30
        // days, so 58.5 is noon on February 29; with two model days sharing one real day, those 12
        // hours become 6, giving 951782400 + 21600 = 951804000.
        const char* clock;
    } const cases[] = {
        {"", "951782400.000000"},          // 2000-02-29
        {"gregorian", "951782400.000000"}, // the same
        {"noleap", "951868800.000000"},    // 2000-03-01
        {"360_day", "951804000.000000"},   // 2000-02-29 06:00 (February 29 and 30 share the 29th)
        {"none", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.calendar);
        std::string cdl = flatModel("<KY><Object type='Current'><Layer/></Object></KY>");
        const std::string declared = "  double time(time) ;\n";
        // The declaration must match flatModel's text to the letter, spaces and line end included.
        // If it is not found, replace throws std::out_of_range, so the test fails instead of
        // running an unchanged model.
        cdl.replace(cdl.find(declared), declared.size(),
                    declared + "    time:units = \"days since 2000-01-01\" ;\n" +
                        (*c.calendar ? std::string("    time:calendar = \"") + c.calendar + "\" ;\n" : ""));
        const std::string times = "time = 0, 1000 ;";
        // Making one side a std::string compares the characters; two const char pointers would
        // compare addresses.
        cdl.replace(cdl.find(times), times.size(), c.calendar == std::string("360_day") ? "time = 0, 58.5 ;"
                                                                                         : "time = 0, 59 ;");
        makeScene(run, "model", cdl);
        run.write("kyronax/KyronaX.conf", helpers + R"(
whenReady {
    kytime stop
    kytime set 1000
    idles $toglPath(main) 2
    puts "clock=[kytime get]"
    ky exit
    $toglPath(main) idleCallBack
}
)");
        // The run must end with 0 for the unknown calendar too: the model is left out, but the
        // program carries on.
        ASSERT_EQ(run.run({"model.kyn"}), 0) << run.out << run.err;
        if (c.clock) {
            EXPECT_EQ(namedLines(run.out, '=')["clock"], c.clock) << run.err;
        } else {
            EXPECT_NE(run.err.find("the calendar \"none\" is not one of"), std::string::npos) << run.err;
        }
    }
}

// Follows one running count of floaters through the release modes: one click releases 1, two
// clicks in the many mode make 3, the group adds 100 for 103 and the grid another 100 for 203.
// Clicks that must release nothing are made in between and leave the count as it was, so the order
// of the steps matters.
TEST(CurrentProgram, ClicksReleaseFloatersThatDriftAlongTheLayer)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    run.ownDisplay = true;
    makeScene(run, "flat", flatModel("<KY><Object type='Current'><Layer/></Object></KY>"));
    // click counts its calls and shifts x by 3 on the odd ones. The first floater comes from call
    // 1, which is why its pose is compared with x + 3. For the spread, the last hundred children
    // are taken as the grid just released, and their x values are sorted so that the last minus
    // the first is its width.
    run.write("kyronax/KyronaX.conf", helpers + R"(
# A press and release a second after the one before (sooner, at one place,
# they would make a double click), every other one three pixels to the
# right.
proc click {w x y button} {
    if {[incr ::clicks] % 2} { incr x 3 }
    set t [incr ::eventTime 1000]
    event generate $w <Motion> -x $x -y $y -time $t
    event generate $w <ButtonPress> -button $button -x $x -y $y -time $t
    event generate $w <ButtonRelease> -button $button -x $x -y $y -time [expr {$t + 50}]
    idles $w 1
}
proc count {layer} { llength [[tree] children obj$layer] }
whenReady {
    set w $toglPath(main)
    # The widgets would take presses of their own.
    ky widgets off
    kytime stop
    kytime set 0
    ky posable set Window.main xyz 150 150 0
    ky posable set Window.main s 0.0015
    idles $w 3
    set layer [lindex [ids [lindex [[tree] children {}] end]] 0]
    lassign [at $w 150 150 0] x y
    puts "arm=[answer {ky tellObject $layer addFloater}]"
    click $w $x $y 1
    set first [[tree] item [lindex [[tree] children obj$layer] 0] -text]
    puts "one=[count $layer] [string match Floater_* $first]"
    lassign [ky posable get Object.Current.Layer.$first xyz] px py pz
    lassign [at $w $px $py $pz] cx cy
    puts "pose=[expr {abs($cx - $x - 3) <= 1 && abs($cy - $y) <= 1}] $pz"
    click $w $x $y 1
    puts "disarmed=[count $layer]"
    ky tellObject $layer addFloater
    click $w $x $y 2
    click $w $x $y 3
    click $w $x $y 1
    puts "cancelled=[count $layer]"
    ky tellObject $layer addManyFloaters
    click $w $x $y 1
    click $w $x $y 1
    puts "many=[count $layer]"
    set t [incr ::eventTime 1000]
    event generate $w <ButtonPress> -button 3 -x $x -y $y -time $t
    event generate $w <ButtonRelease> -button 3 -x $x -y $y -time $t
    click $w $x $y 1
    puts "stopped=[count $layer]"
    ky tellObject $layer addGroupOfFloaters
    click $w $x $y 1
    puts "group=[count $layer]"
    ky tellObject $layer addGridOfFloaters
    click $w $x $y 1
    puts "grid=[count $layer]"
    event generate $w <ButtonPress> -button 3 -x $x -y $y -time [incr ::eventTime 1000]
    set xs {}
    foreach item [lrange [[tree] children obj$layer] end-99 end] {
        lappend xs [lindex [ky posable get Object.Current.Layer.[[tree] item $item -text] xyz] 0]
    }
    set xs [lsort -real $xs]
    puts "spread=[format %.2f [expr {[lindex $xs end] - [lindex $xs 0]}]]"
    puts "tail=[answer {ky tellObject Object.Current.Layer attribute value 9 40}] [ky tellObject Object.Current.Layer.$first attribute value 9]"
    ky exit
    $w idleCallBack
}
)");
    ASSERT_EQ(run.run({"flat.kyn"}), 0) << run.out << run.err;
    auto a = namedLines(run.out, '=');
    EXPECT_EQ(a["arm"], "0 {}");
    EXPECT_EQ(a["one"], "1 1") << "one floater, labelled Floater_<id>";
    EXPECT_EQ(a["pose"], "1 0.000000000000") << "released where the pointer meets the sea plane";
    EXPECT_EQ(a["disarmed"], "1");
    // The layer is armed again before these clicks. Button 2 comes first, then button 3 disarms,
    // so the button 1 click after them finds nothing to release.
    EXPECT_EQ(a["cancelled"], "1") << "button 2 releases nothing, a button-3 press cancels";
    EXPECT_EQ(a["many"], "3");
    EXPECT_EQ(a["stopped"], "3");
    EXPECT_EQ(a["group"], "103");
    EXPECT_EQ(a["grid"], "203");
    // 0.09 / 0.0015 = 60 world units; another view scale in the script changes this number.
    EXPECT_EQ(a["spread"], "60.00") << "the grid spans 0.09 over the view scale 0.0015";
    // The attribute is set on the layer but read from the first floater, which was released long
    // before, so the value must reach floaters that already exist.
    EXPECT_EQ(a["tail"], "0 {} 40") << "the layer's tail length reaches its floaters";
}

// The arrows and the floaters are drawn in colours that the material follows;
// the example harbour drawn after them keeps the colours of its own table.
TEST(CurrentProgram, ArrowsAndFloatersLeaveTheTerrainItsOwnColours)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    run.ownDisplay = true;
    copyExampleHarbour(run);
    // Four by four cells of 300 m over the harbour; the flow runs north-east.
    std::string u, v;
    // 2 times × 4 rows × 4 columns make 32 values for each component. Both steps are equal, so the
    // flow is the same at any time between them.
    for (int i = 0; i < 32; ++i) {
        u += std::string(i ? ", " : "") + "0.2";
        v += std::string(i ? ", " : "") + "0.3";
    }
    // At scale 300 each arrow spans 300 × (0.2, 0.3) = (60, 90), well inside a cell of 300. That
    // leaves open floor between the arrows for the colour probe.
    makeScene(run, "tide",
              "netcdf tide {\ndimensions: time = 2 ; row = 4 ; col = 4 ;\nvariables:\n  double time(time) ;\n"
              "  float u(time, row, col) ;\n    u:localz = 0. ;\n  float v(time, row, col) ;\n"
              ":localx = 452000. ; :localy = 5712000. ; :localz = 0. ; :cellsize = 300.f ;\n"
              ":kyx = \"<KY><Object type='Current' scale='300'><Layer headColor='1 0 0' tailColor='1 1 0'/>"
              "</Object></KY>\" ;\ndata:\n  time = 0, 1000 ;\n  u = " +
                  u + " ;\n  v = " + v + " ;\n}\n");
    // The harbour comes from the command line and is waited for, at most 100 rounds, so that
    // before.png shows it without a model; only then is tide.kyn loaded. floor probes 450 = 1.5
    // cells from the local origin, clear of the arrows, and the floater is released 300 further
    // along both axes. When the floor is not blue, floor returns the three channel values, which
    // then appear in the failure message.
    run.write("kyronax/KyronaX.conf", helpers + R"(
# The colour of the sea floor in the middle of the harbour, between the
# arrows: "blue" when blue outweighs red there.
proc floor {w name} {
    idles $w 6
    shot $w $name
    lassign [at $w 452450 5712450 -13] x y
    scan [pixel $name $x $y] #%2x%2x%2x r g b
    expr {$b > $r + 40 ? "blue" : "$r $g $b"}
}
whenReady {
    set w $toglPath(main)
    ky widgets off
    kytime stop
    kytime set 0
    for {set i 0} {$i < 100 && ![string match *harbour* [ky posable list Object]]} {incr i} { idles $w 1; after 50 }
    puts "before=[floor $w before.png]"
    ky loadobject tide.kyn
    puts "arrows=[floor $w arrows.png]"
    ky tellObject Current hide
    puts "hidden=[floor $w hidden.png]"
    ky tellObject Current show
    set layer [lindex [ids [lindex [[tree] children {}] end]] 0]
    ky tellObject $layer addFloater
    lassign [at $w 452750 5712750 0] x y
    event generate $w <Motion> -x $x -y $y -time 1000
    event generate $w <ButtonPress> -button 1 -x $x -y $y -time 1000
    event generate $w <ButtonRelease> -button 1 -x $x -y $y -time 1050
    puts "floaters=[llength [[tree] children obj$layer]]"
    puts "floater=[floor $w floater.png]"
    ky exit
    $w idleCallBack
}
)");
    ASSERT_EQ(run.run({"harbour.tarn"}, 90), 0) << run.out << run.err;
    auto a = namedLines(run.out, '=');
    EXPECT_EQ(a["before"], "blue");
    EXPECT_EQ(a["arrows"], "blue") << "red and yellow arrows over the harbour";
    // Hiding the model takes the arrows out of the picture but must not leave their colours behind
    // in the material the harbour is drawn with.
    EXPECT_EQ(a["hidden"], "blue") << "and once they are hidden";
    EXPECT_EQ(a["floaters"], "1");
    EXPECT_EQ(a["floater"], "blue") << "with a red and yellow floater";
}
} // namespace
