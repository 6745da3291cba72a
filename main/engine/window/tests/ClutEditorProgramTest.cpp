// The colour-table editor in the running program, driven by Tk's mouse
// events on its view: an edited colour recolours the terrain in the main
// view, and the table saves as a .clut that loads back the same.
#include "testsupport/PictureTools.h"
#include "testsupport/ProgramRun.h"

#include "kyrx/image/Pixel.h"
#include "kyrx/image/TypedImage.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

namespace {

// Runs the whole program in a scratch folder and judges it from outside, by its output, its
// pictures and the files it saves. Each test writes a small grid, a colour table and a Tcl
// configuration script, then starts the program, which acts on the script and exits by itself. The
// script prints name=value lines and photographs the view; the test then searches those lines and
// counts coloured pixels in the pictures. All inputs must be written before run is called, and
// pictures and saved tables are read only after it returns.
typedef kyrx::TypedImage<kyrx::Pixel<kyrx::RGB8>> Shot;

struct Colours {
    long red = 0, blue = 0, cyan = 0;
};

// Tallies strongly coloured pixels, so that tests can compare rough areas instead of exact
// pictures. Background or text in grey or white adds to none of the three counts.
Colours count(const Shot& shot)
{
    Colours c;
    const auto& raster = shot.GetRaster();
    const unsigned char* p = static_cast<const unsigned char*>(raster.raw());
    // The pointer moves three bytes per pixel in one pass over columns times rows, which relies on
    // RGB8 rows lying one after another without padding.
    for (unsigned i = 0; i < raster.GetColumns() * raster.GetRows(); ++i, p += 3) {
        // A channel counts as lit from 121 and as dark up to 49, so a darker shade still counts:
        // 180 10 10 is red, while 130 130 130 is nothing.
        if (p[0] > 120 && p[1] < 50 && p[2] < 50)
            ++c.red;
        if (p[2] > 120 && p[0] < 50 && p[1] < 50)
            ++c.blue;
        // Green must be above 120 here but below 50 for blue, so no pixel is counted as both. A
        // terrain that turns from blue to cyan therefore moves from one count to the other.
        if (p[1] > 120 && p[2] > 120 && p[0] < 50)
            ++c.cyan;
    }
    return c;
}

TEST(ClutEditorProgram, MouseEditsRecolourTheTerrainAndTheTableSavesAndLoadsBack)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    run.ownDisplay = true;
    // The west half 30 deep (red), the east half 15 deep (blue, from the
    // node at -10).
    std::string grid = "BEGIN TARN 1.1\nCOLS_ROWS 200 150\nCELLSIZE 5\nSHAPE FULLGRID\nLOCAL_ORIGIN 1000 2000 -50\n";
    // With the origin's -50 added, 20 becomes -30 and 35 becomes -15. The line breaks only keep
    // the text lines short; every value is followed by a space or a newline, so two numbers never
    // run together.
    for (int r = 0; r < 150; ++r)
        for (int c = 0; c < 200; ++c)
            grid += (c < 100 ? "20" : "35") + std::string(c % 20 ? " " : "\n");
    run.write("work/grid.tarn", grid);
    // Height -15 lies between the nodes -20 and -10 and is expected in the colour of the upper
    // one, so editing the single node -10 recolours the whole east half. No terrain lies near 0,
    // so that node can stay blue without adding blue to the picture.
    run.write("work/default.clut", "clut2.0\n-30 255 0 0 255\n-20 255 0 0 255\n-10 0 0 255 255\n0 0 0 255 255\ndone\n");
    // The helper scripts go in front because Tcl runs from the top and the block below calls
    // whenReady and photograph without defining them. The nested after calls hand control back to
    // the event loop between steps, so the window can appear and the terrain be redrawn before the
    // second photograph. The first photograph is taken before any edit, as the baseline.
    run.write("kyronax/KyronaX.conf", whenReadyScript(2500) + PictureTools::photographScript() + R"(
# Presses, drags and releases button 1 on the editor's view at fractions of
# its size (y from the top, as Tk counts).
proc press {w fx fy} {
    set x [expr {int([winfo width $w] * $fx)}]
    set y [expr {int([winfo height $w] * $fy)}]
    event generate $w <ButtonPress-1> -x $x -y $y
    return [list $x $y]
}
proc release {w} { event generate $w <ButtonRelease-1> -x 0 -y 0 }
whenReady {
    photograph before.png
    wm deiconify .cluted
    update
    after 500 {
        set w .cluted.gl
        # The zoomed bar shows the values just below -10: a press selects
        # the node -10.
        press $w 0.25 0.5
        release $w
        puts "selected=[$w clutelement @-10 index]"
        # Green slider: pressed at its middle, dragged to its top.
        press $w 0.5 0.5
        event generate $w <Motion> -x [expr {int([winfo width $w] * 0.5)}] -y 0
        release $w
        puts "colour=[$w clutelement @-10 getColor]"
        after 800 {
            puts "height=[.cluted.elementheight cget -text]"
            photograph after.png
            set id [lindex [.menubar.textures entrycget 0 -label] 0]
            puts "save=[catch {.cluted.gl savetexture [file join [pwd] edited.clut] $id} m]$m"
            ky exit
        }
    }
}
)");
    ASSERT_EQ(run.run({"grid.tarn"}), 0) << run.out << run.err;
    // Indices count from 0 at the lowest node: -30, -20, -10, so -10 is 2. The newline in the
    // searched text keeps a longer number such as 20 from matching.
    EXPECT_NE(run.out.find("selected=2\n"), std::string::npos) << run.out << run.err;
    // Only the green channel may change: 0 0 255 becomes 0 255 255, with 255 reached by dragging
    // to the top row.
    EXPECT_NE(run.out.find("colour=0 255 255 255\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("height=Height: -10.000000\n"), std::string::npos) << run.out;
    // The digit is the result of Tcl's catch, 0 when the command raised no error. The command's
    // own message follows it directly, so no newline is expected here.
    EXPECT_NE(run.out.find("save=0"), std::string::npos) << run.out;
    Shot before, after;
    ASSERT_NO_THROW(before.Load(run.path("work/before.png")));
    ASSERT_NO_THROW(after.Load(run.path("work/after.png")));
    Colours a = count(before), b = count(after);
    EXPECT_GT(a.red, 1000);
    EXPECT_GT(a.blue, 1000);
    EXPECT_LT(a.cyan, 50);
    // The east half turned from blue to cyan; the west half stays red.
    EXPECT_GT(b.cyan, 1000);
    EXPECT_LT(b.blue, 50);
    EXPECT_GT(b.red, 1000);

    const std::string saved = run.read("work/edited.clut");
    // rfind with position 0 can match only at the start, so this checks that the text begins with
    // the format line.
    EXPECT_EQ(saved.rfind("clut2.0\n", 0), 0u) << saved;
    EXPECT_NE(saved.find("-10.000000 0 255 255 255\n"), std::string::npos) << saved;

    // The saved table loads back with the same colours.
    ProgramRun again;
    again.ownDisplay = true;
    again.write("work/grid.tarn", grid);
    // The saved text becomes the default table of a second program in its own folder, so the edit
    // can reach it only through the file.
    again.write("work/default.clut", saved);
    again.write("kyronax/KyronaX.conf", whenReadyScript(2500) + R"(
whenReady {
    wm deiconify .cluted
    update
    foreach e {0 1 2 3} { puts "node$e=[.cluted.gl clutelement $e getHeight] [.cluted.gl clutelement $e getColor]" }
    ky exit
}
)");
    ASSERT_EQ(again.run({"grid.tarn"}), 0) << again.out << again.err;
    EXPECT_NE(again.out.find("node0=-30.000000 255 0 0 255\n"), std::string::npos) << again.out;
    EXPECT_NE(again.out.find("node2=-10.000000 0 255 255 255\n"), std::string::npos) << again.out;
    EXPECT_NE(again.out.find("node3=0.000000 0 0 255 255\n"), std::string::npos) << again.out;
}

// The Textures menu: every texture of the scene has a cascade that opens a
// colour table in the editor or the key, makes it the objects' default and
// saves it; a picture is refused by the editor with a message.
// work/grid.tarn, a flat grid that the default table (work/default.clut)
// colours red, and work/blue.clut, a table that colours it blue.
void writeRedGridAndBlueTable(ProgramRun& run)
{
    std::string grid = "BEGIN TARN 1.1\nCOLS_ROWS 40 30\nCELLSIZE 5\nSHAPE FULLGRID\nLOCAL_ORIGIN 1000 2000 -50\n";
    for (int i = 0; i < 40 * 30; ++i) grid += "20\n";
    run.write("work/grid.tarn", grid);
    // Both nodes are red and enclose the grid's height of 20 - 50 = -30, so the whole terrain is
    // red.
    run.write("work/default.clut", "clut2.0\n-40 255 0 0 255\n0 255 0 0 255\ndone\n");
    // The top node is at 5, not 0 as in the default table. Asking a window for its last node's
    // height therefore tells which of the two tables it shows.
    run.write("work/blue.clut", "clut2.0\n-40 0 0 255 255\n5 0 0 255 255\ndone\n");
}

// Labels have the form "id - name", so a cascade is found by name without knowing the id the
// program gave. When no label matches, cascade returns an empty string, which a later test uses to
// see that an entry has gone.
const char* const texturesMenuProcs = R"(
proc entries {menu} {
    set out {}
    for {set i 0} {$i <= [$menu index end]} {incr i} { lappend out [$menu entrycget $i -label] }
    return $out
}
# The cascade of the texture whose label ends in the name.
proc cascade {name} {
    set m .menubar.textures
    for {set i 0} {$i <= [$m index end]} {incr i} {
        if {[string match "* - $name" [$m entrycget $i -label]]} { return [$m entrycget $i -menu] }
    }
}
)";

TEST(ClutEditorProgram, TheTexturesMenuEditsShowsUsesAndSavesEachTexture)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    run.ownDisplay = true;
    writeRedGridAndBlueTable(run);
    // A picture of 2 x 2 pixels.
    static const char png[] = "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x02\x00\x00\x00\x02\x08\x02\x00\x00\x00\xfd\xd4\x9a\x73\x00\x00\x00\x12\x49\x44\x41\x54\x78\x9c\x63\xf8\xcf\xc0\xc0\x00\xc2\x0c\xff\x81\x00\x00\x1f\xee\x05\xfb\x0b\xd9\x68\x8b\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82";
    // The array holds zero bytes, so the length is passed explicitly; without it the string would
    // end at the first one. The 1 taken off is the literal's own terminator.
    run.write("work/site.png", std::string(png, sizeof png - 1));
    // The cascade's entries are invoked by position: 0 edits, 1 opens the key, 2 sets the default,
    // 3 saves. Saving waits in Tk's file dialog, so the code that types the name and presses OK is
    // queued with after beforehand and runs while the dialog is open. Queued afterwards, it would
    // never be reached.
    run.write("kyronax/KyronaX.conf", whenReadyScript(1500) + PictureTools::photographScript() +
                                          texturesMenuProcs + R"(
whenReady {
    ky loadobject blue.clut
    ky loadobject site.png
    update
    set blue [cascade blue.clut]
    puts "cascade=[.menubar.textures type end] [entries $blue]"
    photograph before.png
    $blue invoke 0
    update
    puts "editor=[wm state .cluted] [.cluted.gl clutelement end getHeight] {[wm title .cluted]}"
    $blue invoke 1
    update
    puts "key=[wm state .key] [.key.innards.togl clutelement end getHeight]"
    $blue invoke 2
    photograph after.png
    after 200 {
        set d .__tk_filedialog
        $d.contents.f2.ent delete 0 end
        $d.contents.f2.ent insert 0 [file join [pwd] saved.clut]
        $d.contents.f2.ok invoke
    }
    $blue invoke 3
    puts "saved=[file exists saved.clut]"
    [cascade site.png] invoke 0
    update
    puts "refused=[string trim [.bgerror.text get 1.0 end]]"
    ky exit
}
)");
    ASSERT_EQ(run.run({"grid.tarn"}), 0) << run.out << run.err;
    auto a = namedLines(run.out, '=');
    EXPECT_EQ(a["cascade"], "cascade {Edit Colour Table...} {Colour Key...} {Use as Default} {Save As...}");
    // The 16 characters are the window state, the last node's height and the space after it. The
    // title that follows is checked separately, since it holds more than the file name.
    EXPECT_EQ(a["editor"].substr(0, 16), "normal 5.000000 ") << a["editor"];
    EXPECT_NE(a["editor"].find("blue.clut"), std::string::npos) << a["editor"];
    EXPECT_EQ(a["key"], "normal 5.000000");
    Shot before, after;
    ASSERT_NO_THROW(before.Load(run.path("work/before.png")));
    ASSERT_NO_THROW(after.Load(run.path("work/after.png")));
    EXPECT_GT(count(before).red, 1000);
    EXPECT_LT(count(before).blue, 50);
    EXPECT_GT(count(after).blue, 1000) << "the terrain takes the new default table";
    EXPECT_LT(count(after).red, 50);
    EXPECT_EQ(a["saved"], "1");
    EXPECT_EQ(run.read("work/saved.clut").rfind("clut2.0\n", 0), 0u) << run.read("work/saved.clut");
    EXPECT_NE(a["refused"].find(" - site.png is not a colour table"), std::string::npos) << a["refused"];
}

