// Notes with the real program: the kynotes words and the notes panel, notes
// files and their text export, and flights to a note.
#include "testsupport/ProgramRun.h"

#include "kyrx/testsupport/CommandOutput.h"
#include "kyrx/image/Pixel.h"
#include "kyrx/image/TypedImage.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace {

const std::string readyHelper = whenReadyScript(200) + R"(
set ioPort 0
proc answer {script} {
    set code [catch {uplevel #0 $script} result]
    return "$code {$result}"
}
proc field {name} { return [$Notes::details.$name.e get] }
proc idle {n} {
    for {set i 0} {$i < $n} {incr i} { $::toglPath(main) idleCallBack; update }
}
)";

bool contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

int count(const std::string& text, const std::string& part)
{
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// A notes file written in ISO 8859-1 (Latin-1) shows its names as written
// and is saved as the UTF-8 notes files are.
TEST(NotesProgram, LatinOneNotesAreReadAsTheirLetters)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    run.write("work/old.kynotes", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<Notes>\n"
                                  "\t<Note label=\"Sk\xe6r \xf8st\" code1=\"Bl\xe5\" x=\"1\">caf\xe9 du port</Note>\n"
                                  "</Notes>\n");
    run.write("kyronax/KyronaX.conf", readyHelper + R"(
whenReady {
    kynotes open [file join [pwd] old.kynotes]
    set name [field name]
    puts "name=[string length $name] [scan [string index $name 2] %c] [scan [string index $name 5] %c]"
    kynotes save [file join [pwd] saved.kynotes]
    ky exit
}
)");
    ASSERT_EQ(run.run({}, 60), 0) << run.out << run.err;
    EXPECT_TRUE(contains(run.out, "name=8 230 248\n")) << run.out;
    const std::string saved = run.read("work/saved.kynotes");
    EXPECT_TRUE(contains(saved, "label=\"Sk\xc3\xa6r \xc3\xb8st\" code1=\"Bl\xc3\xa5\"")) << saved;
    EXPECT_TRUE(contains(saved, ">caf\xc3\xa9 du port</Note>")) << saved;
    int status = -1;
    const std::string lint = kyrx::test::commandOutput("xmllint --noout '" + run.path("work/saved.kynotes") + "' 2>&1", &status);
    EXPECT_EQ(status, 0) << lint;
}

TEST(NotesProgram, EditingKeepsIdsAndTheFilesKeepEveryCharacterAndDigit)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    // A label and a description with every character Tcl or XML treats
    // specially, at a time of ten integer digits with six decimals.
    run.write("work/hand.kynotes", "<?xml version=\"1.0\"?>\n<Notes>\n"
                                   "\t<Note label=\"&quot; &amp; &lt; [ $ }\" code1=\"a\" x=\"1234567.25\" "
                                   "time=\"1234567890.123456\" heading=\"12.5\">line [1] &amp; $x\nline 2</Note>\n"
                                   "\t<Other/>\n"
                                   "\t<Note label=\"bad\" x=\"12abc\"/>\n"
                                   "</Notes>\n");
    run.write("kyronax/KyronaX.conf", readyHelper + R"(
proc savenotesas {} { puts "asked for a name" }
whenReady {
    puts "empty=[answer {kynotes save {}}] [file exists notes_backup.kynotes]"
    kynotes add; kynotes add; kynotes add
    kynotes selectChanged 1
    kynotes delete
    puts "afterDelete=[field name] [$Notes::left.listScroll.list items]"
    kynotes add
    puts "afterAdd=[field name] [$Notes::left.listScroll.list items]"
    kynotes selectChanged 3
    kynotes delete
    kynotes add
    puts "lastGone=[field name] [$Notes::left.listScroll.list items]"
    kynotes selectChanged abc
    puts "abc=[field name]"
    kynotes changeCode 4 nothing
    kynotes changeCode 2 kelp
    kynotes changeCode 3 {x, "y"}
    kynotes changeLabel {first one}
    puts "label=[$Notes::left.listScroll.list itemcget 0 -text]"
    puts "bogus=[answer {kynotes bogus}]"
    puts "none=[answer {kynotes}]"

    kynotes open [file join [pwd] hand.kynotes]
    puts "loaded=[field name]|[field time]|[field position]|[$Notes::details.textScroll.text get 1.0 {end - 1 chars}]"
    kynotes save [file join [pwd] saved.kynotes]
    kynotes save [file join [pwd] table.txt]
    kynotes save [file join [pwd] table.csv]
    kynotes save [file join [pwd] upper.CSV]
    kynotes save {}
    kynotes open [file join [pwd] saved.kynotes]
    puts "again=[field name]|[field time]|[$Notes::details.textScroll.text get 1.0 {end - 1 chars}]"
    kynotes save [file join [pwd] twice.kynotes]
    ky exit
}
)");
    ASSERT_EQ(run.run({}, 60), 0) << run.out << run.err;
    EXPECT_TRUE(contains(run.out, "empty=0 {} 0\n")) << run.out;
    EXPECT_FALSE(contains(run.out, "asked for a name")) << run.out;
    EXPECT_TRUE(contains(run.out, "afterDelete=2 0 2\n")) << run.out;
    EXPECT_TRUE(contains(run.out, "afterAdd=3 0 2 3\n")) << run.out;
    EXPECT_TRUE(contains(run.out, "lastGone=4 0 2 4\n")) << run.out;
    EXPECT_TRUE(contains(run.out, "abc=0\n")) << run.out;
    EXPECT_TRUE(contains(run.out, "label=first one\n")) << run.out;
    EXPECT_TRUE(contains(run.out, "bogus=1 {Unknown kynotes command.\n}\n")) << run.out;
    EXPECT_TRUE(contains(run.out, "none=1 {Unknown kynotes command.\n}\n")) << run.out;
    // The panel shows the time as the time strip does; the files keep every digit.
    const std::string loaded = "\" & < [ $ }|Fri Feb 13 23:31:30 2009|1234567.250000 0.000000 0.000000|line [1] & $x\nline 2";
    EXPECT_TRUE(contains(run.out, "loaded=" + loaded + "\n")) << run.out;
    EXPECT_TRUE(contains(run.out, "again=\" & < [ $ }|Fri Feb 13 23:31:30 2009|line [1] & $x\nline 2\n")) << run.out;
    EXPECT_TRUE(contains(run.err, "12abc")) << run.err;

    const std::string saved = run.read("work/saved.kynotes");
    EXPECT_EQ(saved.rfind("<?xml version=\"1.0\"?>\n<Notes>\n\t<Note label=\"first one\" code1=\"\" code2=\"kelp\"", 0), 0u)
        << saved;
    EXPECT_TRUE(contains(saved, "label=\"&quot; &amp; &lt; [ $ }\" code1=\"a\" code2=\"\" code3=\"\" x=\"1234567.25\""))
        << saved;
    EXPECT_TRUE(contains(saved, "time=\"1234567890.123456\"")) << saved;
    EXPECT_TRUE(contains(saved, ">line [1] &amp; $x\nline 2</Note>\n</Notes>\n")) << saved;
    EXPECT_EQ(count(saved, "<Note "), 4) << saved;
    // Saved again after opening, the same notes come out (with new ids).
    const std::string twice = run.read("work/twice.kynotes");
    EXPECT_EQ(count(twice, "<Note "), 8);
    for (const char* file : {"saved.kynotes", "twice.kynotes", "notes_backup.kynotes", "upper.CSV"}) {
        int status = -1;
        const std::string lint = kyrx::test::commandOutput("xmllint --noout '" + run.path("work/" + std::string(file)) + "' 2>&1", &status);
        EXPECT_EQ(status, 0) << file << lint;
    }
    // The saves without a name and to upper-case ".CSV" wrote notes files;
    // the backup holds every note.
    EXPECT_EQ(count(run.read("work/notes_backup.kynotes"), "<Note "), 8);
    EXPECT_EQ(count(run.read("work/upper.CSV"), "<Note "), 4);

    const std::string table = run.read("work/table.txt");
    EXPECT_EQ(table.rfind("label, code1, code2, code3, x, y, z, time, description\nfirst one, , kelp, x, \"y\", ", 0), 0u) << table;
    EXPECT_TRUE(contains(table, "\" & < [ $ }, a, , , 1234567.25, 0, 0, 1234567890.123456, line [1] & $x\nline 2\n"))
        << table;
    // The ".csv" table as spreadsheets read it: bare commas between the
    // fields, so that a quoted field starts right after one.
    const std::string csv = run.read("work/table.csv");
    EXPECT_EQ(csv.rfind("label,code1,code2,code3,x,y,z,time,description\nfirst one,,kelp,\"x, \"\"y\"\"\",", 0), 0u) << csv;
    EXPECT_TRUE(contains(csv, "\"\"\" & < [ $ }\",a,,,1234567.25,0,0,1234567890.123456,\"line [1] & $x\nline 2\"\n"))
        << csv;
    // GDAL's CSV reader gives back every field as it was.
    int status = -1;
    const std::string read = kyrx::test::commandOutput("ogrinfo -ro -al -q '" + run.path("work/table.csv") + "' 2>&1", &status);
    EXPECT_EQ(status, 0) << read;
    for (const char* field : {"  label (String) = first one\n", "  code3 (String) = x, \"y\"\n", "  x (String) = 1234567.25\n",
                              "  label (String) = \" & < [ $ }\n", "  code1 (String) = a\n",
                              "  description (String) = line [1] & $x\nline 2\n"})
        EXPECT_TRUE(contains(read, field)) << field << read;
}

