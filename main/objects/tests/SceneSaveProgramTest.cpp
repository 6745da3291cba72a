// Saving a scene in the running program: every object a scene file makes is
// written back in the form its loader reads, so that a scene saved, loaded
// into a fresh program and saved again is the same file; what cannot be
// written is named in the answer of savescene.
#include "testsupport/ProgramRun.h"

#include "kyrx/image/Pixel.h"
#include "kyrx/image/TypedImage.h"

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

// One object of a type, as a scene file gives it.
struct Case {
    const char* type;
    const char* label;
    const char* element;
};

const Case cases[] = {
    {"Text", "hello", R"(<Object type="Text" label="hello" local_origin="10 20 30" color="1 0 0" justification="center" yaw="30" scale="2">two
lines &amp; more</Object>)"},
    {"Chart", "site", R"(<Object type="Chart" label="site" imagefile="site.png" worldfile="site.pgw"/>)"},
    {"Reference", "mirror", R"(<Object type="Reference" label="mirror" reference="hello" local_origin="5 5 0"/>)"},
    {"Sound", "bell", R"(<Object type="Sound" label="bell" local_origin="1 2 3" spheresize="4" pointsize="6" color="0 1 0" volume="0.5" starttime="10" endtime="20"/>)"},
    {"Line", "wire", R"(<Object type="Line" label="wire" color="0 0 1" drawTube="true" width="2" height="3"><Node>0 0 0</Node><Node color="1 0 0" width="4">10 0 0</Node><Node>10 10 5</Node></Object>)"},
    {"Line", "timed", R"(<Object type="Line" label="timed"><Node time="100">0 0 0</Node><Node time="160">50 0 0</Node></Object>)"},
    {"BasicVessel", "ship", R"(<Object type="BasicVessel" label="ship" hull_size="8 40 6" bridge_nudge="2" gps_offset="1 2 3" draw_tail="yes" speed_units="kn"><Position position="100 200 0" time="1000" orientation="1 2 45" speed="3"/><Position position="150 250 0" time="1060" altitude="5"/><Object type="Text" label="flag">ship</Object></Object>)"},
    {"Vessel", "boat", R"(<Object type="Vessel" label="boat" anchor_offset="0 -20 0"><Source type="gps" filename="fix.nmea" offset="0 5 1"/><Position position="300 400 0" time="2000"/></Object>)"},
    {"Vip", "auv", R"(<Object type="Vip" label="auv" DSL="dsl" width="1" height="2" length="7" datafile="track.txt"><Object type="Sound" label="ping" volume="0.25"/></Object>)"},
    {"WhalePath", "whale", R"(<Object type="WhalePath" label="whale"><Position position="0 0 -5" orientation="0 5 90"/><Position position="1 0 -6" orientation="1 6 91"/><Position position="2 1 -7" orientation="2 7 92"/><Position position="3 1 -8" orientation="3 8 93"/></Object>)"},
    {"NavigationPath", "plan", R"(<Object type="NavigationPath" label="plan" corridorWidth="40" startTime="5000"><Waypoint position="0 0 1" speed="3" label="start &amp; go"/><Waypoint position="0 600 4"/></Object>)"},
    {"DynamicTides", "tides", R"(<Object type="DynamicTides" label="tides" width="3" height="2" spacing="10" offset_file="offsets.txt" multiplier_file="multipliers.txt"/>)"},
    {"DataLines", "lines", R"(<Object type="DataLines" label="lines" size="3"/>)"},
    {"Points", "dots", R"(<Object type="Points" label="dots" local_origin="1 1 1" transparency="2" wireframe="true"/>)"},
    {"TextureScreen", "wall", R"(<Object type="TextureScreen" label="wall" texturefile="site.ppm" load="false" screen_width="4" screen_height="2" yaw="15"/>)"},
};

const char* const clut = "clut2.0\n-1000 40 40 40 255\n1000 40 40 40 255\ndone\n";

// The files the objects of the table read.
void writeData(const ProgramRun& run)
{
    // A picture of 2 x 2 pixels.
    static const char png[] = "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x02\x00\x00\x00\x02\x08\x02\x00\x00\x00\xfd\xd4\x9a\x73\x00\x00\x00\x12\x49\x44\x41\x54\x78\x9c\x63\xf8\xcf\xc0\xc0\x00\xc2\x0c\xff\x81\x00\x00\x1f\xee\x05\xfb\x0b\xd9\x68\x8b\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82";
    run.write("work/site.png", std::string(png, sizeof png - 1));
    run.write("work/site.pgw", "10\n0\n0\n-10\n1005\n2295\n");
    run.write("work/fix.nmea", "");
    run.write("work/track.txt", "");
    run.write("work/offsets.txt", "30 0 0\n0 0 -60\n");
    run.write("work/multipliers.txt", "2 1 1\n1 1 0.5\n");
    run.write("work/default.clut", clut);
}

const std::string whenReady = whenReadyScript(300);

// Saves the scene the program was started with into the file and exits.
std::string saveScript(const std::string& file, const std::string& before = "")
{
    return whenReady + "whenReady {\n" + before + "    puts \"save=[catch {ky savescene [file join [pwd] " + file +
        "] {}} m] $m\"\n    puts \"lint=[catch {exec xmllint --noout " + file + "} m] $m\"\n    ky exit\n}\n";
}