// The editor's words that name an object by its id take a whole integer:
// a word that is none names no object, where read as atoi reads it, it
// named the scene's own collection, id 0, and the change reached every
// object.
TEST(ClutEditorProgram, AnObjectWordThatIsNoIdChangesNoObjectsTexture)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    std::string grid = "BEGIN TARN 1.1\nCOLS_ROWS 4 3\nCELLSIZE 5\nSHAPE FULLGRID\nLOCAL_ORIGIN 1000 2000 -50\n";
    for (int i = 0; i < 4 * 3; ++i) grid += "-20\n";
    run.write("work/grid.tarn", grid);
    run.write("work/blue.clut", "clut2.0\n-40 0 0 255 255\n5 0 0 255 255\ndone\n");
    run.write("work/scene.kyx", "<?xml version=\"1.0\"?>\n<KY>\n<Texture filename=\"blue.clut\" label=\"blue\"/>\n"
                                "<Object filename=\"grid.tarn\" label=\"g\" texture=\"blue\"/>\n</KY>\n");
    // The last call, with the real id, is the control: it must remove the object's own texture.
    // Without it, words=1 would also be printed if usedeftexture did nothing at all.
    run.write("kyronax/KyronaX.conf", whenReadyScript(500) + R"(
proc own {id} { return [string match {*<td>blue</td>*} [ky htmlInfo object $id]] }
whenReady {
    set id [string range [lindex [$::objframe.objects.listframe.objTree children {}] 0] 3 end]
    $::toglPath(main) idleCallBack
    puts "loaded=[own $id]"
    .cluted.gl usedeftexture abc
    .cluted.gl usedeftexture {}
    puts "words=[own $id]"
    .cluted.gl usedeftexture $id
    puts "byId=[own $id]"
    ky exit
}
)");
    ASSERT_EQ(0, run.run({"scene.kyx"})) << run.out << run.err;
    EXPECT_NE(std::string::npos, run.out.find("loaded=1\n")) << run.out << run.err;
    EXPECT_NE(std::string::npos, run.out.find("words=1\n")) << run.out << run.err;
    EXPECT_NE(std::string::npos, run.out.find("byId=0\n")) << run.out << run.err;
    EXPECT_NE(std::string::npos, run.err.find("usedeftexture: abc is no object id")) << run.err;
    // The two spaces are right: the refused word is empty, so nothing stands between them.
    EXPECT_NE(std::string::npos, run.err.find("usedeftexture:  is no object id")) << run.err;
}