// The panel shows a note's time as the time strip shows scene time: in the
// clock's time zone, to the precision its time scale calls for, and the
// note made now shows the strip's own text.
TEST(NotesProgram, ThePanelShowsANotesTimeAsTheTimeStripDoes)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    run.write("work/times.kynotes", "<?xml version=\"1.0\"?>\n<Notes>\n"
                                    "\t<Note label=\"day\" time=\"1234567890.123456\" timeScale=\"1\"/>\n"
                                    "\t<Note label=\"fine\" time=\"1234567890.123456\" timeScale=\"0.1\"/>\n"
                                    "\t<Note label=\"fast\" time=\"1234567890.123456\" timeScale=\"100000\"/>\n"
                                    "</Notes>\n");
    run.write("kyronax/KyronaX.conf", readyHelper + R"(
whenReady {
    kynotes open [file join [pwd] times.kynotes]
    foreach id {0 1 2} {
        kynotes selectChanged $id
        puts "note$id=[field time]"
    }
    kytime timezone 2
    kynotes selectChanged 0
    puts "zoned=[field time]"
    kytime timezone 0
    kytime stop
    idle 2
    kynotes add
    puts "now=[expr {[field time] eq $::KYtimestr}] [field time]"
    ky exit
}
)");
    ASSERT_EQ(run.run({}, 60), 0) << run.out << run.err;
    EXPECT_TRUE(contains(run.out, "note0=Fri Feb 13 23:31:30 2009\n")) << run.out;
    EXPECT_TRUE(contains(run.out, "note1=Fri Feb 13 23:31:30.123 2009\n")) << run.out;
    EXPECT_TRUE(contains(run.out, "note2=Fri Feb 13 23h 2009\n")) << run.out;
    EXPECT_TRUE(contains(run.out, "zoned=Sat Feb 14 01:31:30 2009\n")) << run.out;
    EXPECT_TRUE(contains(run.out, "now=1 ")) << run.out;
}

