// Starts the real program under the test display with configuration files
// that check what they see and then ask the program to end.
#include "testsupport/PictureTools.h"
#include "testsupport/ProgramRun.h"

#include <boost/filesystem.hpp>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Runs the script once the interface has built the main view; a run that
// does not finish ends itself.
const std::string readyHelper = whenReadyScript(200);

// Appended to every configuration: runs side by side must not compete for
// the console's port, so none opens it.
const char* const noConsole = "\nset ioPort 0\n";

// Cuts the text at its newlines and drops them. An empty line in the middle is kept, while a
// newline at the very end adds no empty last entry: "a\n\nb\n" gives "a", "" and "b". The tests
// below index the result by position, so they first assert how many lines there are.
std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        // A last line without a newline runs to the end of the text. The step past its end below
        // then puts start beyond the size, which ends the loop.
        if (end == std::string::npos)
            end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// Each of the three files appends its own word to ::order and sets eyeX to its own number, so the
// final "kyronax home work" and eyeX=3 show both the reading order and that a later file overrides
// an earlier one. eyeZ is set in the first file alone, and its 0.75 must survive the other two.
TEST(ProgramStart, ConfigurationFilesComeFromKyronaxHomeAndWorkingFolderInThatOrder)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    run.write("kyronax/KyronaX.conf", "lappend ::order kyronax\nset eyeX 1\nset eyeZ 0.75\n");
    run.write("home/.KyronaX/KyronaX.conf", "lappend ::order home\nset eyeX 2\n");
    // The first puts runs while the file is being read, the one inside whenReady much later, when
    // the interface stands. That difference is what lets the test place the "found in" message
    // between them.
    run.write("work/KyronaX.conf", std::string(readyHelper) + R"(
lappend ::order work
set eyeX 3
puts "sourced with appdir=$appdir"
whenReady {
    puts "order=$order eyeX=$eyeX eyeZ=$eyeZ cfpath=$configfilepath"
    ky exit
}
)" + std::string(noConsole));
    ASSERT_EQ(run.run({}), 0) << run.out << run.err;
    std::vector<std::string> lines = linesOf(run.out);
    // Five lines are indexed below: the messages of the first two files, the working folder's own
    // output, its message, and the line printed once the view is ready.
    ASSERT_GE(lines.size(), 5u) << run.out;
    // Each file is sourced before its message, so the working folder's own
    // output comes first among the last two.
    EXPECT_EQ(lines[0], "KyronaX.conf found in " + run.kyronax + " ");
    // The home folder is told as a literal ~ and not as the run's real path, unlike the first
    // folder, which is named in full. Both messages end in a space before the newline.
    EXPECT_EQ(lines[1], "KyronaX.conf found in ~/.KyronaX/ ");
    EXPECT_EQ(lines[2], "sourced with appdir=" + std::string(KYRX_BINARY_DIR) + "/lib/KyronaX");
    EXPECT_EQ(lines[3], "KyronaX.conf found in working directory ");
    // By the time the view is ready, configfilepath names the folder of the file read last, here
    // the working folder.
    EXPECT_EQ(lines[4], "order=kyronax home work eyeX=3 eyeZ=0.75 cfpath=" + run.work);
}

// The failing file sets eyeX to 5 before its error and to 6 after it. A final 5 shows that what
// came before the error stands and that the rest of the file is skipped. The script that ends the
// program sits in the working folder's file, so the run can finish normally only if reading goes
// on past the failure.
TEST(ProgramStart, AFailingConfigurationFileIsReportedAndTheStartUpGoesOn)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    run.write("kyronax/KyronaX.conf", "set eyeX 5\nerror {broken setting}\nset eyeX 6\n");
    run.write("work/KyronaX.conf", std::string(readyHelper) + "whenReady { puts \"eyeX=$eyeX\"; ky exit }\n" + noConsole);
    ASSERT_EQ(run.run({}), 0) << run.out << run.err;
    EXPECT_NE(run.err.find("Error in " + run.kyronax + "/KyronaX.conf: broken setting"), std::string::npos)
        << run.err;
    // The "found in" message is expected even for the file that failed: it tells that the file was
    // there, not that it was read to its end.
    EXPECT_NE(run.out.find("KyronaX.conf found in " + run.kyronax + " \n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("eyeX=5\n"), std::string::npos) << run.out;
}

// A user who started the program from a desktop sees no error stream: the
// interface shows what went wrong in a configuration file, and where.
TEST(ProgramStart, AFailingConfigurationFileIsShownInTheErrorWindow)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    run.write("kyronax/KyronaX.conf", "set eyeX 5\n\nset eyeZ [expr {1 /}]\nset eyeX 6\n");
    run.write("home/.KyronaX/KyronaX.conf", "proc broken {} { error {no such setting} }\nbroken\n");
    // The newlines of the window's text become "|" so that the whole text fits on one name=value
    // line of the output. An empty line between two reports then shows as "||".
    run.write("work/KyronaX.conf", std::string(readyHelper) + errorWindowScript() + R"(
whenReady {
    puts "shown=[winfo exists .bgerror] [winfo ismapped .bgerror]"
    puts "text=[string map {"\n" |} [shownError]]"
    ky exit
}
)" + noConsole);
    ASSERT_EQ(run.run({}), 0) << run.out << run.err;
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"shown", "1 1"},
        {"text", "Error in " + run.kyronax +
                     "/KyronaX.conf, line 3: missing operand at _@_|in expression \"1 /_@_\" "
                     "(the rest of that file was not read)||"
                     "Error in ~/.KyronaX/KyronaX.conf, line 2: no such setting "
                     "(the rest of that file was not read)"},
    };
    // unmetNamedLines answers an empty string when each expected name was printed with its value,
    // so a failure shows the unmet ones in the message itself.
    EXPECT_EQ("", unmetNamedLines(run.out, expected)) << run.out << run.err;
}

// A file named on the command line that does not load is told in the
// error window too, and the files after it still load.
TEST(ProgramStart, AFileOnTheCommandLineThatDoesNotLoadIsShownInTheErrorWindow)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    copyExampleHarbour(run);
    // The file exists but holds no BEGIN, so the loader reads to its end looking for it. That
    // gives a different message from the one for missing.tarn, which is not there at all.
    run.write("work/junk.tarn", "not a grid\n");
    // The script runs an idle cycle by hand before it looks, because the files of the command line
    // are loaded by the first such cycle and not during start-up. Without it the window could be
    // checked before there was anything to report.
    run.write("kyronax/KyronaX.conf", std::string(readyHelper) + errorWindowScript() + R"(
whenReady {
    # The first idle cycle loads the files of the command line.
    $toglPath(main) idleCallBack
    puts "shown=[expr {[winfo exists .bgerror] && [winfo ismapped .bgerror]}]"
    puts "text=[string map {"\n" |} [shownError]]"
    puts "harbour=[ky address exists .Posable.Object.harbour_tarn]"
    ky exit
}
)" + noConsole);
    // The good file comes last on purpose: harbour=1 shows that neither the missing file nor the
    // unreadable one stops the loading of those after it.
    ASSERT_EQ(run.run({"missing.tarn", "junk.tarn", "harbour.tarn"}), 0) << run.out << run.err;
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"shown", "1"},
        {"text", "No such file: missing.tarn||"
                 "Problem loading junk.tarn: Unexpected end of file looking for BEGIN in junk.tarn!"},
        {"harbour", "1"},
    };
    EXPECT_EQ("", unmetNamedLines(run.out, expected)) << run.out << run.err;
}

