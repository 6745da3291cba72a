// Scene files in the running program (labels take underscores for blanks): loading from the command line,
// ky savescene, and files that are no scenes.
#include "testsupport/ProgramRun.h"
#include "testsupport/S57CellWriter.h"

#include <gtest/gtest.h>

#include <boost/filesystem.hpp>

#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <sys/stat.h>

namespace {

const std::string whenReady = whenReadyScript(300) + R"(proc walk {tree item} {
    set out {}
    foreach child [$tree children $item] {
        lappend out [$tree item $child -text] [walk $tree $child]
    }
    return $out
}
)";

TEST(SceneProgram, ScenesLoadFromTheCommandLineAndSaveBack)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    const std::string grid = "BEGIN TARN 1.1\nCOLS_ROWS 3 2\nCELLSIZE 2.5\nSHAPE FULLGRID\n"
                             "LOCAL_ORIGIN 0 0 0\n1 2 3\n4 5 6\n";
    run.write("work/a.tarn", grid);
    run.write("work/b.tarn", grid);
    run.write("work/scene.kyx", "<?xml version=\"1.0\"?>\n<KY scale=\"1:5000\" bgcolor=\"0 0 1\">\n"
                                "<Collection label=\"harbour &amp; &quot;co&quot;\">\n"
                                "<Object filename=\"a.tarn\" label=\"a&lt;1&gt;\"/>\n</Collection>\n"
                                "<Object filename=\"b.tarn\"/>\n</KY>\n");
    run.write("work/junk.kyx", "neither netCDF nor XML <<");
    run.write("kyronax/KyronaX.conf", std::string(whenReady) + R"(
whenReady {
    puts "tree=[walk $objframe.objects.listframe.objTree {}]"
    puts "save=[catch {ky savescene saved.kyx {}} m]$m"
    puts "bad=[catch {ky savescene /no/such/dir/x.kyx {}} m] $m"
    ky exit
}
)");
    ASSERT_EQ(0, run.run({"scene.kyx", "junk.kyx"})) << run.out << run.err;
    EXPECT_NE(std::string::npos, run.out.find("tree=harbour_&_\\\"co\\\" {a<1> {}} b_tarn {}"))
        << run.out << run.err;
    EXPECT_NE(std::string::npos, run.out.find("save=0\n")) << run.out;
    // The error stream says it in the answer's words.
    const std::string unwritable = "Could not write scene file /no/such/dir/x.kyx: No such file or directory";
    EXPECT_NE(std::string::npos, run.out.find("bad=1 " + unwritable)) << run.out;
    EXPECT_NE(std::string::npos, run.err.find(unwritable)) << run.err;
    EXPECT_NE(std::string::npos, run.err.find("Not a netCDF or xml file: junk.kyx\n")) << run.err;

    // The saved scene loads back to the same tree in a new run.
    std::string saved = run.read("work/saved.kyx");
    EXPECT_NE(std::string::npos, saved.find("<Collection label=\"harbour_&amp;_&quot;co&quot;\" >")) << saved;
    EXPECT_NE(std::string::npos, saved.find("label=\"a&lt;1&gt;\"")) << saved;
    ProgramRun again;
    again.write("work/a.tarn", grid);
    again.write("work/b.tarn", grid);
    again.write("work/saved.kyx", saved);
    again.write("kyronax/KyronaX.conf", std::string(whenReady) + R"(
whenReady {
    puts "tree=[walk $objframe.objects.listframe.objTree {}]"
    ky exit
}
)");
    ASSERT_EQ(0, again.run({"saved.kyx"})) << again.out << again.err;
    EXPECT_NE(std::string::npos, again.out.find("tree=harbour_&_\\\"co\\\" {a<1> {}} b_tarn {}"))
        << again.out << again.err;
}

} // namespace