// A note whose time, position or orientation is no finite number, or whose
// scale is not positive, is skipped with a message naming it: a flight to
// it would leave the scene clock at NaN or the view with no scale.
TEST(NotesProgram, ANoteOfNoFiniteTimeOrPlaceIsSkipped)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    run.write("work/odd.kynotes", "<?xml version=\"1.0\"?>\n<Notes>\n"
                                  "\t<Note label=\"nan\" time=\"nan\"/>\n"
                                  "\t<Note label=\"inf\" x=\"inf\"/>\n"
                                  "\t<Note label=\"turned\" heading=\"-inf\"/>\n"
                                  "\t<Note label=\"flat\" scale=\"0\"/>\n"
                                  "\t<Note label=\"good\" time=\"1000\" x=\"5\" scale=\"2\"/>\n"
                                  "</Notes>\n");
    run.write("kyronax/KyronaX.conf", readyHelper + R"(
whenReady {
    kynotes open [file join [pwd] odd.kynotes]
    puts "notes=[lmap i [$Notes::left.listScroll.list items] {$Notes::left.listScroll.list itemcget $i -text}]"
    ky exit
}
)");
    ASSERT_EQ(run.run({}, 60), 0) << run.out << run.err;
    EXPECT_TRUE(contains(run.out, "notes=good\n")) << run.out << run.err;
    const std::string path = run.path("work/odd.kynotes");
    for (const char* skipped : {"time=\"nan\" is not a number", "x=\"inf\" is not a number",
                                       "heading=\"-inf\" is not a number", "scale=\"0\" is not a positive number"})
        EXPECT_TRUE(contains(run.err, "Note skipped in " + path + ": " + skipped)) << skipped << "\n" << run.err;
}