// Settings that the program links to Tcl only once its windows are made
// (the zoom interface, the widget options, the recorder's resolution) keep
// what the configuration file set; a value the setting does not take is
// refused with a message and the setting keeps its default.
TEST(ProgramStart, SettingsLinkedAfterTheConfigurationKeepItsValues)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    // Linking a Tcl variable to one of the program's own overwrites the Tcl value with the
    // program's. Values set here, before the link exists, are therefore lost unless the program
    // saves them and sets them again. widgetShallow gets a word where a whole number is needed, to
    // take the path where the link refuses the saved value.
    run.write("kyronax/KyronaX.conf", R"(
set zoomInterface 4
set zoomInRate 3.5
set widgetCompass 0
set widgetLighting 1
set interactivityHint 0.25
set viewMovesWithWindow 1
set recorderResolution 7
set widgetShallow abc
)");
    // The values are read back only when the view is ready, since the links in question are made
    // along with the windows. Reading them in the configuration file would just show plain Tcl
    // variables.
    run.write("work/KyronaX.conf", std::string(readyHelper) + R"(
whenReady {
    foreach name {zoomInterface zoomInRate widgetCompass widgetLighting interactivityHint
                  viewMovesWithWindow recorderResolution widgetShallow} {
        puts "$name=[set ::$name]"
    }
    ky exit
}
)" + noConsole);
    ASSERT_EQ(run.run({}), 0) << run.out << run.err;
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"zoomInterface", "4"},     {"zoomInRate", "3.5"},          {"widgetCompass", "0"},
        {"widgetLighting", "1"},    {"interactivityHint", "0.25"},  {"viewMovesWithWindow", "1"},
        {"recorderResolution", "7"}, {"widgetShallow", "0"},
    };
    EXPECT_EQ("", unmetNamedLines(run.out, expected)) << run.out << run.err;
    // The refusal is told with the name, the rejected value and Tcl's own reason, so the user can
    // find the line to correct. The widgetShallow=0 expected above is what the setting falls back
    // to.
    EXPECT_NE(run.err.find("The configuration's widgetShallow abc is not taken: can't set \"widgetShallow\": "
                           "variable must have integer value"),
              std::string::npos)
        << run.err;
}

// A console whose port another program holds (a second KyronaX started
// beside the first) stays off, and the window says why.
TEST(ProgramStart, AConsolePortThatIsTakenIsShownInTheErrorWindow)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    // This run must really try to open its console, so it sets console and leaves out noConsole,
    // which the other configurations append.
    run.console = true;
    const std::string port = std::to_string(freeLoopbackPort());
    // The port is taken by a server socket opened in the program's own interpreter while the
    // configuration is read. It stands in for a second program: the later attempt to listen on the
    // same address and port fails just the same. The set has to come before the socket command,
    // which reads $ioPort.
    run.write("kyronax/KyronaX.conf", std::string(readyHelper) + errorWindowScript() + "set ioPort " + port + R"(
# Another program holds the port before the console opens.
socket -server {apply {{channel address port} { close $channel }}} -myaddr 127.0.0.1 $ioPort
whenReady {
    puts "shown=[expr {[winfo exists .bgerror] && [winfo ismapped .bgerror]}]"
    puts "text=[shownError]"
    ky exit
}
)");
    ASSERT_EQ(run.run({}), 0) << run.out << run.err;
    // The message names the port and the setting that moves the console.
    const std::string problem = "Error opening IO listening socket: Address already in use (port " + port +
                                "; set ioPort in KyronaX.conf to another port, or to 0 for no console)";
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"shown", "1"},
        {"text", problem},
    };
    EXPECT_EQ("", unmetNamedLines(run.out, expected)) << run.out << run.err;
    // On the error stream the problem must follow directly on the line that names the port, and
    // the same text is expected there as in the window.
    EXPECT_NE(run.err.find("\nIO port: " + port + "\n" + problem + "\n"), std::string::npos) << run.err;
}

// Each case starts the program with some switches and compares the settings they leave behind.
// When several are given the last one decides: "-hb -wall" gives the wall settings with
// ioPort=1974, and "-wall -hb" gives the hb settings with ioPort=0.
TEST(ProgramStart, SwitchesChooseTheStartUpScript)
{
    REQUIRE_PROGRAM();
    struct Case {
        std::vector<std::string> args;
        std::string expected;
    };
    const std::string defaultAppdir = std::string(KYRX_BINARY_DIR) + "/lib/KyronaX";
    const std::vector<Case> cases = {
        {{}, "rona stereo=false appdir=" + defaultAppdir + " ioPort=1974 master=255.255.255.255"},
        {{"-nav"}, "nav stereo=true appdir= ioPort=1974 master=NULL"},
        {{"-wall"}, "wall stereo=true appdir=" + defaultAppdir + " ioPort=1974 master=NULL"},
        {{"-hb"}, "hb stereo=true appdir=" + defaultAppdir + " ioPort=0 master=NULL"},
        {{"-hb", "-wall"}, "wall stereo=true appdir=" + defaultAppdir + " ioPort=1974 master=NULL"},
        {{"-wall", "-hb"}, "hb stereo=true appdir=" + defaultAppdir + " ioPort=0 master=NULL"},
        {{"-nav", "-wall"}, "wall stereo=true appdir=" + defaultAppdir + " ioPort=1974 master=NULL"},
    };
    for (const Case& c : cases) {
        ProgramRun run;
        // The settings are printed at the top of the file, before the lines below change them, so
        // they are what the switches alone produced. appdir is set afterwards because -nav leaves
        // it empty and the interface has to be found for the run to get as far as whenReady.
        // noConsole likewise replaces the 1974 only after it was printed.
        run.write("kyronax/KyronaX.conf", std::string(readyHelper) + R"(
puts "$guiMode stereo=$useStereo appdir=$appdir ioPort=$ioPort master=$masterAddress"
set appdir )" + defaultAppdir +
                      R"(
whenReady { ky exit }
)" + std::string(noConsole));
        std::string label;
        for (const std::string& a : c.args)
            label += a + " ";
        ASSERT_EQ(run.run(c.args), 0) << label << run.out << run.err;
        std::vector<std::string> lines = linesOf(run.out);
        ASSERT_FALSE(lines.empty()) << label;
        // The file's own output comes before the message that it was found, which is printed only
        // after the file has been read. The settings are therefore the first line.
        EXPECT_EQ(lines[0], c.expected) << label;
        EXPECT_EQ(run.err.find("Cannot open"), std::string::npos) << label << run.err;
    }
}

// One small grid is loaded in each of the four start-up modes, the empty string standing for no
// switch. A last run, pointed at a folder that does not exist, checks the message for a missing
// interface.
TEST(ProgramStart, EveryStartUpModeComesUpWithItsInterfaceAndLoadsTheFiles)
{
    REQUIRE_PROGRAM();
    for (const char* mode : {"", "-nav", "-wall", "-hb"}) {
        ProgramRun run;
        run.write("work/g.tarn", "BEGIN TARN 1.1\nCOLS_ROWS 2 2\nCELLSIZE 1\nSHAPE FULLGRID\nLOCAL_ORIGIN 0 0 0\n1 2\n3 4\n");
        // guiMode is printed for the failure text only. The check below begins at the space before
        // "loaded", so it holds for each mode's name.
        run.write("kyronax/KyronaX.conf", std::string(readyHelper) + R"(
whenReady {
    # The navigation interface keeps no object list: ask for the object.
    puts "$guiMode loaded=[ky tellObject g_tarn getName]"
    ky exit
}
)" + std::string(noConsole));
        std::vector<std::string> args = {"g.tarn"};
        // An empty mode must not become an empty argument, which the program would see as a word
        // on its command line. A real switch goes in front of the file.
        if (*mode)
            args.insert(args.begin(), mode);
        ASSERT_EQ(run.run(args), 0) << mode << run.out << run.err;
        EXPECT_NE(run.out.find(" loaded=.Posable.Object.g_tarn\n"), std::string::npos) << mode << run.out << run.err;
        // The watermark and compass pictures come from beside the interface
        // (the hb start-up loads them without a word).
        for (const char* picture : {"watermark.tif", "Compass_rose_pale.tif", "CompassPoints.tif"}) {
            if (std::string(mode) != "-hb") {
                // The picture's path and its size are expected on successive lines. A path without
                // the size would mean that the picture was named but not read.
                EXPECT_NE(run.err.find("/lib/KyronaX/" + std::string(picture) + "\n256x256\n"), std::string::npos)
                    << mode << " " << picture << "\n"
                    << run.out << run.err;
            }
        }
    }
    // Without its interface a run says so.
    ProgramRun run;
    // With no interface script the usual whenReady helper is left out, and a plain timer ends the
    // run after three seconds. The exit status is not checked, only what the error stream says.
    run.write("kyronax/KyronaX.conf", "set appdir /nowhere\nafter 3000 {exit 0}\n" + std::string(noConsole));
    run.run({});
    EXPECT_NE(run.err.find("The interface script /nowhere/visualizer.tcl was not found"), std::string::npos)
        << run.err;
}