namespace {

TEST(SceneProgram, AFileThatIsNotThereIsSaidToBeMissing)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    run.write("work/junk.kyx", "neither netCDF nor XML <<");
    run.write("work/junk.tarn", "no grid\n");
    run.write("work/junk.png", "no picture\n");
    run.write("work/maps/readme", "a folder of maps\n");
    run.write("work/old.tarn/readme", "a folder named like a grid\n");
    run.write("kyronax/KyronaX.conf", std::string(whenReady) + R"(
whenReady {
    foreach f {harbur.kyx harbur.tarn harbur.png harbur.zzz junk.kyx junk.png junk.tarn maps old.tarn} {
        puts "$f=[catch {ky loadobject $f} m] $m"
    }
    ky exit
}
)");
    // A name slipped on the command line is said to be missing too, and a
    // word that names no kind of file is told why nothing came of it.
    ASSERT_EQ(0, run.run({"scenery.kyx", "help"})) << run.out << run.err;
    const auto lines = namedLines(run.out, '=');
    for (const char* name : {"harbur.kyx", "harbur.tarn", "harbur.png"})
        EXPECT_EQ(std::string("1 No such file: ") + name, lines.at(name)) << run.out << run.err;
    // A kind the program does not read stays the reason, said by its
    // ending, and files that are there keep the answers that say what they
    // lack.
    const std::string endings = " (ky getObjectExtensions lists the endings read)";
    EXPECT_EQ("1 No object loaded! \"harbur.zzz\": no object type reads \".zzz\" files" + endings, lines.at("harbur.zzz")) << run.out;
    EXPECT_NE(std::string::npos,
              run.err.find("\nNo object loaded! \"help\" has no file ending to choose an object type by" + endings + "\n"))
        << run.err;
    EXPECT_EQ("1 No object loaded! Not a netCDF or xml file: junk.kyx", lines.at("junk.kyx")) << run.out;
    EXPECT_EQ("1 No object loaded! Error loading image junk.png: Doesn't seem to be a PNG file: junk.png",
              lines.at("junk.png"))
        << run.out;
    EXPECT_EQ("1 Problem loading junk.tarn: Unexpected end of file looking for BEGIN in junk.tarn!", lines.at("junk.tarn")) << run.out;
    EXPECT_NE(std::string::npos, run.err.find("No such file: scenery.kyx\n")) << run.err;
    // A folder named where a file was meant is said to be one.
    EXPECT_EQ("1 A folder, not a file: maps", lines.at("maps")) << run.out << run.err;
    EXPECT_EQ("1 A folder, not a file: old.tarn", lines.at("old.tarn")) << run.out << run.err;
}

// A scene whose first object is a collection opens on what the collection
// holds, as the same grids without it do.
TEST(SceneProgram, ACollectionReadIntoAnEmptySceneIsFramed)
{
    REQUIRE_PROGRAM();
    const std::string a = "<Object filename='a.tarn' label='a'/>";
    const std::string b = "<Object filename='b.tarn' label='b'/>";
    const auto group = [](const std::string& inside) {
        return "<Object type='ObjectCollection' label='group'>" + inside + "</Object>";
    };
    struct Case {
        std::string scene;
        std::string view;
    };
    // a covers x 500..610, y 600..710; b the same 300 m east of it.
    const std::vector<Case> cases = {
        {a, "555.000000000000 655.000000000000 0.000000000000 0.000000000000 20.000000000000 "},
        {group(a), "555.000000000000 655.000000000000 0.000000000000 0.000000000000 20.000000000000 "},
        {group(group(a)), "555.000000000000 655.000000000000 0.000000000000 0.000000000000 20.000000000000 "},
        {group(a + b), "705.000000000000 655.000000000000 0.000000000000 0.000000000000 20.000000000000 "},
    };
    for (const Case& c : cases) {
        ProgramRun run;
        run.write("work/a.tarn", flatGridText(11, 11, 10, "500 600 -5", "5"));
        run.write("work/b.tarn", flatGridText(11, 11, 10, "800 600 -5", "5"));
        run.write("work/scene.kyx", "<KY>" + c.scene + "</KY>\n");
        run.write("kyronax/KyronaX.conf", std::string(whenReady) + "whenReady {\n"
                                                                   "    puts \"view=[ky posable get Window.main xyzhp]\"\n"
                                                                   "    puts \"home=[ky posable get Window.main Hxyzhp]\"\n"
                                                                   "    ky exit\n}\n");
        ASSERT_EQ(0, run.run({"scene.kyx"})) << run.out << run.err;
        const auto lines = namedLines(run.out, '=');
        ASSERT_TRUE(lines.count("view") && lines.count("home")) << c.scene << "\n" << run.out << run.err;
        EXPECT_EQ(c.view, lines.at("view") + " ") << c.scene;
        EXPECT_EQ(lines.at("view"), lines.at("home")) << c.scene;
    }
}