// A note renamed in the panel (its label entry, Return) keeps its place and
// its selection in the list.
TEST(NotesProgram, ANoteRenamedInThePanelStaysSelected)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    run.write("kyronax/KyronaX.conf", readyHelper + R"(
whenReady {
    set tree $Notes::left.listScroll.tree
    Notes::show
    kynotes add; kynotes add; kynotes add
    $tree selection set 1
    update
    set e $Notes::details.name.e
    $e delete 0 end
    $e insert 0 "Basin check"
    takeFocus $e
    event generate $e <KeyPress> -keysym Return
    update
    puts "renamed=[$tree children {}] [$tree item 1 -text] [$tree selection]"
    ky exit
}
)");
    ASSERT_EQ(run.run({}, 60), 0) << run.out << run.err;
    EXPECT_TRUE(contains(run.out, "renamed=0 1 2 Basin check 1\n")) << run.out;
}

// A save that writes nothing and an open that reads nothing answer an error
// with the reason, which also goes to the error stream; what works answers 0.
// A notes file loaded as any other file (ky loadobject, the File menu) does
// the same.
// Text pasted with the middle button (X's primary selection) changes no
// key, yet it is the note's text as much as typed text is: the saved note
// holds it.
TEST(NotesProgram, TextPastedWithTheMouseReachesTheNote)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    run.write("kyronax/KyronaX.conf", readyHelper + R"(
whenReady {
    kynotes add
    Notes::show
    # The primary selection: words selected in another field.
    ttk::entry .notes.source
    pack .notes.source
    .notes.source insert 0 {pasted words}
    .notes.source selection range 0 end
    update
    foreach target [list $Notes::details.textScroll.text $Notes::codes.two] {
        focus -force $target
        update
        event generate $target <ButtonPress-2> -x 4 -y 4
        event generate $target <ButtonRelease-2> -x 4 -y 4
        update
    }
    kynotes save [file join [pwd] pasted.kynotes]
    ky exit
}
)");
    ASSERT_EQ(run.run({}, 60), 0) << run.out << run.err;
    const std::string saved = run.read("work/pasted.kynotes");
    EXPECT_TRUE(contains(saved, "code2=\"pasted words\"")) << saved;
    EXPECT_TRUE(contains(saved, ">pasted words</Note>")) << saved;
}

// Ctrl+O opens the Open dialog wherever it is typed; in the description it
// leaves the note's text as it was (a text field would otherwise take it
// as its own key and break the line there).
TEST(NotesProgram, ControlOInTheDescriptionOpensTheDialogAndLeavesTheText)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    run.write("kyronax/KyronaX.conf", readyHelper + R"(
proc tk_getOpenFile {args} { incr ::asked; return "" }
set asked 0
whenReady {
    kynotes add
    Notes::show
    set t $Notes::details.textScroll.text
    $t insert end "north quay"
    $t mark set insert 1.5
    takeFocus $t
    event generate $t <Control-KeyPress-o>
    update
    puts "description=$asked {[$t get 1.0 end-1c]}"
    set e $Notes::details.name.e
    takeFocus $e
    event generate $e <Control-KeyPress-o>
    update
    puts "label=$asked"
    ky exit
}
)");
    ASSERT_EQ(run.run({}, 60), 0) << run.out << run.err;
    EXPECT_TRUE(contains(run.out, "description=1 {north quay}\n")) << run.out;
    EXPECT_TRUE(contains(run.out, "label=2\n")) << run.out;
}

