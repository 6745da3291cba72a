// The tool palette in the real program: the tools it announces, the ruler,
// the zoom window, recording and playback, all armed by their hotkeys.
#include "testsupport/ProgramRun.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

namespace {

// The scripts below share these procedures. armed looks for the tool's name in the listing of the
// input chain, so it answers 1 while the tool stands there; the prefix is needed because a named
// tool is filed under the palette's address. press sends a key down and up again. whiteNear crops
// a strip five pixels wide and one high, starting two to the left, so x = 100 covers 98 to 102,
// and searches its text form for #FFFFFF. at rounds a projected point, since event positions are
// whole pixels.
const std::string helpers = drivenProgramScript(200) + R"(
proc press {w keysym} {
    event generate $w <KeyPress> -keysym $keysym -x 5 -y 5
    event generate $w <KeyRelease> -keysym $keysym -x 5 -y 5
}
proc armed {name} {
    expr {[string first toolPallette.$name [ky tellObject .EventMediator.internal listOrder]] >= 0}
}
# Whether a pixel within two of (x, y) on the row is white.
proc whiteNear {name x y} {
    set row [exec convert [file join [pwd] $name] -crop 5x1+[expr {$x - 2}]+$y txt:-]
    expr {[string first #FFFFFF $row] >= 0}
}
# The window position of a world point, in whole pixels.
proc at {w x y z} {
    lassign [$w plotPoint world $x $y $z] px py
    return [list [expr {int(round($px))}] [expr {int(round($py))}]]
}
)";

// Follows the palette's announcements into the interface: the list kyTools shows the words that
// arrived, and the menu shows what was made of them. The script walks the menu by index and prints
// a separator as a dash and any other entry as label:accelerator.
TEST(ToolsProgram, StartUpListsTheToolsInTheirOrderInTheToolsMenu)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    run.write("kyronax/KyronaX.conf", helpers + R"(
whenReady {
    puts "announced=$kyTools"
    set m .menubar.tools
    set entries {}
    for {set i 0} {$i <= [$m index end]} {incr i} {
        if {[$m type $i] eq "separator"} {
            lappend entries -
        } else {
            lappend entries "[$m entrycget $i -label]:[$m entrycget $i -accelerator]"
        }
    }
    puts "menu=$entries"
    ky exit
    $toglPath(main) idleCallBack
}
)");
    ASSERT_EQ(run.run({}, 60), 0) << run.out << run.err;
    auto a = namedLines(run.out, '=');
    // The third element is empty because a null tool is announced without a name or key, and Tcl
    // braces Zoom Window for the space in it. The order is that of the addTool calls at
    // installation, not that of the key values, in which * would come first.
    EXPECT_EQ(a["announced"], "{Ruler r} {{Zoom Window} z} {} {Record *} {Playback >}");
    // The gap has become the separator between the two tools for the scene and the two for
    // sessions.
    EXPECT_EQ(a["menu"], "Ruler:r {Zoom Window:z} - Record:* Playback:>");
}

// Takes the ruler through three ways of leaving the chain: a press that finds the grid, a press in
// the corner that finds nothing, and Escape. The world point 530, 640, 0 is turned into a pixel
// first, so that the position the program reports for the post can be compared with the point the
// press was aimed at.
TEST(ToolsProgram, TheRulerMarksThePressedPointWithALabelledPost)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    run.ownDisplay = true;
    // The script loads g.tarn from its working directory, so the grid must be written before the
    // run.
    writeFlatGrid(run);
    run.write("kyronax/KyronaX.conf", helpers + R"(
whenReady {
    set w $toglPath(main)
    ky loadobject [file join [pwd] g.tarn]
    $w bgcolor #000040
    idles $w 6
    takeFocus $w
    lassign [at $w 530 640 0] x y
    press $w r
    puts "armed=[armed ruler]"
    # Buttons 2 and 3 leave the tool armed.
    event generate $w <ButtonPress> -button 2 -x $x -y $y -time 1000
    event generate $w <ButtonRelease> -button 2 -x $x -y $y -time 1100
    puts "afterButton2=[armed ruler]"
    # Far enough apart in time for Tk not to take them for a double click.
    event generate $w <ButtonPress> -button 1 -x $x -y $y -time 5000
    event generate $w <ButtonRelease> -button 1 -x $x -y $y -time 5100
    puts "disarmed=[expr {![armed ruler]}]"
    idles $w 6
    shot $w ruler.png
    puts "post=[whiteNear ruler.png $x [expr {$y - 40}]] [whiteNear ruler.png [expr {$x + 40}] [expr {$y - 40}]]"
    # Over nothing the press places no post but still disarms.
    press $w r
    event generate $w <ButtonPress> -button 1 -x 2 -y 2 -time 9000
    event generate $w <ButtonRelease> -button 1 -x 2 -y 2 -time 9100
    puts "nothing=[armed ruler]"
    # Escape disarms too.
    press $w r
    press $w Escape
    puts "escaped=[armed ruler]"
    ky exit
    $w idleCallBack
}
)");
    ASSERT_EQ(run.run({}, 60), 0) << run.out << run.err;
    auto a = namedLines(run.out, '=');
    EXPECT_EQ(a["armed"], "1");
    EXPECT_EQ(a["afterButton2"], "1");
    EXPECT_EQ(a["disarmed"], "1");
    // Here and for Escape the script prints the armed flag itself, so 0 means that the tool has
    // gone; disarmed above prints the negation.
    EXPECT_EQ(a["nothing"], "0");
    EXPECT_EQ(a["escaped"], "0");
    std::smatch m;
    // The position line is written by the program, not by the script; the three groups take x, y
    // and z whatever the padding between them.
    const std::regex line(R"(Position ruler  \(\s+(\S+),\s+(\S+),\s+(\S+)\))");
    ASSERT_TRUE(std::regex_search(run.out, m, line)) << run.out;
    // The press falls on a whole pixel, so the point found may lie a little off the one aimed at;
    // 1.5 units allow for that, while the flat grid's height is held to 0.1.
    EXPECT_NEAR(std::stod(m[1]), 530, 1.5);
    EXPECT_NEAR(std::stod(m[2]), 640, 1.5);
    EXPECT_NEAR(std::stod(m[3]), 0, 0.1);
    // The search starts one character past the first match, so it would find the line of a second
    // post, such as one placed by the press over nothing.
    EXPECT_EQ(run.out.find("Position ruler", m.position(0) + 1), std::string::npos) << "one post only";
    // The first flag looks 40 pixels above the pressed point, the second 40 pixels to the right of
    // that.
    EXPECT_EQ(a["post"], "1 0") << "the white post rises over the point, and nothing beside it";
}

