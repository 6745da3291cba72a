// Records sessions with the real program and plays session scripts back
// through the main view's recorder subcommands.
#include "testsupport/ProgramRun.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

// Tcl shared by the tests below. answer runs a script at global level and returns "code {result}",
// so a plain success reads "0 {}". watchHooks replaces the procedures that the recorder calls with
// ones that log their names in order, and updatePlaybackTime also logs its time. It collects
// background errors too, and empties both lists, so a script must call it before the actions it
// wants to observe.
const std::string readyHelper = whenReadyScript(200) + R"(
set ioPort 0
proc answer {script} {
    set code [catch {uplevel #0 $script} result]
    return "$code {$result}"
}
# The recorder's calls of the interface, in order.
proc hook {name args} { lappend ::hooks [concat $name $args] }
proc watchHooks {} {
    foreach name {beginRecord endRecord beginPlayback endPlayback} {
        proc $name {} "hook $name"
    }
    proc updatePlaybackTime {t} { hook updatePlaybackTime $t }
    proc bgerror {message} { lappend ::errors $message }
    set ::hooks {}
    set ::errors {}
}
)";

std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    // Line feeds are dropped but carriage returns are kept. A last line without a line end still
    // counts, and an empty text gives no lines at all.
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}

bool contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// Each line appears in what the run wrote on standard output.
void expectLines(const ProgramRun& run, const std::vector<std::string>& lines)
{
    // Not fatal, so one run shows every missing line. The expected texts end in a line feed, which
    // pins the end of the answer; the beginning is not pinned to the start of a line.
    for (const std::string& line : lines)
        EXPECT_TRUE(contains(run.out, line)) << line << "\n"
                                             << run.out << run.err;
}