// A label typed into the panel and saved without Return is the note's
// label in the file, as it is when the field loses the keyboard focus.
TEST(NotesProgram, ALabelTypedWithoutReturnIsSavedWithTheNote)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    run.write("kyronax/KyronaX.conf", readyHelper + R"(
proc tk_getSaveFile {args} { return [file join [pwd] typed.kynotes] }
whenReady {
    kynotes add
    kynotes add
    Notes::show
    update
    set e $Notes::details.name.e
    $e delete 0 end
    $e insert 0 {harbour entrance}
    .notes.buttons.saveAs invoke
    puts "listed=[$Notes::left.listScroll.tree item 1 -text]"
    focus -force $e
    update
    $e delete 0 end
    $e insert 0 {quay}
    focus -force $Notes::details.textScroll.text
    update
    puts "refocused=[$Notes::left.listScroll.tree item 1 -text]"
    ky exit
}
)");
    ASSERT_EQ(run.run({}, 60), 0) << run.out << run.err;
    const std::string saved = run.read("work/typed.kynotes");
    EXPECT_TRUE(contains(saved, "label=\"harbour entrance\"")) << saved;
    EXPECT_TRUE(contains(run.out, "listed=harbour entrance\n")) << run.out;
    EXPECT_TRUE(contains(run.out, "refocused=quay\n")) << run.out;
}

// The panel's Save and Save As with no notes say so, rather than nothing,
// and ask for no file; where the notes of a file were deleted, Save writes
// the file without them.
TEST(NotesProgram, SavingNoNotesFromThePanelSaysSo)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    run.write("kyronax/KyronaX.conf", readyHelper + errorWindowScript() + R"(
proc tk_getSaveFile {args} { incr ::asked; return [file join [pwd] none.kynotes] }
set asked 0
whenReady {
    .notes.buttons.save invoke
    puts "save=$asked {[shownError]}"
    .notes.buttons.saveAs invoke
    puts "saveAs=$asked {[shownError]}"
    puts "written=[file exists none.kynotes]"
    # The notes of a file, deleted from the panel, are saved as deleted.
    kynotes open [file join [pwd] one.kynotes]
    .notes.buttons.delete invoke
    .notes.buttons.save invoke
    puts "deleted=$asked {[shownError]}"
    ky exit
}
)");
    run.write("work/one.kynotes", "<?xml version=\"1.0\"?>\n<Notes>\n\t<Note label=\"o\"></Note>\n</Notes>\n");
    ASSERT_EQ(run.run({}, 60), 0) << run.out << run.err;
    EXPECT_TRUE(contains(run.out, "save=0 {There are no notes to save.}\n")) << run.out;
    EXPECT_TRUE(contains(run.out, "saveAs=0 {There are no notes to save.}\n")) << run.out;
    EXPECT_TRUE(contains(run.out, "written=0\n")) << run.out;
    EXPECT_TRUE(contains(run.out, "deleted=0 {}\n")) << run.out;
    EXPECT_EQ(run.read("work/one.kynotes"), "<?xml version=\"1.0\"?>\n<Notes>\n</Notes>\n") << run.out;
}

// Whether the store has changes that no notes file holds, step by step: an
// edit that changes nothing, a text table, a save that fails, a flight and
// a file opened leave it as it was. The last note deleted leaves nothing to
// save in a store no file has held; from a saved store it is a change, and
// the save that follows writes the file empty.
TEST(NotesProgram, TheStoreTellsWhetherItHasChangesNoNotesFileHolds)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    run.write("work/other.kynotes", "<?xml version=\"1.0\"?>\n<Notes>\n\t<Note label=\"o\" x=\"1\" y=\"2\" z=\"3\" "
                                    "heading=\"0\" pitch=\"0\" roll=\"0\" scale=\"1\" time=\"0\" "
                                    "timeScale=\"1\"></Note>\n</Notes>\n");
    run.write("kyronax/KyronaX.conf", readyHelper + R"(
set steps {
    start {}
    {added unsaved} {kynotes add}
    {deleted unsaved} {kynotes delete}
    add {kynotes add}
    saved {kynotes save [file join [pwd] n.kynotes]}
    {same description} {kynotes changeDescription {}}
    description {kynotes changeDescription harbour}
    {saved again} {kynotes save}
    {same label} {kynotes changeLabel 1}
    label {kynotes changeLabel entrance}
    {text table} {kynotes save [file join [pwd] n.csv]}
    {failed save} {catch {kynotes save [file join [pwd] nowhere n.kynotes]}}
    {saved once more} {kynotes save [file join [pwd] n.kynotes]}
    {code 4} {kynotes changeCode 4 x}
    {code 2} {kynotes changeCode 2 x}
    {saved a fourth time} {kynotes save}
    {flight} {kynotes selectActivated 1}
    adjust {kynotes adjust}
    {saved a fifth time} {kynotes save}
    {second note} {kynotes add}
    {deleted one} {kynotes delete}
    {deleted the last} {kynotes delete}
    {saved empty} {kynotes save}
    opened {kynotes open [file join [pwd] other.kynotes]}
}
whenReady {
    foreach {name script} $::steps {
        uplevel #0 $script
        puts "$name=[kynotes unsaved]"
    }
    ky exit
}
)");
    ASSERT_EQ(run.run({}, 60), 0) << run.out << run.err;
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"start", "0"}, {"added unsaved", "1"}, {"deleted unsaved", "0"}, {"add", "1"}, {"saved", "0"}, {"same description", "0"}, {"description", "1"},
        {"saved again", "0"}, {"same label", "0"}, {"label", "1"}, {"text table", "1"}, {"failed save", "1"},
        {"saved once more", "0"}, {"code 4", "0"}, {"code 2", "1"}, {"saved a fourth time", "0"}, {"flight", "0"},
        {"adjust", "1"}, {"saved a fifth time", "0"}, {"second note", "1"}, {"deleted one", "1"},
        {"deleted the last", "1"}, {"saved empty", "0"}, {"opened", "0"}};
    EXPECT_EQ(unmetNamedLines(run.out, expected), "") << run.out << run.err;
    EXPECT_EQ(run.read("work/n.kynotes"), "<?xml version=\"1.0\"?>\n<Notes>\n</Notes>\n") << "the deletions are kept";
}

