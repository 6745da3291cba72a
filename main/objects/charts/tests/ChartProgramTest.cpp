// Chart cells through the real program: the public test cells load with
// the layers GDAL's reader lists, the view shows land, dredged areas and
// aids, soundings wait to be shown, scene files carry the brightness and
// the publishing setting, information texts reach the panel, and bad cells
// are reported while the program goes on.
#include "testsupport/PictureTools.h"
#include "testsupport/ProgramRun.h"
#include "testsupport/S57CellWriter.h"

#include "objects/ObjectTypes.h"
#include "objects/charts/S57_LayerInfo.h"
#include "objects/charts/S57_object.h"

#include "kyrx/testsupport/CommandOutput.h"
#include "kyrx/image/Pixel.h"
#include "kyrx/image/TypedImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string testCell(const std::string& name)
{
    return std::string(KYRX_TESTDATA) + "/s57/" + name;
}

std::string fileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The layers `ogrinfo -ro` lists for a cell, in its order.
std::vector<std::string> ogrinfoLayers(const std::string& cell)
{
    std::istringstream lines(kyrx::test::commandOutput("ogrinfo -ro -q '" + cell + "' 2>/dev/null"));
    std::vector<std::string> layers;
    for (std::string line; std::getline(lines, line);) {
        const std::size_t colon = line.find(": ");
        if (colon == std::string::npos) continue;
        std::string name = line.substr(colon + 2);
        name = name.substr(0, name.find(' '));
        layers.push_back(name);
    }
    return layers;
}

// The labels the program gives the chart layers of those layers.
std::vector<std::string> chartLayers(const std::vector<std::string>& layers)
{
    installObjectTypes();
    std::vector<std::string> labels;
    for (const std::string& acronym : layers) {
        const S57_LayerInfo& row = S57_object::getLayerInfo(acronym);
        if (!row.sceneClass()) continue;
        std::string label = row.className;
        std::replace(label.begin(), label.end(), ' ', '_');
        labels.push_back(label);
    }
    return labels;
}

// Tcl for the runs: the object tree, its items' labels and ids, a
// photograph of the main view, and the panel's text.
const std::string treeProcs = PictureTools::photographScript() + R"(
proc tree {} { return $::objframe.objects.listframe.objTree }
proc label {item} { return [[tree] item $item -text] }
proc id {item} { return [string range $item 3 end] }
proc layerOf {cell label} {
    foreach item [[tree] children $cell] { if {[label $item] eq $label} { return $item } }
    return {}
}
proc panel {} { return [.pane.side.info.text get 1.0 end-1c] }
)";

// Hands each pixel of a photograph (its RGB bytes) and its column to f;
// answers the photograph's width.
template <class Each>
unsigned eachPixel(const std::string& png, Each f)
{
    kyrx::TypedImage<kyrx::Pixel<kyrx::RGB8>> shot;
    shot.Load(png);
    const auto& raster = shot.GetRaster();
    const unsigned char* p = static_cast<const unsigned char*>(raster.raw());
    for (unsigned i = 0; i < raster.GetColumns() * raster.GetRows(); ++i, p += 3) f(p, i % raster.GetColumns());
    return raster.GetColumns();
}

struct Colours {
    long coloured = 0, light = 0, lit = 0, darkGrey = 0;
};

Colours count(const std::string& png)
{
    Colours c;
    eachPixel(png, [&](const unsigned char* p, unsigned) {
        const int high = std::max({p[0], p[1], p[2]}), low = std::min({p[0], p[1], p[2]});
        if (high > 60) ++c.lit;
        if (high > 120 && high - low > 80) ++c.coloured;
        if (low > 200) ++c.light;
        if (high >= 15 && high <= 40 && high - low <= 4) ++c.darkGrey;
    });
    return c;
}

