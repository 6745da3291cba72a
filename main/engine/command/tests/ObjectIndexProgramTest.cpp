// The ky subcommands that name an object by its index, given a word that is
// not one (a label typed where the index goes), or the index of the scene's
// own collection: they act on no object, and a save says so and writes
// nothing, where the word used to read as 0, the whole scene.
#include "testsupport/ProgramRun.h"

#include <gtest/gtest.h>

#include <string>

TEST(ObjectIndexProgram, WordsThatAreNoIndexNameNoObjectAndTheSceneDoesNotSaveAsOne)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    writeFlatGrid(run);
    const std::string keep = "a file of the user's\n";
    for (const char* name : {"label.tarn", "zero.tarn", "suffix.tarn"})
        run.write(std::string("work/") + name, keep);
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
    # Hiding and deleting by a label leave the grid, and the scene, alone.
    try hide {ky hideobject g_tarn}
    try delete {ky deleteobject g_tarn}
    try explain {ky explainobject g_tarn}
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
    EXPECT_EQ("1 ObjectCollection objects cannot be saved: the program has no writer for their files",
              lines.at("zero"))
        << run.out;
    EXPECT_EQ(0u, lines.at("suffix").find("1 No object with index ")) << run.out;
    for (const char* name : {"label.tarn", "zero.tarn", "suffix.tarn"})
        EXPECT_EQ(keep, run.read(std::string("work/") + name)) << name << " was changed";
    for (const char* name : {"hide", "delete", "explain"})
        EXPECT_EQ("0 ", lines.at(name)) << name;
    EXPECT_NE("#000000", lines.at("before")) << "no grid where it was looked for\n" << run.out;
    EXPECT_EQ(lines.at("before"), lines.at("after")) << "the grid was hidden\n" << run.out;
    EXPECT_EQ("1", lines.at("listed")) << run.out;
    EXPECT_EQ("0 ", lines.at("own")) << run.out << run.err;
    EXPECT_EQ(0u, run.read("work/own.tarn").find("BEGIN TARN")) << run.read("work/own.tarn");
}