TEST(SceneSaveProgram, EveryObjectOfASceneComesBackWithItsTypeAndTheSecondSaveIsTheFirst)
{
    REQUIRE_PROGRAM();
    std::string scene = "<?xml version=\"1.0\"?>\n<KY>\n";
    for (const Case& c : cases) scene += std::string(c.element) + "\n";
    // A nested collection, one of whose objects is deleted before the save.
    scene += "<Collection label=\"group\" priority=\"2\"><Object type=\"Text\" label=\"kept\">k</Object>"
             "<Object type=\"Text\" label=\"gone\">g</Object></Collection>\n</KY>\n";

    ProgramRun first;
    writeData(first);
    first.write("work/scene.kyx", scene);
    first.write("kyronax/KyronaX.conf",
                saveScript("first.kyx", "    puts \"delete=[catch {ky tellObject .Posable.Object.group.gone delete} m] $m\"\n"
                                        "    $::toglPath(main) idleCallBack\n"
                                        "    puts \"goneAfter=[catch {ky tellObject .Posable.Object.group.gone info} m]\"\n"));
    ASSERT_EQ(0, first.run({"scene.kyx"})) << first.out << first.err;
    EXPECT_NE(std::string::npos, first.out.find("save=0 \n")) << first.out << first.err;
    EXPECT_NE(std::string::npos, first.out.find("lint=0 \n")) << first.out;
    EXPECT_NE(std::string::npos, first.out.find("delete=0 \n")) << first.out;
    EXPECT_EQ(std::string::npos, first.err.find("Chart")) << first.err;
    EXPECT_NE(std::string::npos, first.out.find("goneAfter=1")) << "swept from the address tree\n" << first.out;
    const std::string saved = first.read("work/first.kyx");
    for (const Case& c : cases) {
        const std::string type = std::string("type=\"") + c.type + "\"";
        const std::string label = std::string("label=\"") + c.label + "\"";
        std::size_t at = saved.find(label);
        EXPECT_NE(std::string::npos, at) << c.type << " " << c.label << "\n" << saved;
        if (at == std::string::npos) continue;
        const std::size_t open = saved.rfind("<Object", at);
        EXPECT_NE(std::string::npos, saved.substr(open, at - open).find(type)) << c.label << "\n" << saved;
    }
    EXPECT_NE(std::string::npos, saved.find("<Collection label=\"group\" priority=\"2\" >")) << saved;
    EXPECT_NE(std::string::npos, saved.find("label=\"kept\"")) << saved;
    EXPECT_EQ(std::string::npos, saved.find("label=\"gone\"")) << "a deleted object is not saved\n" << saved;
    EXPECT_NE(std::string::npos, saved.find("reference=\"hello\"")) << saved;
    EXPECT_NE(std::string::npos, saved.find("two\nlines &amp; more</Object>")) << saved;
    // The colour table the program read names its own file, beside the
    // scene, as the files of the objects do.
    EXPECT_NE(std::string::npos, saved.find("<Texture filename=\"default.clut\"")) << saved;
    EXPECT_NE(std::string::npos, saved.find("imagefile=\"site.png\" worldfile=\"site.pgw\"")) << saved;

    // A fresh program reads the saved scene and saves the same file.
    ProgramRun second;
    writeData(second);
    second.write("work/first.kyx", saved);
    second.write("kyronax/KyronaX.conf", saveScript("second.kyx"));
    ASSERT_EQ(0, second.run({"first.kyx"})) << second.out << second.err;
    EXPECT_NE(std::string::npos, second.out.find("save=0 \n")) << second.out << second.err;
    std::string again = second.read("work/second.kyx");
    // Only the folder of the run differs.
    const std::string firstFolder = first.path("work"), secondFolder = second.path("work");
    for (std::size_t at; (at = again.find(secondFolder)) != std::string::npos;) again.replace(at, secondFolder.size(), firstFolder);
    EXPECT_EQ(saved, again);
}

// Every type, moved, turned, hidden or made see-through in the running
// program, stands, turns and shows the same in a fresh program that reads
// the saved scene (where a chart's world file or a school's first target
// would place them elsewhere), and that program saves the same scene.
TEST(SceneSaveProgram, EveryObjectStandsAsItStoodInTheSceneItWasSavedIn)
{
    REQUIRE_PROGRAM();
    // An object of the table above and what the user does to it.
    const std::pair<const char*, const char*> changes[] = {
        {"hello", "ky posable set Object.hello xyzhpr 11 22 33 40 5 2\n    ky tellObject Object.hello transparencyLevel 2"},
        {"site", "ky posable set Object.site xyzhpr 1100 2200 3 10 0 0\n    ky tellObject Object.site hide"},
        {"mirror", "ky posable set Object.mirror xyzhpr 6 7 8 -45 0.5 1e-3"},
        {"bell", "ky posable set Object.bell xyzhpr 5 6 7 90 0 0\n    ky tellObject Object.bell hide"},
        {"wire", "ky posable set Object.wire xyzhpr 100 50 2 15 0 0\n    ky tellObject Object.wire transparencyLevel 1"},
        {"timed", "ky tellObject Object.timed hide"},
        {"auv", "ky posable set Object.auv xyzhpr 40 30 -20 200 3 0"},
        {"tides", "ky posable set Object.tides xyzhpr 9 8 7 6 5 4\n    ky tellObject Object.tides hide"},
        // The vessels stand where their tracks put them at the scene's time.
        {"ship", "ky tellObject Object.ship hide"},
        {"boat", "ky tellObject Object.boat transparencyLevel 1"},
        {"whale", "ky posable set Object.whale xyzhpr 9 8 7 6 5 4\n    ky tellObject Object.whale transparencyLevel 2"},
        {"plan", "ky posable set Object.plan xyzhpr 9 8 7 6 5 4\n    ky tellObject Object.plan hide"},
        {"lines", "ky posable set Object.lines xyzhpr 1 2 3 4 5 6"},
        {"dots", "ky posable set Object.dots xyzhpr -1 -2 -3 30 0 0\n    ky tellObject Object.dots show"},
        {"wall", "ky posable set Object.wall xyzhpr 3 4 5 20 1 2\n    ky tellObject Object.wall hide"},
        // A plain collection, moved, hidden and made see-through.
        {"group", "ky posable set Object.group xyz 7 8 9\n    ky tellObject Object.group hide\n"
                  "    ky tellObject Object.group transparencyLevel 3"},
        // What it holds moves with it.
        {"group.kept", ""},
        // A school of fish, which its first target places, moved.
        {"school", "ky posable set Object.school xyz 0 0 0"},
        // Vessels without a track, whose hulls follow their antennas,
        // turned by hand; and a vehicle.
        {"raft", "ky posable set Object.raft xyzhpr 10 20 0 30 4 5"},
        {"skiff", "ky posable set Object.skiff xyzhpr -10 -20 0 -60 1 2"},
        {"sub", "ky posable set Object.sub xyzhpr 1 2 -30 120 -3 4"},
    };
    std::string scene = "<?xml version=\"1.0\"?>\n<KY>\n";
    for (const Case& c : cases) scene += std::string(c.element) + "\n";
    scene += "<Collection label=\"group\"><Object type=\"Text\" label=\"kept\">k</Object></Collection>\n"
             "<Object type=\"FishSchool\" label=\"school\" targetfile=\"fish.nc\"/>\n"
             "<Object type=\"BasicVessel\" label=\"raft\" gps_offset=\"1 2 3\"/>\n"
             "<Object type=\"Vessel\" label=\"skiff\" gps_offset=\"0 -4 1\"/>\n"
             "<Object type=\"Hugin\" label=\"sub\"/>\n</KY>\n";
    // One target, at the school's base.
    const std::string fish = "netcdf fish {\ndimensions: count = 1 ; target = 20 ; time = 1 ; position = 3 ;\n"
                             "variables: byte targets(count, target) ; double baseTime ; int baseUtmZone ;\n"
                             "  double baseUtmEasting ; double baseUtmNorthing ;\n"
                             "data:\n targets = 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 ;\n"
                             " baseTime = 1000 ; baseUtmZone = 20 ; baseUtmEasting = 5000 ; baseUtmNorthing = 7000 ;\n}\n";
    std::string labels, script;
    for (const auto& change : changes) {
        labels += std::string(" ") + change.first;
        script += std::string("    ") + change.second + "\n";
    }
    const std::string states = "    $::toglPath(main) idleCallBack\n"
                               "    foreach label {" + labels + "} {\n"
                               "        set o Object.$label\n"
                               "        puts \"$label=[ky posable get $o xyzhpr] visible [ky tellObject $o attribute value visible]\\\n"
                               "              transparency [ky tellObject $o transparencyLevel]\"\n"
                               "    }\n";
    std::vector<std::map<std::string, std::string>> seen;
    std::vector<std::string> saved;
    for (int round = 0; round < 2; ++round) {
        ProgramRun run;
        writeData(run);
        run.write("work/fish.cdl", fish);
        ASSERT_EQ(0, std::system(("ncgen -o '" + run.path("work/fish.nc") + "' '" + run.path("work/fish.cdl") + "'").c_str()));
        run.write("work/scene.kyx", round == 0 ? scene : saved.back());
        run.write("kyronax/KyronaX.conf", saveScript("out.kyx", (round == 0 ? script : std::string()) + states));
        ASSERT_EQ(0, run.run({"scene.kyx"})) << run.out << run.err;
        EXPECT_EQ("", unmetNamedLines(run.out, {{"save", "0 "}})) << run.err;
        seen.push_back(namedLines(run.out, '='));
        std::string out = run.read("work/out.kyx");
        // The files are named by the run's folder.
        const std::string folder = run.path("work") + "/";
        for (std::size_t at; (at = out.find(folder)) != std::string::npos;) out.replace(at, folder.size(), "");
        saved.push_back(out);
    }
    for (const auto& change : changes) {
        SCOPED_TRACE(change.first);
        ASSERT_TRUE(seen[0].count(change.first));
        EXPECT_EQ(seen[0].at(change.first), seen[1][change.first]) << saved[0];
    }
    // What the first run did shows in it.
    EXPECT_EQ(0u, seen[0]["group"].find("7.000000000000 8.000000000000 9.000000000000 ")) << seen[0]["group"];
    EXPECT_NE(std::string::npos, seen[0]["group"].find(" visible 0 transparency 3")) << seen[0]["group"];
    EXPECT_EQ(0u, seen[0]["raft"].find("10.000000000000 20.000000000000 0.000000000000 30.000000000000 4.000000000000 "
                                       "5.000000000000 "))
        << seen[0]["raft"];
    EXPECT_EQ(saved[0], saved[1]);
}