// Loads one object of each of two types, waits for both to be listed, deletes one and waits for
// the list to shrink. It does so in each start-up mode, because the panel must follow the scene in
// all four.
TEST(ProgramStart, EveryStartUpModeListsTheLoadedObjectsInItsPanel)
{
    REQUIRE_PROGRAM();
    for (const char* mode : {"", "-nav", "-wall", "-hb"}) {
        ProgramRun run;
        run.write("work/g.tarn", "BEGIN TARN 1.1\nCOLS_ROWS 2 2\nCELLSIZE 1\nSHAPE FULLGRID\nLOCAL_ORIGIN 0 0 0\n1 2\n3 4\n");
        run.write("work/words.kyx", "<KY><Object type='Text' label='hello'>HI</Object></KY>\n");
        // listed walks the tree with a list of items still to visit: it takes the first and puts
        // that item's children in front of the rest, so nested items are found too. The result is
        // sorted, so the order of loading plays no part in the comparison. untilListed calls
        // update between its 50 ms waits, because the panel changes only while events are handled;
        // 40 rounds give the two seconds.
        run.write("kyronax/KyronaX.conf", std::string(readyHelper) + R"(
# The labels and types of the panel's items, depth first, once the panel
# shows what is asked for (or after two seconds).
proc listed {} {
    set tree .pane.side.objects.listframe.objTree
    set out {}
    set items [$tree children {}]
    while {[llength $items]} {
        set items [lassign $items item]
        lappend out "[$tree item $item -text]:[lindex [$tree item $item -values] 0]"
        set items [concat [$tree children $item] $items]
    }
    return [lsort $out]
}
proc untilListed {count script} {
    for {set i 0} {$i < 40 && [llength [listed]] != $count} {incr i} {
        after 50
        update
    }
    uplevel #0 $script
}
whenReady {
    untilListed 2 { puts "loaded=[listed]" }
    ky tellObject g_tarn delete
    untilListed 1 { puts "after delete=[listed]" }
    ky exit
}
)" + std::string(noConsole));
        std::vector<std::string> args = {"g.tarn", "words.kyx"};
        if (*mode) args.insert(args.begin(), mode);
        ASSERT_EQ(run.run(args), 0) << mode << run.out << run.err;
        auto said = namedLines(run.out, '=');
        // Each entry is the item's label and the first of its values, the type. A line the script
        // never printed reads as an empty string here, which fails the comparison instead of
        // stopping the test.
        EXPECT_EQ(said["loaded"], "g_tarn:Tarn hello:Text") << mode << run.out << run.err;
        EXPECT_EQ(said["after delete"], "hello:Text") << mode << run.out << run.err;
    }
}

// The status bar shows the read-outs the program fills in each start-up,
// and only those: every field it shows has a text once the view is up and
// the pointer has moved over the scene. The latitude and longitude come in
// the navigation start-up from the pointer, with the depth under it, its
// distance and its bearing; in the hb start-up from the view; in the others
// not at all.
TEST(ProgramStart, EveryStatusFieldOfEachStartUpShowsItsReadOut)
{
    REQUIRE_PROGRAM();
    const struct {
        const char* mode;
        const char* fields;
    } cases[] = {
        {"", "Heading Location Pitch"},
        {"-wall", "Heading Location Pitch"},
        {"-nav", "Bearing Depth Distance Heading Location Pitch Pointer"},
        {"-hb", "Heading Location Pitch View"},
    };
    for (const auto& c : cases) {
        ProgramRun run;
        // The pointer is part of this test, so the run gets a display of its own, where no other
        // run's windows can lie under it.
        run.ownDisplay = true;
        writeFlatGrid(run);
        // Five cycles draw the scene before plotPoint turns a point of the world into window
        // coordinates, and the motion event is sent to exactly that place so that there is ground
        // under the pointer. A title's widget is named like its field with a "t" in front:
        // ".status.t" has nine characters, so the part from index 9 of .status.tabc is abc, and
        // its field is .status.abc. The colon at the end of the title is trimmed.
        run.write("kyronax/KyronaX.conf", std::string(readyHelper) + R"(
whenReady {
    set w $toglPath(main)
    for {set i 0} {$i < 5} {incr i} { $w idleCallBack; update }
    lassign [$w plotPoint world 550 650 0] x y
    event generate $w <Motion> -x [expr {int($x)}] -y [expr {int($y)}]
    # Each title and its field's text, read before any later event.
    set fields {}
    set empty {}
    foreach title [winfo children .status] {
        if {![string match .status.t* $title]} { continue }
        set field .status.[string range $title 9 end]
        lappend fields [string trimright [$title cget -text] :]
        if {[string trim [$field cget -text]] eq ""} { lappend empty [$title cget -text] }
    }
    puts "fields=[lsort $fields]"
    puts "empty=$empty"
    ky exit
}
)" + std::string(noConsole));
        std::vector<std::string> args = {"g.tarn"};
        if (*c.mode) args.insert(args.begin(), c.mode);
        ASSERT_EQ(run.run(args), 0) << c.mode << run.out << run.err;
        auto said = namedLines(run.out, '=');
        // The script sorts the titles, so the expected lists are in alphabetical order and not in
        // the order on screen. A field too many fails this as surely as one that is absent.
        EXPECT_EQ(said["fields"], c.fields) << c.mode << run.out << run.err;
        EXPECT_EQ(said["empty"], "") << c.mode << ": fields without a read-out\n" << run.out << run.err;
    }
}