// A texture that is gone, or an id that is no texture's, is refused as the
// default: the objects keep the colours they had; a deleted texture's entry
// leaves the Textures menu.
TEST(ClutEditorProgram, AGoneTextureIsRefusedAsTheDefault)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    writeRedGridAndBlueTable(run);
    // The id and the cascade's window path are taken while the entry still exists, because neither
    // can be looked up after the deletion. Each catch keeps a refusal from ending the script and
    // prints its code with the message.
    run.write("kyronax/KyronaX.conf", whenReadyScript(1500) + PictureTools::photographScript() +
                                          texturesMenuProcs + R"(
whenReady {
    ky loadobject blue.clut
    update
    set blue [cascade blue.clut]
    set id [lindex [.menubar.textures entrycget end -label] 0]
    .cluted.gl deletetexture $id
    puts "words=[catch {.cluted.gl defaulttexture $id} m] {$m} [catch {.cluted.gl defaulttexture abc} m] {$m}"
    # The deleted texture's entry has left the menu; the others stay.
    puts "menu=[string length [cascade blue.clut]] [winfo exists $blue] [llength [entries .menubar.textures]]"
    photograph after.png
    ky exit
}
)");
    ASSERT_EQ(run.run({"grid.tarn"}), 0) << run.out << run.err;
    auto a = namedLines(run.out, '=');
    EXPECT_TRUE(a["words"].rfind("1 {Could not make texture ", 0) == 0) << a["words"];
    EXPECT_NE(a["words"].find(" {Could not make texture abc the default: no texture has the id abc}"), std::string::npos)
        << a["words"];
    // In order: no cascade is found by name, its menu window is destroyed, and one entry remains,
    // that of the default table.
    EXPECT_EQ(a["menu"], "0 0 1") << run.out << run.err;
    Shot after;
    ASSERT_NO_THROW(after.Load(run.path("work/after.png")));
    EXPECT_GT(count(after).red, 1000) << "the terrain keeps its default table";
}

