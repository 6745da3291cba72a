// The interface's menus and dialogs in the real program, driven as a user
// would: the file choosers answer the names the test gives them.
#include "testsupport/ProgramRun.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

// chooseFile name: the next file chooser answers name. press button: a
// click on the button. shownLines: what the error window holds, its lines
// joined by " | ", emptied for the next case.
const std::string helpers = whenReadyScript(200) + errorWindowScript() + R"(
set ioPort 0
proc tk_getOpenFile {args} { return $::chosenFile }
proc tk_getSaveFile {args} { return $::chosenFile }
proc chooseFile {name} { set ::chosenFile $name }
# A button's command that fails goes to bgerror, as Tk's own click would.
proc press {button} {
    if {[catch {$button invoke} message]} { bgerror $message }
}
proc shownLines {} {
    update
    return [string map {"\n" " | "} [shownError]]
}
)";

// A failure the interface catches shows its own message alone: the user
// meets what went wrong, not the Tcl trace of the interface's script.
TEST(DialogsProgram, AMenuActionThatFailsShowsItsMessageWithoutAScriptTrace)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    copyExampleHarbour(run);
    run.write("work/bad.kynotes", "no notes here\n");
    run.write("work/plain.tcl", "puts hello\n");
    run.write("kyronax/KyronaX.conf", helpers + R"(
whenReady {
    set missing [file join [pwd] nowhere]
    chooseFile $missing/x.tarn
    .menubar.file invoke "Open..."
    puts "open=[shownLines]"
    chooseFile $missing/s.kyx
    .menubar.file invoke "Save Scene..."
    puts "save=[shownLines]"
    chooseFile [file join [pwd] plain.tcl]
    .menubar.session invoke "Play..."
    puts "play=[shownLines]"
    chooseFile $missing/r.tcl
    .menubar.session invoke "Record..."
    puts "record=[shownLines]"
    chooseFile $missing/t.clut
    set id [lindex [.menubar.textures entrycget 0 -label] 0]
    [.menubar.textures entrycget 0 -menu] invoke "Save As..."
    puts "texture=[string map [list "texture $id " "texture ID "] [shownLines]]"
    chooseFile [file join [pwd] bad.kynotes]
    press .notes.buttons.open
    puts "notesOpen=[shownLines]"
    kynotes add
    chooseFile $missing/n.kynotes
    press .notes.buttons.saveAs
    puts "notesSave=[shownLines]"
    set ::kyMenuObjectId [string range [lindex [$::objframe.objects.listframe.objTree children {}] 0] 3 end]
    kyTellMenuObject {attribute value 99}
    puts "objectMenu=[shownLines]"
    ky exit
}
)");
    ASSERT_EQ(run.run({"harbour.tarn"}, 60), 0) << run.out << run.err;
    const std::string missing = run.work + "/nowhere";
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"open", "No such file: " + missing + "/x.tarn"},
        {"save", "Could not write scene file " + missing + "/s.kyx: No such file or directory"},
        {"play", "Not a recorded session: " + run.work +
                     "/plain.tcl (a recording begins with the line #:0 [SESSION BEGUN]); nothing was played."},
        {"record", "Can't record the session into " + missing + "/r.tcl: No such file or directory."},
        {"texture", "Could not save texture ID to " + missing + "/t.clut: error opening file: " + missing +
                        "/t.clut: No such file or directory"},
        {"notesOpen", "Error parsing " + run.work + "/bad.kynotes: expected < at line 1"},
        {"notesSave", "Can't save, error opening file: " + missing + "/n.kynotes"},
        {"objectMenu", "Unable to get attribute \"99\"."},
    };
    EXPECT_EQ("", unmetNamedLines(run.out, expected)) << run.out << run.err;
    // Each failure is one line on the error stream too, naming its file.
    const std::vector<std::string> named = {missing + "/x.tarn",  missing + "/s.kyx", run.work + "/plain.tcl",
                                            missing + "/r.tcl",   missing + "/t.clut", run.work + "/bad.kynotes",
                                            missing + "/n.kynotes", "attribute \"99\""};
    for (const std::string& name : named) {
        std::istringstream err(run.err);
        int lines = 0;
        for (std::string line; std::getline(err, line);) lines += line.find(name) != std::string::npos;
        EXPECT_EQ(lines, 1) << name << "\n" << run.err;
    }
}