// The script drives the recorder through its states, printing recordingState after each step: 1
// while recording, 5 while paused and 0 when stopped. The checks then go through the written file
// line by line, so the order of the commands in the script is also the order of the expected
// lines.
TEST(SessionProgram, RecordingWritesStampsBookmarksAndOneCompleteCommandALine)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    run.write("kyronax/KyronaX.conf", readyHelper + R"(
whenReady {
    watchHooks
    set w $toglPath(main)
    set f [file join [pwd] session.tcl]
    puts "idle=[answer [list $w recorder stop]] [answer [list $w recordCommand x]] [answer [list $w recorder time]]"
    puts "idlePause=[answer [list $w recorder pause]]"
    puts "record=[answer [list $w recorder record $f]] state=$recordingState"
    foreach level {0 1 1 0 1} { $w recordBookmark /harbour/pier $level }
    $w recordBookmark {} 2
    $w recordBookmark deep 12
    $w recordBookmark shallow 0
    $w recordBookmark again 1
    $w recordTimestamp
    $w recordTimestamp {}
    $w recordTimestamp {a note}
    $w recordCommand {puts recorded}
    # Widget commands are recorded as lists: a word with a line end stays
    # on its line; middle-button mouse commands and record words are not.
    $w bgcolor "#102030\nsecond \{ line"
    $w mouse 10 12 0 2 0
    $w mouse 11 13 0 1 0
    $w mouse 11 13 256 1 1
    $w getHeightExaggeration
    puts "pause=[answer [list $w recorder pause]] state=$recordingState"
    catch {$w recordCommand {puts lost}}
    after 300
    puts "resume=[answer [list $w recorder record]] state=$recordingState"
    puts "stop=[answer [list $w recorder stop]] state=$recordingState"
    puts "again=[answer [list $w recorder stop]]"
    set in [open $f]
    set incomplete 0
    foreach line [split [string trimright [read $in] \n] \n] {
        if {![info complete $line]} { incr incomplete }
    }
    close $in
    puts "incomplete=$incomplete"
    puts "hooks=$::hooks"
    # A recording stopped while paused ends without its last stamp.
    $w recorder record [file join [pwd] paused.tcl]
    $w recorder pause
    $w recorder stop
    puts "hooks2=$::hooks"
    puts "unwritable=[answer [list $w recorder record /nonexistent/dir/s.tcl]] state=$recordingState"
    ky exit
}
)");
    ASSERT_EQ(run.run({}, 60), 0) << run.out << run.err;
    expectLines(run, {"idle=1 {recorder stop: nothing is being recorded or played.} 1 {} 0 {-1.000000}\n",
                      "idlePause=1 {recorder pause: nothing is being recorded.}\n", "record=0 {} state=1\n", "pause=0 {} state=5\n", "resume=0 {} state=1\n", "stop=0 {} state=0\n", "again=1 {recorder stop: nothing is being recorded or played.}\n", "incomplete=0\n", "hooks=beginRecord endRecord\n", "hooks2=beginRecord endRecord beginRecord endRecord\n",
                      "unwritable=1 {Can't record the session into /nonexistent/dir/s.tcl: No such file or directory.} state=0\n"});

    std::vector<std::string> lines = linesOf(run.read("work/session.tcl"));
    ASSERT_GE(lines.size(), 18u) << run.read("work/session.tcl");
    // Compared as a whole, as playback accepts only files that begin with this stamp.
    EXPECT_EQ(lines.front(), "#:0 [SESSION BEGUN]");
    // A bookmark counts up at its level and drops the deeper ones: levels 0 1 1 0 1 give 1, 1.1,
    // 1.2, 2 and 2.1. An empty path leaves out the brackets. Level 12 is cut to ten numbers, with
    // zeros for the levels skipped, and the next bookmark at level 0 goes on with 3.
    const char* const bookmarks[] = {"!{1} [/harbour/pier]", "!{1.1} [/harbour/pier]", "!{1.2} [/harbour/pier]",
                                     "!{2} [/harbour/pier]", "!{2.1} [/harbour/pier]", "!{2.1.1}",
                                     "!{2.1.1.0.0.0.0.0.0.1} [deep]", "!{3} [shallow]", "!{3.1} [again]"};
    // The nine bookmarks follow directly after the opening stamp, hence the offset of one.
    for (size_t i = 0; i < 9; ++i) {
        const std::string& line = lines[1 + i];
        EXPECT_EQ(line.compare(0, 2, "#:"), 0) << line;
        EXPECT_TRUE(contains(line, std::string(" ") + bookmarks[i]) && line.size() > 2) << line;
        // The line must end with the bookmark, so that nothing can follow the number when there is
        // no path.
        EXPECT_EQ(line.substr(line.size() - std::string(bookmarks[i]).size()), bookmarks[i]) << line;
    }
    // A stamp without a message ends after its time, one with an empty
    // message in an empty pair of brackets.
    EXPECT_EQ(lines[10].find(' '), std::string::npos) << lines[10];
    EXPECT_EQ(lines[11].substr(lines[11].size() - 3), " []") << lines[11];
    EXPECT_EQ(lines[12].substr(lines[12].size() - 9), " [a note]") << lines[12];
    // A command given to recordCommand is written exactly as it came, without the widget's name in
    // front.
    EXPECT_EQ(lines[13], "puts recorded");
    // Tcl's list quoting keeps this on one line: the line end becomes a backslash and an n, and
    // blanks and the brace are escaped. Played back, the word is the same again.
    EXPECT_EQ(lines[14], ".pane.view.main bgcolor #102030\\nsecond\\ \\{\\ line");
    // Follows directly on bgcolor, so the command for button 2 that the script sent in between has
    // left no line.
    EXPECT_EQ(lines[15], ".pane.view.main mouse 11 13 0 1 0");
    EXPECT_EQ(lines[16], ".pane.view.main mouse 11 13 256 1 1");
    // The pause stamp carries the time at which the pause began and its
    // length.
    ASSERT_TRUE(contains(lines[17], " [SESSION PAUSED:0.")) << lines[17];
    // The search starts at position 3 to pass the colon of the leading "#:" and finds the one
    // after PAUSED. stod reads the number and stops at the bracket behind it.
    double pause = std::stod(lines[17].substr(lines[17].find(':', 3) + 1));
    // The script waits 300 milliseconds while paused; a little less is accepted for the rounding
    // of the two clocks.
    EXPECT_GE(pause, 0.29);
    EXPECT_LT(pause, 5.0);
    EXPECT_TRUE(contains(lines.back(), " [SESSION ENDED]")) << lines.back();
    // One opening stamp, nine bookmarks, three time stamps, four commands, the pause and the
    // closing stamp make 19, so no unexpected line has slipped in anywhere.
    EXPECT_EQ(lines.size(), 19u) << run.read("work/session.tcl");
    // This command was given during the pause, when nothing may be written.
    EXPECT_FALSE(contains(run.read("work/session.tcl"), "lost"));
    EXPECT_FALSE(contains(run.read("work/session.tcl"), "getHeightExaggeration"));

    std::vector<std::string> paused = linesOf(run.read("work/paused.tcl"));
    // The pause stamp holds the length of the pause and so is only written on resuming. A
    // recording stopped while paused therefore has neither that stamp nor a closing one.
    ASSERT_EQ(paused.size(), 1u);
    EXPECT_EQ(paused[0], "#:0 [SESSION BEGUN]");
}