// A chart deleted, or the scene cleared, while the view is still refining
// its picture: the next cycles draw the view without it. The objects are
// only removed in a cycle that refines nothing, and the refining passes draw
// over the picture they started from, which went on showing the chart.
TEST(SceneProgram, WhatIsDeletedLeavesTheViewAtOnceThoughItIsStillRefining)
{
    REQUIRE_PROGRAM();
    std::ifstream cell(std::string(KYRX_TESTDATA) + "/s57/AA400002.000", std::ios::binary);
    std::ostringstream bytes;
    bytes << cell.rdbuf();
    ASSERT_FALSE(bytes.str().empty());
    for (const char* command : {"ky clearScene", "ky deleteobject [chartId]"}) {
        ProgramRun run;
        run.ownDisplay = true;
        run.write("work/AA400002.000", bytes.str());
        run.write("kyronax/KyronaX.conf", drivenProgramScript(300) + R"(
proc chartId {} {
    string range [lindex [$::objframe.objects.listframe.objTree children {}] 0] 3 end
}
proc differs {a b} {
    catch {exec compare -metric AE $a $b null:} count
    return $count
}
whenReady {
    set w $toglPath(main)
    # Many refining passes: the view is still refining when the chart goes.
    ky maxTransparencyLevel 20
    idles $w 2
    shot $w empty.png
    ky loadobject AA400002.000
    idles $w 3
    shot $w chart.png
    puts "chart=[differs chart.png empty.png]"
    )" + command + R"(
    # One cycle draws the view anew, the next one after the chart's
    # removal; twenty more were refining passes over the old picture.
    idles $w 2
    shot $w gone.png
    puts "gone=[differs gone.png empty.png]"
    ky exit
    $w idleCallBack
}
)");
        ASSERT_EQ(run.run({}, 60), 0) << command << "\n" << run.out << run.err;
        const auto said = namedLines(run.out, '=');
        ASSERT_TRUE(said.count("gone")) << command << "\n" << run.out << run.err;
        EXPECT_GT(std::stol(said.at("chart")), 1000) << command << ": the chart was not seen";
        EXPECT_EQ(said.at("gone"), "0") << command;
    }
}

} // namespace

namespace {

// Files that never end, a named pipe without a writer and links to
// /dev/zero and /dev/urandom, given where a whole file is read: each load
// is refused at once with the file named and what it is, and the program
// goes on. So is a scene's script file, and a scene's object file, while
// the rest of that scene loads.
TEST(SceneProgram, FilesThatNeverEndAreRefusedByName)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    const std::string pipe = "a named pipe, not a regular file";
    const std::string device = "a character device, not a regular file";
    std::vector<std::pair<std::string, std::string>> expected;
    const auto make = [&](const std::string& name, const char* target) {
        const boost::filesystem::path path = run.path("work/" + name);
        if (target)
            boost::filesystem::create_symlink(target, path);
        else
            ASSERT_EQ(0, ::mkfifo(path.c_str(), 0600)) << name;
    };
    // The keyword files of objects, a drawing among them.
    for (const char* ext : {"tarn", "cap", "label", "sss", "vessel", "gdp", "dxf"}) {
        const std::vector<std::pair<std::string, const char*>> files = {
            {std::string("pipe.") + ext, nullptr}, {std::string("zero.") + ext, "/dev/zero"},
            {std::string("random.") + ext, "/dev/urandom"}};
        for (const auto& f : files) {
            make(f.first, f.second);
            expected.push_back({f.first, "1 Problem loading " + f.first + ": Load error, can't open file: " + f.first +
                                             ": " + (f.second ? device : pipe)});
        }
    }
    make("pipe.kyx", nullptr);
    expected.push_back({"pipe.kyx", "1 No object loaded! Scene file pipe.kyx: " + pipe});
    make("zero.x3d", "/dev/zero");
    expected.push_back({"zero.x3d", "1 Problem loading zero.x3d: Could not load X3D file zero.x3d: cannot open file "
                                    "zero.x3d: " + device});
    make("zero.clut", "/dev/zero");
    expected.push_back({"zero.clut", "1 No object loaded! Load error, can't open file: zero.clut: " + device});
    make("pipe.png", nullptr);
    expected.push_back({"pipe.png", "1 No object loaded! Error loading image pipe.png: Error opening file: pipe.png: " +
                                        pipe});
    make("zero.tcl", "/dev/zero");
    make("inner.tarn", nullptr);
    run.write("work/scene.kyx", "<KY><Script filename=\"zero.tcl\"/><Object filename=\"inner.tarn\"/>"
                                "<Object type=\"Text\" label=\"after\">after</Object></KY>\n");
    expected.push_back({"scene.kyx", "0 "});
    std::string names;
    for (const auto& e : expected) names += " " + e.first;
    run.write("kyronax/KyronaX.conf", std::string(whenReady) + "whenReady {\n"
                                                               "    foreach f {" + names + "} {\n"
                                                               "        puts \"$f=[catch {ky loadobject $f} m] $m\"\n"
                                                               "    }\n"
                                                               "    puts \"tree=[walk $objframe.objects.listframe.objTree {}]\"\n"
                                                               "    ky exit\n}\n");
    ASSERT_EQ(0, run.run({})) << run.out << run.err;
    const auto lines = namedLines(run.out, '=');
    for (const auto& e : expected) {
        ASSERT_TRUE(lines.count(e.first)) << e.first << "\n" << run.out << run.err;
        EXPECT_EQ(e.second, lines.at(e.first)) << e.first;
    }
    EXPECT_NE(std::string::npos, run.err.find("Script file zero.tcl: " + device + "\n"))
        << run.err;
    EXPECT_NE(std::string::npos, run.err.find("Load error, can't open file: inner.tarn: " + pipe + "\n"))
        << run.err;
    EXPECT_NE(std::string::npos, run.out.find("tree=after {}\n")) << run.out;
}

} // namespace

