// Saves in the running program replace a user's file only with a whole
// one: a save that cannot write all of it (a full disc) answers an error and
// leaves the old file as it was, and two programs saving one scene at once
// leave the whole scene of one of them.
#include "testsupport/ProgramRun.h"

#include <boost/filesystem.hpp>

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

namespace fs = boost::filesystem;

namespace {

// A scene of many objects, each with a label of the letter and a long text.
std::string sceneOf(char letter, int objects)
{
    std::string scene = "<?xml version=\"1.0\"?>\n<KY>\n";
    for (int i = 0; i < objects; ++i)
        scene += "<Object type=\"Text\" label=\"" + std::string(3, letter) + std::to_string(i) + "\" local_origin=\"" +
            std::to_string(i) + " 0 0\">" + std::string(60, letter) + "</Object>\n";
    return scene + "</KY>\n";
}

std::string colourTableOf(int rows)
{
    std::string text = "clut2.0\n";
    for (int i = 0; i < rows; ++i) text += std::to_string(i) + " " + std::to_string(i % 256) + " 40 40 255\n";
    return text + "done\n";
}

std::string notesOf(int notes)
{
    std::string text = "<?xml version=\"1.0\"?>\n<Notes>\n";
    for (int i = 0; i < notes; ++i)
        text += "  <Note label=\"mark" + std::to_string(i) + "\" x=\"" + std::to_string(i) +
            "\" y=\"0\" z=\"0\" heading=\"0\" pitch=\"20\" roll=\"0\">a note of the survey</Note>\n";
    return text + "</Notes>\n";
}

// The names in the working folder that the run did not begin with.
std::set<std::string> namesIn(const std::string& folder)
{
    std::set<std::string> names;
    for (fs::directory_iterator it(folder), end; it != end; ++it) names.insert(it->path().filename().string());
    return names;
}

// A user's file, a save over it that needs more room than the disc has
// left, and the answer that save gives.
struct Case {
    const char* name;
    const char* file;
    const char* old;
    const char* save;
    const char* answer;
};

const Case cases[] = {
    {"scene", "old.kyx", "<?xml version=\"1.0\"?>\n<KY>\n<Object filename=\"big.tarn\" label=\"floor\" />\n</KY>\n",
     "ky savescene [file join [pwd] old.kyx] {}", "1 Could not write all of scene file $work/old.kyx: File too large"},
    {"notes", "old.kynotes", "<?xml version=\"1.0\"?>\n<Notes>\n\t<Note label=\"quay\" x=\"1\" y=\"2\" z=\"0\"></Note>\n</Notes>\n",
     "kynotes save [file join [pwd] old.kynotes]", "1 Can't save, error writing file: $work/old.kynotes: File too large"},
    {"object", "old.tarn", "BEGIN TARN 1.0\nCOLS_ROWS 2 2\nCELLSIZE 10\nSHAPE FULLGRID\nLOCAL_ORIGIN 0 0 0\n1 2\n3 4\n",
     "ky saveobject $grid [file join [pwd] old.tarn]",
     "1 Can't save $work/old.tarn: error writing file: $work/old.tarn: File too large"},
    // A picture of the view over a picture of the user's.
    {"picture", "old.jpg", "the bytes of an older picture",
     "$::toglPath(main) screenShot 2000 2000 [file join [pwd] old.jpg]",
     "1 Screenshot failed: Error writing image data: $work/old.jpg: Output file write error --- out of disk space?"},
    // As the Textures menu saves it.
    {"colours", "old.clut", "clut2.0\n-10 255 0 0 255\n10 0 0 255 255\ndone\n",
     "kyTextureWord savetexture [file join [pwd] old.clut] [textureId big.clut]",
     "1 Could not save texture ID to $work/old.clut: error writing file: $work/old.clut: File too large"},
};

TEST(WholeSavesProgram, ASaveIntoAFullDiscAnswersAnErrorAndLeavesTheOldFile)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    // Each save needs some 30 kB or more; the disc takes files of 16 kB.
    run.write("work/scene.kyx", sceneOf('a', 300));
    run.write("work/big.kynotes", notesOf(200));
    run.write("work/big.tarn", flatGridText(60, 60, 10, "0 0 0", "1.5"));
    std::string saves;
    for (const Case& c : cases) {
        run.write(std::string("work/") + c.file, c.old);
        saves += std::string("    puts \"") + c.name + "=[catch {" + c.save + "} m] [string map [list \"texture [textureId big.clut] \" \"texture ID \"] $m]\"\n";
    }
    run.write("work/big.clut", colourTableOf(1500));
    run.write("kyronax/KyronaX.conf", whenReadyScript(300) + textureIdScript() + R"(
whenReady {
    ky loadobject big.clut
    ky loadobject big.tarn
    set grid [string range [lindex [$::objframe.objects.listframe.objTree children {}] 0] 3 end]
    ky loadobject big.kynotes
    ky loadobject scene.kyx
)" + saves + "    ky exit\n}\n");
    const std::set<std::string> before = namesIn(run.path("work"));
    run.fileSizeBytes = 16384;
    ASSERT_EQ(0, run.run({})) << run.out << run.err;
    const std::string work = run.path("work");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string answer = c.answer;
        for (std::size_t at; (at = answer.find("$work")) != std::string::npos;) answer.replace(at, 5, work);
        EXPECT_NE(std::string::npos, run.out.find(std::string(c.name) + "=" + answer + "\n")) << run.out << run.err;
        EXPECT_EQ(c.old, run.read(std::string("work/") + c.file));
    }
    // Nothing is left of the saves that failed; the notes' backup, which
    // does not fit either, is not there.
    EXPECT_EQ(before, namesIn(run.path("work")));
}