TEST(SessionProgram, PlaybackIsPacedGoesOnAfterAFailingLineAndCanBePausedAndStopped)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    // The opening stamp ends in a carriage return and a line feed, and must be recognised all the
    // same.
    std::string script = "#:0 [SESSION BEGUN]\r\n";
    // Forty stamps from 0.5 to 39.5, each followed by a command that leaves its number, so that
    // both the count and the order of the executed lines can be checked.
    for (int i = 0; i < 40; ++i)
        script += "#:" + std::to_string(i) + ".5\nlappend ::ran " + std::to_string(i) + "\n";
    // The failing line must not end the playback. The procedure spans three lines and can only run
    // once they are put together. The stamp at 1234567.8 seconds would hold the playback up for
    // two weeks if stamps were waited for, and the one without a number must be passed over.
    script += "error {boom on purpose}\n"
              "lappend ::ran after\n"
              "# a comment paces too\n"
              "#:1234567.8 !{1.2} [a/b]\n"
              "proc spread {} {\n    lappend ::ran spread\n}\n"
              "spread\n"
              "lappend ::states $::recordingState\n"
              "#:oops\n"
              "#:2000 [SESSION ENDED]\n";
    run.write("work/demo.tcl", script);
    const std::string begun = "#:0 [SESSION BEGUN]\n";
    // The session stops its own playback from one of its lines, so the line after it must not run.
    run.write("work/stops.tcl", begun + "lappend ::ran one\n#:1\n$::mainWindow recorder stop\nlappend ::ran two\n");
    // State 6 pauses the playback and the timer sets it back to 2, playing, after 400
    // milliseconds. The timer can only fire if events are handled during the pause. Both commands
    // share a line because the timer must be set before the pause takes hold.
    run.write("work/pauses.tcl", begun + "set ::recordingState 6; after 400 {set ::recordingState 2}\n#:1\nlappend ::ran resumed\n");
    // The brace is never closed, so the command is still incomplete at the end of the file and
    // must not run.
    run.write("work/open.tcl", begun + "lappend ::ran {first line\n");
    run.write("kyronax/KyronaX.conf", readyHelper + R"(
whenReady {
    watchHooks
    set w $toglPath(main)
    set ::ran {}
    set ::states {}
    set t0 [clock milliseconds]
    puts "play=[answer [list $w recorder play [file join [pwd] demo.tcl]]]"
    set elapsed [expr {[clock milliseconds] - $t0}]
    puts "paced=[expr {$elapsed >= 1000 ? "yes" : "no $elapsed"}]"
    puts "state=$recordingState ran=[llength $::ran] [lindex $::ran 0] [lindex $::ran 39] [lrange $::ran 40 end]"
    puts "states=$::states"
    puts "errors=$::errors"
    set times {}
    foreach call $::hooks {
        if {[lindex $call 0] eq "updatePlaybackTime"} { lappend times [lindex $call 1] }
    }
    puts "times=[llength $times] [lrange $times 0 2] [lrange $times end-1 end]"
    puts "ends=[lindex $::hooks 0] [lindex $::hooks end]"

    set ::ran {}
    $w recorder play [file join [pwd] stops.tcl]
    puts "stopped=$::ran state=$recordingState"

    set ::ran {}
    set t0 [clock milliseconds]
    $w recorder play [file join [pwd] pauses.tcl]
    set elapsed [expr {[clock milliseconds] - $t0}]
    puts "paused=$::ran [expr {$elapsed >= 400 ? "long" : "short $elapsed"}] state=$recordingState"

    set ::ran {}
    set ::errors {}
    $w recorder play [file join [pwd] open.tcl]
    puts "unfinished=[llength $::ran] state=$recordingState"

    set ::hooks {}
    puts "nothing=[answer [list $w recorder play]] $::hooks state=$recordingState"
    puts "missing=[answer [list $w recorder play [file join [pwd] missing.tcl]]]"
    ky exit
}
)");
    ASSERT_EQ(run.run({}, 60), 0) << run.out << run.err;
    // The list of 42 is the forty numbers, after and spread. The 43 times are those of the opening
    // stamp, the forty stamps, the bookmark and the closing stamp. The failing line turns up as a
    // background error while play itself answers 0. Played without a file name, the recorder still
    // calls the two hooks, begin and end, and returns to state 0.
    expectLines(run, {"play=0 {}\n", "paced=yes\n", "state=0 ran=42 0 39 after spread\n", "states=2\n", "errors={boom on purpose}\n",
                      // Stamps give the interface their times to six significant
                      // digits; one without a number gives none.
                      "times=43 0 0.5 1.5 1.23457e+06 2000\n", "ends=beginPlayback endPlayback\n", "stopped=one state=0\n", "paused=resumed long state=0\n", "unfinished=0 state=0\n", "nothing=0 {} beginPlayback endPlayback state=0\n", "missing=1 {Error opening " + run.path("work/missing.tcl") + ". No such file or directory.}\n"});
    EXPECT_TRUE(contains(run.err, "Incomplete command at the end of the session")) << run.err;
}