// Nothing on the error stream tells whether hb loaded its pictures, so the proof is visual: two
// shots of the same view, one with the pictures available and one without, have to differ clearly.
TEST(ProgramStart, TheHbStartUpFindsItsPictures)
{
    REQUIRE_PROGRAM();
    // The hb start-up loads its pictures without a word: its view is shot
    // with the interface's folder as built, and with a copy of that folder
    // that lacks the watermark and compass pictures.
    namespace fs = boost::filesystem;
    const fs::path built = fs::path(KYRX_BINARY_DIR) / "lib" / "KyronaX";
    std::vector<std::vector<unsigned char>> shots;
    // The run with the pictures comes first, so shots[0] has them and shots[1] does not. Apart
    // from the interface's folder the two runs are set up alike, so that a difference can be put
    // down to the pictures.
    for (bool pictures : {true, false}) {
        ProgramRun run;
        std::string appdir = built.string();
        if (!pictures) {
            appdir = run.path("bare");
            // Copies the interface's folder as it is, except for the .tif files. The scripts have
            // to be there, or the second run would not come up at all.
            for (fs::recursive_directory_iterator i(built), end; i != end; ++i) {
                const fs::path to = fs::path(appdir) / fs::relative(i->path(), built);
                if (fs::is_directory(i->path()))
                    fs::create_directories(to);
                else if (i->path().extension() != ".tif") {
                    // A file at the top of the folder may be visited before any directory is, and
                    // copy_file does not create the folder it writes into.
                    fs::create_directories(to.parent_path());
                    fs::copy_file(i->path(), to);
                }
            }
        }
        run.ownDisplay = true;
        run.write("work/g.tarn", "BEGIN TARN 1.1\nCOLS_ROWS 2 2\nCELLSIZE 1\nSHAPE FULLGRID\nLOCAL_ORIGIN 0 0 0\n1 2\n3 4\n");
        // appdir is set at the very start, so that the interface itself already comes from the
        // chosen folder. The watermark and the compass are switched on in both runs: without their
        // pictures the request is the same, but nothing of them should show. The twenty cycles let
        // the view finish before it is shot.
        run.write("kyronax/KyronaX.conf", "set appdir " + appdir + "\n" + readyHelper + viewDrivingScript() + R"(
whenReady {
    set w $toglPath(main)
    $w showWatermark
    $w showCompass
    idles $w 20
    shot $w view.png
    ky exit
    $w idleCallBack
}
)" + std::string(noConsole));
        ASSERT_EQ(run.run({"-hb", "g.tarn"}, 90), 0) << run.out << run.err;
        int w = 0, h = 0;
        shots.push_back(PictureTools::magickRGBA(run.path("work/view.png"), w, h));
        ASSERT_GT(w * h, 0) << run.out << run.err;
    }
    // The loop below indexes both shots with one counter, so they have to be of one size. This is
    // asserted, not just expected, to keep it from reading past the end of the smaller one.
    ASSERT_EQ(shots[0].size(), shots[1].size());
    int differing = 0;
    // A pixel is four bytes, and it counts once if its red, green or blue differs; the fourth byte
    // is ignored. Pixels 10 20 30 255 and 10 20 31 255 add 1, while 10 20 30 255 and 10 20 30 0
    // add nothing.
    for (std::size_t i = 0; i < shots[0].size(); i += 4)
        differing += shots[0][i] != shots[1][i] || shots[0][i + 1] != shots[1][i + 1] || shots[0][i + 2] != shots[1][i + 2];
    EXPECT_GT(differing, 1000) << "the watermark and the compass show only where their pictures are found";
}

// Checks the settings at two moments. While the configuration is read, their defaults are already
// visible and a wrong type is refused. Once the view is ready, the list of published names, the
// version and the object menus are in place.
TEST(ProgramStart, SettingsAreLinkedAndTheSecondSetUpAnnouncesObjectTypes)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    // The first two lines are printed before noConsole is reached, so ioPort still shows its
    // default 1974. The catch around set turns the refusal of the linked variable into a code and
    // a message; without it the error would end the reading of the file.
    run.write("kyronax/KyronaX.conf", std::string(readyHelper) + R"(
puts "defaults=$fishtankVRflag $stereoflag $dominantEye $ioPort $screenWidth_pix $screenLeft $eyeZ $disableRTVideo"
puts "refused=[catch {set ioPort port} message] $message"
whenReady {
    puts "published=[lrange $globalVariables 0 24]"
    puts "version=$KyronaVersion [catch {set KyronaVersion 5}]"
    puts "also=[expr {[lsearch $globalVariables KyronaVersion] >= 0}] [expr {[lsearch $globalVariables recordingState] >= 0}]"
    puts "menu=[lrange $kyObjectMenu(ObjectCollection) 0 3]"
    ky exit
}
)" + std::string(noConsole));
    ASSERT_EQ(run.run({}), 0) << run.out << run.err;
    std::vector<std::string> lines = linesOf(run.out);
    // The lines are taken by position. Index 2 is passed over: it is the message that the
    // configuration file was found, printed between the file's own output and that of whenReady.
    ASSERT_GE(lines.size(), 6u) << run.out;
    EXPECT_EQ(lines[0], "defaults=-1 -1 0 1974 1600 -0.2 0.5 1");
    EXPECT_EQ(lines[1], "refused=1 can't set \"ioPort\": variable must have integer value");
    // These are the first 25 names, in the order in which they are published. A setting added
    // among them, or moved, changes this list and has to be changed here too.
    EXPECT_EQ(lines[3], "published=fishtankVRflag headtrackingflag stereoflag ssstereoflag dominantEye "
                        "oneEyedFlag datadir appdir masterPort masterAddress slavePort masterSource ioPort ioBindAddress "
                        "screenWidth_pix screenHeight_pix screenLeft screenRight screenTop screenBottom "
                        "eyeX eyeY eyeZ mainRight disableRTVideo");
    // The 1 is the result of the catch around the assignment: scripts can read the version but not
    // set it.
    EXPECT_EQ(lines[4], "version=4.0.2862 1");
    EXPECT_EQ(lines[5], "also=1 1");
    // The second set-up pass announces the object types to the interface.
    ASSERT_GE(lines.size(), 7u) << run.out;
    // A menu is a flat list of labels and commands in turn. The first four words are therefore one
    // entry, Attributes with its command, and an empty pair, which makes a separator.
    EXPECT_EQ(lines[6], "menu=Attributes {attribute panel show} {} {}");
}

