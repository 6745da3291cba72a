// A saved scene keeps where and how its objects stand: the placed scene of
// the user guide (a chart cell, a drawing and a model placed by local_origin),
// a grid read from its own file and a second drawing of the quay that the
// scene file makes, changed (moved, turned, hidden, coloured) in the running
// program, saved, and read into a fresh program, comes back object by
// object as it was.
#include "testsupport/ProgramRun.h"

#include <boost/filesystem.hpp>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace fs = boost::filesystem;

namespace {

// The files of tests/data that the scene names, with those beside each that
// share its stem.
void copySamples(ProgramRun& run, const std::vector<std::string>& samples)
{
    for (const std::string& sample : samples) {
        const fs::path file = fs::path(KYRX_TESTDATA) / sample;
        for (fs::directory_iterator beside(file.parent_path()), none; beside != none; ++beside)
            if (beside->path().stem() == file.stem())
                fs::copy_file(beside->path(), run.path("work/" + beside->path().filename().string()),
                              fs::copy_option::overwrite_if_exists);
    }
}

const char* const placed = R"(<KY>
  <Texture filename="sea.clut" label="sea"/>
  <Object filename="AA500001.000"/>
  <Object filename="quay.dxf" local_origin="305000 6404000 0"/>
  <Object filename="Figure02.1Hut.x3d" local_origin="305060 6404015 0"/>
  <Object filename="g.tarn"/>
  <Object type="Reference" label="mirror" reference="quay_dxf" local_origin="305020 6404010 0"/>
</KY>
)";

// An object of the scene and what the user does to it before the save.
struct Change {
    const char* label;
    const char* script;
};

const Change changes[] = {
    // The cell, drawn see-through.
    {"AA500001_000", "ky tellObject Object.AA500001_000 transparencyLevel 2"},
    // The drawing, moved and turned.
    {"quay_dxf", "ky posable set Object.quay_dxf xyzhpr 305010.25 6404020.5 3 30.125 5 -2.5"},
    // The model, hidden and turned to a heading of many digits.
    {"Figure02_1Hut_x3d", "ky tellObject Object.Figure02_1Hut_x3d hide\n"
                          "    ky posable set Object.Figure02_1Hut_x3d h 123.45678901234567"},
    // The grid, whose file puts it at 500 600 -5: moved to the origin,
    // coloured by a table of its own and drawn see-through.
    {"g_tarn", "ky posable set Object.g_tarn xyz 0 0 0\n"
               "    .cluted.gl usecustomtexture [objectId g_tarn] [textureId sea]\n"
               "    ky tellObject Object.g_tarn transparencyLevel 1"},
    // A second drawing of the quay that only the scene file makes, turned.
    {"mirror", "ky posable set Object.mirror hpr -45 0.5 1e-3"},
};

const std::string procs = textureIdScript() + R"(
# The id of an object, from the object list.
proc objectId {label} {
    set tree $::objframe.objects.listframe.objTree
    update
    foreach item [$tree children {}] {
        if {[$tree item $item -text] eq $label} { return [string range $item 3 end] }
    }
}
# Where an object stands and how it is turned, whether it is shown and how
# see-through it is.
proc states {labels} {
    $::toglPath(main) idleCallBack
    foreach label $labels {
        set o Object.$label
        puts "$label=[ky posable get $o xyzhpr] visible [ky tellObject $o attribute value visible]\
              transparency [ky tellObject $o transparencyLevel]"
    }
}
)";

} // namespace

