// The colour-table editor and key without a display: widget subcommands,
// keys, the mouse on the controls and the colour conversions.
#include "engine/window/ClutEditor.h"

#include "engine/event/InputInfo.h"
#include "engine/event/Interactor.h"
#include "engine/scene/SceneTextures.h"
#include "engine/texture/Clut.h"
#include "testsupport/ReportCatcher.h"
#include "kyrx/testsupport/TempFolder.h"

#include <boost/filesystem.hpp>

#include <gtest/gtest.h>

#include <tcl.h>

#include <string>
#include <vector>

namespace {

struct Editor : ::testing::Test {
    void SetUp() override
    {
        interp = Tcl_CreateInterp();
        Tcl_Eval(interp, "proc cluteditor {p} {}; proc colorkey {p} {}; proc bgerror {args} {}");
        saved = ToglWindow::interp;
        ToglWindow::interp = interp;
        table.reset(new Clut());
        editor.reset(new ClutEditor("TestEditor", interp, table, false));
        editor->Reshape(0, 0, 400, 200);
    }
    void TearDown() override
    {
        editor.reset();
        ToglWindow::interp = saved;
        Tcl_DeleteInterp(interp);
    }
    std::string word(std::vector<const char*> words)
    {
        words.insert(words.begin(), ".cluted.gl");
        Tcl_ResetResult(interp);
        int code = editor->SubCommand(static_cast<int>(words.size()), words.data());
        return std::to_string(code) + " " + Tcl_GetStringResult(interp);
    }
    void key(int code)
    {
        InputInfo info(editor.get(), EventCode::KeyDown + EventCode::IntValue, 0, 0);
        info.value1.intValue = code;
        EXPECT_EQ(editor->HandleInput(EventCode::KeyDown + EventCode::IntValue, &info), 1);
    }
    Tcl_Interp* interp = nullptr;
    Tcl_Interp* saved = nullptr;
    boost::shared_ptr<Clut> table;
    std::unique_ptr<ClutEditor> editor;
};

TEST_F(Editor, ElementsAreNamedByIndexValueOrEnd)
{
    EXPECT_EQ(word({"clutelement", "end", "getColor"}), "0 220 220 220 255");
    EXPECT_EQ(word({"clutelement", "0", "index"}), "0 0");
    EXPECT_EQ(word({"clutelement", "@0", "getHeight"}), "0 0.000000");
    EXPECT_EQ(word({"clutelement", "@0", "setColor", "1", "2"}), "0 1 2 230 255");
    EXPECT_EQ(word({"clutelement", "99", "getColor"}), "1 Could not find element 99\n");
    const std::string usage = "1 usage:\n.cluted.gl clutElement {<index> | @<height> | end} {getHeight | setHeight | "
                              "getColor | setColor | delete | index} [<value>]...\n";
    EXPECT_EQ(word({"clutelement", "0"}), usage);
    EXPECT_EQ(word({"clutelement", "0", "paint"}), usage);
    EXPECT_EQ(word({"clutelement", "0", "setHeight"}), usage);
    // Moving a node keeps the selection; deleting the selected one selects
    // the first node.
    clutnode* selected = editor->getCurrent();
    EXPECT_EQ(word({"clutelement", "end", "setHeight", "9500"}), "0 9500.000000");
    EXPECT_EQ(editor->getCurrent(), selected);
    EXPECT_FLOAT_EQ(table->GetMaxheight(), 9500);
    EXPECT_EQ(word({"clutelement", "@0", "delete"}), "0 ");
    EXPECT_EQ(editor->getCurrent(), table->GetNodePtrAtIndex(0));
    EXPECT_EQ(table->GetNumEntries(), 28);
}

TEST_F(Editor, TableChangesNeverLeaveTheSelectionOnAFreedNode)
{
    EXPECT_EQ(word({"clutelement", "@0", "getHeight"}), "0 0.000000");
    ASSERT_EQ(editor->getCurrent(), table->GetNodePtr(0));
    EXPECT_EQ(word({"clearclut", "10", "-10"}), "0 ");
    EXPECT_GE(table->GetIndexOf(editor->getCurrent()), 0);
    EXPECT_EQ(word({"addclutelement", "-2500"}), "0 "); // replaces a node
    EXPECT_GE(table->GetIndexOf(editor->getCurrent()), 0);
    EXPECT_EQ(word({"clearclut"}), "0 ");
    EXPECT_EQ(editor->getCurrent(), table->GetHead());
    EXPECT_EQ(word({"clearclut", "1"}), "1 ");
    EXPECT_EQ(word({"modifyclutextents", "10", "0"}).substr(0, 2), "1 "); // one node: no range
    EXPECT_EQ(word({"createclutrange", "100", "0", "0"}).substr(0, 2), "1 ");
    EXPECT_EQ(word({"createclutrange", "100", "0", "25"}), "0 ");
    EXPECT_EQ(table->GetNumEntries(), 5);
    EXPECT_EQ(word({"modifyclutextents", "200", "100"}), "0 ");
    EXPECT_FLOAT_EQ(table->GetMinheight(), 100);
    EXPECT_FLOAT_EQ(table->GetMaxheight(), 200);
    EXPECT_EQ(word({"editclut", "99999"}), "1 ");
    EXPECT_EQ(word({"savetexture", "x.clut"}).substr(0, 9), "1 usage: ");
}

// A texture that cannot be saved says why: no texture has the id, or the
// file's own reason; either is one line on the error stream.
TEST_F(Editor, ATextureThatCannotBeSavedSaysWhy)
{
    SceneTextures& textures = SceneTextures::main();
    table->SetLabel("editor-test-table");
    ASSERT_EQ(0, textures.AddTexture(table));
    const std::string id = std::to_string(table->GetId());
    ReportCatcher caught;
    EXPECT_EQ(word({"savetexture", "x.clut", "99999"}), "1 Could not save texture 99999 to x.clut: no texture has the id 99999");
    EXPECT_EQ(word({"savetexture", "/no/such/folder/x.clut", id.c_str()}),
              "1 Could not save texture " + id + " to /no/such/folder/x.clut: error opening file: /no/such/folder/x.clut: "
              "No such file or directory");
    EXPECT_EQ(caught.count("texture 99999 to x.clut"), 1) << caught.all();
    EXPECT_EQ(caught.count("/no/such/folder/x.clut"), 1) << caught.all();
    textures.DeleteTexture(table->GetId());
}

// Every word that names a texture reads its id as a whole integer: the id
// of a texture followed by other text names none, where savetexture read it
// as atoi does and saved that texture.
TEST_F(Editor, ATextureIdWithTextAfterItNamesNoTexture)
{
    SceneTextures& textures = SceneTextures::main();
    table->SetLabel("editor-id-table");
    ASSERT_EQ(0, textures.AddTexture(table));
    kyrx::test::TempFolder folder("clut-id");
    const std::string bad = std::to_string(table->GetId()) + "abc";
    const std::string file = folder.file("saved.clut");
    struct Case {
        std::vector<std::string> words;
        std::string answer;
    };
    const Case cases[] = {
        {{"savetexture", file, bad}, "1 Could not save texture " + bad + " to " + file + ": no texture has the id " + bad},
        {{"editclut", bad}, "1 "},
        {{"defaulttexture", bad}, "1 Could not make texture " + bad + " the default: no texture has the id " + bad},
        {{"deletetexture", bad}, "0 "},
    };
    for (const Case& c : cases) {
        ReportCatcher caught;
        std::vector<const char*> words;
        for (const std::string& w : c.words) words.push_back(w.c_str());
        EXPECT_EQ(word(words), c.answer) << c.words[0];
    }
    EXPECT_FALSE(boost::filesystem::exists(file));
    EXPECT_EQ(textures.GetTexture(table->GetId()), table);
    textures.DeleteTexture(table->GetId());
}

// Deleting a texture that is not there answers as a deletion does, and
// says so on the error stream, naming the id; a texture that is there goes.
TEST_F(Editor, DeletingATextureThatIsNotThereSaysSo)
{
    SceneTextures& textures = SceneTextures::main();
    table->SetLabel("editor-delete-table");
    ASSERT_EQ(0, textures.AddTexture(table));
    const std::string id = std::to_string(table->GetId());
    {
        ReportCatcher caught;
        EXPECT_EQ(word({"deletetexture", "99999"}), "0 ");
        EXPECT_EQ(word({"deletetexture", "abc"}), "0 ");
        EXPECT_EQ(caught.errors, "deletetexture: no texture has the id 99999\n"
                                 "deletetexture: no texture has the id abc\n");
    }
    ASSERT_EQ(textures.GetTexture(table->GetId()), table);
    ReportCatcher caught;
    EXPECT_EQ(word({"deletetexture", id.c_str()}), "0 ");
    EXPECT_EQ(caught.errors, "");
    EXPECT_FALSE(textures.GetTexture(table->GetId()));
}

// The default and an object's own texture are taken only from a texture
// that is there: an id that names none (or a word that is no id) leaves
// them as they were and says so, where it used to leave every object
// without a default colour table.
TEST_F(Editor, ATextureIdThatNamesNoTextureChangesNoDefault)
{
    SceneTextures& textures = SceneTextures::main();
    table->SetLabel("editor-default-table");
    ASSERT_EQ(0, textures.AddTexture(table));
    const std::string id = std::to_string(table->GetId());
    EXPECT_EQ(word({"defaulttexture", id.c_str()}), "0 ");
    ASSERT_TRUE(textures.isDefault(table));
    {
        ReportCatcher caught;
        EXPECT_EQ(word({"defaulttexture", "99999"}), "1 Could not make texture 99999 the default: no texture has the id 99999");
        EXPECT_TRUE(textures.isDefault(table));
        EXPECT_EQ(word({"defaulttexture", ""}), "1 Could not make texture  the default: no texture has the id ");
        EXPECT_EQ(word({"usecustomtexture", "1", "99999"}), "0 ");
        EXPECT_EQ(caught.errors, "usecustomtexture: no texture has the id 99999\n");
    }
    EXPECT_TRUE(textures.isDefault(table));
    textures.DeleteTexture(table->GetId());
}

// The colour key shares the editor's table: a node deleted through one is
// not kept selected by the other, whose mouse, words and drawing would
// write to or read the freed node.
TEST_F(Editor, ANodeDeletedThroughTheKeyIsNoLongerTheEditorsSelection)
{
    ClutEditor key("TestSharedKey", interp, table, true);
    auto deleteTheEditorsSelectionThroughTheKey = [&] {
        const std::string index = std::to_string(table->GetIndexOf(editor->getCurrent()));
        ASSERT_NE(index, "-1");
        std::vector<const char*> words = {".key.innards.togl", "clutelement", index.c_str(), "delete"};
        ASSERT_EQ(key.SubCommand(static_cast<int>(words.size()), words.data()), TCL_OK);
    };
    deleteTheEditorsSelectionThroughTheKey();
    editor->Mouse(true, static_cast<int>(0.425 * 400), 200 - 140); // red slider
    editor->Mouse(false, 0, 0);
    EXPECT_GE(table->GetIndexOf(editor->getCurrent()), 0);

    deleteTheEditorsSelectionThroughTheKey();
    EXPECT_EQ(word({"clutelement", "end", "setHeight", "9500"}), "0 9500.000000");
    EXPECT_GE(table->GetIndexOf(editor->getCurrent()), 0);
}

TEST_F(Editor, KeySettingsAndKeys)
{
    EXPECT_EQ(word({"keydisplay", "max", "50"}), "0 50.000000");
    EXPECT_EQ(word({"keydisplay", "step", "10"}), "0 10.000000");
    EXPECT_EQ(word({"keydisplay", "min", "100"}), "0 100.000000");
    EXPECT_FLOAT_EQ(editor->getKeyMax(), 110);
    EXPECT_EQ(word({"keydisplay", "units", "feet"}), "0 2");
    EXPECT_EQ(word({"keydisplay", "midtics", "4.7"}), "0 4");
    EXPECT_EQ(word({"keydisplay", "align"}), "0 1");
    EXPECT_EQ(word({"keydisplay", "colour"}).substr(0, 9), "1 usage:\n");
    EXPECT_EQ(word({"keydisplay"}).substr(0, 9), "1 usage:\n");

    // From the first key state, Left switches to stepped ticks, then each
    // Left multiplies the step by 5 and 2 in turn.
    ClutEditor key("TestKey", interp, table, true);
    EXPECT_FLOAT_EQ(key.getMidtics(), 4);
    InputInfo info(&key, EventCode::KeyDown + 1, 0, 0);
    auto press = [&](int code) {
        info.value1.intValue = code;
        key.HandleInput(EventCode::KeyDown + 1, &info);
    };
    press(65361);
    EXPECT_FLOAT_EQ(key.getMidtics(), -1);
    const float step = key.getKeyStep();
    press(65361);
    EXPECT_FLOAT_EQ(key.getKeyStep(), step * 5);
    press(65361);
    EXPECT_FLOAT_EQ(key.getKeyStep(), step * 10);
    press(65363);
    EXPECT_FLOAT_EQ(key.getKeyStep(), step * 5);
    press('+');
    const float top = key.getKeyMax();
    press(65362);
    EXPECT_FLOAT_EQ(key.getKeyMax(), top - key.getKeyStep());
    press('7');
    EXPECT_FLOAT_EQ(key.getMidtics(), 7);
    press('f');
    EXPECT_EQ(key.getUnits(), 2);
    press('f');
    EXPECT_EQ(key.getUnits(), 0);
    press('u');
    EXPECT_EQ(key.getUnits(), 1);
    press('/');
    EXPECT_FALSE(key.getAlign());
}

TEST_F(Editor, TheMouseEditsTheSelectedColour)
{
    // 400 x 200: a press's row counts from the top.
    clutnode* node = editor->getCurrent();
    ASSERT_TRUE(node);
    editor->Mouse(true, static_cast<int>(0.425 * 400), 200 - 140); // red slider, y = 0.7 h
    EXPECT_EQ(node->color[0], 127);
    editor->Motion(static_cast<int>(0.425 * 400), -50); // dragged above the top
    EXPECT_EQ(node->color[0], 255);
    editor->Motion(static_cast<int>(0.425 * 400), 250); // and below the bottom
    EXPECT_EQ(node->color[0], 0);
    editor->Mouse(false, 0, 0);
    editor->Motion(static_cast<int>(0.425 * 400), -50); // no drag any more
    EXPECT_EQ(node->color[0], 0);

    // Copy, then fetch the stored colour into another node.
    const std::vector<unsigned char> before(node->color, node->color + 3);
    editor->Mouse(true, static_cast<int>(0.65 * 400), 200 - static_cast<int>(0.125 * 200));
    editor->Mouse(false, 0, 0);
    EXPECT_EQ(std::vector<unsigned char>(editor->getStoredColor(), editor->getStoredColor() + 3), before);

    // Dragged to the hue field's left edge: no saturation, the grey of the
    // value.
    editor->Mouse(true, static_cast<int>(0.75 * 400), 200 - 120);
    editor->Motion(static_cast<int>(0.65 * 400), 200 - 120);
    editor->Mouse(false, 0, 0);
    EXPECT_EQ(node->color[0], node->color[1]);
    EXPECT_EQ(node->color[1], node->color[2]);

    // A press on the zoomed bar selects the node shown at that row.
    editor->Mouse(true, 100, 200 - 100);
    editor->Mouse(false, 0, 0);
    const float value = editor->getZoomLow() + (editor->getZoomHigh() - editor->getZoomLow()) * 100 / 200;
    EXPECT_EQ(editor->getCurrent(), table->GetNodePtr(value));
}

TEST(ClutColours, HueSaturationValueBothWays)
{
    struct {
        unsigned char rgb[3];
        float h, s, v;
    } cases[] = {{{255, 0, 0}, 0, 1, 1}, {{0, 255, 0}, 120, 1, 1}, {{0, 0, 255}, 240, 1, 1}, {{128, 128, 128}, -1, 0, 128 / 255.0f}, {{255, 128, 0}, 30.117647f, 1, 1}};
    for (const auto& c : cases) {
        float h, s, v;
        unsigned char rgba[4] = {c.rgb[0], c.rgb[1], c.rgb[2], 7};
        ClutEditor::GetHSV(rgba, h, s, v);
        EXPECT_NEAR(h, c.h, 1e-4);
        EXPECT_FLOAT_EQ(s, c.s);
        EXPECT_FLOAT_EQ(v, c.v);
        unsigned char back[4] = {0, 0, 0, 7};
        ClutEditor::GetRGB(back, h, s, v);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(back[k], c.rgb[k], 1);
        EXPECT_EQ(back[3], 7);
    }
    unsigned char kept[4] = {1, 2, 3, 4};
    ClutEditor::GetRGB(kept, 10, 0, 0.5f); // no saturation, a hue: unchanged
    EXPECT_EQ(kept[0], 1);
}

TEST(ClutColours, LabelFormatsFollowTheRange)
{
    struct {
        float range;
        int units;
        const char* format;
    } cases[] = {{15000, 0, "%.0f"}, {100, 0, "%.0f"}, {99, 1, "%.1f m"}, {5, 0, "%.2f"}, {5, 2, "%.1f ft"}, {0, 0, "%f"}, {-1, 2, "%f ft"}};
    for (const auto& c : cases)
        EXPECT_EQ(ClutEditor::labelFormat(c.range, c.units), c.format) << c.range;
}

} // namespace