// A scene built through Tcl gives back the objects a scene file made: read
// into a fresh program, it saves the same scene as the one it was built
// from; an object it cannot give back is left out and named.
TEST(SceneSaveProgram, ABuiltSceneGivesBackTheObjectsOfTheSceneItWasBuiltFrom)
{
    REQUIRE_PROGRAM();
    std::string scene = "<?xml version=\"1.0\"?>\n<KY>\n";
    for (const Case& c : cases) scene += std::string(c.element) + "\n";
    scene += "</KY>\n";
    const std::string build = "    set outfile [open built.kyx w]\n"
                              "    puts \"build=[catch {ky buildscene {}} m] $m\"\n"
                              "    close $outfile\n";
    ProgramRun first;
    writeData(first);
    first.write("work/scene.kyx", scene);
    first.write("kyronax/KyronaX.conf", saveScript("saved.kyx", build));
    ASSERT_EQ(0, first.run({"scene.kyx"})) << first.out << first.err;
    EXPECT_NE(std::string::npos, first.out.find("build=0 \n")) << first.out << first.err;
    EXPECT_NE(std::string::npos, first.out.find("save=0 \n")) << first.out << first.err;
    const std::string built = first.read("work/built.kyx");
    const std::string saved = first.read("work/saved.kyx");
    EXPECT_EQ(std::string::npos, first.err.find("The scene being built lacks")) << first.err;

    ProgramRun second;
    writeData(second);
    second.write("work/built.kyx", built);
    second.write("kyronax/KyronaX.conf", saveScript("again.kyx"));
    ASSERT_EQ(0, second.run({"built.kyx"})) << second.out << second.err;
    EXPECT_NE(std::string::npos, second.out.find("save=0 \n")) << second.out << second.err;
    std::string again = second.read("work/again.kyx");
    // A built scene, whose file the program does not know, names the
    // files of the first run in full; the second run's scene, saved in
    // another folder, names them so too.
    const std::string firstFolder = first.path("work") + "/";
    for (std::size_t at; (at = again.find(firstFolder)) != std::string::npos;) again.replace(at, firstFolder.size(), "");
    EXPECT_EQ(saved, again) << "built:\n" << built << second.err;
}

// What a built scene cannot give back it leaves out, and says why.
TEST(SceneSaveProgram, ABuiltSceneLeavesOutWhatItCannotGiveBack)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    run.write("work/scene.kyx", "<KY><Object type=\"Text\" label=\"note\">n</Object></KY>");
    run.write("kyronax/KyronaX.conf", whenReady + "whenReady {\n    ky newobject Chart blank\n"
                                                  "    set outfile [open built.kyx w]\n"
                                                  "    puts \"build=[catch {ky buildscene {}} m] $m\"\n"
                                                  "    close $outfile\n    ky exit\n}\n");
    ASSERT_EQ(0, run.run({"scene.kyx"})) << run.out << run.err;
    EXPECT_NE(std::string::npos, run.out.find("build=0 \n")) << run.out << run.err;
    EXPECT_NE(std::string::npos, run.err.find("The scene being built lacks blank (Chart): it has no picture and world file"))
        << run.err;
    const std::string built = run.read("work/built.kyx");
    EXPECT_NE(std::string::npos, built.find("\t<Object type=\"Text\" label=\"note\" ")) << built;
    EXPECT_EQ(std::string::npos, built.find("blank")) << built;
}