// A post stands on the point the ruler was pressed on, which no scene file
// brings back (a post read from one has no point and shows nothing): a
// saved or built scene leaves it out and says so, and keeps the rest.
TEST(ToolsProgram, ASavedOrBuiltSceneLeavesOutTheRulerPostsAndSaysSo)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    writeFlatGrid(run);
    // Places one post on the grid and then writes the scene in two ways. savescene is given a file
    // name; buildscene writes into the channel outfile, which must be open before the call and is
    // closed after it so that the file is complete when the test reads it. Both outcomes are
    // printed as the code from catch followed by the message.
    run.write("kyronax/KyronaX.conf", helpers + R"(
whenReady {
    set w $toglPath(main)
    ky loadobject [file join [pwd] g.tarn]
    idles $w 6
    takeFocus $w
    lassign [at $w 530 640 0] x y
    press $w r
    event generate $w <ButtonPress> -button 1 -x $x -y $y -time 5000
    event generate $w <ButtonRelease> -button 1 -x $x -y $y -time 5100
    puts "objects=[llength [ky address list .Posable.Object]]"
    puts "save=[catch {ky savescene [file join [pwd] saved.kyx] {}} m] $m"
    set outfile [open built.kyx w]
    puts "build=[catch {ky buildscene {}} m] $m"
    close $outfile
    ky exit
    $w idleCallBack
}
)");
    ASSERT_EQ(run.run({}, 60), 0) << run.out << run.err;
    auto a = namedLines(run.out, '=');
    EXPECT_EQ(a["objects"], "3") << "the grid, the post and the 3-D cursor\n" << run.out;
    // The leading 1 is Tcl's error code: the save reports the left-out post as an error although
    // it writes the file, as the loop below shows. The pattern leaves the end of the post's name
    // open.
    EXPECT_TRUE(std::regex_search(a["save"], std::regex(R"(^1 .*lacks objects that cannot be written: ruler__\S+ \(RulerPost\): )")))
        << a["save"];
    // The build succeeds with an empty message, hence the space after the 0; its notice goes to
    // the error output instead.
    EXPECT_EQ(a["build"], "0 ");
    EXPECT_TRUE(std::regex_search(run.err, std::regex(R"(The scene being built lacks ruler__\S+ \(RulerPost\): )"))) << run.err;
    // Finding g.tarn shows that the scene was really written; without that, the absence of
    // RulerPost would prove nothing.
    for (const char* file : {"work/saved.kyx", "work/built.kyx"}) {
        const std::string scene = run.read(file);
        EXPECT_NE(scene.find("g.tarn"), std::string::npos) << file << "\n" << scene;
        EXPECT_EQ(scene.find("RulerPost"), std::string::npos) << file << "\n" << scene;
    }
}