// Follows a subcommand to the three places it can end up: the C++ view bound to the widget, the
// plain widget when the view does not know the word, and an error when neither takes it. The main
// view is compared with a widget that was made without a C++ view.
TEST(ProgramStart, ViewsBindToThePendingWindowAndAnswerTheirSubcommands)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    // Calls that should fail are wrapped in catch, so one script can go through all of them: the
    // code, 0 or 1, or the message is printed and the script goes on. An error left uncaught would
    // skip the rest, including ky exit.
    run.write("kyronax/KyronaX.conf", std::string(readyHelper) + R"(
whenReady {
    set w $toglPath(main)
    puts "path=$w bound=[catch {$w setPointerForRetrieval}]"
    puts "forwarded=[$w cget -ident]"
    catch {$w caption} message
    puts "caption=$message"
    kyTogl .loose -width 20 -height 20
    pack .loose
    catch {.loose idleCallBack} message
    puts "loose=$message"
    puts "recorder=[catch {$w recorder}] [catch {$w recorder nonsense}]"
    puts "bad=[catch {$w mouse 1 2} message] $message"
    ky exit
}
)" + std::string(noConsole));
    ASSERT_EQ(run.run({}), 0) << run.out << run.err;
    EXPECT_NE(run.out.find("path=.pane.view.main bound=0\n"), std::string::npos) << run.out;
    // cget is a word of the widget and not of the view. Getting the identity back shows that the
    // view passes on what it does not handle itself.
    EXPECT_NE(run.out.find("forwarded=main\n"), std::string::npos) << run.out;
    // The message has two parts, the widget's complaint and a line naming the instance and its
    // class. Both are checked together with the newline between them.
    EXPECT_NE(run.out.find("caption=Togl: Unknown option: caption\n.pane.view.main (an instance of "
                           "MainWindow) does not support this option.\n"),
              std::string::npos)
        << run.out;
    // A widget with no C++ object behind it has to answer with an error when given one of the
    // view's words.
    EXPECT_NE(run.out.find("loose=Togl: Non-C++ widget .loose used with\na C++-only subcommand\n"),
              std::string::npos)
        << run.out;
    // The two codes differ: recorder without a word is an error, while recorder with an unknown
    // word is accepted without one.
    EXPECT_NE(run.out.find("recorder=1 0\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("bad=1 usage: .pane.view.main mouse"), std::string::npos) << run.out;
}

// Reads real pixels from the screen to show that the views draw, that later refinement does not
// spoil the picture, and that a view's command and its entry in toglPath go away with its window.
TEST(ProgramStart, ViewsDrawThroughTheirCallbacksAndLeaveWithTheirWidgets)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    // The pixels are read off the screen, where the windows of other tests
    // must not cover ours.
    run.ownDisplay = true;
    // pixel cuts one pixel out of the shot and prints it as text, where the last word but one is
    // the colour in hex, such as #FF8000. shown asks again after 200 ms while it sees black or
    // grey, so 25 tries last at least five seconds. kyIdle is emptied before the eight cycles run
    // by hand, so that the view is refined by those alone.
    run.write("kyronax/KyronaX.conf", std::string(readyHelper) + R"(
proc pixel {widget x y} {
    set file [file join [pwd] shot.png]
    # Other programs share the test display: be on top when the screen is read.
    raise [winfo toplevel $widget]
    update
    exec import -window [winfo id $widget] $file
    return [lindex [exec convert $file -crop 1x1+$x+$y txt:-] end-1]
}
# Asks for a redraw until the view shows more than black or the grey of an
# undrawn window, for at most a few seconds: drawing follows the mapping.
proc shown {widget x y tries} {
    set colour [pixel $widget $x $y]
    if {$colour ni {#000000 #D9D9D9} || $tries <= 0} { return $colour }
    $widget postredisplay
    update
    after 200
    return [shown $widget $x $y [expr {$tries - 1}]]
}
whenReady {
    wm deiconify .key
    $toglPath(main) bgcolor #ff8000
    after 500 {
        puts "main=[shown $toglPath(main) 20 20 25]"
        # Refinement passes draw over the picture on screen and keep it.
        proc kyIdle {} {}
        for {set i 0} {$i < 8} {incr i} { $toglPath(main) idleCallBack }
        puts "refined=[pixel $toglPath(main) 20 20]"
        puts "key=[shown .key.innards.togl 10 60 25]"
        destroy .key
        update
        puts "gone=[llength [info commands .key.innards.togl]] [info exists toglPath(.key.innards.togl)]"
        ky exit
        $toglPath(main) idleCallBack
    }
}
)" + std::string(noConsole));
    ASSERT_EQ(run.run({}), 0) << run.out << run.err;
    EXPECT_NE(run.out.find("main=#FF8000\n"), std::string::npos) << run.out << run.err;
    // The same pixel must still have the background colour after the eight cycles.
    EXPECT_NE(run.out.find("refined=#FF8000\n"), std::string::npos) << run.out << run.err;
    // The colour key shows its table's colours, neither black nor Tk's grey.
    size_t key = run.out.find("key=#");
    ASSERT_NE(key, std::string::npos) << run.out << run.err;
    // "key=#" is five characters long, so an offset of 4 keeps the "#" and the seven characters
    // are the whole colour, as in #RRGGBB. The assertion above has already ruled out a text that
    // was not found.
    std::string colour = run.out.substr(key + 4, 7);
    // shown gives back the last colour it saw even when its tries have run out, so black and grey
    // have to be ruled out here again.
    EXPECT_NE(colour, "#000000");
    EXPECT_NE(colour, "#D9D9D9");
    EXPECT_NE(run.out.find("gone=0 0\n"), std::string::npos) << run.out;
}

// Calls the interface's Tcl procedures directly, with input chosen to trip careless quoting:
// labels with brackets, dollar signs, a lone brace and a backslash, parents and objects that do
// not exist, and empty menu entries.
TEST(ProgramStart, InterfaceProceduresDoWhatTheProgramAsksOfThem)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    // Object 9 names a parent, 99, that was never announced, and removeobj 42 an object that is
    // not listed; neither may raise an error, or the script would stop there. The menu's end index
    // can be the word none, when it has no entries, so the loop then starts from 0. bgerror is
    // timed because it must return at once and not wait for the user to close its window.
    run.write("kyronax/KyronaX.conf", std::string(readyHelper) + R"(
whenReady {
    set tree $objframe.objects.listframe.objTree
    set label "odd \[label\] \$x \{ \\"
    addobj end root 7 $label ObjectCollection
    addobj end 7 8 inner Tarn
    addobj end 99 9 orphan Tarn
    puts "tree=[$tree children {}] | [$tree children obj7] | [$tree item obj7 -text]"
    removeobj 7
    removeobj 42
    puts "removed=[$tree children {}]"

    appendObjectInfo "first line\n"
    appendObjectInfo {[not run]}
    puts "info=[string trim [.pane.side.info.text get 1.0 end]]"
    clearObjectInfo
    puts "cleared=[string length [string trim [.pane.side.info.text get 1.0 end]]]"

    set before [.menubar.options index end]
    addOption {Interactivity Hint} cascade {{ Best} 1.0 { Balanced} 0.5} interactivityHint
    addOption {}
    addOption {Tracking} checkbutton {} trackingFlag
    set last [.menubar.options index end]
    set kinds {}
    for {set i [expr {$before eq "none" ? 0 : $before + 1}]} {$i <= $last} {incr i} {
        lappend kinds [.menubar.options type $i]
    }
    puts "options=$kinds"

    set ::objProg 0
    ProgressDlg .objProgress -maximum 100 -variable objProg -title "Loading a" -parent .
    Dialog::configure .objProgress -title "Loading b"
    puts "progress=[wm title .objProgress]"
    destroy .objProgress

    # A script that caught another error before shows its own message, not
    # the trace of the error it caught.
    catch {error "an earlier error"}
    set started [clock milliseconds]
    bgerror "something failed"
    puts "bgerror=[winfo exists .bgerror] [expr {[clock milliseconds] - $started < 2000}]"
    puts "shown=[string trim [.bgerror.text get 1.0 end]]"
    .bgerror.text delete 1.0 end
    catch {error "a background failure"}
    bgerror "a background failure"
    puts "traced=[string match {a background failure*while executing*} [.bgerror.text get 1.0 end]]"

    createObjectMenu Probe {{Hide} hide {} {} {Goto} goto}
    catch {postObjectMenu main Probe buoy 10 10 {}}
    set m [kyMenuName Probe]
    puts "menu=[$m entrycget 0 -label] [$m type 1] [$m entrycget 2 -label] [$m type 3] [$m entrycget 4 -label]"
    $m unpost
    ky exit
}

)" + std::string(noConsole));
    ASSERT_EQ(run.run({}), 0) << run.out << run.err;
    // The orphan obj9 is listed at the top level, beside obj7, and obj8 below its parent. The
    // label comes back character for character, so nothing in it was run or substituted.
    EXPECT_NE(run.out.find("tree=obj7 obj9 | obj8 | odd [label] $x { \\\n"), std::string::npos) << run.out;
    // Taking out obj7 takes its child obj8 along, which leaves the orphan alone.
    EXPECT_NE(run.out.find("removed=obj9\n"), std::string::npos) << run.out;
    // The second text looks like a Tcl command and has to appear as it was given, not be carried
    // out.
    EXPECT_NE(run.out.find("info=first line\n[not run]\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("cleared=0\n"), std::string::npos) << run.out;
    // The kinds are those of the three entries just added, in order. An addOption with an empty
    // label gives a separator.
    EXPECT_NE(run.out.find("options=cascade separator checkbutton\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("progress=Loading b\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("bgerror=1 1\n"), std::string::npos) << run.out;
    EXPECT_NE(run.err.find("something failed"), std::string::npos) << run.err;
    EXPECT_NE(run.out.find("shown=something failed\n"), std::string::npos) << run.out;
    // Here the caught error and the one reported are the same, so the trace belongs to it and is
    // shown. In the case before, the trace was left over from another error and only the message
    // may appear.
    EXPECT_NE(run.out.find("traced=1\n"), std::string::npos) << run.out;
    // The menu begins with the name of the object it was posted for, buoy, and a separator. The
    // entries given at its creation follow, where the empty pair has become the second separator.
    EXPECT_NE(run.out.find("menu=buoy separator Hide separator Goto\n"), std::string::npos) << run.out << run.err;
}

// The choices the program puts into the options menu: each cascade offers
// every choice under its own label, and choosing one sets the variable to
// its value (a linked variable refuses any other, with a script error).
TEST(ProgramStart, TheOptionCascadesOfferEachChoiceAndChoosingItSetsItsValue)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    // bgerror is replaced so that an error in a menu's script is printed instead of shown in a
    // window, where this test would not see it. Each radio button is really invoked, one after the
    // other, and its variable is read after update, so the printed value is the one that remains
    // once the interface has reacted.
    run.write("kyronax/KyronaX.conf", std::string(readyHelper) + R"(
proc bgerror {message} { puts "script error=$message" }
whenReady {
    set m .menubar.options
    for {set i 0} {$i <= [$m index end]} {incr i} {
        if {[$m type $i] ne "cascade"} continue
        set sub [$m entrycget $i -menu]
        for {set j 0} {$j <= [$sub index end]} {incr j} {
            if {[$sub type $j] ne "radiobutton"} continue
            $sub invoke $j
            update
            set variable [$sub entrycget $j -variable]
            puts "[$m entrycget $i -label]: [$sub entrycget $j -label]=[set $variable]"
        }
    }
    ky exit
}
)" + std::string(noConsole));
    ASSERT_EQ(run.run({}), 0) << run.out << run.err;
    EXPECT_EQ(run.out.find("script error="), std::string::npos) << run.out;
    // The zooming values go 1, 2, 4, so a choice's value is not its position in the menu. The
    // hints are compared as text, which is why they are written 1.0 and 0.0.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"Interactivity Hint: Best Interactivity", "1.0"},
        {"Interactivity Hint: High Interactivity", "0.75"},
        {"Interactivity Hint: Balanced", "0.5"},
        {"Interactivity Hint: High Resolution", "0.25"},
        {"Interactivity Hint: Best Resolution", "0.0"},
        {"Zooming Interface: Use \"Shift\" Key to Zoom Out", "1"},
        {"Zooming Interface: Throttle Zoom", "2"},
        {"Zooming Interface: Reverse Throttle Zoom", "4"},
    };
    EXPECT_EQ("", unmetNamedLines(run.out, expected)) << run.out << run.err;
}

// The Session menu with no session going changes nothing and raises no
// error; during a recording its entries pause, resume and stop it.
TEST(ProgramStart, TheSessionMenuDrivesTheRecorderAndIsQuietWithoutASession)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    // choose gives four things at once: the code and message of the menu entry, the recorder's
    // state as a number and the text of the status bar. A quiet entry therefore reads "0 {} 0 {}".
    // ::paused is read directly after play, which relies on play coming back only when the file's
    // lines have been run.
    run.write("kyronax/KyronaX.conf", std::string(readyHelper) + R"(
proc choose {label} {
    set m .menubar.session
    set code [catch {$m invoke [$m index $label]} message]
    update
    return "$code {$message} $::recordingState {[.status.session cget -text]}"
}
whenReady {
    puts "idle stop=[choose Stop]"
    puts "idle pause=[choose {Pause or Resume}]"
    $mainWindow recorder record [file join [pwd] session.tcl]
    puts "pause=[choose {Pause or Resume}]"
    puts "resume=[choose {Pause or Resume}]"
    puts "stop=[choose Stop]"
    # A playback pauses and resumes from the menu as well: its next line
    # waits for the resumption.
    $mainWindow recorder play [file join [pwd] played.tcl]
    puts "playback paused=$::paused"
    puts "playback resumed=$::resumed"
    puts "played=$::played [choose Stop]"
    puts "errors=[winfo exists .bgerror]"
    ky exit
}
)" + std::string(noConsole));
    // The first line pauses the playback from within and asks for the resumption 300 ms later. The
    // line after the second mark notes whether that has happened: ::played is 1 only if the
    // playback really waited, and 0 if it ran on through the pause.
    run.write("work/played.tcl", "#:0 [SESSION BEGUN]\n"
                                 "set ::paused [choose {Pause or Resume}]; after 300 {set ::resumed [choose {Pause or Resume}]}\n"
                                 "#:0.1\nset ::played [info exists ::resumed]\n");
    ASSERT_EQ(run.run({}), 0) << run.out << run.err;
    // The third word is the recorder's state: 0 with no session, 1 recording, 2 playing, 5 and 6
    // the pauses of these two. For "played" the leading 1 is ::played, and the rest is the answer
    // of a Stop chosen when the playback was already over.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"idle stop", "0 {} 0 {}"},
        {"idle pause", "0 {} 0 {}"},
        {"pause", "0 {} 5 {Recording paused}"},
        {"resume", "0 {} 1 {Recording}"},
        {"stop", "0 {} 0 {}"},
        {"playback paused", "0 {} 6 {Playback paused}"},
        {"playback resumed", "0 {} 2 {Playing}"},
        {"played", "1 0 {} 0 {}"},
        {"errors", "0"},
    };
    EXPECT_EQ("", unmetNamedLines(run.out, expected)) << run.out << run.err;
}