TEST(SceneSaveProgram, ObjectsThatCannotBeWrittenAreNamedInTheAnswer)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    run.write("work/scene.kyx", "<KY><Object type=\"Text\" label=\"note\">n</Object></KY>");
    // A chart without its files and a terrain grid without a file: neither
    // element would read back as anything.
    run.write("kyronax/KyronaX.conf",
              saveScript("out.kyx", "    ky newobject Chart blank\n    ky newobject Tarn grid\n"
                                    "    puts \"missing=[catch {ky saveobject 99999 [file join [pwd] x.obj]} m] $m\"\n"));
    ASSERT_EQ(0, run.run({"scene.kyx"})) << run.out << run.err;
    const std::size_t at = run.out.find("save=1 ");
    ASSERT_NE(std::string::npos, at) << run.out << run.err;
    const std::string answer = run.out.substr(at, run.out.find('\n', at) - at);
    EXPECT_NE(std::string::npos, answer.find("blank (Chart): it has no picture and world file")) << answer;
    EXPECT_NE(std::string::npos, answer.find("grid (Tarn): ")) << answer;
    EXPECT_NE(std::string::npos, run.out.find("lint=0 \n")) << run.out;
    const std::string saved = run.read("work/out.kyx");
    EXPECT_NE(std::string::npos, saved.find("label=\"note\"")) << "the others are written\n" << saved;
    EXPECT_EQ(std::string::npos, saved.find("blank")) << saved;
    // The built-in colour table has no file: no Texture element names one.
    EXPECT_EQ(std::string::npos, saved.find("<Texture")) << saved;
    EXPECT_NE(std::string::npos, run.out.find("missing=1 No object with index 99999\n")) << run.out;
}

} // namespace

namespace {

// A drawing with one layer of its own beside the null layer.
const char* const drawing = "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n70\n1\n0\nLAYER\n2\nWALLS\n70\n0\n62\n1\n6\n"
                            "CONTINUOUS\n0\nENDTAB\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\nLINE\n8\nWALLS\n10\n0\n20\n0\n30\n"
                            "0\n11\n10\n21\n10\n31\n0\n0\nENDSEC\n0\nEOF\n";

std::string fileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Prints the addresses below the objects' neighbourhood, below the chart
// and below the drawing, saves the scene into the file and exits.
std::string addressScript(const std::string& load, const std::string& file)
{
    return whenReady + "whenReady {\n" + load +
        "    puts \"top=[ky address list .Posable.Object]\"\n"
        "    puts \"chart=[catch {ky address list .Posable.Object.CELL_000} m] $m\"\n"
        "    puts \"drawing=[catch {ky address list .Posable.Object.plan_dxf} m] $m\"\n"
        "    puts \"save=[catch {ky savescene [file join [pwd] " +
        file + "] {}} m] $m\"\n    ky exit\n}\n";
}

} // namespace

TEST(SceneSaveProgram, ChartsAndDrawingsLoadedFromTheirFilesHoldTheirLayersUnderTheirOwnNames)
{
    REQUIRE_PROGRAM();
    const std::string cell = fileBytes(std::string(KYRX_TESTDATA) + "/s57/AA400001.000");
    ASSERT_FALSE(cell.empty());
    // Loaded from their files, then from the scene the first run saved.
    ProgramRun first;
    first.write("work/CELL.000", cell);
    first.write("work/plan.dxf", drawing);
    first.write("kyronax/KyronaX.conf",
                addressScript("    ky loadobject CELL.000\n    ky loadobject plan.dxf\n", "first.kyx"));
    ASSERT_EQ(0, first.run({})) << first.out << first.err;
    const std::string saved = first.read("work/first.kyx");
    ProgramRun second;
    second.write("work/CELL.000", cell);
    second.write("work/plan.dxf", drawing);
    second.write("work/first.kyx", saved);
    second.write("kyronax/KyronaX.conf", addressScript("    ky loadobject first.kyx\n", "second.kyx"));
    ASSERT_EQ(0, second.run({})) << second.out << second.err;

    for (ProgramRun* run : {&first, &second}) {
        SCOPED_TRACE(run == &first ? "from the files" : "from the saved scene");
        const auto lines = namedLines(run->out, '=');
        // Nothing of the chart's or the drawing's is filed beside them.
        EXPECT_EQ("0 ", lines.at("save").substr(0, 2)) << run->out << run->err;
        EXPECT_EQ(".Posable.Object.3D_Cursor .Posable.Object.CELL_000 .Posable.Object.plan_dxf", lines.at("top"));
        EXPECT_EQ("0 .Posable.Object.CELL_000.Bridge .Posable.Object.CELL_000.Building,_single "
                  ".Posable.Object.CELL_000.Cable_area .Posable.Object.CELL_000.Daymark "
                  ".Posable.Object.CELL_000.Land_area .Posable.Object.CELL_000.Landmark",
                  lines.at("chart"));
        EXPECT_EQ("0 .Posable.Object.plan_dxf.null_layer .Posable.Object.plan_dxf.WALLS", lines.at("drawing"));
    }
    // The scene read back saves the same file, but for the run's folder.
    std::string again = second.read("work/second.kyx");
    const std::string firstFolder = first.path("work"), secondFolder = second.path("work");
    for (std::size_t at; (at = again.find(secondFolder)) != std::string::npos;) again.replace(at, secondFolder.size(), firstFolder);
    EXPECT_EQ(saved, again);
    EXPECT_NE(std::string::npos, saved.find("label=\"CELL_000\"")) << saved;
}

