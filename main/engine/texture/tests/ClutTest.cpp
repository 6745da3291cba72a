/*
 * Checks the colour table from its text file to the pixels on screen. The file tests write small
 * tables to a temporary folder, load them and compare nodes, messages and saved text. The list
 * tests work on the built-in table of 29 nodes and need no OpenGL context, since Build still makes
 * the texels without one. The drawing tests read back a pixel, and the panel test replaces the Tk
 * widgets by commands that record their arguments.
 */
#include "engine/texture/Clut.h"
#include "engine/event/InputInfo.h"
#include "engine/event/InputMediator.h"
#include "engine/event/Interactor.h"
#include "utilities/CLocale.h"
#include "utilities/Report.h"
#include "testsupport/ReportCatcher.h"

#include "kyrx/testsupport/GLTest.h"

#include "kyrx/testsupport/TempFolder.h"
#include <tcl.h>

#include <boost/filesystem.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace fs = boost::filesystem;

namespace {

class ClutFiles : public ::testing::Test {
protected:
    fs::path write(const std::string& name, const std::string& text) { return folder.write(name, text); }
    static std::string read(const fs::path& p)
    {
        std::ifstream in(p.string());
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Loads the file into a table (whose defaults Load replaces).
    static int load(Clut& clut, const fs::path& p)
    {
        clut.SetFilename(p);
        return clut.Load();
    }
    // Widened to int so that a failed comparison prints numbers. The index must lie within the
    // table, because GetColorAtIndex returns null past the end.
    static std::vector<int> colour(Clut& clut, int index)
    {
        const unsigned char* c = clut.GetColorAtIndex(index);
        return {c[0], c[1], c[2], c[3]};
    }
    kyrx::test::TempFolder folder{"kyclut"};
    // Initialised from folder, so it has to stay declared after it.
    const fs::path dir = folder.path();
};

TEST_F(ClutFiles, ReadsBothVersionsAndStopsAtDone)
{
    Clut v1;
    // The header ends in a carriage return, the values come in falling order, and a line follows
    // done. The nodes must still come out as 0 and then 100, with nothing read from the line for
    // 5.
    ASSERT_EQ(load(v1, write("a.clut", "clut1.0\r\n100 0 0 255 7\n0 255 0 0\ndone\n5 1 1 1\n")), 0);
    ASSERT_EQ(v1.GetNumEntries(), 2);
    EXPECT_EQ(v1.GetHead()->value, 0);
    EXPECT_EQ(colour(v1, 0), (std::vector<int>{255, 0, 0, 255}));
    EXPECT_EQ(colour(v1, 1), (std::vector<int>{0, 0, 255, 255})); // version 1 ignores alpha
    EXPECT_FLOAT_EQ(v1.GetHeightRange(), 100);

    Clut v2;
    // Here done stands in the middle of a line and still ends the table: neither 12 nor the 20
    // after it becomes a node.
    ASSERT_EQ(load(v2, write("b.clut", "my clut2.0 table\nbase 255 128 0 255\n"
                                       "-5 1 2 3 4\nnot a node\n\n-5 9 9 9 9\n10 300 2 3 128\n"
                                       "12 done 5 5 5\n20 1 1 1 1\n")),
              0);
    EXPECT_EQ(v2.GetNumEntries(), 2); // the equal value replaced, junk skipped, done ends
    EXPECT_EQ(colour(v2, 0), (std::vector<int>{9, 9, 9, 9}));
    EXPECT_EQ(colour(v2, 1), (std::vector<int>{255, 2, 3, 128})); // clamped, see below
    ASSERT_TRUE(v2.UsesBaseColor());
    EXPECT_FLOAT_EQ(v2.GetBaseColor()[1], 128 / 255.0f);
    EXPECT_FLOAT_EQ(v2.GetBaseColor()[2], 0);
}

// A table of a million lines in no order, each value twice, reads as its
// lines added one by one would: in order of value, the later line of a
// value in its place; and builds the step function across it.
TEST_F(ClutFiles, AMillionLinesInAnyOrderReadAsAddedOneByOne)
{
    std::map<double, std::vector<int>> expected;
    std::string text = "clut2.0\n";
    const int lines = 1000000;
    for (int k = 0; k < lines; ++k) {
        // 7919 shares no factor with 500000, so each half of the lines runs through all 500000
        // values once, in the same scrambled order. Steps of 0.25 are exact both in binary and in
        // two decimals, which is what allows the exact comparison of values below. The two lines
        // of a value are 500000 apart, which moves red by 32 modulo 256, so it shows which of them
        // was kept.
        const double value = (static_cast<long>(k) * 7919 % (lines / 2)) * 0.25 - 20000;
        const std::vector<int> rgba{k % 256, k / 256 % 256, k / 65536 % 256, 255 - k % 7};
        expected[value] = rgba;
        text += formatC("%.2f %d %d %d %d\n", value, rgba[0], rgba[1], rgba[2], rgba[3]);
    }
    Clut table;
    ASSERT_EQ(load(table, write("large.clut", text + "done\n")), 0);
    ASSERT_EQ(table.GetNumEntries(), static_cast<int>(expected.size()));
    const clutnode* n = table.GetHead();
    const clutnode* before = nullptr;
    for (const auto& e : expected) {
        // Walks the list beside the ordered map and checks the back links too, since a bulk read
        // could order the nodes correctly and still leave prev wrong.
        ASSERT_NE(n, nullptr);
        ASSERT_EQ(n->value, e.first);
        ASSERT_EQ(std::vector<int>(n->color, n->color + 4), e.second) << e.first;
        ASSERT_EQ(n->prev, before);
        before = n;
        n = n->next;
    }
    EXPECT_FLOAT_EQ(table.GetMinheight(), -20000);
    EXPECT_FLOAT_EQ(table.GetMaxheight(), static_cast<float>(expected.rbegin()->first));
    // Each texel takes the node at or above its sample.
    table.Build();
    const int texels = table.GetTexelCount();
    const float low = table.GetMinheight(), range = table.GetHeightRange();
    for (int i : {0, 1, 700, 1023, texels - 2, texels - 1}) {
        // Two different spacings meet here. Colours are sampled from end to end, so texel 0 sits
        // at the lowest value and the last texel at the highest, hence texels - 1. A lookup
        // divides the range into equal cells, so the middle of cell i, at i + 0.5, is the value
        // that surely finds texel i.
        const float sample = static_cast<float>(low + i * range / (texels - 1));
        const unsigned char* c = table.GetColorAtValue(low + (i + 0.5f) * range / texels);
        ASSERT_NE(c, nullptr) << i;
        EXPECT_EQ(std::vector<int>(c, c + 4), expected.lower_bound(sample)->second) << i;
    }
}

TEST_F(ClutFiles, ColourValuesOutsideTheByteRangeAreClampedWithOneMessage)
{
    std::vector<std::string> messages;
    setReportSink([&](Severity, const std::string& text) { messages.push_back(text); });
    Clut table;
    // Covers both ends of the range in the base line and in the nodes, and a number too large for
    // an int, which must come out as 255 and not wrap. All of these together give a single message
    // naming the file.
    const fs::path file = write("wide.clut", "clut2.0\nbase 400 -1 128 255\n0 300 -5 1000 256\n"
                                             "1 255 0 -1 99999999999999\n2 10 20 30 40\ndone\n");
    ASSERT_EQ(load(table, file), 0);
    setReportSink(nullptr);
    EXPECT_EQ(colour(table, 0), (std::vector<int>{255, 0, 255, 255}));
    EXPECT_EQ(colour(table, 1), (std::vector<int>{255, 0, 0, 255}));
    EXPECT_EQ(colour(table, 2), (std::vector<int>{10, 20, 30, 40}));
    EXPECT_FLOAT_EQ(table.GetBaseColor()[0], 1.0f);
    EXPECT_FLOAT_EQ(table.GetBaseColor()[1], 0.0f);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find(file.string()), std::string::npos) << messages[0];
    EXPECT_NE(messages[0].find("outside 0 to 255"), std::string::npos) << messages[0];