// Only a session recording plays back: a file whose first line is not the
// stamp a recording begins with (a scene file, a script, a text, an empty
// file) is refused with a message naming it, and none of its lines runs,
// whichever way the playback is asked for.
TEST(SessionProgram, AFileThatIsNotARecordedSessionIsRefusedAndNothingOfItRuns)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    // Each file that holds Tcl would set ::ran, so a single executed line would show in the
    // printed value. In late.tcl the right stamp stands on the second line, which is not enough.
    run.write("work/script.tcl", "set ::ran script\n#:1\nset ::ran script2\n");
    run.write("work/scene.kyx", "<?xml version=\"1.0\"?>\n<KY>\n</KY>\n");
    run.write("work/late.tcl", "set ::ran late\n#:0 [SESSION BEGUN]\nset ::ran late2\n");
    run.write("work/comment.tcl", "# set ::ran comment\nset ::ran comment2\n");
    run.write("work/empty.tcl", "");
    // The counterpart to the refused files: line ends with a carriage return do not make a
    // recording unacceptable.
    run.write("work/crlf.tcl", "#:0 [SESSION BEGUN]\r\nset ::ran crlf\r\n#:0.5 [SESSION ENDED]\r\n");
    run.write("work/demo.tcl", "set ::ran demo\n");
    // bgerror is needed for the last part: a playback started by a key has no caller that could
    // catch the error, so the message arrives as a background error.
    run.write("kyronax/KyronaX.conf", readyHelper + R"(
proc bgerror {message} { lappend ::errors $message }
whenReady {
    watchHooks
    set w $toglPath(main)
    foreach name {script.tcl scene.kyx late.tcl comment.tcl empty.tcl} {
        set ::ran none
        set ::hooks {}
        puts "$name=[answer [list $w recorder play [file join [pwd] $name]]] ran=$::ran state=$recordingState hooks=$::hooks"
    }
    set ::ran none
    puts "crlf=[answer [list $w recorder play [file join [pwd] crlf.tcl]]] ran=$::ran"
    # The playback tool's key plays demo.tcl of the working folder.
    set ::ran none
    set ::errors {}
    takeFocus $w
    event generate $w <KeyPress> -keysym greater
    update
    event generate $w <Motion> -x 20 -y 20
    update
    puts "tool=ran=$::ran state=$recordingState errors=$::errors"
    ky exit
}
)");
    ASSERT_EQ(run.run({}, 60), 0) << run.out << run.err;
    for (const char* name : {"script.tcl", "scene.kyx", "late.tcl", "comment.tcl", "empty.tcl"}) {
        // The empty list of hooks shows that the file is refused before beginPlayback is called,
        // so the interface never enters its playback state.
        const std::string refusal = std::string(name) + "=1 {Not a recorded session: " + run.path("work/" + std::string(name)) +
            " (a recording begins with the line #:0 [SESSION BEGUN]); nothing was played.} ran=none state=0 hooks=\n";
        EXPECT_TRUE(contains(run.out, refusal)) << refusal << run.out << run.err;
    }
    EXPECT_TRUE(contains(run.out, "crlf=0 {} ran=crlf\n")) << run.out << run.err;
    // The key names the file without a folder, so the message does too, unlike the full paths
    // above.
    EXPECT_TRUE(contains(run.out, "tool=ran=none state=0 errors={Not a recorded session: demo.tcl (a recording begins with "
                                  "the line #:0 [SESSION BEGUN]); nothing was played.}\n"))
        << run.out << run.err;
}