namespace {

// 25 small files, each but the last including the next twice, the last
// holding one text: read whole they would make 2^24 texts (gigabytes,
// for many minutes). The load stops where the included files have made
// the limit of one load, says so in its answer, and the program goes on
// with what was made.
TEST(SceneProgram, ScenesThatIncludeEachOtherTwiceStopAtTheLimitOfOneLoad)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    const int levels = 24;
    for (int i = 0; i < levels; ++i) {
        const std::string next = "s" + std::to_string(i + 1) + ".kyx";
        run.write("work/s" + std::to_string(i) + ".kyx",
                  "<KY><Object filename=\"" + next + "\"/><Object filename=\"" + next + "\"/></KY>\n");
    }
    run.write("work/s" + std::to_string(levels) + ".kyx", "<KY><Object type=\"Text\">a</Object></KY>\n");
    run.write("kyronax/KyronaX.conf", std::string(whenReady) + peakMemoryScript() + R"(
whenReady {
    puts "load=[catch {ky loadobject s0.kyx} m] $m"
    puts "made=[llength [$objframe.objects.listframe.objTree children {}]]"
    puts "peak=[peakKilobytes]"
    puts "ping=[ky ping]"
    ky exit
}
)");
    ASSERT_EQ(0, run.run({}, 120)) << run.out.substr(0, 2000) << run.err.substr(0, 2000);
    const auto lines = namedLines(run.out, '=');
    ASSERT_TRUE(lines.count("load") && lines.count("made") && lines.count("peak")) << run.out.substr(0, 2000);
    EXPECT_EQ("1 100 vertices for an object of the scene files that s0.kyx includes do not fit in the 0 left of the "
              "20000000 vertices that one load may draw (loadVertexBudget); the rest is not read",
              lines.at("load"));
    const long made = std::stol(lines.at("made"));
    EXPECT_GT(made, 50000);
    EXPECT_LE(made, 200000);
    EXPECT_LT(std::stol(lines.at("peak")), 1L << 20) << "kilobytes";
    EXPECT_EQ("pong", lines.at("ping"));
}

} // namespace

namespace {

// A chart cell of one buoy at the longitude, at 44.6 degrees north.
void writeBuoyCell(ProgramRun& run, const std::string& name, double longitude)
{
    S57CellWriter cell(run.path("work/" + name));
    ASSERT_TRUE(cell.valid());
    cell.point("BOYLAT", longitude, 44.6, {{"OBJNAM", name}});
    cell.point("BOYLAT", longitude + 0.01, 44.61, {{"OBJNAM", name}});
    cell.close();
}

} // namespace