TEST(NotesProgram, ASaveOrOpenThatFailsAnswersAnError)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    run.write("work/broken.kynotes", "<?xml version=\"1.0\"?>\n<Notes>\n\t<Note label=\"a\">\n</Notes>\n");
    run.write("kyronax/KyronaX.conf", readyHelper + R"(
whenReady {
    kynotes add
    foreach {name script} {
        saveNoDir    {kynotes save /nonexistent/dir/n.kynotes}
        exportNoDir  {kynotes save /nonexistent/dir/n.txt}
        csvNoDir     {kynotes save /nonexistent/dir/n.csv}
        saveDir      {kynotes save [pwd]}
        openMissing  {kynotes open /nonexistent.kynotes}
        openBroken   {kynotes open [file join [pwd] broken.kynotes]}
        saveGood     {kynotes save [file join [pwd] good.kynotes]}
        exportGood   {kynotes save [file join [pwd] good.csv]}
        openGood     {kynotes open [file join [pwd] good.kynotes]}
        loadMissing  {ky loadobject /nonexistent.kynotes}
        loadBroken   {ky loadobject [file join [pwd] broken.kynotes]}
        loadGood     {ky loadobject [file join [pwd] good.kynotes]}
    } {
        puts "$name=[answer $script]"
    }
    puts "notes=[llength [$Notes::left.listScroll.tree children {}]]"
    ky exit
}
)");
    ASSERT_EQ(run.run({}, 60), 0) << run.out << run.err;
    const std::string work = run.path("work");
    const struct {
        const char* name;
        std::string answer;
        std::string onErrorStream;
    } cases[] = {
        {"saveNoDir", "1 {Can't save, error opening file: /nonexistent/dir/n.kynotes}",
         "Can't save, error opening file: /nonexistent/dir/n.kynotes"},
        {"exportNoDir", "1 {Can't save, error opening file: /nonexistent/dir/n.txt}",
         "Can't save, error opening file: /nonexistent/dir/n.txt"},
        {"csvNoDir", "1 {Can't save, error opening file: /nonexistent/dir/n.csv}",
         "Can't save, error opening file: /nonexistent/dir/n.csv"},
        {"saveDir", "1 {Can't save, error opening file: " + work + "}", "Can't save, error opening file: " + work},
        {"openMissing", "1 {Error parsing /nonexistent.kynotes: no such file}", "Error parsing /nonexistent.kynotes"},
        {"openBroken", "1 {Error parsing " + work + "/broken.kynotes: ", "Error parsing " + work + "/broken.kynotes"},
        {"saveGood", "0 {}", ""},
        {"exportGood", "0 {}", ""},
        {"openGood", "0 {}", ""},
        {"loadMissing", "1 {Error parsing /nonexistent.kynotes: no such file}", "Error parsing /nonexistent.kynotes"},
        {"loadBroken", "1 {Error parsing " + work + "/broken.kynotes: ", "Error parsing " + work + "/broken.kynotes"},
        {"loadGood", "0 {}", ""},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(contains(run.out, std::string(c.name) + "=" + c.answer)) << c.name << "\n" << run.out;
        if (!c.onErrorStream.empty()) {
            EXPECT_TRUE(contains(run.err, c.onErrorStream)) << c.name << "\n" << run.err;
        }
    }
    EXPECT_EQ(count(run.read("work/good.kynotes"), "<Note "), 1);
    // Only the files that were read added notes: the one of the add, read
    // back by the open and by the load.
    EXPECT_TRUE(contains(run.out, "notes=3")) << run.out;
}