TEST(ChartProgram, TheTestCellsLoadWithTheLayersGdalsReaderLists)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    const std::vector<std::string> cells = {"AA400001.000", "AA400002.000", "AA500001.000"};
    std::string script = whenReadyScript(1500) + treeProcs + "whenReady {\n";
    for (const std::string& cell : cells) {
        run.write("work/" + cell, fileBytes(testCell(cell)));
        script += "    ky loadobject " + cell +
            "\n"
            "    set cell [lindex [[tree] children {}] end]\n"
            "    puts \"cell [label $cell]\"\n"
            "    foreach layer [[tree] children $cell] { puts \"layer [label $layer] [llength [[tree] children $layer]]\" }\n"
            "    if {[info exists ::currentProjection] && ![info exists first]} { set first $::currentProjection }\n"
            "    if {[label $cell] eq \"AA400002_000\"} { photograph aids.png }\n";
    }
    script += "    puts \"projection $first\"\n    ky exit\n}\n";
    run.write("kyronax/KyronaX.conf", script);
    ASSERT_EQ(run.run({}, 90), 0) << run.out << run.err;

    std::size_t at = 0;
    for (const std::string& cell : cells) {
        SCOPED_TRACE(cell);
        const std::vector<std::string> listed = ogrinfoLayers(testCell(cell));
        ASSERT_FALSE(listed.empty()) << "ogrinfo lists no layers";
        // The program's two lines for the cell, then its layers in order.
        const std::string lines = cell + "\n" + std::to_string(listed.size()) + " layers\n";
        EXPECT_NE(run.out.find(lines), std::string::npos) << run.out;
        // Listed under its label, the file's name with its dot made an underscore.
        at = run.out.find("cell " + cell.substr(0, 8) + "_000\n", at);
        ASSERT_NE(at, std::string::npos) << run.out;
        std::istringstream rest(run.out.substr(at));
        std::string line;
        std::getline(rest, line);
        std::vector<std::string> shown;
        while (std::getline(rest, line) && line.rfind("layer ", 0) == 0) {
            const std::size_t blank = line.rfind(' ');
            shown.push_back(line.substr(6, blank - 6));
            EXPECT_GT(std::stoi(line.substr(blank + 1)), 0) << line << ": a layer of features, each published";
        }
        EXPECT_EQ(shown, chartLayers(listed));
        EXPECT_FALSE(shown.empty());
    }
    // The cells lie off south-eastern Africa at 60.9 E, 32.4 S.
    EXPECT_NE(run.out.find("projection +proj=utm +zone=41 +south"), std::string::npos) << run.out;

    // Buoys and beacons in their colours, land in white.
    const Colours aids = count(run.path("work/aids.png"));
    EXPECT_GT(aids.coloured, 50);
    EXPECT_GT(aids.light, 200);
}

TEST(ChartProgram, TheViewShowsLandAndDredgedAreasAndSoundingsOnceShown)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    run.write("work/AA500001.000", fileBytes(testCell("AA500001.000")));
    run.write("kyronax/KyronaX.conf", whenReadyScript(1500) + treeProcs + R"(
whenReady {
    ky loadobject AA500001.000
    set cell [lindex [[tree] children {}] end]
    photograph hidden.png
    ky tellObject [id [layerOf $cell Sounding]] show
    photograph shown.png
    ky tellObject [id [layerOf $cell Dredged_area]] hide
    photograph undredged.png
    ky exit
}
)");
    ASSERT_EQ(run.run({}, 60), 0) << run.out << run.err;
    const Colours hidden = count(run.path("work/hidden.png")), shown = count(run.path("work/shown.png")),
                  undredged = count(run.path("work/undredged.png"));
    EXPECT_GT(hidden.light, 200) << "land outlines in white";
    EXPECT_GT(shown.light, hidden.light + 200) << "the sounding figures, once the layer is shown";
    EXPECT_GT(shown.darkGrey, 100) << "dredged areas in dark grey";
    EXPECT_LT(undredged.darkGrey, shown.darkGrey / 2) << "dredged areas drawn until hidden";
}