// The window's close (the window manager's delete message) and File > Exit
// ask before quitting while notes or edits of objects are not saved, and
// quit at once when nothing is left unsaved; ky exit, as scripts and other
// programs quit, never asks. The questions are answered by clicks on their
// buttons: a first "no" keeps the program running, and the same way of
// quitting is tried once more.
TEST(DialogsProgram, QuittingAsksFirstWhileNotesOrEditsAreNotSaved)
{
    REQUIRE_PROGRAM();
    const std::string notes = "The notes have changes that are not saved.";
    struct Case {
        const char* name;
        const char* setup;
        const char* quit;
        const char* answers;
        std::vector<std::string> asked;
    };
    const std::vector<Case> cases = {
        {"a new note, the window's close", "kynotes add", "closeByWindowManager .", "no yes", {notes, notes}},
        {"a new note, File > Exit", "kynotes add", ".menubar.file invoke Exit", "no yes", {notes, notes}},
        {"a note saved", "kynotes add; kynotes save [file join [pwd] kept.kynotes]", "closeByWindowManager .", "", {}},
        {"a label typed but not given", "kynotes add; kynotes save [file join [pwd] kept.kynotes]; "
                                        "$Notes::details.name.e insert end harbour",
         ".menubar.file invoke Exit", "yes", {notes}},
        {"an object moved", "ky tellObjects {*} edit 1; ky posable set .Posable.Object.g_tarn x 510",
         "closeByWindowManager .", "yes", {"1 object has edits that are not saved."}},
        {"a new note, ky exit", "kynotes add", "ky exit", "", {}},
    };
    for (const Case& c : cases) {
        ProgramRun run;
        run.ownDisplay = true;
        writeGrid(run);
        run.write("kyronax/KyronaX.conf", whenReadyScript(300) + windowManagerScript() + R"(
set ioPort 0
set ::asked 0
set ::answered {}
# Answers each question of the program, as it is shown, with a click on the
# next button of ::answers, and tells what it asked. Once a question answered
# "no" has gone, the program is still there: it quits the same way again.
proc watch {} {
    # (A question asked in the middle of this holds it there.)
    after 50 watch
    set d .__tk__messagebox
    if {[winfo exists $d] && [winfo ismapped $d]} {
        if {$::answered eq ""} {
            incr ::asked
            puts "asked $::asked=[$d.msg cget -text] [$d.dtl cget -text]"
            set ::answered [lindex $::answers [expr {$::asked - 1}]]
            set button $d.$::answered
            event generate $button <Enter>
            event generate $button <ButtonPress-1> -x 3 -y 3
            event generate $button <ButtonRelease-1> -x 3 -y 3
        }
    } elseif {$::answered eq "no"} {
        set ::answered {}
        puts "kept"
        quit
    }
}
# Quits the case's way; a program that neither asks nor quits within 10 s
# is ended so.
proc quit {} {
    if {[info exists ::giveUp]} { after cancel $::giveUp }
    set ::giveUp [after 10000 { puts "not quit"; ky exit }]
    )" + std::string(c.quit) + R"(
}
whenReady {
    set ::answers {)" + std::string(c.answers) + R"(}
    )" + c.setup + R"(
    watch
    quit
}
)");
        ASSERT_EQ(run.run({"g.tarn"}, 60), 0) << c.name << "\n" << run.out << run.err;
        std::string expected;
        for (std::size_t i = 0; i < c.asked.size(); ++i) {
            expected += "asked " + std::to_string(i + 1) + "=Quit without saving? " + c.asked[i] + "\n";
            if (i == 0 && c.asked.size() > 1) expected += "kept\n";
        }
        std::string said;
        std::istringstream lines(run.out);
        for (std::string line; std::getline(lines, line);)
            if (line.rfind("asked ", 0) == 0 || line.rfind("kept", 0) == 0) said += line + "\n";
        EXPECT_EQ(said, expected) << c.name << "\n" << run.out << run.err;
    }
}

} // namespace