// The widgets' cross lines pass over the middle of the view, drawn in front
// of the scene; a press on them stands the post on the scene beneath, not
// on the lines.
TEST(ToolsProgram, TheRulerOnTheWidgetsCrossLinesStandsOnTheSceneBeneath)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    run.ownDisplay = true;
    writeFlatGrid(run);
    // The view is centred on the world point 550, 650, 0, which puts that point in the middle of
    // the window, where the cross lines meet. The press goes 30 pixels to the right, still on the
    // horizontal line but away from the crossing. Before pressing, the script prints the colour of
    // that pixel and whether the world point projects within two pixels of the middle, so a wrong
    // set-up can be told from a wrongly placed post.
    run.write("kyronax/KyronaX.conf", helpers + R"(
whenReady {
    set w $toglPath(main)
    ky loadobject [file join [pwd] g.tarn]
    $w bgcolor #000040
    ky posable set Window.main xyz 550 650 0
    idles $w 6
    takeFocus $w
    set x [expr {[winfo width $w] / 2}]
    set y [expr {[winfo height $w] / 2}]
    shot $w lines.png
    puts "line=[pixel lines.png [expr {$x + 30}] $y]"
    lassign [$w plotPoint world 550 650 0] px py
    puts "grid=[expr {abs($px - $x) < 2 && abs($py - $y) < 2}]"
    press $w r
    event generate $w <ButtonPress> -button 1 -x [expr {$x + 30}] -y $y -time 5000
    event generate $w <ButtonRelease> -button 1 -x [expr {$x + 30}] -y $y -time 5100
    puts "disarmed=[expr {![armed ruler]}]"
    ky exit
    $w idleCallBack
}
)");
    ASSERT_EQ(run.run({}, 60), 0) << run.out << run.err;
    auto a = namedLines(run.out, '=');
    EXPECT_EQ(a["grid"], "1") << run.out;
    EXPECT_EQ(a["line"], "#C8C8C8") << "the press lands on the grey cross line";
    EXPECT_EQ(a["disarmed"], "1");
    std::smatch m;
    const std::regex line(R"(Position ruler  \(\s+(\S+),\s+(\S+),\s+(\S+)\))");
    ASSERT_TRUE(std::regex_search(run.out, m, line)) << run.out;
    // x is not checked, because how far 30 pixels reach in the world depends on the view's scale;
    // the middle row keeps y at 650.
    EXPECT_NEAR(std::stod(m[2]), 650, 1.5) << run.out;
    EXPECT_NEAR(std::stod(m[3]), 0, 0.1) << "the post stands on the grid\n" << run.out;
}