// A texture announced again keeps one entry in the Textures menu, under
// the label announced last, whose cascade works.
TEST(ClutEditorProgram, ATextureAnnouncedAgainHasOneEntry)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    writeRedGridAndBlueTable(run);
    // Calling addtexture with a known id and a new name imitates a second announcement. Equal list
    // lengths show that no entry was added, and the search by id shows which label was kept.
    run.write("kyronax/KyronaX.conf", whenReadyScript(1500) + texturesMenuProcs + R"(
whenReady {
    ky loadobject blue.clut
    update
    set before [entries .menubar.textures]
    set id [lindex [.menubar.textures entrycget end -label] 0]
    addtexture "$id - bluer.clut"
    set after [entries .menubar.textures]
    puts "same=[expr {[llength $before] == [llength $after]}]"
    puts "labels=[llength [lsearch -all $after "$id - *"]] [lsearch -inline $after "$id - *"]"
    puts "cascade=[expr {[llength [entries [cascade bluer.clut]]] > 0}]"
    ky exit
}
)");
    ASSERT_EQ(run.run({"grid.tarn"}), 0) << run.out << run.err;
    auto a = namedLines(run.out, '=');
    EXPECT_EQ(a["same"], "1") << run.out;
    // The leading 1 is the number of entries with this id. The id itself is matched as any digits,
    // because the program chooses it.
    EXPECT_TRUE(std::regex_match(a["labels"], std::regex("1 [0-9]+ - bluer\\.clut"))) << run.out;
    EXPECT_EQ(a["cascade"], "1") << run.out << run.err;
}

} // namespace