    // A file within the range says nothing.
    setReportSink([&](Severity, const std::string& text) { messages.push_back(text); });
    // 0 and 255 themselves are within the range, so the message count stays at 1.
    ASSERT_EQ(load(table, write("plain.clut", "clut2.0\n0 0 0 0 0\n1 255 255 255 255\ndone\n")), 0);
    setReportSink(nullptr);
    EXPECT_EQ(messages.size(), 1u);
}

TEST_F(ClutFiles, BadFilesFailAndInitFallsBackToTheDefault)
{
    ReportCatcher caught;
    Clut table;
    // Four ways to fail, each returning 1: a wrong header, an empty file, a table without nodes,
    // and a file that isn't there.
    EXPECT_EQ(load(table, write("h.clut", "colour table\n0 1 2 3\n")), 1);
    EXPECT_EQ(load(table, write("e.clut", "")), 1);
    EXPECT_EQ(load(table, write("n.clut", "clut2.0\ndone\n")), 1);
    EXPECT_EQ(load(table, dir / "missing.clut"), 1);
    std::string errors = caught.errors;
    EXPECT_NE(errors.find("Load error, header error!"), std::string::npos);
    EXPECT_NE(errors.find("Load error, can't read file!"), std::string::npos);
    EXPECT_NE(errors.find("Load error, can't open file: "), std::string::npos);

    table.Init(); // the file name is still the missing one
    EXPECT_EQ(table.GetNumEntries(), 29);
}

// A table without a file of its own reads default.clut from the working
// folder. Having none there is the usual start and says nothing; one that is
// there but is no table is reported, and either way the built-in table
// stands in.
TEST_F(ClutFiles, InitIsQuietWithoutADefaultFileAndReportsABadOne)
{
    struct Case {
        const char* name;
        const char* text; // null: no default.clut
        const char* message;
    };
    const Case cases[] = {
        {"none", nullptr, ""},
        {"header", "colour table\n0 1 2 3\n", "Load error, header error!"},
        {"empty", "", "Load error, can't read file!"},
        {"no colours", "clut2.0\ndone\n", "Load error, no colours in file!"},
    };
    const fs::path start = fs::current_path();
    for (const Case& c : cases) {
        kyrx::test::TempFolder work("kyclutwork");
        if (c.text) work.write("default.clut", c.text);
        // Init looks for default.clut relative to the working folder, so each case runs inside a
        // folder of its own. The old folder is restored before the checks and before the temporary
        // one goes out of scope.
        fs::current_path(work.path());
        ReportCatcher caught;
        Clut table;
        table.Init();
        fs::current_path(start);
        EXPECT_EQ(table.GetNumEntries(), 29) << c.name;
        // Trying default.clut must not leave its name on the table, even when the file was found.
        EXPECT_TRUE(table.GetFilename().empty()) << c.name;
        if (*c.message)
            EXPECT_NE(caught.errors.find(c.message), std::string::npos) << c.name << ": " << caught.errors;
        else
            EXPECT_EQ(caught.errors, "") << c.name;
    }
}

TEST_F(ClutFiles, SaveWritesVersionTwoThatReadsBackExactly)
{
    Clut table;
    ASSERT_EQ(load(table, write("s.clut", "clut2.0\nbase 1 2 3 4\n-6000 17 10 59 255\n"
                                          "0.123456789 1 2 3 200\ndone\n")),
              0);
    fs::path out = dir / "out.clut";
    ASSERT_EQ(table.Save(out), 0);
    // Values get six decimals when that is exact and more digits when it isn't: -6000 becomes
    // -6000.000000, while 0.123456789 keeps all nine. This is why the reloaded value can be
    // compared with == below.
    EXPECT_EQ(read(out), "clut2.0\nbase 1 2 3 4\n-6000.000000 17 10 59 255\n0.123456789 1 2 3 200\ndone\n");
    Clut again;
    ASSERT_EQ(load(again, out), 0);
    EXPECT_EQ(again.GetNodePtrAtIndex(1)->value, 0.123456789);
    ASSERT_TRUE(again.UsesBaseColor());
    // The base colour is held as fractions of 255 but written as bytes, so equal floats here show
    // that the way through the file loses nothing.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(again.GetBaseColor()[i], table.GetBaseColor()[i]) << i;

    // A table without a base colour writes none, and a clamped one is
    // written as the bytes it was held to.
    Clut plain;
    ASSERT_EQ(load(plain, write("p.clut", "clut2.0\n0 1 2 3 4\ndone\n")), 0);
    ASSERT_EQ(plain.Save(out), 0);
    EXPECT_EQ(read(out), "clut2.0\n0.000000 1 2 3 4\ndone\n");
    Clut wide;
    {
        ReportCatcher quiet;
        ASSERT_EQ(load(wide, write("w.clut", "clut2.0\nbase 400 -1 128 255\n0 1 2 3 4\ndone\n")), 0);
    }
    ASSERT_EQ(wide.Save(out), 0);
    EXPECT_EQ(read(out), "clut2.0\nbase 255 0 128 255\n0.000000 1 2 3 4\ndone\n");

    ReportCatcher caught;
    // Save doesn't create missing folders; it returns 1.
    EXPECT_EQ(table.Save(dir / "no" / "such" / "dir.clut"), 1);
}

TEST(Clut, DefaultTableBuildsTheStepFunctionAcrossItsRange)
{
    Clut table; // no GL context: the pixels are made, nothing is uploaded
    ASSERT_EQ(table.GetNumEntries(), 29);
    table.Build();
    ASSERT_EQ(table.GetTexelCount(), 2048);
    EXPECT_DOUBLE_EQ(table.GetTexScale(), 1.0 / 15000);
    // The offset is the negated minimum plus half a texel: 6000 + 15000 / 2048 / 2 =
    // 6003.662109375. With the scale of 1 / 15000, height -6000 lands on the centre of the first
    // texel and not on its edge.
    EXPECT_DOUBLE_EQ(table.GetTexOffset(), 6003.662109375);
    // Height 0 has a node of its own, yet shows the colour of the node at 50. It falls into texel
    // 819, whose sample is -6000 + 819 * 15000 / 2047, about 1.47, and the node at or above that
    // is 50.
    const unsigned char* c = table.GetColorAtValue(0);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(std::vector<int>(c, c + 4), (std::vector<int>{195, 209, 80, 255}));
    EXPECT_EQ(table.GetColorAtValue(9000), nullptr);
    EXPECT_EQ(table.GetColorAtValue(-6001), nullptr);
    // Converting such floats to an integer index has no defined result, so they have to be turned
    // away as out of range first. NaN needs its own thought, because every ordered comparison with
    // it is false.
    for (float far : {1e20f, -1e20f, INFINITY, -INFINITY, NAN}) EXPECT_EQ(table.GetColorAtValue(far), nullptr) << far;
    c = table.GetColorAtValue(-6000);
    EXPECT_EQ(std::vector<int>(c, c + 3), (std::vector<int>{17, 10, 59}));
}

TEST(Clut, NodeListKeepsItsOrderAndNeverEmpties)
{
    Clut table;
    table.Clear();
    // Clearing leaves one opaque blue node, so code that reads the head always finds one.
    ASSERT_EQ(table.GetNumEntries(), 1);
    EXPECT_EQ(std::vector<int>(table.GetColorAtIndex(0), table.GetColorAtIndex(0) + 4),
              (std::vector<int>{0, 0, 255, 255}));
    table.Delete(table.GetHead()); // the only node stays
    EXPECT_EQ(table.GetNumEntries(), 1);
    EXPECT_EQ(table.GetColorAtValue(0), nullptr); // zero range

    Clut t;
    // Indices below 0 are treated differently by the two lookups: the node lookup answers with the
    // last node, the colour lookup with the first colour. Past the end the colour lookup gives
    // null.
    EXPECT_EQ(t.GetNodePtrAtIndex(-1)->value, 9000);
    EXPECT_EQ(t.GetColorAtIndex(-3), t.GetColorAtIndex(0));
    EXPECT_EQ(t.GetColorAtIndex(29), nullptr);
    clutnode stranger{};
    EXPECT_EQ(t.GetIndexOf(&stranger), -1);
    EXPECT_EQ(t.GetNodePtr(1.0f)->value, 50);       // the node at or above
    EXPECT_EQ(t.GetNodePtr(99999.0f)->value, 9000); // or the last

    clutnode* moved = t.GetNodePtrAtIndex(0);
    // Changing a value in place breaks the order until ReAddNode puts the same node back where it
    // belongs. The lowest node, -6000, moves to index 27, just before 9000, and the minimum rises
    // to the next node's -5000.
    moved->value = 5000;
    t.ReAddNode(moved);
    EXPECT_EQ(t.GetIndexOf(moved), 27);
    EXPECT_FLOAT_EQ(t.GetMinheight(), -5000);
    // The upper bound comes first. The range covers the whole table, and still one node is kept.
    t.ClearRange(100000, -100000);
    EXPECT_EQ(t.GetNumEntries(), 1);
}

TEST(Clut, CreateRangeInterpolatesTheOldColoursAndRefusesEndlessSteps)
{
    Clut t;
    // Copied before the call, since CreateRange works on this very stretch of the list and the
    // colour at 50 must be compared with what it was.
    std::vector<unsigned char> at50(t.GetNodePtr(50)->color, t.GetNodePtr(50)->color + 4);
    // The range's values and lookups are debug traces: written only while
    // debug messages are on.
    Clut quiet;
    ReportCatcher caught;
    EXPECT_TRUE(quiet.CreateRange(100, 0, 25));
    EXPECT_EQ(caught.errors, "");
    setReportDebug(true);
    caught.clear();
    // The arguments are high, low and step. The new nodes take their colours from the table as it
    // was before the call, and the count rises by two, from 29 to 31.
    EXPECT_TRUE(t.CreateRange(100, 0, 25));
    std::string errors = caught.errors;
    setReportDebug(false);
    for (const char* line : {"\n25\n", "\n50\n", "\n75\n", "\n100\n"})
        EXPECT_NE(("\n" + errors).find(line), std::string::npos) << line;
    EXPECT_NE(errors.find("Range: 50 ratio: 0.5:0.5"), std::string::npos);
    EXPECT_EQ(t.GetNumEntries(), 31);
    clutnode* n25 = t.GetNodePtr(25);
    EXPECT_EQ(n25->value, 25);
    // Half way between (161, 255, 230) at 0 and (195, 209, 80) at 50.
    EXPECT_EQ(n25->color[0], 80 + 97);
    EXPECT_EQ(std::vector<unsigned char>(t.GetNodePtr(50)->color, t.GetNodePtr(50)->color + 4), at50);

    // A step of 0 would never reach the upper end, and a range of a million in steps of a
    // thousandth would need about a billion nodes. Both are refused.
    EXPECT_FALSE(t.CreateRange(100, 0, 0));
    EXPECT_FALSE(t.CreateRange(1e6f, 0, 1e-3f));
    EXPECT_TRUE(t.CreateRange(0, 10, 5)); // low above high: the node at low alone
    EXPECT_EQ(t.GetNumEntries(), 32);
    EXPECT_EQ(t.GetNodePtr(10)->value, 10);
}

class ClutGL : public kyrx::test::GLTest {};

// Notes the table id carried by each colour-table change event and ignores other events, so a test
// can check both how often and for which table it was sent.
struct Counter : Interactor {
    Counter() : Interactor(0) {}
    int HandleInput(unsigned c, InputInfo* info) override
    {
        if (c == Clut::clutChangedEvent()) ids.push_back(info->value1.intValue);
        return 0;
    }
    std::vector<int> ids;
};

TEST_F(ClutGL, EnabledTableColoursByTheVertexHeightInSceneUnits)
{
    Clut table;
    table.Build();
    ASSERT_NE(table.getTextureName(), 0u);
    GLint w = 0;
    glBindTexture(GL_TEXTURE_1D, table.getTextureName());
    glGetTexLevelParameteriv(GL_TEXTURE_1D, 0, GL_TEXTURE_WIDTH, &w);
    EXPECT_EQ(w, 2048);

    glViewport(0, 0, 16, 16);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // The heights are real z coordinates, so the depth range must hold them; with the default
    // range of -1 to 1 the quad at -2600 would be clipped away.
    glOrtho(-1, 1, -1, 1, -100000, 100000);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    struct {
        double objectZ, vertexZ;
        // The height is the object's z plus the vertex's z. The cases take it from the object
        // alone (60), from the vertex alone (-2600) and from both (1100). The modelview matrix
        // stays the identity, so the object's share can reach the colour only through the position
        // given to Enable.
        std::vector<int> rgb;
    } cases[] = {{60, 0, {226, 215, 102}}, {0, -2600, {27, 104, 164}}, {1000, 100, {117, 88, 29}}};
    for (const auto& c : cases) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        // White matches none of the expected colours, so a quad drawn without the table can't
        // pass.
        glColor4f(1, 1, 1, 1);
        double position[3] = {0, 0, c.objectZ};
        table.Enable(position);
        glBegin(GL_QUADS);
        glVertex3d(-1, -1, c.vertexZ);
        glVertex3d(1, -1, c.vertexZ);
        glVertex3d(1, 1, c.vertexZ);
        glVertex3d(-1, 1, c.vertexZ);
        glEnd();
        table.Disable();
        unsigned char px[4];
        glReadPixels(8, 8, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
        EXPECT_EQ(std::vector<int>(px, px + 3), c.rgb) << "height " << c.objectZ + c.vertexZ;
    }
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    // Enable without a position pushes no matrix; Disable must not pop one.
    table.Enable();
    table.Disable();
}

TEST_F(ClutGL, OnlyAnExtentChangeAnnouncesItself)
{
    Counter counter;
    globalInputMediator->PushInteractor(&counter, -1);
    Clut table;
    table.Build();
    table.GetHead()->color[0] = 1; // a colour edit
    // A changed colour leaves the range alone, so rebuilding must stay silent. ModifyExtents sends
    // the event itself, and the Build after it must not send a second one.
    table.Build();
    EXPECT_TRUE(counter.ids.empty());
    table.ModifyExtents(2, 0);
    EXPECT_EQ(counter.ids, std::vector<int>{table.GetId()});
    table.Build();
    EXPECT_EQ(counter.ids.size(), 1u);
    // The counter lives on the stack, so the global mediator must let go of it before the test
    // returns.
    globalInputMediator->RemoveInteractor(&counter, -1);
}

} // namespace