// Clicks twice with the tool armed, first over nothing and then on the grid, and finds the new
// sub-window by comparing the names in toglPath with those noted before the first click. The 400
// ms wait sets the two clicks apart in time. The pose of the sub-window is then read under its own
// name and compared with the clicked point and with the main view's scale.
TEST(ToolsProgram, TheZoomWindowOpensASubWindowOnTheClickedPoint)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    run.ownDisplay = true;
    writeFlatGrid(run);
    run.write("kyronax/KyronaX.conf", helpers + R"(
whenReady {
    # The widgets would take the presses (and cover pixels) this test counts.
    ky widgets off
    set w $toglPath(main)
    ky loadobject [file join [pwd] g.tarn]
    idles $w 6
    takeFocus $w
    set before [array names toglPath]
    # A click over nothing disarms the tool and opens nothing.
    press $w z
    event generate $w <ButtonPress> -button 1 -x 2 -y 2
    event generate $w <ButtonRelease> -button 1 -x 2 -y 2
    puts "nothing=[armed zoomportCreator] [llength [array names toglPath]]/[llength $before]"
    after 400
    lassign [at $w 560 650 0] x y
    press $w z
    puts "armed=[armed zoomportCreator]"
    event generate $w <ButtonPress> -button 1 -x $x -y $y
    event generate $w <ButtonRelease> -button 1 -x $x -y $y
    update
    puts "disarmed=[expr {![armed zoomportCreator]}]"
    set made {}
    foreach name [array names toglPath] {
        if {[lsearch $before $name] < 0} { lappend made $name }
    }
    puts "made=[llength $made]"
    set sub [lindex $made 0]
    lassign [ky posable get Window.$sub xyz] sx sy
    puts "centre=[expr {abs($sx - 560) < 1.5 && abs($sy - 650) < 1.5}]"
    puts "closer=[expr {[ky posable get Window.$sub s] > [ky posable get Window.main s]}]"
    ky exit
    $w idleCallBack
}
)");
    ASSERT_EQ(run.run({}, 60), 0) << run.out << run.err;
    auto a = namedLines(run.out, '=');
    // Only the armed flag is compared here. A window opened by the first click would show in made
    // below, which counts all names added since before that click.
    EXPECT_EQ(a["nothing"].substr(0, 1), "0");
    EXPECT_EQ(a["armed"], "1");
    EXPECT_EQ(a["disarmed"], "1");
    EXPECT_EQ(a["made"], "1") << run.out << run.err;
    EXPECT_EQ(a["centre"], "1");
    EXPECT_EQ(a["closer"], "1");
}