namespace {

const char* const redTable = "clut2.0\n-1000 255 0 0 255\n1000 255 0 0 255\ndone\n";

void writeFloor(ProgramRun& run)
{
    std::string grid = "BEGIN TARN 1.1\nCOLS_ROWS 40 30\nCELLSIZE 5\nSHAPE FULLGRID\nLOCAL_ORIGIN 1000 2000 -50\n";
    for (int i = 0; i < 40 * 30; ++i) grid += i % 20 ? "20 " : "20\n";
    run.write("work/grid.tarn", grid);
}

// Loads the scene, photographs the main view, saves the scene again and
// exits; answers the share of the photograph's pixels that are red and
// that are blue.
std::pair<double, double> photographScene(ProgramRun& run, const std::string& scene)
{
    run.write("kyronax/KyronaX.conf", whenReadyScript(1500) + "whenReady {\n    ky loadobject " + scene +
                                          "\n    after 1500\n    update\n    image create photo shot\n"
                                          "    $::toglPath(main) takephoto shot\n    shot write shot.png -format png\n"
                                          "    puts \"save=[catch {ky savescene [file join [pwd] again.kyx] {}} m] $m\"\n"
                                          "    ky exit\n}\n");
    EXPECT_EQ(0, run.run({})) << run.out << run.err;
    kyrx::TypedImage<kyrx::Pixel<kyrx::RGB8>> shot;
    try {
        shot.Load(run.path("work/shot.png"));
    } catch (const std::exception& e) {
        ADD_FAILURE() << "no photograph: " << e.what();
        return {0, 0};
    }
    const auto& raster = shot.GetRaster();
    const unsigned char* p = static_cast<const unsigned char*>(raster.raw());
    const unsigned n = raster.GetColumns() * raster.GetRows();
    long red = 0, blue = 0;
    for (unsigned i = 0; i < n; ++i, p += 3) {
        if (p[0] > 150 && p[1] < 40 && p[2] < 40) ++red;
        if (p[2] > 150 && p[0] < 40 && p[1] < 40) ++blue;
    }
    return {n ? double(red) / n : 0, n ? double(blue) / n : 0};
}

} // namespace

TEST(SceneSaveProgram, ASavedSceneColoursItsObjectsByItsOwnTableInAnyWorkingFolder)
{
    REQUIRE_PROGRAM();
    // Saved where the working folder's default table is red.
    ProgramRun saving;
    writeFloor(saving);
    saving.write("work/default.clut", redTable);
    saving.write("kyronax/KyronaX.conf", saveScript("saved.kyx"));
    ASSERT_EQ(0, saving.run({"grid.tarn"})) << saving.out << saving.err;
    const std::string saved = saving.read("work/saved.kyx");
    const std::string beside = "<Texture filename=\"default.clut\" label=\"default.clut\" default=\"true\" />";
    ASSERT_NE(std::string::npos, saved.find(beside)) << saved;

    // Read from a working folder that has no table, so that the scene's
    // default table has the label of the built-in one: the grid is red, and
    // the scene saved again, into that folder, names the red table as its
    // default, by its full name.
    ProgramRun run;
    const std::pair<double, double> shares = photographScene(run, saving.path("work/saved.kyx"));
    const std::string red = "<Texture filename=\"" + saving.path("work/default.clut") + "\" label=\"default.clut\" default=\"true\" />";
    EXPECT_GT(shares.first, 0.02) << "red";
    EXPECT_EQ(0.0, shares.second) << "blue";
    EXPECT_NE(std::string::npos, run.out.find("save=0 \n")) << run.out << run.err;
    const std::string again = run.read("work/again.kyx");
    EXPECT_NE(std::string::npos, again.find(red)) << again;
    EXPECT_EQ(again.find("<Texture"), again.rfind("<Texture")) << "one table\n" << again;
}

TEST(SceneSaveProgram, TheSaveMenuWritesTheChosenFileWhichLoadsBackFromAnyFolder)
{
    REQUIRE_PROGRAM();
    // The grid named as the program's argument, from the working folder;
    // the scene saved through the File menu into a folder beside it.
    ProgramRun saving;
    writeFloor(saving);
    saving.write("scenes/.keep", "");
    saving.write("kyronax/KyronaX.conf", whenReady + "proc tk_getSaveFile {args} { return [file join [pwd] .. scenes harbour.kyx] }\n"
                                                     "whenReady {\n    kySaveScene\n    ky exit\n}\n");
    ASSERT_EQ(0, saving.run({"grid.tarn"})) << saving.out << saving.err;
    EXPECT_FALSE(boost::filesystem::exists(saving.path("work/harbour.kyx"))) << "not in the working folder";
    const std::string saved = saving.read("scenes/harbour.kyx");
    EXPECT_NE(std::string::npos, saved.find("<Object filename=\"" + saving.path("work/grid.tarn") +
                                               "\" local_origin=\"1000 2000 -50\" label=\"grid_tarn\" />"))
        << saved;

    // Read in another program from another working folder.
    ProgramRun reading;
    reading.write("kyronax/KyronaX.conf", whenReady + "whenReady {\n"
                                                      "    puts \"load=[catch {ky loadobject " +
                                              saving.path("scenes/harbour.kyx") +
                                              "} m] $m\"\n"
                                              "    puts \"objects=[ky address list .Posable.Object]\"\n    ky exit\n}\n");
    ASSERT_EQ(0, reading.run({})) << reading.out << reading.err;
    EXPECT_NE(std::string::npos, reading.out.find("load=0 \n")) << reading.out << reading.err;
    EXPECT_NE(std::string::npos, reading.out.find("objects=.Posable.Object.3D_Cursor .Posable.Object.grid_tarn\n"))
        << reading.out << reading.err;
}

// A saved scene names the files beside it or below its folder relative to
// itself, where its reader looks for them, and the others in full, the
// files of objects, of textures and of the parts of objects alike: read
// back from another working folder it finds every file.
TEST(SceneSaveProgram, ASavedSceneFindsEveryFileFromAnotherWorkingFolder)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    writeData(run);
    for (const char* name : {"site.png", "site.pgw"}) run.write(std::string("work/data/") + name, run.read(std::string("work/") + name));
    run.write("work/data/sea.clut", clut);
    run.write("work/data/grid.tarn", flatGridText(4, 3, 10, "1000 2300 -5", "-3"));
    run.write("work/data/chart.kyx", "<?xml version=\"1.0\"?>\n<KY>\n<Texture filename=\"sea.clut\" label=\"sea\"/>\n"
                                     "<Object type=\"Chart\" label=\"site\" imagefile=\"site.png\" worldfile=\"site.pgw\"/>\n</KY>\n");
    run.write("work/scenes/.keep", "");
    run.write("work/elsewhere/.keep", "");
    run.write("kyronax/KyronaX.conf", whenReady + R"(
whenReady {
    set here [pwd]
    foreach scene {s.kyx scenes/s.kyx} {
        puts "save $scene=[catch {ky savescene [file join $here $scene] {}} m] $m"
    }
    cd [file join $here elsewhere]
    foreach scene {s.kyx scenes/s.kyx} {
        ky clearScene
        $::toglPath(main) idleCallBack
        puts "load $scene=[catch {ky loadobject [file join $here $scene]} m] $m"
        puts "objects $scene=[ky address list .Posable.Object]"
    }
    ky exit
}
)");
    ASSERT_EQ(0, run.run({"data/grid.tarn", "data/chart.kyx"})) << run.out << run.err;
    const std::string data = run.path("work/data/");
    const std::string beside = run.read("work/s.kyx"), apart = run.read("work/scenes/s.kyx");
    for (const char* name : {"<Texture filename=\"data/sea.clut\"", "<Object filename=\"data/grid.tarn\"",
                             "imagefile=\"data/site.png\" worldfile=\"data/site.pgw\""})
        EXPECT_NE(std::string::npos, beside.find(name)) << name << "\n" << beside;
    for (const std::string& name : {"<Texture filename=\"" + data + "sea.clut\"", "<Object filename=\"" + data + "grid.tarn\"",
                                   "imagefile=\"" + data + "site.png\" worldfile=\"" + data + "site.pgw\""})
        EXPECT_NE(std::string::npos, apart.find(name)) << name << "\n" << apart;
    for (const char* scene : {"s.kyx", "scenes/s.kyx"}) {
        EXPECT_NE(std::string::npos, run.out.find(std::string("save ") + scene + "=0 \n")) << run.out << run.err;
        EXPECT_NE(std::string::npos, run.out.find(std::string("load ") + scene + "=0 \n")) << run.out << run.err;
        EXPECT_NE(std::string::npos, run.out.find(std::string("objects ") + scene +
                                                  "=.Posable.Object.3D_Cursor .Posable.Object.grid_tarn .Posable.Object.site\n"))
            << run.out << run.err;
    }
    EXPECT_EQ(std::string::npos, run.err.find("Could not load the texture")) << run.err;
    EXPECT_EQ(std::string::npos, run.err.find("Chart::LoadXML")) << run.err;
}