// Names and notes that look like Tcl: recorded pose changes play back to
// the same poses, and a line end in a stamp's message or a bookmark's path
// never starts a line that playback runs.
TEST(SessionProgram, RecordedLinesKeepNamesAndNotesLiteral)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    // Every name holds something Tcl would treat specially: brackets, a dollar sign, a semicolon,
    // a backslash, a lone brace, a quote or a line end. Where a name could run code it would
    // change ::ran. The poses are set to 7 while recording and to 0 afterwards, so only a correct
    // playback brings the 7 back.
    run.write("kyronax/KyronaX.conf", readyHelper + R"(
whenReady {
    set w $toglPath(main)
    set ::ran 0
    set names {}
    foreach n {{r[incr ::ran]} {two words} {$::ran} {a;incr ::ran} {back\\} {x]}} { lappend names $n }
    lappend names "a\{b" "q\"x" "line\nend;incr ::ran"
    foreach n $names { ky posable create .Posable $n }
    set f [file join [pwd] names.tcl]
    $w recorder record $f
    foreach n $names { ky posable set .Posable.$n x 7 }
    $w recordTimestamp "note\nset ::ran 1;#"
    $w recordBookmark "pier\nset ::ran 1;#" 0
    $w recorder stop
    foreach n $names { ky posable set .Posable.$n x 0 }
    $w recorder play $f
    set back {}
    foreach n $names { lappend back [expr {[lindex [ky posable get .Posable.$n x] 0] == 7}] }
    puts "ran=$::ran back=$back"
    ky exit
}
)");
    ASSERT_EQ(run.run({}, 60), 0) << run.out << run.err;
    const std::string session = run.read("work/names.tcl");
    // One result for each of the nine names, and a counter that no name, note or bookmark has
    // touched.
    EXPECT_TRUE(contains(run.out, "ran=0 back=1 1 1 1 1 1 1 1 1\n")) << run.out << run.err << session;
    // Had a line end in a note or a name been written as it is, its second half would start a line
    // that is neither a stamp nor a pose change.
    for (const std::string& line : linesOf(session))
        EXPECT_TRUE(line.compare(0, 2, "#:") == 0 || line.compare(0, 15, "ky posable set ") == 0) << line;
}

