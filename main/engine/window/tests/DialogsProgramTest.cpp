// The interface's menus and dialogs in the real program, driven as a user
// would: the file choosers answer the names the test gives them.
#include "testsupport/ProgramRun.h"

#include <gtest/gtest.h>

#include <string>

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
        {"notesOpen", "Error parsing " + run.work + "/bad.kynotes: expected <"},
        {"notesSave", "Can't save, error opening file: " + missing + "/n.kynotes"},
        {"objectMenu", "Unable to get attribute \"99\"."},
    };
    EXPECT_EQ("", unmetNamedLines(run.out, expected)) << run.out << run.err;
}

} // namespace