// Scenes saved before named the files of objects' parts relative to the
// working folder the program ran in. A part's name that names no file
// below the scene's folder is looked for in the working folder; one that
// names a file in both is the scene folder's, and one that names none in
// either is reported under the scene folder's name.
TEST(SceneSaveProgram, AnOlderSceneFindsThePartsNamedRelativeToTheWorkingFolder)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    writeData(run);
    for (const char* name : {"site.png", "site.pgw", "fix.nmea", "offsets.txt", "multipliers.txt"})
        run.write(std::string("work/data/") + name, run.read(std::string("work/") + name));
    run.write("work/data/site.ppm", "P3\n1 1\n255\n0 0 255\n");
    for (const char* folder : {"work/data/", "work/scenes/data/"}) {
        run.write(std::string(folder) + "near.png", run.read("work/site.png"));
        run.write(std::string(folder) + "near.pgw", run.read("work/site.pgw"));
    }
    run.write("work/scenes/old.kyx", R"(<?xml version="1.0"?>
<KY>
<Object type="Chart" label="site" imagefile="data/site.png" worldfile="data/site.pgw"/>
<Object type="Chart" label="near" imagefile="data/near.png" worldfile="data/near.pgw"/>
<Object type="Chart" label="lost" imagefile="data/lost.png" worldfile="data/near.pgw"/>
<Object type="Vessel" label="boat"><Source type="gps" filename="data/fix.nmea"/></Object>
<Object type="DynamicTides" label="tides" width="3" height="2" spacing="10" offset_file="data/offsets.txt" multiplier_file="data/multipliers.txt"/>
<Object type="TextureScreen" label="wall" texturefile="data/site.ppm" load="false" screen_width="4" screen_height="2"/>
</KY>
)");
    run.write("kyronax/KyronaX.conf", whenReady + R"(
whenReady {
    puts "load=[catch {ky loadobject [file join [pwd] scenes old.kyx]} m] $m"
    puts "save=[catch {ky savescene [file join [pwd] scenes again.kyx] {}} m] $m"
    ky exit
}
)");
    ASSERT_EQ(0, run.run({})) << run.out << run.err;
    EXPECT_EQ("", unmetNamedLines(run.out, {{"load", "0 "}, {"save", "0 "}})) << run.err;
    // Saved again beside the old scene: the parts found in the working
    // folder by their full names, the one below the scene's folder
    // relative to it.
    const std::string data = run.path("work/data/");
    const std::string again = run.read("work/scenes/again.kyx");
    for (const std::string& name : {"imagefile=\"" + data + "site.png\" worldfile=\"" + data + "site.pgw\"",
                                   std::string("imagefile=\"data/near.png\" worldfile=\"data/near.pgw\""),
                                   "filename=\"" + data + "fix.nmea\"",
                                   "offset_file=\"" + data + "offsets.txt\" multiplier_file=\"" + data + "multipliers.txt\"",
                                   "texturefile=\"" + data + "site.ppm\""})
        EXPECT_NE(std::string::npos, again.find(name)) << name << "\n" << again << run.err;
    EXPECT_EQ(std::string::npos, again.find("label=\"lost\"")) << again;
    EXPECT_NE(std::string::npos, run.err.find("Chart::LoadXML - picture load error: " + run.path("work/scenes/data/lost.png")))
        << run.err;
    EXPECT_EQ(run.err.find("Chart::LoadXML"), run.err.rfind("Chart::LoadXML")) << "the lost picture alone\n" << run.err;
}

TEST(SceneSaveProgram, ASceneWhoseLastObjectHasNoExtentIsFramedByTheOneBefore)
{
    REQUIRE_PROGRAM();
    // The grid alone, then followed by objects without an extent of their
    // own: each scene, read into the empty scene, opens on the grid.
    const std::string grid = "<Object filename=\"grid.tarn\" label=\"grid\"/>";
    const std::vector<std::string> scenes = {
        grid,
        grid + "<Object type=\"Text\" label=\"note\" local_origin=\"1050 2050 0\">n</Object>",
        grid + "<Object type=\"Text\" label=\"note\">n</Object><Object type=\"RulerPost\" label=\"post\" local_origin=\"9 9 0\"/>",
    };
    std::vector<std::string> views;
    for (const std::string& scene : scenes) {
        ProgramRun run;
        writeFloor(run);
        run.write("work/scene.kyx", "<KY>" + scene + "</KY>\n");
        run.write("kyronax/KyronaX.conf", whenReady + "whenReady {\n    puts \"view=[ky posable get Window.main xyzhpS]\"\n"
                                                      "    puts \"home=[ky posable get Window.main HxyzhpS]\"\n    ky exit\n}\n");
        ASSERT_EQ(0, run.run({"scene.kyx"})) << run.out << run.err;
        const auto lines = namedLines(run.out, '=');
        ASSERT_TRUE(lines.count("view") && lines.count("home")) << run.out;
        EXPECT_EQ(lines.at("view"), lines.at("home")) << "the framing is the home view";
        views.push_back(lines.at("view"));
    }
    // The grid's middle, at its scale, seen from 20 degrees.
    EXPECT_EQ(0u, views[0].find("1100.000000000000 2075.000000000000 ")) << views[0];
    EXPECT_EQ(views[0], views[1]);
    EXPECT_EQ(views[0], views[2]);
}