// Where the backup cannot be written (a folder stands in its place, which
// no one can open as a file), every note is still added and saved, and the
// user learns of it once in the error window rather than at every note on
// the error stream; once the backup can be written it holds every note,
// and a backup that fails again is told again.
TEST(NotesProgram, ABackupThatCannotBeWrittenIsShownOnceAndNoNoteIsLost)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    run.write("work/notes_backup.kynotes/in-the-way", "");
    run.write("kyronax/KyronaX.conf", readyHelper + errorWindowScript() + R"(
whenReady {
    foreach i {1 2 3} { puts "add$i=[answer {kynotes add}]" }
    puts "shown={[shownError]}"
    puts "notes=[llength [$Notes::left.listScroll.tree children {}]]"
    puts "save=[answer [list kynotes save [file join [pwd] kept.kynotes]]]"
    file delete -force notes_backup.kynotes
    kynotes add
    puts "written={[shownError]}"
    set backup [open notes_backup.kynotes]
    puts "backedUp=[regexp -all {<Note } [read $backup]]"
    close $backup
    file delete notes_backup.kynotes
    file mkdir notes_backup.kynotes
    kynotes add
    kynotes add
    puts "again={[shownError]}"
    ky exit
}
)");
    ASSERT_EQ(run.run({}, 60), 0) << run.out << run.err;
    const std::string failure = "Can't save, error opening file: notes_backup.kynotes: Is a directory";
    EXPECT_EQ("", unmetNamedLines(run.out, {{"add1", "0 {}"},
                                            {"add2", "0 {}"},
                                            {"add3", "0 {}"},
                                            {"shown", "{" + failure + "}"},
                                            {"notes", "3"},
                                            {"save", "0 {}"},
                                            {"written", "{}"},
                                            {"backedUp", "4"},
                                            {"again", "{" + failure + "}"}}))
        << run.out << run.err;
    EXPECT_EQ(count(run.err, failure), 2) << run.err;
    EXPECT_EQ(count(run.read("work/kept.kynotes"), "<Note "), 3);
}

TEST(NotesProgram, AFlightTakesThreeQuartersOfASecondAtAnyFrameRateAndTurnsTheShortWay)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    run.write("kyronax/KyronaX.conf", readyHelper + R"(
# Answers the time from just after the flight began to the start of the
# last idle cycle that still found it flying, the time from just before
# it began to the end of the cycle that found it arrived, and the headings
# seen: timed so that a slow machine's long cycles move neither.
proc flight {pause} {
    set before [clock milliseconds]
    kynotes selectActivated 0
    set started [clock milliseconds]
    set headings {}
    set flying 0
    set arrived -1
    while {[clock milliseconds] - $before < 5000} {
        set cycle [clock milliseconds]
        idle 1
        lappend headings [lindex [ky posable get Window.main h] 0]
        if {[ky posable get Window.main x] eq $::noteX} {
            set arrived [expr {[clock milliseconds] - $before}]
            break
        }
        set flying [expr {$cycle - $started}]
        after $pause
    }
    return [list $flying $arrived $headings]
}
whenReady {
    ky posable set Window.main xyh 100 200 10
    kytime timescale 3
    kynotes add
    set ::noteX [ky posable get Window.main x]
    set noteTime [field time]
    foreach pause {5 200} {
        ky posable set Window.main xyh -50 40 350
        kytime timescale 1
        lassign [flight $pause] flying arrived headings
        set turned 1
        foreach h $headings {
            if {$h > 20 && $h < 340} { set turned 0 }
        }
        puts "pause=$pause flying=$flying arrived=$arrived turned=$turned"
    }
    ky exit
}
)");
    ASSERT_EQ(run.run({}, 60), 0) << run.out << run.err;
    for (const char* pause : {"5", "200"}) {
        const size_t at = run.out.find(std::string("pause=") + pause + " flying=");
        ASSERT_NE(at, std::string::npos) << run.out << run.err;
        const int flying = std::stoi(run.out.substr(run.out.find("flying=", at) + 7));
        const int arrived = std::stoi(run.out.substr(run.out.find("arrived=", at) + 8));
        // Still flying at a cycle begun 750 ms after the start would be
        // too long a flight (the clocks read whole milliseconds); arrived
        // at a cycle ended before 750 ms too short a one.
        EXPECT_LE(flying, 750) << run.out;
        EXPECT_GE(arrived, 750) << run.out;
        EXPECT_TRUE(contains(run.out.substr(at), "turned=1")) << run.out;
    }
}