// The scene draws every chart in the UTM zone of its first one (zone 20 at
// 63.3 degrees west): each chart loaded far from that zone's meridian is
// told of, by name and the distance of its farthest part; one two zones
// away is not. A scene cleared takes the zone of its next chart and tells
// again.
TEST(SceneProgram, AnObjectFarFromTheScenesMeridianIsToldOnce)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    writeBuoyCell(run, "HALIFAX.000", -63.3);
    writeBuoyCell(run, "NEAR.000", -52.0);
    writeBuoyCell(run, "BISCAY.000", -5.3);
    writeBuoyCell(run, "BREST.000", -4.5);
    run.write("kyronax/KyronaX.conf", whenReadyScript(300) + R"(
whenReady {
    foreach cell {HALIFAX.000 NEAR.000 BISCAY.000 BREST.000} {
        puts stderr "load $cell"
        ky loadobject $cell
    }
    ky clearScene
    foreach cell {BREST.000 HALIFAX.000} {
        puts stderr "load $cell"
        ky loadobject $cell
    }
    ky exit
}
)");
    ASSERT_EQ(run.run({}), 0) << run.out << run.err;
    std::vector<std::string> told;
    std::istringstream lines(run.err);
    std::string loading;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("load ", 0) == 0) loading = line.substr(5);
        if (line.find("central meridian") != std::string::npos) told.push_back(loading + ": " + line);
    }
    const std::string away = " of the scene's central meridian (";
    const std::string rest = ", taken from the scene's first georeferenced object): beyond 15 degrees from it, "
                             "the scene draws it sheared and stretched";
    const std::vector<std::string> expected = {
        "BISCAY.000: BISCAY.000 reaches 58 degrees of longitude east" + away + "-63 degrees, UTM zone 20" + rest,
        "BREST.000: BREST.000 reaches 59 degrees of longitude east" + away + "-63 degrees, UTM zone 20" + rest,
        "HALIFAX.000: HALIFAX.000 reaches 60 degrees of longitude west" + away + "-3 degrees, UTM zone 30" + rest};
    EXPECT_EQ(told, expected) << run.err;
}

// An object given the label of a texture that no Texture element of its
// scene defines (a file's name is no label) is told of once, by its label
// and the texture's; one whose Texture element comes later in the file
// takes that texture without a word.
TEST(SceneProgram, ATextureLabelThatNoTextureDefinesIsToldOnce)
{
    REQUIRE_PROGRAM();
    struct Case {
        const char* object;
        const char* texture;
        bool told;
    };
    const Case cases[] = {{"later", "sea", false}, {"unknown", "nothere", true}, {"named", "pic.png", true}};
    ProgramRun run;
    std::string scene = "<KY>\n";
    for (const Case& c : cases) {
        run.write(std::string("work/") + c.object + ".tarn", flatGridText(2, 2, 10, "0 0 0", "1"));
        scene += std::string("<Object filename=\"") + c.object + ".tarn\" label=\"" + c.object + "\" texture=\"" +
            c.texture + "\"/>\n";
    }
    run.write("work/sea.clut", "clut2.0\n-10 0 40 200 255\n10 200 240 255 255\ndone\n");
    run.write("work/pic.png", "");
    run.write("work/scene.kyx", scene + "<Texture filename=\"sea.clut\" label=\"sea\"/>\n</KY>\n");
    run.write("kyronax/KyronaX.conf", whenReadyScript(300) + R"(
whenReady {
    for {set i 0} {$i < 10} {incr i} { $::toglPath(main) idleCallBack }
    ky savescene [file join [pwd] saved.kyx] {}
    ky exit
}
)");
    ASSERT_EQ(0, run.run({"scene.kyx"})) << run.out << run.err;
    const std::string saved = run.read("work/saved.kyx");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.object);
        const std::string told = std::string("Object ") + c.object + ": no texture of the label \"" + c.texture + "\" exists\n";
        const std::size_t at = run.err.find(told);
        EXPECT_EQ(c.told, at != std::string::npos) << run.err;
        if (at != std::string::npos) EXPECT_EQ(std::string::npos, run.err.find(told, at + 1)) << "once\n" << run.err;
        EXPECT_EQ(!c.told, saved.find(std::string("label=\"") + c.object + "\" texture=\"") != std::string::npos)
            << saved;
    }
}
