// The ky subcommands that name an object by its index, given a word that is
// not one (a label typed where the index goes), or the index of the scene's
// own collection: they act on no object and say so, and a save writes
// nothing, where the word used to read as 0, the whole scene (a reload then
// reloaded every object).
#include "testsupport/ProgramRun.h"

#include <gtest/gtest.h>

#include <string>

// The script in the configuration file runs each command inside the real program and prints one
// line per attempt as name=code message, where code 1 is a Tcl error and 0 is success. The checks
// look these lines up by name once the program has ended.
TEST(ObjectIndexProgram, WordsThatAreNoIndexNameNoObjectAndTheSceneDoesNotSaveAsOne)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    writeFlatGrid(run);
    // The three target files exist before the run, so a refused save that had already truncated
    // its file would be noticed too.
    const std::string keep = "a file of the user's\n";
    for (const char* name : {"label.tarn", "zero.tarn", "suffix.tarn"})
        run.write(std::string("work/") + name, keep);
    // gridId takes the first item of the object tree and drops its first three characters to get
    // the grid's index, which is only known at run time.
    run.write("kyronax/KyronaX.conf", drivenProgramScript(300) + R"(
proc gridId {} {
    set items [$::objframe.objects.listframe.objTree children {}]
    return [string range [lindex $items 0] 3 end]
}
proc try {name script} {
    set code [catch {uplevel 1 $script} message]
    puts "$name=$code $message"
}
whenReady {
    set w $::toglPath(main)
    set id [gridId]
    idles $w 3
    shot $w before.png
    puts "before=[pixel before.png 200 300]"
    try label {ky saveobject g_tarn [file join [pwd] label.tarn]}
    try zero {ky saveobject 0 [file join [pwd] zero.tarn]}
    try suffix {ky saveobject ${id}x [file join [pwd] suffix.tarn]}
    # Words that name no object by a label are refused, naming the label,
    # and leave the grid, and the scene, alone.
    foreach word {hideobject showobject deleteobject reloadobject explainobject getobjext postobjectmenu} {
        try $word {ky $word g_tarn}
        try ${word}Suffix {ky $word ${id}x}
        # No object has a negative index (lsearch answers -1 for none);
        # -1 reached the scene's own collection, which hid the whole scene.
        try ${word}Negative {ky $word -1}
    }
    try htmlInfo {ky htmlInfo object g_tarn}
    try htmlInfoNegative {ky htmlInfo object -1}
    try saveNegative {ky saveobject -1 [file join [pwd] zero.tarn]}
    idles $w 3
    shot $w view.png
    puts "after=[pixel view.png 200 300]"
    puts "listed=[expr {[gridId] eq $id}]"
    # The grid itself still saves by its index.
    try own {ky saveobject $id [file join [pwd] own.tarn]}
    ky exit
    $w idleCallBack
}
)");
    ASSERT_EQ(0, run.run({"g.tarn"})) << run.out << run.err;
    const auto lines = namedLines(run.out, '=');
    EXPECT_EQ("1 No object with index g_tarn", lines.at("label")) << run.out;
    // Index 0 does name something, the scene's own collection, so this attempt fails on the kind
    // of object and not on the index.
    EXPECT_EQ("1 ObjectCollection objects cannot be saved: the program has no writer for their files",
              lines.at("zero"))
        << run.out;
    // Only the start is compared, since the rest of the message depends on the index found at run
    // time.
    EXPECT_EQ(0u, lines.at("suffix").find("1 No object with index ")) << run.out;
    for (const char* name : {"label.tarn", "zero.tarn", "suffix.tarn"})
        EXPECT_EQ(keep, run.read(std::string("work/") + name)) << name << " was changed";
    for (const char* word : {"hideobject", "showobject", "deleteobject", "reloadobject", "explainobject", "getobjext",
                             "postobjectmenu", "htmlInfo"})
        EXPECT_EQ("1 No object with index g_tarn", lines.at(word)) << word;
    for (const char* word : {"hideobject", "showobject", "deleteobject", "reloadobject", "explainobject", "getobjext",
                             "postobjectmenu"})
        EXPECT_EQ(0u, lines.at(std::string(word) + "Suffix").find("1 No object with index ")) << word;
    // The script's last negative attempt is printed as saveNegative, so the list says save and not
    // saveobject.
    for (const char* word : {"hideobject", "showobject", "deleteobject", "reloadobject", "explainobject", "getobjext",
                             "postobjectmenu", "htmlInfo", "save"})
        EXPECT_EQ("1 No object with index -1", lines.at(std::string(word) + "Negative")) << word;
    // Read as index 0, a reload read every object's file again.
    const std::string loading = "Loading g.tarn ...";
    // First and last match are at the same place as long as the message occurs no more than once.
    EXPECT_EQ(run.out.find(loading), run.out.rfind(loading)) << "the grid was loaded again\n" << run.out;
    // Two black pixels would be equal as well, so the grid must be visible here before the
    // comparison below means anything.
    EXPECT_NE("#000000", lines.at("before")) << "no grid where it was looked for\n" << run.out;
    EXPECT_EQ(lines.at("before"), lines.at("after")) << "the grid was hidden\n" << run.out;
    EXPECT_EQ("1", lines.at("listed")) << run.out;
    // Code 0 with an empty answer prints as a zero followed by the blank before the message.
    EXPECT_EQ("0 ", lines.at("own")) << run.out << run.err;
    EXPECT_EQ(0u, run.read("work/own.tarn").find("BEGIN TARN")) << run.read("work/own.tarn");
}