// Two programs save the scene each has into one file, over and over, at
// the same time: whenever each looks, and at the end, the file is the
// whole scene of one of them.
TEST(WholeSavesProgram, TwoProgramsSavingOneSceneAtOnceLeaveOneWholeScene)
{
    REQUIRE_PROGRAM();
    ProgramRun first, second;
    const fs::path shared = fs::path(first.path("shared.kyx"));
    const std::string script = whenReadyScript(300) + R"(
proc waitFor {file} {
    for {set i 0} {$i < 400 && ![file exists $file]} {incr i} { after 25 }
}
whenReady {
    set mine $::env(MINE)
    # Both start saving once both are ready.
    close [open ready.$mine w]
    waitFor $::env(OTHER)/ready.[expr {$mine eq "a" ? "b" : "a"}]
    set torn 0
    for {set round 0} {$round < 60} {incr round} {
        if {[catch {ky savescene $::env(SHARED) {}} m]} { puts "failed $m" }
        set f [open $::env(SHARED)]
        set text [read $f]
        close $f
        set a [string match {*label="aaa*} $text]
        set b [string match {*label="bbb*} $text]
        if {$a == $b || ![string match "*</KY>\n" $text]} { incr torn }
    }
    puts "torn=$torn"
    ky exit
}
)";
    first.write("work/scene.kyx", sceneOf('a', 300));
    second.write("work/scene.kyx", sceneOf('b', 250));
    for (ProgramRun* run : {&first, &second}) {
        run->write("kyronax/KyronaX.conf", script);
        run->env["SHARED"] = shared.string();
    }
    first.env["OTHER"] = second.path("work");
    second.env["OTHER"] = first.path("work");
    first.env["MINE"] = "a";
    second.env["MINE"] = "b";
    int firstStatus = -1, secondStatus = -1;
    std::thread other([&] { secondStatus = second.run({"scene.kyx"}); });
    firstStatus = first.run({"scene.kyx"});
    other.join();
    ASSERT_EQ(0, firstStatus) << first.out << first.err;
    ASSERT_EQ(0, secondStatus) << second.out << second.err;
    for (ProgramRun* run : {&first, &second}) {
        EXPECT_NE(std::string::npos, run->out.find("torn=0\n")) << run->out << run->err;
        EXPECT_EQ(std::string::npos, run->out.find("failed")) << run->out;
    }
    const std::string last = first.read("shared.kyx");
    const bool a = last.find("label=\"aaa") != std::string::npos, b = last.find("label=\"bbb") != std::string::npos;
    EXPECT_NE(a, b) << last.size() << " bytes";
    EXPECT_EQ(0u, last.size() - last.rfind("</KY>\n") - 6) << "ends where the scene ends";
    EXPECT_EQ(std::set<std::string>{"shared.kyx"}, [&] {
        std::set<std::string> names;
        for (const std::string& name : namesIn(first.root))
            if (name.find("shared") != std::string::npos) names.insert(name);
        return names;
    }());
}

} // namespace