// The zoom window shows the clicked point of the example harbour closer than
// the main view does: a stretch of the sea floor there spans at least twice
// as many pixels in the inset, small as the inset is, as in the main view.
TEST(ToolsProgram, TheZoomWindowShowsTheClickedPointCloserThanTheMainView)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    run.ownDisplay = true;
    copyExampleHarbour(run);
    // span asks a view where three world points fall: the given one, one 20 to the east and one 20
    // to the north. hypot turns the offsets into lengths in pixels, so the heading of the view
    // does not matter. The clicked point is read from the main view before the tool is armed, and
    // both views are measured at that same point. Unlike in the test above, made collects widget
    // paths rather than names, because plotPoint is called on them.
    run.write("kyronax/KyronaX.conf", helpers + R"(
# The pixels that 20 m of the floor at the world point span in a view, east
# and north.
proc span {w point} {
    lassign $point x y z
    lassign [$w plotPoint world $x $y $z] x0 y0
    lassign [$w plotPoint world [expr {$x + 20}] $y $z] xe ye
    lassign [$w plotPoint world $x [expr {$y + 20}] $z] xn yn
    return [list [expr {hypot($xe - $x0, $ye - $y0)}] [expr {hypot($xn - $x0, $yn - $y0)}]]
}
whenReady {
    ky widgets off
    set w $toglPath(main)
    # The harbour named on the command line loads in an idle cycle of its
    # own, later on a busy machine.
    for {set i 0} {$i < 100 && ![string match *harbour* [ky posable list Object]]} {incr i} { idles $w 1; after 50 }
    idles $w 6
    takeFocus $w
    set before [array names toglPath]
    # Off the middle of the harbour, south-west of the view's centre.
    lassign [ky posable get Window.main xyz] cx cy cz
    lassign [at $w [expr {$cx - 300}] [expr {$cy - 250}] $cz] x y
    # The point is read from the depth of the picture. The refinement clears
    # the depth of all of it as it starts and draws the terrain back a few
    # rows each idle cycle; with the idle loop stopped, the counted cycles
    # above may have left it with the floor under the pixel not yet drawn
    # again. A fresh frame has all of the floor.
    $w render
    set point [$w plotPoint screen $x $y -1]
    puts "point=[llength $point]"
    if {[llength $point] != 3} { ky exit; $w idleCallBack }
    press $w z
    puts "armed=[armed zoomportCreator]"
    event generate $w <ButtonPress> -button 1 -x $x -y $y
    event generate $w <ButtonRelease> -button 1 -x $x -y $y
    update
    set made {}
    foreach name [array names toglPath] {
        if {[lsearch $before $name] < 0} { lappend made $toglPath($name) }
    }
    puts "made=[llength $made]"
    set sub [lindex $made 0]
    if {$sub eq ""} { ky exit; $w idleCallBack }
    idles $sub 6
    idles $w 6
    puts "sizes=[winfo width $sub] [winfo height $sub] [winfo width $w] [winfo height $w]"
    lassign [span $w $point] mainEast mainNorth
    lassign [span $sub $point] subEast subNorth
    puts "main=$mainEast $mainNorth"
    puts "inset=$subEast $subNorth"
    puts "closer=[expr {$subEast >= 2 * $mainEast && $subNorth >= 2 * $mainNorth}]"
    ky exit
    $w idleCallBack
}
)");
    ASSERT_EQ(run.run({"harbour.tarn"}, 60), 0) << run.out << run.err;
    auto a = namedLines(run.out, '=');
    // Three coordinates mean that a surface was found under the pixel; otherwise the script asks
    // the program to exit before arming the tool.
    EXPECT_EQ(a["point"], "3") << run.out << run.err;
    EXPECT_EQ(a["armed"], "1");
    ASSERT_EQ(a["made"], "1") << run.out << run.err;
    // If 20 units span 30 pixels in the main view, the inset must show them over at least 60, both
    // east and north. The message adds the measured lengths, since the flag alone does not tell
    // how far off a failure was.
    EXPECT_EQ(a["closer"], "1") << "main view " << a["main"] << ", inset " << a["inset"] << " pixels; "
                                << a["sizes"] << "\n"
                                << run.out << run.err;
}