// Tcl: walk answers a tree widget's items below one item, each as its
// text, its values and the items below it.
const char* const walkTree = R"tcl(
proc walk {tree item} {
    set out {}
    foreach c [$tree children $item] {
        lappend out [list [$tree item $c -text] [$tree item $c -values] [walk $tree $c]]
    }
    return $out
}
)tcl";

// The list takes the announcements in over the idle cycles, five hundred in
// each, in their order: until then the tree widget itself is untouched, and
// asking the list answers as if each had been applied at once.
TEST(ProgramStart, TheObjectListTakesItsAnnouncementsInOverIdleCycles)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    // $tree is the list as the interface asks it, and ::kyObjectTree the widget beneath, which
    // shows only what has been taken in so far. The first batch is 405 announcements, fewer than
    // 500, so a single update idletasks takes them all in. In the last part, the after idle script
    // is queued behind the list's own idle work, so the widget is looked at after one cycle.
    run.write("kyronax/KyronaX.conf", std::string(readyHelper) + walkTree + R"tcl(
whenReady {
    set tree $objframe.objects.listframe.objTree
    addobj end root 1 cell S57
    for {set i 2} {$i < 402} {incr i} { addobj end 1 $i "feature $i" S57_object }
    addobj end root 3000 other Tarn
    removeobj 5
    addobj end 3000 6 moved S57_object
    addobj end 1 7 again S57_object
    puts "untouched=[llength [::kyObjectTree children {}]]"
    update idletasks
    set applied [walk $tree {}]
    puts "cell=[llength [lindex $applied 0 2]] [lrange [lindex $applied 0 2] 0 3] [lindex $applied 0 2 end]"
    puts "other=[lindex $applied 1]"
    addobj end root 4000 late Tarn
    removeobj 3000
    puts "asked=[lrange [$tree children {}] 0 end]"
    for {set i 5000} {$i < 7500} {incr i} { addobj end root $i "more $i" S57_object }
    set untouched [llength [::kyObjectTree children {}]]
    after idle {set ::cycled 1}
    vwait ::cycled
    set cycle [::kyObjectTree children {}]
    puts "taken=$untouched [llength $cycle] [lindex $cycle end] [llength [$tree children {}]]"
    ky exit
}
)tcl" + std::string(noConsole));
    ASSERT_EQ(run.run({}), 0) << run.out << run.err;
    EXPECT_NE(run.out.find("untouched=0\n"), std::string::npos) << run.out << run.err;
    // Of the 400 features under the cell, 5 was removed and 6 moved to another parent, which
    // leaves 398. Object 7 was announced again under the same parent and so goes to the end, which
    // is why 8 follows directly on 4.
    EXPECT_NE(run.out.find("cell=398 {{feature 2} S57_object {}} {{feature 3} S57_object {}} {{feature 4} S57_object {}} "
                           "{{feature 8} S57_object {}} again S57_object {}\n"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("other=other Tarn {{moved S57_object {}}}\n"), std::string::npos) << run.out;
    // The list was asked before any idle cycle could run, and yet obj4000 is there and obj3000
    // gone: asking applies whatever is still waiting.
    EXPECT_NE(run.out.find("asked=obj1 obj4000\n"), std::string::npos) << run.out;
    // The two items from before plus one cycle's 500 make 502, and the last of these is 5000 + 499
    // = obj5499. Asking the list itself then brings in all 2500, which makes 2502.
    EXPECT_NE(run.out.find("taken=2 502 obj5499 2502\n"), std::string::npos) << run.out;
}