TEST(PlacedSceneProgram, ASavedSceneComesBackObjectByObjectAsItWas)
{
    REQUIRE_PROGRAM();
    std::string labels, script;
    for (const Change& c : changes) {
        labels += std::string(" ") + c.label;
        script += std::string("    ") + c.script + "\n";
    }
    const char* const clut = "clut2.0\n-100 0 40 200 255\n100 200 240 255 255\ndone\n";
    std::vector<std::map<std::string, std::string>> states;
    std::vector<std::string> saved;
    for (const char* scene : {"placed.kyx", "saved.kyx"}) {
        ProgramRun run;
        copySamples(run, {"s57/AA500001.000", "dxf/quay.dxf", "x3d/Figure02.1Hut.x3d"});
        writeGrid(run);
        run.write("work/sea.clut", clut);
        run.write(std::string("work/") + scene, saved.empty() ? std::string(placed) : saved.back());
        // The first run changes the objects; the second reads what the
        // first saved. Each saves what it has.
        run.write("kyronax/KyronaX.conf", whenReadyScript(300) + procs + "whenReady {\n" +
                                              (saved.empty() ? script : std::string()) + "    states {" + labels +
                                              "}\n"
                                              "    puts \"save=[catch {ky savescene [file join [pwd] out.kyx] {}} m] $m\"\n"
                                              "    ky exit\n}\n");
        ASSERT_EQ(0, run.run({scene})) << run.out << run.err;
        EXPECT_EQ("", unmetNamedLines(run.out, {{"save", "0 "}})) << run.err;
        states.push_back(namedLines(run.out, '='));
        std::string out = run.read("work/out.kyx");
        // The chart's element names its cell by the run's folder.
        const std::string folder = run.path("work") + "/";
        for (std::size_t at; (at = out.find(folder)) != std::string::npos;) out.replace(at, folder.size(), "");
        saved.push_back(out);
    }
    for (const Change& c : changes) {
        SCOPED_TRACE(c.label);
        ASSERT_TRUE(states[0].count(c.label)) << c.label;
        EXPECT_EQ(states[0].at(c.label), states[1][c.label]) << saved[0];
    }
    // What the first run did shows in it.
    EXPECT_EQ(0u, states[0]["quay_dxf"].find("305010.250000000000 6404020.500000000000 3.000000000000 "
                                             "30.125000000000 5.000000000000 -2.500000000000 "))
        << states[0]["quay_dxf"];
    EXPECT_NE(std::string::npos, states[0]["Figure02_1Hut_x3d"].find(" 123.456789012346 0.000000000000 0.000000000000 "))
        << states[0]["Figure02_1Hut_x3d"];
    EXPECT_EQ(0u, states[0]["g_tarn"].find("0.000000000000 0.000000000000 0.000000000000 ")) << states[0]["g_tarn"];
    EXPECT_NE(std::string::npos, states[0]["Figure02_1Hut_x3d"].find(" visible 0 ")) << states[0]["Figure02_1Hut_x3d"];
    // An object turned since carries its turn; one that is not, none.
    EXPECT_NE(std::string::npos, saved[0].find("<Object filename=\"quay.dxf\" local_origin=\"305010.25 6404020.5 3\" "
                                               "local_orientation=\"30.125 5 -2.5\" label=\"quay_dxf\""))
        << saved[0];
    EXPECT_NE(std::string::npos, saved[0].find("<Object type=\"Reference\" local_origin=\"305020 6404010 0\" "
                                               "local_orientation=\"-45 0.5 0.001\""))
        << saved[0];
    EXPECT_NE(std::string::npos, saved[0].find("<Object filename=\"g.tarn\" local_origin=\"0 0 0\" label=\"g_tarn\" "
                                               "texture=\"sea\" transparency=\"1\""))
        << saved[0];
    // The texture comes back too: the second run saves the same scene.
    EXPECT_EQ(saved[0], saved[1]);
}

// What a scene file gives an object beside its place comes back from the
// saved scene: the reference system it was given, the path drawn along its
// history with its colours and offsets, the replay files of its history,
// its least size on the screen; and a scene saved from that is the same.
TEST(PlacedSceneProgram, WhatASceneFileGaveAnObjectComesBackFromItsSave)
{
    REQUIRE_PROGRAM();
    const std::string given = "utm_zone=\"32\" minimumPixelsPerMeter=\"3\" path=\"true\" pathColor=\"1 0 0\" "
                              "pathHighLightColor=\"0 1 0\" pathStartOffset=\"5\" pathEndHighlight=\"7.5\"";
    std::vector<std::string> saved;
    for (int round = 0; round < 2; ++round) {
        ProgramRun run;
        copySamples(run, {"dxf/quay.dxf"});
        writeGrid(run);
        run.write("work/track.kyrx", "");
        run.write("work/scene.kyx",
                  round == 0 ? "<KY><Object filename=\"g.tarn\" " + given + "><File>track.kyrx</File></Object>\n"
                               "<Object filename=\"quay.dxf\" spatial_reference=\"EPSG:32741\"/></KY>\n"
                             : saved.back());
        run.write("kyronax/KyronaX.conf", whenReadyScript(300) +
                                              "whenReady {\n"
                                              "    puts \"save=[catch {ky savescene [file join [pwd] out.kyx] {}} m] $m\"\n"
                                              "    ky exit\n}\n");
        ASSERT_EQ(0, run.run({"scene.kyx"})) << run.out << run.err;
        EXPECT_EQ("", unmetNamedLines(run.out, {{"save", "0 "}})) << run.err;
        saved.push_back(run.read("work/out.kyx"));
    }
    EXPECT_NE(std::string::npos, saved[0].find("<Object filename=\"g.tarn\" local_origin=\"500 600 -5\" label=\"g_tarn\" " +
                                               given + " >\n<File >track.kyrx</File>\n</Object>"))
        << saved[0];
    EXPECT_NE(std::string::npos, saved[0].find("spatial_reference=\"EPSG:32741\"")) << saved[0];
    EXPECT_EQ(saved[0], saved[1]);
}