// The poses are noted while recording, then set to other values after the stop, so that equality
// at the end can only come from the playback. The recording mixes wheel events, pose commands for
// the view and for an object, and a bookmark.
TEST(SessionProgram, ARecordedSessionOfViewMovesAndPoseChangesPlaysBackToTheSamePoses)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    // The pointer follows the replayed wheel: a display of its own.
    run.ownDisplay = true;
    run.write("kyronax/KyronaX.conf", readyHelper + R"(
whenReady {
    set w $toglPath(main)
    ky newobject ObjectCollection harbour 1 2 3
    if {[catch {ky posable get Window.main xyzphrs}]} {
        puts "no posable words"
        ky exit
        return
    }
    set f [file join [pwd] moves.tcl]
    $w recorder record $f
    # The wheel zooms, the key o and p change the projection, and scripts
    # set poses of the view and of an object.
    event generate $w <ButtonPress> -button 4 -x 200 -y 200
    event generate $w <ButtonRelease> -button 4 -x 200 -y 200
    for {set i 0} {$i < 5} {incr i} { $w idleCallBack }
    ky posable set Window.main xyh 120 -340 35
    ky posable set Object.harbour x 5
    $w recordBookmark moved 0
    event generate $w <ButtonPress> -button 5 -x 100 -y 100
    event generate $w <ButtonRelease> -button 5 -x 100 -y 100
    for {set i 0} {$i < 5} {incr i} { $w idleCallBack }
    set view [ky posable get Window.main xyzphrs]
    set object [ky posable get Object.harbour xyz]
    $w recorder stop
    ky posable set Window.main xyzphrs 0 0 0 0 0 0 1
    ky posable set Object.harbour x 9
    $w recorder play $f
    puts "view=[expr {[ky posable get Window.main xyzphrs] eq $view}]"
    puts "object=[expr {[ky posable get Object.harbour xyz] eq $object}] $object"
    ky exit
}
)");
    ASSERT_EQ(run.run({}, 60), 0) << run.out << run.err;
    // The script prints this and exits early when the pose commands fail, and the test then counts
    // as skipped and not as failed.
    if (contains(run.out, "no posable words"))
        GTEST_SKIP() << "needs the posable words of ky";
    EXPECT_TRUE(contains(run.out, "view=1\n")) << run.out << run.err << run.read("work/moves.tcl");
    // The object was made at 1 2 3 and recorded moving to x = 5; it was then moved to 9, and the
    // playback must bring back the 5 with y and z untouched.
    EXPECT_TRUE(contains(run.out, "object=1 5.000000000000 2.000000000000 3.000000000000\n"))
        << run.out << run.err << run.read("work/moves.tcl");
}

// The mouse is dragged in ten steps of 8 pixels, from x = 450 to 530, and each step is followed by
// an idle call and an update. The view's pose is compared as the complete text of its seven
// values.
TEST(SessionProgram, ARecordedDragPlaysBackToTheSameViewWithThePointerFollowing)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    // The playback moves the pointer: a display of its own.
    run.ownDisplay = true;
    std::string grid = "BEGIN TARN 1.1\nCOLS_ROWS 50 50\nCELLSIZE 5\nSHAPE FULLGRID\nLOCAL_ORIGIN 1000 2000 -50\n";
    // A flat grid of 2500 equal values. The line ends fall after the values 0, 25, 50 and so on,
    // and do not mark the rows, which are 50 long.
    for (int i = 0; i < 50 * 50; ++i) grid += std::string("1") + (i % 25 ? " " : "\n");
    run.write("work/floor.tarn", grid);
    // ready is called from a timer and is a procedure, so it has to declare toglPath as global.
    // The pointer is placed at 20 20 with a warp first, since the generated motions of the drag do
    // not move the real pointer. State 256 tells Tk that the first button is held. The saved pose
    // is spread into seven separate words when it is set again.
    run.write("kyronax/KyronaX.conf", readyHelper + R"(
proc pointer {w} {
    lassign [winfo pointerxy $w] x y
    return "[expr {$x - [winfo rootx $w]}] [expr {$y - [winfo rooty $w]}]"
}
whenReady {
    ky loadobject floor.tarn
    after 1000 ready
}
proc ready {} {
    global toglPath
    set w $toglPath(main)
    set home [ky posable get Window.main xyzphrs]
    event generate $w <Motion> -warp 1 -x 20 -y 20
    update
    set f [file join [pwd] drag.tcl]
    $w recorder record $f
    # A drag along the horizontal scale bar of the view's widgets zooms,
    # with a time stamp in the middle, where the playback waits.
    event generate $w <Motion> -x 450 -y 243
    event generate $w <ButtonPress-1> -x 450 -y 243
    for {set i 1} {$i <= 10} {incr i} {
        event generate $w <Motion> -x [expr {450 + 8 * $i}] -y 243 -state 256
        $w idleCallBack
        update
        if {$i == 5} { $w recordTimestamp }
    }
    event generate $w <ButtonRelease-1> -x 530 -y 243 -state 256
    update
    set recorded [ky posable get Window.main xyzphrs]
    $w recorder stop
    puts "zoomed=[expr {$recorded ne $home}] [pointer $w]"
    ky posable set Window.main xyzphrs {*}$home
    update
    $w recorder play $f
    update
    puts "played=[expr {[ky posable get Window.main xyzphrs] eq $recorded}] [pointer $w]"
    ky exit
}
)");
    ASSERT_EQ(run.run({}, 60), 0) << run.out << run.err;
    const std::string session = run.read("work/drag.tcl");
    // Without the last motion and the scale change in the file, the comparison of the views would
    // say nothing about the drag, so both are required first.
    ASSERT_TRUE(contains(session, ".pane.view.main motion 530 243 256 0\n")) << session;
    ASSERT_TRUE(contains(session, "ky posable set Window.main s ")) << session;
    // The drag itself leaves the pointer where it was; its playback takes
    // the pointer along to where the drag ended, and the view where the
    // drag took it, to the last digit.
    expectLines(run, {"zoomed=1 20 20\n", "played=1 530 243\n"});
}

