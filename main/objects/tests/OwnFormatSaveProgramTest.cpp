// Saving objects whose type only reads its files: ky saveobject answers an
// error that says so and writes nothing, neither over the file the object
// was read from nor over another file, while an object of a keyword-file
// type still saves.
#include "objects/terrain/Srtm.h"
#include "testsupport/ProgramRun.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::string fileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string testData(const std::string& relative) { return fileBytes(std::string(KYRX_TESTDATA) + "/" + relative); }

// A type that reads its own format, and a small file of it.
struct Case {
    std::string type;
    std::string file;
    std::string bytes;
};

std::vector<Case> cases()
{
    std::string resonPoints = "SOL E: 1000 N: 2000\n";
    for (int i = 0; i < 10; ++i) resonPoints += std::to_string(1000 + i) + " 2030 -25 1\n";
    return {
        {"DXF", "plan.dxf", "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\nWALL\n10\n0\n20\n0\n30\n0\n11\n10\n21\n10\n31\n0\n"
                            "0\nENDSEC\n0\nEOF\n"},
        {"Reson", "survey.pts", resonPoints + "SOL E: 1 N: 1\n"},
        {"SwathStream", "survey.sws", "BEGIN SWATH_STREAM\nFNAME survey.swath\nFTYPE ascii\nRESOLUTION 1\nHANDLER sa\n"},
        {"Tube", "cable.tube", "BEGIN TUBE 1.0\nN_RECORDS 2\nLOCAL_ORIGIN 0 0 0\n0 0 0\n10 0 0\n"},
        {"Points", "marks.point", "BEGIN POINTS 1.0\nN 2\nXYZ\nORIGIN 100 200 -3\n1 2 3\n4 5 6\n"},
        {"Triangles", "roof.strip", "roof\n1\n0 0 0\n0 0 0 10 10 5\n3\n0 0 0\n10 0 0\n10 10 5\n"},
        {"X3D", "cube.x3d", testData("x3d/Figure13.12IndexedFaceSetCube.x3d")},
        {"Srtm", "e010n59.srtm", std::string(2u * Srtm::columns * Srtm::rowCount, '\0')},
        {"S57", "AA500001.000", testData("s57/AA500001.000")},
    };
}

const char* const procs = R"(
proc lastId {} {
    set items [$::objframe.objects.listframe.objTree children {}]
    return [string range [lindex $items end] 3 end]
}
# Saves the object over its own file and over a copy of it.
proc saveBoth {type id file} {
    set own [catch {ky saveobject $id [file join [pwd] $file]} ownMessage]
    set copy [catch {ky saveobject $id [file join [pwd] copy_$file]} copyMessage]
    puts "case $type own=$own $ownMessage|copy=$copy $copyMessage"
}
proc check {type file} {
    set before [lastId]
    if {[catch {ky loadobject $file} m] || [lastId] eq $before} {
        puts "case $type not loaded: $m"
        return
    }
    saveBoth $type [lastId] $file
}
)";

} // namespace

TEST(OwnFormatSaveProgram, TypesWithoutAWriterRefuseToSaveAndLeaveTheFilesAsTheyWere)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    std::string script = whenReadyScript(300) + procs + "whenReady {\n";
    // The swaths the swath stream names.
    run.write("work/survey.swath", "Pos: (easting northing) 1000 2000\nAttitude: (roll pitch heading heave) 1 2 90 0\n"
                                   "Soundings: 1\n1000 2000 -20\n");
    for (const Case& c : cases()) {
        ASSERT_FALSE(c.bytes.empty()) << c.file;
        run.write("work/" + c.file, c.bytes);
        run.write("work/copy_" + c.file, c.bytes);
        script += "    check " + c.type + " " + c.file + "\n";
    }
    // Types that read no file at all (a ruler post) or take their data from
    // their scene elements (a route's waypoints, the steps of a series, a
    // line's nodes, a reference's target, a chart's picture): made in the
    // scene, they save nothing either.
    const std::string keep = "data the program did not write\n";
    const std::vector<Case> made = {{"RulerPost", "post.ruler", keep},
                                    {"NavigationPath", "route.path", keep},
                                    {"TimeVaryingObject", "steps.tv", keep},
                                    {"Line", "track.line", keep},
                                    {"Reference", "copy.ref", keep},
                                    {"Chart", "map.chart", keep}};
    for (const Case& c : made) {
        run.write("work/" + c.file, keep);
        run.write("work/copy_" + c.file, keep);
        script += "    ky newobject " + c.type + " made 0 0 0\n    saveBoth " + c.type + " [lastId] " + c.file + "\n";
    }
    // A keyword-file type still saves, over an existing file too.
    run.write("work/note.label", "old\n");
    script += "    ky newobject Label note 1 2 3\n"
              "    puts \"label=[catch {ky saveobject [lastId] [file join [pwd] note.label]} m] $m\"\n"
              "    ky exit\n}\n";
    run.write("kyronax/KyronaX.conf", script);
    ASSERT_EQ(0, run.run({})) << run.out << run.err;

    std::vector<Case> all = cases();
    all.insert(all.end(), made.begin(), made.end());
    for (const Case& c : all) {
        const std::string refusal = c.type + " objects cannot be saved: the program has no writer for their files";
        const std::string line = "case " + c.type + " own=1 " + refusal + "|copy=1 " + refusal + "\n";
        EXPECT_NE(std::string::npos, run.out.find(line)) << c.type << "\n" << run.out << run.err;
        EXPECT_NE(std::string::npos, run.err.find(refusal)) << "reported\n" << run.err;
        EXPECT_TRUE(run.read("work/" + c.file) == c.bytes) << c.file << " was changed";
        EXPECT_TRUE(run.read("work/copy_" + c.file) == c.bytes) << "copy_" << c.file << " was changed";
    }
    EXPECT_NE(std::string::npos, run.out.find("label=0 \n")) << run.out << run.err;
    const std::string label = run.read("work/note.label");
    EXPECT_EQ(0u, label.find("BEGIN LABEL 1.0\n")) << label;
    EXPECT_NE(std::string::npos, label.find("LOCAL_ORIGIN 1.000000 2.000000 3.000000\n")) << label;
}