TEST(ToolsProgram, RecordingAndPlaybackRunThroughTheirHotkeys)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    // Runs through a refused playback, a recording with a pause, its playback and a recording that
    // cannot start. The moves make the pause visible: x is set while recording, y while paused and
    // z after resuming. The recording is copied to demo.tcl, the file the playback tool opens, and
    // the pose is reset before '>' is pressed, so the values read afterwards must come from the
    // session.
    run.write("kyronax/KyronaX.conf", helpers + R"(
proc answer {script} {
    set code [catch {uplevel #0 $script} result]
    return "$code {$result}"
}
whenReady {
    set w $toglPath(main)
    takeFocus $w
    # No session to play: the key answers the message and arms nothing.
    puts "missing=[answer [list $w keyboard 5 5 0 > 0 62]] [armed playback] $recordingState"
    # The interface shows the refusal in its error window.
    catch {.bgerror.text delete 1.0 end}
    press $w greater
    update
    puts "shown=[winfo ismapped .bgerror] [string trim [.bgerror.text get 1.0 end]]"
    # The error window may have taken the keyboard from the view.
    wm withdraw .bgerror
    takeFocus $w
    press $w asterisk
    puts "recording=$recordingState [armed recorder] [file exists test.tcl]"
    ky posable set Window.main x 3
    press $w space
    puts "paused=$recordingState"
    ky posable set Window.main y 4
    press $w space
    puts "resumed=$recordingState"
    ky posable set Window.main z 7
    # While recording, playback refuses to be armed and '*' still stops.
    press $w greater
    puts "noPlayback=[armed playback]"
    press $w asterisk
    puts "stopped=$recordingState [armed recorder]"
    set f [open test.tcl]; set text [read $f]; close $f
    puts "x=[string match {*ky posable set Window.main x 3.000000*} $text]"
    puts "y=[string match {*Window.main y 4*} $text]"
    puts "z=[string match {*ky posable set Window.main z 7.000000*} $text]"
    file copy test.tcl demo.tcl
    ky posable set Window.main xyz 0 0 1
    # '>' arms the tool; the next event plays the session to its end.
    event generate $w <KeyPress> -keysym greater -x 5 -y 5
    puts "selected=[armed playback]"
    event generate $w <KeyRelease> -keysym greater -x 5 -y 5
    update
    puts "played=[format %.1f [ky posable get Window.main x]] [format %.1f [ky posable get Window.main z]] $recordingState [armed playback]"
    # A session file that cannot be written: the recording tool says why.
    file delete test.tcl
    file mkdir test.tcl
    .bgerror.text delete 1.0 end
    takeFocus $w
    press $w asterisk
    # The error window is filled when the interface next idles.
    set deadline [expr {[clock milliseconds] + 5000}]
    while {[string trim [.bgerror.text get 1.0 end]] eq "" && [clock milliseconds] < $deadline} { after 20; update }
    puts "unwritable=$recordingState [armed recorder] [string trim [.bgerror.text get 1.0 end]]"
    ky exit
    $w idleCallBack
}
)");
    ASSERT_EQ(run.run({}, 60), 0) << run.out << run.err;
    auto a = namedLines(run.out, '=');
    // The message says that the file is not there.
    EXPECT_EQ(a["missing"], "0 {Error opening demo.tcl. No such file or directory.} 0 0");
    // The error window is emptied before the key press, so the text found in it belongs to that
    // press.
    EXPECT_EQ(a["shown"], "1 Error opening demo.tcl. No such file or directory.");
    EXPECT_NE(run.err.find("Error opening demo.tcl. No such file or directory."), std::string::npos) << run.err;
    // The values are the recording state, the armed flag and whether test.tcl exists, which it
    // already does while the recording runs.
    EXPECT_EQ(a["recording"], "1 1 1");
    // The state reads 5 while paused, 1 while recording and 0 when neither is going on.
    EXPECT_EQ(a["paused"], "5");
    EXPECT_EQ(a["resumed"], "1");
    // The refused key leaves the recording tool in the chain, so the next '*' still reaches it and
    // stops the recording.
    EXPECT_EQ(a["noPlayback"], "0");
    EXPECT_EQ(a["stopped"], "0 0");
    // The session holds the values with six decimals. The pattern for y below is open after the 4,
    // so it would match with or without decimals.
    EXPECT_EQ(a["x"], "1");
    EXPECT_EQ(a["y"], "0") << "nothing is written while paused";
    EXPECT_EQ(a["z"], "1");
    // This is read between the key going down and going up, because the next event already plays
    // the session and ends the tool.
    EXPECT_EQ(a["selected"], "1");
    // x and z were 0 and 1 before the playback and come back as recorded; the zeros say that no
    // recording runs and that the tool has left the chain.
    EXPECT_EQ(a["played"], "3.0 7.0 0 0");
    // A directory named test.tcl stands where the file should go, so it cannot be opened for
    // writing and the tool is not armed.
    EXPECT_EQ(a["unwritable"], "0 0 Can't record the session into test.tcl: Is a directory.");
}

// A break reaches every armed tool, not only the newest: the one a script
// triggers, the one a playback started from the window's recorder words
// triggers and the one the playback tool triggers when its session starts.
// The recording tool gives way and the recording goes on.
TEST(ToolsProgram, ABreakDisarmsEveryArmedTool)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    // tools prints its flags in the order ruler, zoomportCreator, recorder, playback, and the
    // recording state follows them. demo.tcl is written by hand with a single move, so x = 2 shows
    // that a playback took place. After the first break the recording is stopped by command, since
    // the recording tool no longer stands in the chain to take its key.
    run.write("kyronax/KyronaX.conf", helpers + R"(
proc tools {} {
    set armed {}
    foreach name {ruler zoomportCreator recorder playback} { lappend armed [armed $name] }
    return $armed
}
whenReady {
    set w $toglPath(main)
    set f [open demo.tcl w]; puts $f "#:0 \[SESSION BEGUN\]"; puts $f "ky posable set Window.main x 2"; close $f
    takeFocus $w
    press $w asterisk
    press $w r
    press $w z
    puts "before=[tools] $recordingState"
    ky tellObject .EventMediator.internal trigger break
    puts "triggered=[tools] $recordingState"
    $w recorder stop
    press $w r
    press $w z
    $w recorder play demo.tcl
    puts "recorder=[tools] $recordingState [format %.1f [ky posable get Window.main x]]"
    ky posable set Window.main x 0
    press $w z
    press $w r
    press $w greater
    update
    puts "playback=[tools] $recordingState [format %.1f [ky posable get Window.main x]]"
    ky exit
    $w idleCallBack
}
)");
    ASSERT_EQ(run.run({}, 60), 0) << run.out << run.err;
    auto a = namedLines(run.out, '=');
    // Three tools stand armed at once, because an armed tool passes on the hotkeys of the others
    // and they still reach the palette.
    EXPECT_EQ(a["before"], "1 1 1 0 1") << run.out << run.err;
    EXPECT_EQ(a["triggered"], "0 0 0 0 1");
    // x is read straight after the command with no update between, so the session has been played
    // by the time the command returns.
    EXPECT_EQ(a["recorder"], "0 0 0 0 0 2.0");
    // x was set back to 0 after the first playback, so 2.0 proves that a second one ran.
    EXPECT_EQ(a["playback"], "0 0 0 0 0 2.0");
}