// A scene built through Tcl puts the objects read from their files where
// they stood, turned as they were, as a saved scene does.
TEST(PlacedSceneProgram, ABuiltSceneKeepsWhereTheObjectsOfFilesStand)
{
    REQUIRE_PROGRAM();
    const std::string positions = "    foreach label {quay_dxf Figure02_1Hut_x3d g_tarn} {\n"
                                  "        puts \"$label=[ky posable get Object.$label xyzhpr]\"\n"
                                  "    }\n";
    std::vector<std::map<std::string, std::string>> seen;
    std::string built, firstFolder;
    for (const char* scene : {"placed.kyx", "built.kyx"}) {
        ProgramRun run;
        copySamples(run, {"s57/AA500001.000", "dxf/quay.dxf", "x3d/Figure02.1Hut.x3d"});
        writeGrid(run);
        run.write("work/sea.clut", "clut2.0\n-100 0 40 200 255\n100 200 240 255 255\ndone\n");
        // The built scene names the files by the first run's folder.
        std::string text = built.empty() ? std::string(placed) : built;
        for (std::size_t at; !firstFolder.empty() && (at = text.find(firstFolder)) != std::string::npos;)
            text.replace(at, firstFolder.size(), run.path("work"));
        run.write(std::string("work/") + scene, text);
        const std::string build = built.empty() ? "    ky posable set Object.quay_dxf xyzhpr 305010.25 6404020.5 3 30.125 5 -2.5\n"
                                                  "    ky posable set Object.g_tarn xyz 0 0 0\n"
                                                  "    set outfile [open built.kyx w]\n"
                                                  "    ky buildscene {}\n"
                                                  "    close $outfile\n"
                                                : "";
        run.write("kyronax/KyronaX.conf", whenReadyScript(300) + "whenReady {\n" + build + positions + "    ky exit\n}\n");
        ASSERT_EQ(0, run.run({scene})) << run.out << run.err;
        seen.push_back(namedLines(run.out, '='));
        if (built.empty()) {
            built = run.read("work/built.kyx");
            firstFolder = run.path("work");
        }
    }
    for (const char* label : {"quay_dxf", "Figure02_1Hut_x3d", "g_tarn"}) {
        ASSERT_TRUE(seen[0].count(label)) << label;
        EXPECT_EQ(seen[0].at(label), seen[1][label]) << label << "\n" << built;
    }
    EXPECT_NE(std::string::npos, seen[0]["quay_dxf"].find(" 30.125000000000 5.000000000000 -2.500000000000"))
        << seen[0]["quay_dxf"];
}

// A scene whose root gives the projection (one the chart cell would not
// choose), the background and the scale: saved, and built through Tcl, it
// reads into a fresh program with the same projection, background and
// scale, and the cell stands at the same scene coordinates.
TEST(PlacedSceneProgram, TheRootOfASavedSceneKeepsItsProjection)
{
    REQUIRE_PROGRAM();
    const std::string root = "<KY bgcolor=\"0.1 0.2 0.3\" scale=\"1:5000\" spatial_reference=\"EPSG:32740\">";
    const std::string state = "    $::toglPath(main) idleCallBack\n"
                              "    ky tellObject Object.AA500001_000 goto\n"
                              "    puts \"cell=[ky posable get Window.main xy]\"\n"
                              "    puts \"projection=$::currentProjection\"\n"
                              "    puts \"scale=[ky posable get Window.main HS]\"\n";
    std::vector<std::map<std::string, std::string>> seen;
    std::string saved, built, firstFolder;
    for (const char* scene : {"root.kyx", "saved.kyx", "built.kyx"}) {
        SCOPED_TRACE(scene);
        ProgramRun run;
        copySamples(run, {"s57/AA500001.000"});
        std::string text = seen.empty() ? root + "<Object filename=\"AA500001.000\"/></KY>\n"
                                        : seen.size() == 1 ? saved : built;
        // The scenes name the cell by the first run's folder.
        for (std::size_t at; !firstFolder.empty() && (at = text.find(firstFolder)) != std::string::npos;)
            text.replace(at, firstFolder.size(), run.path("work"));
        run.write(std::string("work/") + scene, text);
        run.write("kyronax/KyronaX.conf",
                  whenReadyScript(300) + "whenReady {\n" + state +
                      "    puts \"save=[catch {ky savescene [file join [pwd] out.kyx] {}} m] $m\"\n"
                      "    set outfile [open built.kyx w]\n"
                      "    ky buildscene {}\n"
                      "    close $outfile\n"
                      "    ky exit\n}\n");
        ASSERT_EQ(0, run.run({scene})) << run.out << run.err;
        EXPECT_EQ("", unmetNamedLines(run.out, {{"save", "0 "}})) << run.err;
        seen.push_back(namedLines(run.out, '='));
        if (seen.size() == 1) {
            saved = run.read("work/out.kyx");
            built = run.read("work/built.kyx");
            firstFolder = run.path("work");
        } else {
            // What the root gave is written again as it was read.
            EXPECT_NE(std::string::npos, run.read("work/out.kyx").find("<KY bgcolor=\"0.1 0.2 0.3\" scale=\"1:5000\" "
                                                                       "spatial_reference=\"EPSG:32740\">"))
                << run.read("work/out.kyx");
        }
    }
    EXPECT_EQ(0u, seen[0]["projection"].find("+proj=utm +zone=40 +south ")) << seen[0]["projection"];
    EXPECT_EQ("5000.000000000000", seen[0]["scale"]);
    for (std::size_t again = 1; again < seen.size(); ++again)
        for (const char* name : {"cell", "projection", "scale"}) {
            SCOPED_TRACE(name);
            ASSERT_TRUE(seen[0].count(name));
            EXPECT_EQ(seen[0].at(name), seen[again][name]) << (again == 1 ? saved : built);
        }
}