TEST(SceneSaveProgram, AnObjectSaveThatFailsKeepsTheFileTheSceneNames)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    writeFloor(run);
    run.write("kyronax/KyronaX.conf", whenReady + R"(
whenReady {
    set id [string range [lindex [$::objframe.objects.listframe.objTree children {}] 0] 3 end]
    puts "failed=[catch {ky saveobject $id [file join [pwd] missing grid.tarn]} m] $m"
    ky savescene [file join [pwd] after-failure.kyx] {}
    puts "saved=[catch {ky saveobject $id [file join [pwd] copy.tarn]} m] $m"
    ky savescene [file join [pwd] after-save.kyx] {}
    ky exit
}
)");
    ASSERT_EQ(0, run.run({"grid.tarn"})) << run.out << run.err;
    // The answer names the file and says why it cannot be written.
    const std::string target = run.path("work/missing/grid.tarn");
    EXPECT_NE(std::string::npos, run.out.find("failed=1 Can't save " + target + ": error opening file: " + target +
                                              ": No such file or directory\n"))
        << run.out;
    EXPECT_NE(std::string::npos, run.out.find("saved=0 \n")) << run.out << run.err;
    const std::string kept = run.read("work/after-failure.kyx");
    EXPECT_NE(std::string::npos, kept.find("<Object filename=\"grid.tarn\"")) << kept;
    // A save that succeeds names its file from then on.
    const std::string moved = run.read("work/after-save.kyx");
    EXPECT_NE(std::string::npos, moved.find("<Object filename=\"copy.tarn\"")) << moved;
}

// A grid made in memory, empty or copied from another, has no file: a built
// scene leaves it out, naming it and the reason, as a saved scene does, and
// writes no keyword file for it; what it writes reads back.
TEST(SceneSaveProgram, ABuiltSceneLeavesOutGridsMadeInMemoryAsASavedSceneDoes)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    writeFloor(run);
    run.write("kyronax/KyronaX.conf", whenReady + R"(
whenReady {
    ky newobject Tarn empty
    puts "copy=[ky tellObject Object.grid_tarn copy 0 0 3 2]"
    set outfile [open built.kyx w]
    puts "build=[catch {ky buildscene {}} m] $m"
    close $outfile
    puts "save=[catch {ky savescene [file join [pwd] saved.kyx] {}} m] $m"
    puts "lint=[catch {exec xmllint --noout built.kyx} m] $m"
    puts "grids=[lsort [glob -nocomplain *.tarn]]"
    ky exit
}
)");
    ASSERT_EQ(0, run.run({"grid.tarn"})) << run.out << run.err;
    const auto lines = namedLines(run.out, '=');
    ASSERT_TRUE(lines.count("copy") && lines.count("save")) << run.out << run.err;
    EXPECT_NE("{}", lines.at("copy")) << "the copy is made";
    EXPECT_EQ("", unmetNamedLines(run.out, {{"build", "0 "}, {"lint", "0 "}, {"grids", "grid.tarn"}})) << run.err;
    const std::string reason = " (Tarn): it was made in memory and has no file";
    for (const char* label : {"empty", "grid_tarn_copy_0_0"}) {
        EXPECT_NE(std::string::npos, lines.at("save").find(label + reason)) << lines.at("save");
        EXPECT_NE(std::string::npos, run.err.find("The scene being built lacks " + std::string(label) + reason)) << run.err;
    }
    const std::string built = run.read("work/built.kyx");
    EXPECT_NE(std::string::npos, built.find("\t<Object filename=\"" + run.path("work/grid.tarn") + "\" label=\"grid_tarn\""))
        << built;
    EXPECT_EQ(built.find("<Object"), built.rfind("<Object")) << "the grid read from its file alone\n" << built;

    ProgramRun again;
    writeFloor(again);
    again.write("work/built.kyx", built);
    again.write("kyronax/KyronaX.conf", whenReady + "whenReady {\n    puts \"objects=[ky address list .Posable.Object]\"\n"
                                                    "    ky exit\n}\n");
    ASSERT_EQ(0, again.run({"built.kyx"})) << again.out << again.err;
    EXPECT_EQ("", unmetNamedLines(again.out, {{"objects", ".Posable.Object.3D_Cursor .Posable.Object.grid_tarn"}})) << again.err;
}

// The flags of the attribute panel that a user sets on an object (a text
// made by the scene file, a grid read from its own file) come back when
// the saved scene is loaded.
TEST(SceneSaveProgram, TheFlagsSetOnObjectsComeBackFromTheSavedScene)
{
    REQUIRE_PROGRAM();
    // The nine attributes of the panel, from "wireframe" to "hud".
    const std::string values = R"(
proc values {address} {
    set out {}
    for {set i 0} {$i < 9} {incr i} { lappend out [ky tellObject $address attribute value $i] }
    return $out
}
)";
    ProgramRun first;
    writeFloor(first);
    first.write("work/scene.kyx", "<KY><Object filename=\"grid.tarn\" label=\"floor\"/>"
                                  "<Object type=\"Text\" label=\"note\">hi</Object></KY>\n");
    first.write("kyronax/KyronaX.conf", whenReady + values + R"(
whenReady {
    foreach address {Object.note Object.floor} {
        ky tellObject $address hud 1
        ky tellObject $address wireframe 1
        ky tellObject $address edit 1
        ky tellObject $address clutMode 3
        ky tellObject $address respondToPress 1
        ky tellObject $address respondToPress2 1
        ky tellObject $address attribute value 3 0
        ky tellObject $address hide
    }
    ky tellObject Object.floor attribute value 7 OFF
    puts "note=[values Object.note]"
    puts "floor=[values Object.floor]"
    puts "save=[catch {ky savescene [file join [pwd] saved.kyx] {}} m] $m"
    ky exit
}
)");
    ASSERT_EQ(0, first.run({"scene.kyx"})) << first.out << first.err;
    const auto set = namedLines(first.out, '=');
    EXPECT_EQ(set.at("save"), "0 ") << first.err;
    EXPECT_EQ(set.at("note"), "1 0 3 0 1 1 1 ON 1");
    EXPECT_EQ(set.at("floor"), "1 0 3 0 1 1 1 OFF 1");

    ProgramRun second;
    writeFloor(second);
    second.write("work/saved.kyx", first.read("work/saved.kyx"));
    second.write("kyronax/KyronaX.conf", whenReady + values + R"(
whenReady {
    puts "note=[values Object.note]"
    puts "floor=[values Object.floor]"
    ky exit
}
)");
    ASSERT_EQ(0, second.run({"saved.kyx"})) << second.out << second.err;
    EXPECT_EQ("", unmetNamedLines(second.out, {{"note", set.at("note")}, {"floor", set.at("floor")}}))
        << first.read("work/saved.kyx");
}