// The Session menu offers what the recorder can do in its state: a session
// is started only when none runs (the recorder would keep recording into
// its own file, or resume a paused one, whatever file was chosen), and
// paused or stopped only while one runs. Asked to start another anyway, the
// interface says why it does not.
TEST(SessionProgram, TheSessionMenuOffersOnlyWhatTheRecordersStateAllows)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    // The two file dialogs are replaced by procedures that answer with a chosen name, as a real
    // dialog would wait for a user. offered posts the menu before reading its entries, because
    // that is when Tk runs a menu's post command and the states may be renewed. The interface's
    // procedures are also called directly, past the disabled entries.
    run.write("kyronax/KyronaX.conf", readyHelper + errorWindowScript() + R"(
proc tk_getSaveFile {args} { return $::chosenFile }
proc tk_getOpenFile {args} { return $::chosenFile }
proc offered {} {
    set m .menubar.session
    $m post 0 0
    update
    set states {}
    for {set i 0} {$i <= [$m index end]} {incr i} {
        lappend states "[$m entrycget $i -label]:[$m entrycget $i -state]"
    }
    $m unpost
    return [join $states ", "]
}
whenReady {
    puts "idle=[offered]"
    set ::chosenFile [file join [pwd] first.tcl]
    .menubar.session invoke "Record..."
    puts "recording=[offered]"
    set ::chosenFile [file join [pwd] second.tcl]
    kyRecordSession
    puts "again=$recordingState [file exists second.tcl] {[shownError]}"
    kyPlaySession
    puts "play=$recordingState {[shownError]}"
    .menubar.session invoke "Pause or Resume"
    puts "paused=[offered]"
    kyRecordSession
    puts "resume=$recordingState [file exists second.tcl] {[shownError]}"
    .menubar.session invoke "Stop"
    puts "stopped=[offered]"
    ky exit
}
)");
    ASSERT_EQ(run.run({}, 60), 0) << run.out << run.err;
    const std::string running = "A session is being recorded or played back already: stop it first.";
    // The first number is recordingState and the second tells whether second.tcl exists. Asked to
    // record again, the program stays at 1 and creates no file. Asked while paused, it stays at 5,
    // so the paused session is not resumed by mistake. Pausing leaves the menu as it was during
    // recording, since the same entry resumes.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"idle", "Record...:normal, Pause or Resume:disabled, Play...:normal, Stop:disabled"},
        {"recording", "Record...:disabled, Pause or Resume:normal, Play...:disabled, Stop:normal"},
        {"again", "1 0 {" + running + "}"},
        {"play", "1 {" + running + "}"},
        {"paused", "Record...:disabled, Pause or Resume:normal, Play...:disabled, Stop:normal"},
        {"resume", "5 0 {" + running + "}"},
        {"stopped", "Record...:normal, Pause or Resume:disabled, Play...:normal, Stop:disabled"},
    };
    // The helper answers with an empty text when all the expected lines were found.
    EXPECT_EQ("", unmetNamedLines(run.out, expected)) << run.out << run.err;
}

} // namespace