// The layers a user showed or hid come back so from the saved scene; a
// scene file that says nothing of them (one saved before they were
// written) loads the cell's own: the soundings hidden, the rest shown.
TEST(ChartProgram, ALayerShownOrHiddenComesBackSoFromTheSavedScene)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    run.write("work/AA500001.000", fileBytes(testCell("AA500001.000")));
    run.write("work/older.kyx", "<KY><Object type=\"S57\" encfile=\"AA500001.000\"/></KY>\n");
    run.write("kyronax/KyronaX.conf", whenReadyScript(1500) + treeProcs + R"(
proc layers {when} {
    set cell [lindex [[tree] children {}] end]
    foreach item [[tree] children $cell] {
        puts "$when [label $item] [ky tellObject [id $item] attribute value visible]"
    }
}
proc reload {file} {
    ky clearScene
    update
    ky loadobject [file join [pwd] $file]
    update
}
whenReady {
    ky loadobject AA500001.000
    set cell [lindex [[tree] children {}] end]
    ky tellObject [id [layerOf $cell Sounding]] show
    ky tellObject [id [layerOf $cell Dredged_area]] hide
    layers saved
    puts "save=[catch {ky savescene [file join [pwd] saved.kyx] [pwd]} m] $m"
    reload saved.kyx
    layers reloaded
    reload older.kyx
    layers older
    ky exit
}
)");
    ASSERT_EQ(run.run({}, 90), 0) << run.out << run.err;
    ASSERT_NE(run.out.find("save=0"), std::string::npos) << run.out << run.err;
    auto listed = [&](const std::string& when) {
        std::string lines;
        std::istringstream out(run.out);
        for (std::string line; std::getline(out, line);)
            if (line.rfind(when + " ", 0) == 0) lines += line.substr(when.size() + 1) + "\n";
        return lines;
    };
    const std::string saved = listed("saved");
    EXPECT_NE(saved.find("Sounding 1\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("Dredged_area 0\n"), std::string::npos) << saved;
    EXPECT_EQ(listed("reloaded"), saved);
    const std::string older = listed("older");
    EXPECT_NE(older.find("Sounding 0\n"), std::string::npos) << older;
    EXPECT_NE(older.find("Dredged_area 1\n"), std::string::npos) << older;
}

// A harbour cell of our own: a lateral buoy with a light, a missing
// reference and a text description, a sounding group and an island.
void writeHarbour(ProgramRun& run, const std::string& name = "HARBOUR.000")
{
    S57CellWriter w(run.path("work/" + name));
    ASSERT_TRUE(w.valid());
    const std::string light =
        w.point("LIGHTS", -70.5, 42.0, {{"COLOUR", "3"}, {"LITCHR", "2"}, {"SIGGRP", "(2)"}, {"SIGPER", "2.5"}});
    w.point("BOYLAT", -70.5, 42.0, {{"BOYSHP", "2"}, {"COLOUR", "3,1"}, {"COLPAT", "1"}, {"TXTDSC", "BUOY.TXT"}, {"OBJNAM", "Outer [red] $can"}},
            {light, "0226FFFFFFFF0001"});
    w.point("BOYLAT", -70.49, 42.0, {{"TXTDSC", "../secret.txt"}});
    w.soundings({{{-70.51, 42.0, 12.34}, {-70.512, 42.0, 1.4}}});
    w.area("LNDARE", {{-70.53, 42.0}, {-70.52, 42.01}, {-70.51, 42.0}}, {{"OBJNAM", "Round Island"}});
    w.close();
    run.write("work/BUOY.TXT", "A red can,\r\nlit at night.\r\n");
}

TEST(ChartProgram, InformationTextsAndReferencesReachThePanel)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    writeHarbour(run);
    run.write("secret.txt", "not for the chart\n");
    run.write("kyronax/KyronaX.conf", whenReadyScript(1000) + treeProcs + R"(
whenReady {
    ky loadobject HARBOUR.000
    set cell [lindex [[tree] children {}] end]
    set buoys [layerOf $cell Buoy,_lateral]
    set buoy [lindex [[tree] children $buoys] 0]
    set light [lindex [[tree] children [layerOf $cell Light]] 0]
    clearObjectInfo
    ky explainobject [id $buoy]
    puts "buoy panel <<[panel]>>"
    clearObjectInfo
    ky explainobject [id $light]
    puts "light panel <<[panel]>>"
    puts "parent [ky tellObject [id $light] getParentS57]"
    puts "label [label $buoy]"
    ky exit
}
)");
    ASSERT_EQ(run.run({}, 60), 0) << run.out << run.err;
    const std::string buoyPanel = "buoy panel <<Type:\tS57_buoy\nName:\tOuter_[red]_$can\n";
    EXPECT_NE(run.out.find(buoyPanel), std::string::npos) << run.out;
    for (const char* line : {"Shape:\tCan (cylindrical)\n", "Color:\tRed, White (Horizontal stripes)\n",
                             "Description:\nA red can,\nlit at night.\n", "---Light characteristics---\n",
                             "Color:\tRed, flashing (2)\n", "Period:\t2.5 s\n"})
        EXPECT_NE(run.out.find(line), std::string::npos) << line << run.out;
    // Picking the light shows its buoy.
    EXPECT_NE(run.out.find("light panel <<Type:\tS57_buoy\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("parent .Posable.Object.HARBOUR_000.Buoy,_lateral.Outer_[red]_$can\n"), std::string::npos) << run.out;
    EXPECT_NE(run.err.find("[Missing object 0226FFFFFFFF0001]\n"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("Unable to open " + run.path("work") + "/../secret.txt: only the name of a file in the "
                                                                  "cell's folder is read\n"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(run.out.find("not for the chart"), std::string::npos);
}

TEST(ChartProgram, ReferencesAndClearancesTheChartDoesNotShowAreNotShown)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    {
        S57CellWriter w(run.path("work/BRIDGES.000"));
        ASSERT_TRUE(w.valid());
        // A racon: the chart draws no radar transponder beacons.
        const std::string racon = w.point("RTPBCN", -70.5, 42.0, {{"CATRTB", "2"}});
        const std::string light = w.point("LIGHTS", -70.5, 42.0, {{"COLOUR", "3"}});
        w.point("BOYLAT", -70.5, 42.0, {{"BOYSHP", "2"}, {"OBJNAM", "Outer"}}, {racon, "0226FFFFFFFF0001", light});
        w.line("BRIDGE", {{-70.52, 42.0}, {-70.51, 42.0}}, {{"CATBRG", "3"}, {"VERCCL", "5.1"}, {"OBJNAM", "Swing"}});
        w.line("BRIDGE", {{-70.52, 42.01}, {-70.51, 42.01}}, {{"CATBRG", "1"}, {"OBJNAM", "Fixed"}});
        w.line("BRIDGE", {{-70.52, 42.02}, {-70.51, 42.02}}, {{"CATBRG", "1"}, {"VERCLR", "12"}, {"OBJNAM", "High"}});
        w.close();
    }
    run.write("kyronax/KyronaX.conf", whenReadyScript(1000) + treeProcs + R"(
whenReady {
    ky loadobject BRIDGES.000
    set cell [lindex [[tree] children {}] end]
    foreach bridge [[tree] children [layerOf $cell Bridge]] {
        clearObjectInfo
        ky explainobject [id $bridge]
        puts "[label $bridge] <<[panel]>>"
    }
    ky exit
}
)");
    ASSERT_EQ(run.run({}, 60), 0) << run.out << run.err;
    // The racon is in the cell but not shown; the other reference is missing.
    EXPECT_NE(run.err.find(" (RTPBCN) is not shown]\n"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("[Missing object 0226FFFFFFFF0001]\n"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("[Missing object", run.err.find("[Missing object") + 1), std::string::npos) << run.err;
    // Only the clearances the chart gives.
    EXPECT_NE(run.out.find("Swing <<Type:\tS57_bridge\nName:\tSwing\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("Category:\tSwing\nClearance:\t5.10m(closed)\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("Category:\tFixed\nClearance:\t12.00m\n"), std::string::npos) << run.out;
    const std::size_t fixed = run.out.find("Fixed <<");
    ASSERT_NE(fixed, std::string::npos) << run.out;
    const std::string fixedPanel = run.out.substr(fixed, run.out.find(">>", fixed) - fixed);
    EXPECT_NE(fixedPanel.find("Category:\tFixed\n"), std::string::npos) << fixedPanel;
    EXPECT_EQ(fixedPanel.find("Clearance"), std::string::npos) << fixedPanel;
    EXPECT_EQ(run.out.find("0.00m"), std::string::npos) << run.out;
}

TEST(ChartProgram, SceneFilesCarryTheCellsSettingsAndTheBrightness)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    writeHarbour(run);
    writeHarbour(run, "SECOND.000");
    run.write("work/scene.kyx", "<KY>\n<Object type=\"S57\" encfile=\"HARBOUR.000\" publishObjects=\" Yes \" dim=\"0.5\"/>\n"
                                "<Object type=\"S57\" encfile=\"SECOND.000\" publishObjects=\"No\"/>\n"
                                "<Object type=\"S57\" encfile=\"MISSING.000\"/>\n"
                                "<Object filename=\"HARBOUR.000\" dim=\"0.25\" publishObjects=\"No\"/>\n</KY>\n");
    run.write("kyronax/KyronaX.conf", whenReadyScript(1000) + treeProcs + R"(
whenReady {
    ky loadobject scene.kyx
    foreach cell [[tree] children {}] {
        set counts {}
        foreach layer [[tree] children $cell] { lappend counts [llength [[tree] children $layer]] }
        puts "cell [label $cell] [llength [[tree] children $cell]] layers: [lsort -integer $counts]"
    }
    set first [id [lindex [[tree] children {}] 0]]
    puts "dim [ky tellObject $first dim]"
    puts "again [catch {ky tellObject $first dim 1 2} r] $r"
    puts "text [catch {ky tellObject $first dim bright} r] $r"
    puts "set [ky tellObject $first dim 0.3]"
    puts "other [ky tellObject [id [lindex [[tree] children {}] 1]] dim]"
    ky tellObject $first dim 0.5
    ky savescene saved.kyx [pwd]
    ky exit
}
)");
    ASSERT_EQ(run.run({}, 60), 0) << run.out << run.err;
    EXPECT_NE(run.out.find("dim 0.5\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("again 1 usage: dim [value]\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("text 1 expected floating-point number but got \"bright\"\n"), std::string::npos);
    EXPECT_NE(run.out.find("set 0.300000012\n"), std::string::npos);
    EXPECT_NE(run.out.find("other 0.300000012\n"), std::string::npos) << "one brightness for every chart";
    // Published features, unpublished ones, an empty chart for the missing
    // cell, and the file road, which reads neither setting.
    EXPECT_NE(run.out.find("4 layers: 1 1 1 2\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("layers: 0 0 0 0\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find(" 0 layers: \n"), std::string::npos) << run.out;
    EXPECT_NE(run.err.find("Error opening: MISSING.000"), std::string::npos) << run.err;

    const std::string saved = run.read("work/saved.kyx");
    EXPECT_NE(saved.find("<Object type=\"S57\" encfile=\"" + run.path("work") +
                         "/HARBOUR.000\" publishObjects=\"true\" dim=\"0.5\""),
              std::string::npos)
        << saved;
    EXPECT_NE(saved.find("encfile=\"" + run.path("work") + "/SECOND.000\" publishObjects=\"false\""),
              std::string::npos)
        << saved;

    // The saved scene reads back the same charts.
    ProgramRun again;
    again.write("work/saved.kyx", saved);
    again.write("kyronax/KyronaX.conf", whenReadyScript(1000) + treeProcs + R"(
whenReady {
    ky loadobject saved.kyx
    foreach cell [[tree] children {}] { puts "cell [llength [[tree] children $cell]]" }
    puts "dim [ky tellObject [id [lindex [[tree] children {}] 0]] dim]"
    ky exit
}
)");
    ASSERT_EQ(again.run({}, 60), 0) << again.out << again.err;
    EXPECT_NE(again.out.find("cell 4\ncell 4\ncell 0\ncell 4\n"), std::string::npos) << again.out;
    EXPECT_NE(again.out.find("dim 0.5\n"), std::string::npos) << again.out;
}

TEST(ChartProgram, BuoysShowTheirLabelsNearTheCursor)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    run.ownDisplay = true;
    {
        // The view frames the cell with its middle buoy at the centre.
        S57CellWriter w(run.path("work/BUOYS.000"));
        w.point("BOYLAT", -70.51, 42.0, {{"OBJNAM", "West"}, {"COLOUR", "3"}});
        w.point("BOYLAT", -70.50, 42.005, {{"OBJNAM", "Middle"}, {"COLOUR", "3"}});
        w.point("BOYLAT", -70.49, 42.01, {{"OBJNAM", "East"}, {"COLOUR", "3"}});
    }
    run.write("kyronax/KyronaX.conf", whenReadyScript(1500) + treeProcs + R"(
whenReady {
    # Colours are counted on the chart alone.
    ky widgets off
    ky loadobject BUOYS.000
    set t $::toglPath(main)
    event generate $t <Motion> -x 5 -y 5 -warp 1
    photograph away.png
    event generate $t <Motion> -x [expr {[winfo width $t] / 2}] -y [expr {[winfo height $t] / 2}] -warp 1
    photograph near.png
    ky exit
}
)");
    ASSERT_EQ(run.run({}, 60), 0) << run.out << run.err;
    const Colours away = count(run.path("work/away.png")), near = count(run.path("work/near.png"));
    EXPECT_GT(away.coloured, 100) << "the far buoys as red markers, the near one as a lit glyph";
    EXPECT_EQ(away.light, 0) << "no label while the cursor is away";
    EXPECT_GT(near.light, 20) << "the middle buoy's label under the cursor";
}

// Light pixels in the left and right halves of a photograph.
struct Halves {
    long left = 0, right = 0;
};

Halves lightHalves(const std::string& png)
{
    std::vector<unsigned> light;
    const unsigned width = eachPixel(png, [&](const unsigned char* p, unsigned column) {
        if (std::min({p[0], p[1], p[2]}) > 200) light.push_back(column);
    });
    Halves h;
    for (unsigned column : light) ++(column < width / 2 ? h.left : h.right);
    return h;
}

// The view draws a chart again from what its layers keep while the scene
// stands still; a feature moved, hidden or selected between two frames is
// drawn so in the next.
TEST(ChartProgram, AFeatureMovedHiddenOrSelectedIsDrawnSoInTheNextFrame)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    {
        // Two islands, white outlines, one in each half of the view.
        S57CellWriter w(run.path("work/ISLANDS.000"));
        ASSERT_TRUE(w.valid());
        w.area("LNDARE", {{-70.56, 41.99}, {-70.54, 42.01}, {-70.52, 41.99}}, {{"OBJNAM", "West"}});
        w.area("LNDARE", {{-70.48, 41.99}, {-70.46, 42.01}, {-70.44, 41.99}}, {{"OBJNAM", "East"}});
    }
    run.write("kyronax/KyronaX.conf", whenReadyScript(1500) + treeProcs + R"(
whenReady {
    ky widgets off
    ky loadobject ISLANDS.000
    set cell [lindex [ky address list .Posable.Object] end]
    foreach layer [ky address list $cell] {
        if {[llength [ky address list $layer]] == 2} { lassign [ky address list $layer] west east }
    }
    photograph first.png
    photograph again.png
    # The west island stands first: its layer draws the others by their
    # offsets from it.
    lassign [ky posable get $west xyz] x
    lassign [ky posable get $east xyz] ex ey ez
    ky posable set $east xyz [expr {$ex - ($ex - $x) * 0.85}] [expr {$ey + ($ex - $x) * 0.3}] $ez
    photograph moved.png
    ky tellObject $east hide
    photograph hidden.png
    ky tellObject $west select 1
    photograph selected.png
    ky exit
}
)");
    ASSERT_EQ(run.run({}, 60), 0) << run.out << run.err;
    EXPECT_EQ(run.read("work/again.png"), run.read("work/first.png")) << "the same frame again";
    const Halves first = lightHalves(run.path("work/first.png")), moved = lightHalves(run.path("work/moved.png")),
                 hidden = lightHalves(run.path("work/hidden.png")),
                 selected = lightHalves(run.path("work/selected.png"));
    EXPECT_GT(first.left, 50) << "the west island";
    EXPECT_GT(first.right, 50) << "the east island";
    EXPECT_LT(moved.right, first.right / 10) << "the east island gone from the right";
    EXPECT_GT(moved.left, first.left + first.right / 2) << "the east island moved left";
    EXPECT_LT(hidden.left, moved.left - first.right / 2) << "the east island hidden";
    EXPECT_NEAR(hidden.left, first.left, first.left / 10) << "the west island alone";
    EXPECT_GT(selected.left, hidden.left + hidden.left / 2) << "the west island drawn wider, selected";
}

// A cell of n special-purpose beacons in a row.
void writeBeacons(ProgramRun& run, const std::string& name, int n)
{
    S57CellWriter w(run.path("work/" + name));
    ASSERT_TRUE(w.valid());
    for (int i = 0; i < n; ++i) w.point("BCNSPP", -70.5 + 0.0001 * i, 42.0, {{"COLOUR", "6"}});
    w.close();
}

// The object list takes a large cell's rows in over the idle cycles after
// `ky loadobject`, a share in each, while the cell's features answer by
// their addresses at once; a layer of many features is listed closed, its
// rows made when asked for. A cell deleted while its rows still wait, or
// before any came, leaves no row behind and nothing waiting. The view's own idle loop is
// stopped, so that which cycle runs when does not rest on timing.
TEST(ChartProgram, TheObjectListTakesACellsRowsInOverIdleCyclesAndForgetsADeletedCell)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    for (const char* name : {"MANY1.000", "MANY2.000", "MANY3.000"}) writeBeacons(run, name, 2500);
    run.write("kyronax/KyronaX.conf", drivenProgramScript(1000) + R"(
# Every row of the list below an item, read from the list itself, which
# takes in no waiting announcement.
proc rows {{item {}}} {
    set n 0
    foreach child [::kyObjectTree children $item] { incr n [expr {1 + [rows $child]}] }
    return $n
}
proc load {file} {
    ky loadobject $file
    return [lindex [ky address list .Posable.Object] end]
}
proc cycle {} { after idle {set ::cycled 1}; vwait ::cycled }
proc drain {} { while {[llength $::kyObjectListChanges]} { cycle } }
proc waiting {} {
    set n 0
    foreach {change where parent id label class} $::kyObjectListChanges {
        if {$change eq "adds"} { incr n $label } elseif {$change eq "add"} { incr n }
    }
    return $n
}
# Deletes the cell and runs the view's idle cycles by hand until its
# removal is announced (the list takes in nothing meanwhile).
proc delete {w cell} {
    ky tellObject $cell delete
    for {set i 0} {$i < 100 && [lsearch -exact $::kyObjectListChanges remove] < 0} {incr i} { $w idleCallBack }
}
whenReady {
    set w $::toglPath(main)
    proc ::kyIdle {} {}
    drain
    set before [rows]
    set cell [load MANY1.000]
    set layer [lindex [ky address list $cell] 0]
    set feature [lindex [ky address list $layer] end]
    puts "at once [expr {[rows] - $before}] waiting [waiting] [ky tellObject $feature objectType]"
    cycle
    set item [lindex [::kyObjectTree children {}] end]
    set layerItem [lindex [::kyObjectTree children $item] 0]
    puts "one cycle [expr {[rows] - $before}] open [::kyObjectTree item $layerItem -open]"
    drain
    puts "drained [expr {[rows] - $before}]"
    set features [[tree] children $layerItem]
    puts "all [expr {[rows] - $before}] layer [llength $features]"
    puts "labels [::kyObjectTree item $item -text] [::kyObjectTree item $layerItem -text] [::kyObjectTree item [lindex [::kyObjectTree children $layerItem] end] -text] [lindex [split $feature .] end]"
    set listed [rows]

    set second [load MANY2.000]
    cycle
    delete $w $second
    puts "deleted with [waiting] waiting"
    drain
    puts "after the second [expr {[rows] - $listed}] [catch {ky tellObject $second objectType}]"

    set third [load MANY3.000]
    delete $w $third
    puts "deleted at once with [waiting] waiting"
    drain
    puts "after the third [expr {[rows] - $listed}] [catch {ky tellObject $third objectType}] [array size ::kyObjectListHeld]"
    puts "running [ky ping] [[tree] exists $item]"
    ky exit
    $w idleCallBack
}
proc tree {} { return $::objframe.objects.listframe.objTree }
)");
    ASSERT_EQ(run.run({}, 90), 0) << run.out << run.err;
    // Nothing of the cell is in the list when `ky loadobject` returns, and
    // its last feature answers by its address.
    EXPECT_NE(run.out.find("at once 0 waiting 2502 S57_beacon\n"), std::string::npos) << run.out;
    // The first cycle takes the cell, its layer and 498 of its features;
    // the layer is listed closed, its features' rows waiting until the list
    // is asked for them.
    EXPECT_NE(run.out.find("one cycle 3 open 0\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("drained 3\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("all 2502 layer 2500\n"), std::string::npos) << run.out;
    const std::string labels = run.out.substr(run.out.find("labels ") + 7);
    std::istringstream words(labels.substr(0, labels.find('\n')));
    std::string cellLabel, layerLabel, last, lastAddressed;
    words >> cellLabel >> layerLabel >> last >> lastAddressed;
    EXPECT_EQ(cellLabel, "MANY1_000");
    EXPECT_EQ(layerLabel, "Beacon,_special_purpose/general");
    EXPECT_EQ(last, lastAddressed);
    // Deleted with rows still waiting, and before any came: no row stays.
    EXPECT_NE(run.out.find("deleted with 2002 waiting\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("after the second 0 1\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("deleted at once with 2502 waiting\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("after the third 0 1 0\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("running pong 1\n"), std::string::npos) << run.out;
}

// GDAL's source of a cell stays open through the idle cycle after
// `ky loadobject`, in which the view draws the cell, and is closed in the
// next; a cell deleted before then closes it as it goes, and the program
// goes on. The view's own idle loop is stopped, as above.
TEST(ChartProgram, ACellsSourceIsClosedInTheSecondIdleCycleOrWithTheCell)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    for (const char* name : {"MANY1.000", "MANY2.000"}) writeBeacons(run, name, 2500);
    run.write("kyronax/KyronaX.conf", drivenProgramScript(1000) + R"(
# The program's open files of the cells.
proc cellsOpen {} {
    set open {}
    foreach fd [glob -nocomplain /proc/self/fd/*] {
        if {![catch {file readlink $fd} target] && [string match *MANY*.000 $target]} {
            lappend open [file tail $target]
        }
    }
    return [lsort $open]
}
proc cycle {} { after idle {set ::cycled 1}; vwait ::cycled }
whenReady {
    set w $::toglPath(main)
    proc ::kyIdle {} {}
    ky loadobject MANY1.000
    puts "after the load {[cellsOpen]}"
    cycle
    puts "after one cycle {[cellsOpen]}"
    cycle
    puts "after two cycles {[cellsOpen]}"
    ky loadobject MANY2.000
    set cell [lindex [ky address list .Posable.Object] end]
    ky tellObject $cell delete
    for {set i 0} {$i < 100 && ![catch {ky tellObject $cell objectType}]} {incr i} { $w idleCallBack }
    puts "deleted at once {[cellsOpen]} [catch {ky tellObject $cell objectType}]"
    cycle
    cycle
    puts "running [ky ping] {[cellsOpen]}"
    ky exit
    $w idleCallBack
}
)");
    ASSERT_EQ(run.run({}, 90), 0) << run.out << run.err;
    EXPECT_NE(run.out.find("after the load {MANY1.000}\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("after one cycle {MANY1.000}\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("after two cycles {}\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("deleted at once {} 1\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("running pong {}\n"), std::string::npos) << run.out;
}

TEST(ChartProgram, BadCellsAreReportedAndTheProgramGoesOn)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    run.write("work/junk.000", "This is no chart at all.\n");
    const std::string cell = fileBytes(testCell("AA400002.000"));
    run.write("work/CUT.000", cell.substr(0, cell.size() / 2));
    run.write("work/EMPTY.000", "");
    run.write("kyronax/KyronaX.conf", whenReadyScript(1000) + treeProcs + R"(
whenReady {
    foreach f {junk.000 CUT.000 EMPTY.000} {
        set before [llength [[tree] children {}]]
        catch {ky loadobject $f}
        puts "$f [expr {[llength [[tree] children {}]] - $before}]"
    }
    puts "running [ky ping]"
    ky exit
}
)");
    ASSERT_EQ(run.run({}, 60), 0) << run.out << run.err;
    EXPECT_NE(run.out.find("junk.000 0\n"), std::string::npos) << run.out;
    EXPECT_NE(run.err.find("Error opening: junk.000\n"), std::string::npos) << run.err;
    EXPECT_NE(run.out.find("EMPTY.000 0\n"), std::string::npos) << run.out;
    EXPECT_NE(run.err.find("Error opening: EMPTY.000\n"), std::string::npos) << run.err;
    // Half a cell: what could be read, or nothing, and a message either way.
    EXPECT_TRUE(run.out.find("CUT.000 1\n") != std::string::npos || run.err.find("Error opening: CUT.000") != std::string::npos)
        << run.out << run.err;
    EXPECT_NE(run.out.find("running pong\n"), std::string::npos) << run.out;
}

} // namespace