namespace {

// Commands of the colour-table panel that write down how they were called.
int recordCall(ClientData data, Tcl_Interp*, int objc, Tcl_Obj* const objv[])
{
    // The client data is the vector given at registration, which has to outlive the interpreter's
    // commands. Arguments are joined by single spaces, giving the whole call as one line to
    // compare.
    std::vector<std::string>* calls = static_cast<std::vector<std::string>*>(data);
    std::string line;
    for (int i = 0; i < objc; ++i) line += (i ? " " : "") + std::string(Tcl_GetString(objv[i]));
    calls->push_back(line);
    return TCL_OK;
}

TEST(ClutPanel, DisplayLabelsTheRangeAndDrawsOneBandPerNode)
{
    Tcl_Interp* interp = Tcl_CreateInterp();
    std::vector<std::string> calls;
    for (const char* widget : {".cluted.ed.max", ".cluted.ed.min", ".cluted.ed.clut"})
        Tcl_CreateObjCommand(interp, widget, recordCall, &calls, nullptr);
    Clut table;
    char name[] = "ed";
    // Limits of 0 and 0 leave the choice to the table, which adds a tenth of its range at each
    // end: -6000 to 9000 spans 15000, so the labels read -7500 and 10500.
    table.Display(interp, 0, 0, name);
    // Two label calls come first, then one rectangle for each of the 29 nodes.
    ASSERT_EQ(calls.size(), 2u + 29u);
    EXPECT_EQ(calls[0], ".cluted.ed.max configure -text 10500.000000");
    EXPECT_EQ(calls[1], ".cluted.ed.min configure -text -7500.000000");
    // The first band from the bottom of the bar to its node, the last to the top.
    EXPECT_EQ(calls[2], ".cluted.ed.clut create rectangle 0 458.333333 50 500.000000 -fill #110a3b -tags t-6000.000000");
    EXPECT_EQ(calls.back().find(".cluted.ed.clut create rectangle 0 0.000000 50 "), 0u) << calls.back();

    calls.clear();
    table.Clear();
    table.Display(interp, -1, 1, name);
    // The single node left by Clear spans no range, so only the two labels are set and no band is
    // drawn, even with limits given.
    EXPECT_EQ(calls.size(), 2u);
    Tcl_DeleteInterp(interp);
}

} // namespace