// A recording stopped by the Session menu or by "recorder stop" leaves the
// tool armed; the next '*' starts recording again at once, and the one after
// stops it and disarms the tool.
TEST(ToolsProgram, AfterARecordingStoppedElsewhereOneStarRecordsAgain)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    // Four readings are taken for each way of stopping, as recording state and armed flag: after
    // the first '*', after the stop from elsewhere, after the second '*' and after the third. A
    // round ends with no recording and the tool disarmed, so the second way begins as the first
    // did. The stop scripts run at the global level, where the script's own w need not be known.
    run.write("kyronax/KyronaX.conf", helpers + R"(
whenReady {
    set w $toglPath(main)
    set stops {
        menu    {.menubar.session invoke Stop}
        command {$::mainWindow recorder stop}
    }
    foreach {name stop} $stops {
        takeFocus $w
        press $w asterisk
        set started "$recordingState [armed recorder]"
        uplevel #0 $stop
        set stopped "$recordingState [armed recorder]"
        press $w asterisk
        set again "$recordingState [armed recorder]"
        press $w asterisk
        puts "$name=$started|$stopped|$again|$recordingState [armed recorder]"
    }
    ky exit
    $w idleCallBack
}
)");
    ASSERT_EQ(run.run({}, 60), 0) << run.out << run.err;
    auto a = namedLines(run.out, '=');
    // The second pair, 0 1, is the case under test: the recording has ended but the tool still
    // stands in the chain. It therefore receives the next '*' itself and must answer with a new
    // recording, 1 1, instead of disarming.
    for (const char* stop : {"menu", "command"})
        EXPECT_EQ(a[stop], "1 1|0 1|1 1|0 0") << stop << "\n" << run.out << run.err;
}

} // namespace