// Announcements of many children at once are taken in as the same
// announcements one by one: the same items, in the same order and pace,
// given with the count of children (as the program gives them) or not.
TEST(ProgramStart, TheObjectListTakesManyChildrenAtOnceAsOneByOne)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    // Both parents get children with the same labels and types, though under different numbers,
    // and walk reports no numbers, so the two branches can be compared as text. The braces in the
    // labels would break a list put together without proper quoting.
    run.write("kyronax/KyronaX.conf", std::string(readyHelper) + walkTree + R"tcl(
whenReady {
    addobj end root 1 one S57
    addobj end root 2 many S57
    set objects {}
    for {set i 10} {$i < 1210} {incr i} {
        addobj end 1 $i "feature {$i}" S57_object
        lappend objects [expr {$i + 2000}] "feature {$i}" S57_object
    }
    update idletasks
    addobjs 2 [lrange $objects 0 599]
    addobjs 2 [lrange $objects 600 end] 600
    puts "taken=[llength [::kyObjectTree children obj2]]"
    update idletasks
    set trees [walk $objframe.objects.listframe.objTree {}]
    puts "same=[expr {[lindex $trees 0 2] eq [lindex $trees 1 2]}] [llength [lindex $trees 1 2]] [lindex $trees 1 2 end]"
    # Behind 300 announcements waiting, an idle cycle takes 200 more, as
    # one by one.
    for {set i 4000} {$i < 4300} {incr i} { addobj end root $i "first $i" S57_object }
    set objects {}
    for {set i 5000} {$i < 7100} {incr i} { lappend objects $i "then $i" S57_object }
    addobjs root $objects 2100
    set untouched [::kyObjectTree exists obj4000]
    after idle {set ::cycled 1}
    vwait ::cycled
    set order [::kyObjectTree children {}]
    puts "paced=$untouched [llength $order] [lindex $order 301] [lindex $order 302] [lindex $order end] [llength [$objframe.objects.listframe.objTree children {}]]"
    ky exit
}
)tcl" + std::string(noConsole));
    ASSERT_EQ(run.run({}), 0) << run.out << run.err;
    // Announcing many at once does not write to the widget directly either: they wait for an idle
    // cycle like single ones.
    EXPECT_NE(run.out.find("taken=0\n"), std::string::npos) << run.out << run.err;
    EXPECT_NE(run.out.find("same=1 1200 {feature {1209}} S57_object {}\n"), std::string::npos) << run.out << run.err;
    // One cycle takes 500: the 300 single announcements, obj4000 to obj4299, and then 200 of the
    // block, obj5000 to obj5199. With the two parents that is 502 items, so index 301 holds the
    // last single one and 302 the first of the block. In the end there are 2 + 300 + 2100 = 2402.
    EXPECT_NE(run.out.find("paced=0 502 obj4299 obj5000 obj5199 2402\n"), std::string::npos) << run.out << run.err;
}

// A parent of more than two hundred children is listed closed, one row
// below it, and its children's rows are made when it is opened or the list
// is asked about them; meanwhile a child taken out, or announced again
// elsewhere or in the same place, a child of a waiting child and a parent
// announced again come as they would have come at once, and a parent taken
// out leaves nothing waiting.
TEST(ProgramStart, AParentOfManyChildrenIsListedClosedUntilItsRowsAreAskedFor)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    // The raw widget, ::kyObjectTree, shows how many rows really exist, and $tree what the list
    // claims. Each group of numbers belongs to one situation: 1 and 2 lie on either side of the
    // limit, 3 has a child asked for by name, 4 is removed while its children wait, 5 loses a
    // child and gets it back, 6 has a grandchild below a waiting child, and 7 is announced twice.
    run.write("kyronax/KyronaX.conf", std::string(readyHelper) + R"tcl(
proc many {parent from to} {
    set objects {}
    for {set i $from} {$i < $to} {incr i} { lappend objects $i "feature $i" S57_object }
    addobjs $parent $objects [expr {$to - $from}]
}
whenReady {
    set tree $objframe.objects.listframe.objTree
    addobj end root 1 layer S57
    addobj end root 2 few S57
    many 1 10 1010
    for {set i 2000} {$i < 2200} {incr i} { addobj end 2 $i "one $i" S57_object }
    kyObjectListUpdate
    puts "closed=[::kyObjectTree item obj1 -open] [llength [::kyObjectTree children obj1]] [::kyObjectTree item obj2 -open] [llength [::kyObjectTree children obj2]]"
    puts "asked=[$tree item obj1 -text] [llength [::kyObjectTree children obj1]]"
    removeobj 15
    addobj end root 20 moved S57_object
    addobj end 1 1500 late S57_object
    kyObjectListUpdate
    $tree item obj1 -open 1
    set rows [::kyObjectTree children obj1]
    puts "opened=[::kyObjectTree item obj1 -open] [llength $rows] [lrange $rows 0 5] [lindex $rows end] {[::kyObjectTree parent obj20]} [::kyObjectTree exists obj15]"
    addobj end 1 1600 after S57_object
    kyObjectListUpdate
    puts "stays=[::kyObjectTree item obj1 -open] [llength [::kyObjectTree children obj1]]"
    addobj end root 3 other S57
    many 3 3000 3300
    addobj end root 4 gone S57
    many 4 4000 4300
    kyObjectListUpdate
    removeobj 4
    kyObjectListUpdate
    puts "named=[$tree exists obj3100] [llength [::kyObjectTree children obj3]] [$tree exists obj4100] [array size ::kyObjectListHeld]"
    addobj end root 5 again S57
    many 5 5000 5300
    removeobj 5050
    addobj end 5 5050 back S57_object
    set rows [$tree children obj5]
    puts "back=[llength $rows] [lindex $rows end] [$tree item obj5050 -text]"
    # A child of a waiting child, and a parent announced again with its
    # children waiting: each comes where it would have come at once.
    addobj end root 6 nested S57
    many 6 6000 6300
    addobj end 6100 6900 grandchild S57_object
    kyObjectListUpdate
    puts "nested=[::kyObjectTree parent obj6900] [llength [::kyObjectTree children obj6]]"
    addobj end root 7 twice S57
    many 7 7000 7300
    kyObjectListUpdate
    addobj end root 7 twice S57
    many 7 7000 7300
    kyObjectListUpdate
    puts "twice=[::kyObjectTree item obj7 -open] [llength [::kyObjectTree children obj7]] [llength [$tree children obj7]] [lindex [$tree children obj7] end]"
    ky exit
}
)tcl" + std::string(noConsole));
    ASSERT_EQ(run.run({}), 0) << run.out << run.err;
    // With 1000 children the parent is closed with one row, with exactly 200 it is open with all
    // of them. "opened" counts 1000 less the removed 15 and the moved 20 plus the late 1500, which
    // is 999. In "named" the final 0 says that nothing is held any more for the parent taken out.
    // "twice" has 300 and not 600: the second announcement replaces the first.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"closed", "0 1 1 200"},
        {"asked", "layer 1"},
        {"opened", "1 999 obj10 obj11 obj12 obj13 obj14 obj16 obj1500 {} 0"},
        {"stays", "1 1000"},
        {"named", "1 300 0 0"},
        {"back", "300 obj5050 back"},
        {"nested", "obj6100 300"},
        {"twice", "0 1 300 obj7299"},
    };
    EXPECT_EQ("", unmetNamedLines(run.out, expected)) << run.out << run.err;
}