TEST(NotesProgram, NotesAreDrawnAsMarkersInTheViewAndAClickOnOneMakesItCurrent)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    run.ownDisplay = true;
    run.write("work/g.tarn", "BEGIN TARN 1.1\nCOLS_ROWS 3 3\nCELLSIZE 10\nSHAPE FULLGRID\n"
                             "LOCAL_ORIGIN 500 600 -5\n1 2 3\n4 5 6\n7 8 9\n");
    run.write("work/default.clut", "clut2.0\n-1000 40 40 40 255\n1000 40 40 40 255\ndone\n");
    run.write("work/marks.kynotes", "<?xml version=\"1.0\"?>\n<Notes>\n"
                                    "\t<Note label=\"west\" x=\"503\" y=\"610\" z=\"0\" time=\"1050\"/>\n"
                                    "\t<Note label=\"east\" x=\"517\" y=\"610\" z=\"0\" time=\"1300\"/>\n"
                                    "</Notes>\n");
    run.write("kyronax/KyronaX.conf", readyHelper + viewDrivingScript() + R"(
whenReady {
    set w $toglPath(main)
    ky loadobject [file join [pwd] g.tarn]
    kynotes open [file join [pwd] marks.kynotes]
    kytime stop
    idle 12
    shot $w with.png
    set p [$w plotPoint world 503 610 0]
    set x [expr {int([lindex $p 0])}]
    set y [expr {int([lindex $p 1])}]
    puts "west $x $y"
    puts "before=[field name]"
    event generate $w <ButtonPress> -button 1 -x $x -y $y
    event generate $w <ButtonRelease> -button 1 -x $x -y $y
    update
    puts "picked=[field name]"
    while {[llength [$Notes::left.listScroll.list items]]} {
        kynotes selectChanged [lindex [$Notes::left.listScroll.list items] 0]
        kynotes delete
    }
    $w postredisplay
    idle 12
    shot $w without.png
    ky exit
}
)");
    ASSERT_EQ(run.run({}, 60), 0) << run.out << run.err;
    EXPECT_TRUE(contains(run.out, "before=east\n")) << run.out;
    EXPECT_TRUE(contains(run.out, "picked=west\n")) << run.out << run.err;

    int x = -1, y = -1;
    const size_t at = run.out.find("west ");
    ASSERT_NE(at, std::string::npos) << run.out;
    ASSERT_EQ(std::sscanf(run.out.c_str() + at, "west %d %d", &x, &y), 2) << run.out;
    // Reddish marker pixels around the note's place in the view, and none
    // once the notes are gone.
    auto reddish = [&](const std::string& file) {
        kyrx::TypedImage<kyrx::Pixel<kyrx::RGB8>> shot;
        shot.Load(run.path("work/" + file));
        const auto& raster = shot.GetRaster();
        int n = 0;
        for (int dy = -12; dy <= 12; ++dy)
            for (int dx = -12; dx <= 12; ++dx) {
                const int column = x + dx, rowFromTop = y + dy;
                if (column < 0 || rowFromTop < 0 || column >= static_cast<int>(raster.GetColumns()) ||
                    rowFromTop >= static_cast<int>(raster.GetRows()))
                    continue;
                const auto& p = raster.GetRow(raster.GetRows() - 1 - rowFromTop)[column];
                if (p[0] > 150 && p[0] > p[1] + 60 && p[0] > p[2] + 60)
                    ++n;
            }
        return n;
    };
    EXPECT_GT(reddish("with.png"), 20);
    EXPECT_EQ(reddish("without.png"), 0);
}

} // namespace