// Objects whose type starts them otherwise than other objects come back as
// they were saved: a route and a rubber band (new ones are editable) made
// uneditable, a tide model (new ones are hidden wire frames) shown solid,
// a vehicle without a label (a new one is called AUV), and one whose sizes
// its keyword file, saved for it, does not hold.
TEST(SceneSaveProgram, ObjectsComeBackWithTheFlagsLabelsAndSizesTheyWereSavedWith)
{
    REQUIRE_PROGRAM();
    const std::string flags = R"(
proc flags {address} {
    set out {}
    foreach name {isEditable visible wireframe} { lappend out [ky tellObject $address attribute value $name] }
    return $out
}
proc report {} {
    foreach name {plan band tides} { puts "$name=[flags Object.$name]" }
}
)";
    ProgramRun first;
    writeData(first);
    first.write("work/scene.kyx",
                "<KY><Object type=\"NavigationPath\" label=\"plan\"><Waypoint position=\"0 0 1\"/>"
                "<Waypoint position=\"0 600 4\"/></Object>\n<Object type=\"RubberBandObject\" label=\"band\"/>\n"
                "<Object type=\"DynamicTides\" label=\"tides\" width=\"3\" height=\"2\" spacing=\"10\" "
                "offset_file=\"offsets.txt\" multiplier_file=\"multipliers.txt\"/>\n"
                "<Object type=\"Vip\" label=\"\" width=\"1\" height=\"2\" length=\"7\"/>\n"
                "<Object type=\"Vip\" label=\"kept\" width=\"3\" height=\"4\" length=\"5\"/></KY>\n");
    first.write("kyronax/KyronaX.conf", whenReady + flags + R"(
whenReady {
    ky tellObject Object.plan edit 0
    ky tellObject Object.band edit 0
    ky tellObject Object.tides show
    ky tellObject Object.tides wireframe 0
    report
    set vehicle [string range [lindex [$::objframe.objects.listframe.objTree children {}] end] 3 end]
    puts "vip=[catch {ky saveobject $vehicle [file join [pwd] kept.vip]} m] $m"
    puts "save=[catch {ky savescene [file join [pwd] first.kyx] {}} m] $m"
    ky exit
}
)");
    ASSERT_EQ(0, first.run({"scene.kyx"})) << first.out << first.err;
    const auto set = namedLines(first.out, '=');
    EXPECT_EQ(set.at("vip"), "0 ") << first.err;
    EXPECT_EQ(set.at("save"), "0 ") << first.err;
    EXPECT_EQ(set.at("plan"), "0 1 0");
    EXPECT_EQ(set.at("band"), "0 1 0");
    EXPECT_EQ(set.at("tides"), "0 1 0");
    EXPECT_NE(std::string::npos, first.read("work/kept.vip").find("NAME \"kept\"")) << first.read("work/kept.vip");
    const std::string saved = first.read("work/first.kyx");
    EXPECT_NE(std::string::npos, saved.find("<Object type=\"Vip\" label=\"\" width=\"1\" height=\"2\" length=\"7\" />"))
        << saved;
    EXPECT_NE(std::string::npos, saved.find("<Object type=\"Vip\" label=\"kept\" width=\"3\" height=\"4\" length=\"5\" />"))
        << "the keyword file holds no sizes\n" << saved;

    ProgramRun second;
    writeData(second);
    second.write("work/first.kyx", saved);
    second.write("kyronax/KyronaX.conf", whenReady + flags + R"(
whenReady {
    report
    puts "save=[catch {ky savescene [file join [pwd] second.kyx] {}} m] $m"
    ky exit
}
)");
    ASSERT_EQ(0, second.run({"first.kyx"})) << second.out << second.err;
    EXPECT_EQ("", unmetNamedLines(second.out, {{"plan", set.at("plan")}, {"band", set.at("band")}, {"tides", set.at("tides")},
                                               {"save", "0 "}}))
        << saved;
    std::string again = second.read("work/second.kyx");
    const std::string firstFolder = first.path("work"), secondFolder = second.path("work");
    for (std::size_t at; (at = again.find(secondFolder)) != std::string::npos;) again.replace(at, secondFolder.size(), firstFolder);
    EXPECT_EQ(saved, again);
}

// A screen made without a picture is saved with an empty picture name; read
// back from a scene in another folder it still has none, and its next save
// is the same.
TEST(SceneSaveProgram, AScreenWithoutAPictureKeepsNoneWhenItsSceneIsReadFromAFolder)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    run.write("work/scenes/blank.kyx", "<?xml version=\"1.0\"?>\n<KY>\n<Object type=\"TextureScreen\" label=\"blank\" "
                                       "load=\"false\" screen_width=\"3\" screen_height=\"1\"/>\n</KY>\n");
    run.write("kyronax/KyronaX.conf",
              whenReady + "whenReady {\n"
                          "    foreach {from to} {blank once once twice} {\n"
                          "        ky clearScene\n"
                          "        puts \"load=[catch {ky loadobject [file join [pwd] scenes $from.kyx]} m] $m\"\n"
                          "        puts \"save=[catch {ky savescene [file join [pwd] scenes $to.kyx] {}} m] $m\"\n"
                          "    }\n"
                          "    ky exit\n}\n");
    ASSERT_EQ(0, run.run({})) << run.out << run.err;
    EXPECT_EQ(std::string::npos, run.out.find("load=1")) << run.out << run.err;
    EXPECT_EQ(std::string::npos, run.out.find("save=1")) << run.out << run.err;
    const std::string once = run.read("work/scenes/once.kyx");
    EXPECT_NE(std::string::npos, once.find("label=\"blank\" texturefile=\"\"")) << once;
    EXPECT_EQ(once, run.read("work/scenes/twice.kyx"));
    EXPECT_EQ(std::string::npos, run.err.find("No texture kind")) << run.err;
}