// Records a short session through the view's own words and then reads the file back, split into
// commands and time marks. Key, mouse and motion are kept, while the idle cycle and the recorder's
// own start and stop must leave no command behind.
TEST(ProgramStart, RecordedSessionsKeepInteractionAndLeaveOutIdleAndRecorderWords)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    run.write("kyronax/KyronaX.conf", std::string(readyHelper) + R"(
whenReady {
    set w $toglPath(main)
    $w recorder record [file join [pwd] session.tcl]
    $w keyboard 10 20 0 a 0 97
    $w mouse 1 2 0 2 0
    $w mouse 1 2 0 2 1
    $w mouse 1 2 0 1 0
    $w motion 3 4 0 0
    $w idleCallBack
    $w recordCommand {puts {a line}}
    $w recordBookmark here 0
    $w recordBookmark {} 1
    $w recorder stop
    ky exit
}
)" + std::string(noConsole));
    ASSERT_EQ(run.run({}), 0) << run.out << run.err;
    std::vector<std::string> commands, marks;
    for (const std::string& line : linesOf(run.read("work/session.tcl"))) {
        // A mark begins with "#:" and a time, which differs from run to run, so only the part from
        // the first space on is compared: "#:0 [SESSION BEGUN]" gives " [SESSION BEGUN]", its
        // space included. A mark with nothing behind the time would give an empty entry and so
        // fail the comparison.
        if (line.compare(0, 2, "#:") == 0)
            marks.push_back(line.substr(line.find(' ') == std::string::npos ? line.size() : line.find(' ')));
        else
            commands.push_back(line);
    }
    // Of the three mouse calls only the last is expected. The two that have 2 as their fourth
    // number are left out of the recording. The command given to recordCommand is written as it
    // is, without the view's name in front.
    EXPECT_EQ(commands, (std::vector<std::string>{".pane.view.main keyboard 10 20 0 a 0 97", ".pane.view.main mouse 1 2 0 1 0", ".pane.view.main motion 3 4 0 0", "puts {a line}"}));
    // A bookmark of level 0 is numbered 1, and the one of level 1 that follows is counted below it
    // as 1.1. With an empty label there are no brackets at all.
    EXPECT_EQ(marks, (std::vector<std::string>{" [SESSION BEGUN]", " !{1} [here]", " !{1.1}", " [SESSION ENDED]"}));
}

// Two good files are given with two bad words between them. The list of objects shows that each
// good file was loaded exactly once and in the order given, and the error stream shows that the
// bad words were dealt with in their turn.
TEST(ProgramStart, FilesOnTheCommandLineLoadOnceAtTheFirstIdleInCommandLineOrder)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    const std::string grid = "BEGIN TARN 1.1\nCOLS_ROWS 3 2\nCELLSIZE 2.5\nSHAPE FULLGRID\n"
                             "LOCAL_ORIGIN 0 0 0\n1 2 3\n4 5 6\n";
    // Both files hold the same grid, so they differ by name only. "second" is given first on the
    // command line, which would expose a list sorted by name.
    run.write("work/second.tarn", grid);
    run.write("work/first.tarn", grid);
    run.write("kyronax/KyronaX.conf", std::string(readyHelper) + R"(
whenReady {
    set tree $objframe.objects.listframe.objTree
    set labels {}
    foreach item [$tree children {}] { lappend labels [$tree item $item -text] [$tree set $item class] }
    puts "listed=$labels"
    ky exit
}
)" + std::string(noConsole));
    ASSERT_EQ(run.run({"second.tarn", "foo", "missing.tarn", "first.tarn"}), 0) << run.out << run.err;
    // Every idle before the check has passed; each file is there once.
    EXPECT_NE(run.out.find("listed=second_tarn Tarn first_tarn Tarn\n"), std::string::npos) << run.out;
    // Each position is that of the first mention on the error stream. An absent text gives npos,
    // the largest value there is, so a missing message for foo or missing.tarn fails the
    // comparison in which it stands on the left.
    size_t second = run.err.find("second.tarn");
    size_t foo = run.err.find("No object loaded! \"foo\" has no file ending");
    size_t missing = run.err.find("missing.tarn");
    size_t first = run.err.find("first.tarn");
    ASSERT_NE(second, std::string::npos) << run.err;
    EXPECT_LT(second, foo) << run.err;
    EXPECT_LT(foo, missing) << run.err;
    EXPECT_LT(missing, first) << run.err;
}

// A word that begins with a dash and is none of the switches is answered
// with a usage line on the error stream and a failing status before any
// window opens: the run has no display to open one on.
TEST(ProgramStart, AnUnknownDashWordAnswersAUsageLineBeforeAnyWindowOpens)
{
    REQUIRE_PROGRAM();
    const std::string usage = "usage: kyronax [-nav | -hb | -wall] [file ...]\n";
    // The two requests for help get the bare usage line; other unknown words are named first. In
    // the fourth case the wrong word comes after a valid switch and a file, so all words have to
    // be looked at before anything is started, and --wall with two dashes does not pass for -wall.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"--help"}, usage},
        {{"-h"}, usage},
        {{"-foo"}, "kyronax: unknown option -foo; " + usage},
        {{"-nav", "g.tarn", "--wall"}, "kyronax: unknown option --wall; " + usage},
        {{"-"}, "kyronax: unknown option -; " + usage},
    };
    for (const auto& c : cases) {
        ProgramRun run;
        run.ownDisplay = false;
        // With an empty DISPLAY an attempt to open a window would fail with a message of its own,
        // which the exact comparison of the error stream below would catch.
        run.env["DISPLAY"] = "";
        run.write("kyronax/KyronaX.conf", "ky exit\n");
        EXPECT_EQ(run.run(c.first, 20), 2) << c.first[0] << run.out << run.err;
        EXPECT_EQ(run.err, c.second) << c.first[0];
        // A configuration file that is read prints a "found in" line here, so an empty output also
        // shows that the program ended before its configuration.
        EXPECT_EQ(run.out, "") << c.first[0];
    }
}

// Unlike an unknown word with a dash, a plain word that cannot be loaded does not end the program.
// It is reported on the error stream, and the run goes on to its normal end.
TEST(ProgramStart, BadCommandLineWordsAreReportedAndTheProgramRunsOnUntilAskedToEnd)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    // The timer set after ky exit is a check on that word: if the program were still alive five
    // seconds later, it would print "still running" and end with status 4, which fails both the
    // status and the output check.
    run.write("kyronax/KyronaX.conf", std::string(readyHelper) + R"(
whenReady {
    puts "running"
    flush stdout
    ky exit
    after 5000 {puts "still running"; exit 4}
}
)" + std::string(noConsole));
    ASSERT_EQ(run.run({"foo", "missing.xyz"}), 0) << run.out << run.err;
    EXPECT_NE(run.out.find("running\n"), std::string::npos);
    EXPECT_EQ(run.out.find("still running"), std::string::npos);
    EXPECT_NE(run.err.find("\"foo\""), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("missing.xyz"), std::string::npos) << run.err;
}

} // namespace
