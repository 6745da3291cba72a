/*
 * Runs the ky Tcl command in a live interpreter and checks, for each script, both the Tcl return
 * code and the exact answer text. Most checks go through run(), which hands back the code and
 * leaves the answer in result; the lookup test calls the static find functions of
 * kyCommandInterface directly and reads the interpreter result itself. Objects are added to the
 * fixture's scene, told things by index or address, and then inspected through their pointers to
 * see what really happened. Some settings touched here are static to the process, so the tests
 * that change the clut editor font put it back. Within a test the order of the calls matters,
 * since counters, levels and scene contents carry over from one script to the next.
 */
#include "testsupport/KyTestSupport.h"

#include "kyrx/testsupport/TempFolder.h"

#include <boost/filesystem/operations.hpp>

#include "engine/command/kyCommandInterface.h"
#include "engine/event/InputInfo.h"
#include "engine/event/InputMediator.h"
#include "engine/event/Interactor.h"
#include "engine/pose/PosableStateBase.h"
#include "engine/scene/Scene3D.h"
#include "engine/texture/TextureMap.h"
#include "engine/window/ClutEditor.h"
#include "engine/window/ViewManager.h"
#include "engine/window/Window3D.h"
#include "utilities/CommandTable.h"
#include "utilities/DottedAddress.h"
#include "utilities/ProgramInterp.h"
#include "testsupport/ReportCatcher.h"

#include "kyrx/Exception.h"

#include <gtest/gtest.h>
#include <tcl.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Adds nothing to KyFixture; it only gives the tests their group name. The helpers they share,
// such as run, result, add, id, scene, window and interp, are inherited.
class Ky : public KyFixture {};

TEST_F(Ky, OptionListAndDispatchAnswers)
{
    const std::string list = kyCommandInterface::optionsList();
    std::vector<std::string> lines;
    // Relies on every line, the last included, ending in a newline. Without one, find gives npos,
    // npos + 1 wraps start to 0, and the loop never ends.
    for (size_t start = 0; start < list.size();) {
        size_t end = list.find('\n', start);
        lines.push_back(list.substr(start, end - start));
        start = end + 1;
    }
    ASSERT_EQ(lines.size(), 10u);
    // Names sit in cells of 16 characters, four to a line, each starting with two spaces.
    EXPECT_EQ(lines[0], "  posable         animator        address         htmlInfo      ");
    // A name too long for one cell takes two: two spaces plus the 18 letters of tellSelectedObject
    // are padded to 32, and 16 + 32 + 16 still makes 64.
    EXPECT_EQ(lines[3], "  tellObject      tellSelectedObject              explainobject ");
    EXPECT_EQ(lines[7], "  setTransparentBlendThreshold    maxTransparencyLevel          ");
    EXPECT_EQ(lines[9], "  ping            exit          ");
    // The tenth line is left out because it holds two cells only and is 32 wide.
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(lines[i].size(), 64u) << i;

    EXPECT_EQ(run("ky"), TCL_ERROR);
    EXPECT_EQ(result, "valid options are as follows:\n" + list);
    EXPECT_EQ(run("ky foo"), TCL_ERROR);
    EXPECT_EQ(result, "ky: Unknown option: foo.\nvalid options are as follows:\n" + list);
    // Names match by exact case, so Ping is unknown while ping answers.
    EXPECT_EQ(run("ky Ping"), TCL_ERROR);
    EXPECT_EQ(run("ky ping"), TCL_OK);
    EXPECT_EQ(result, "pong");
    EXPECT_EQ(run("ky saveClipboard"), TCL_ERROR);
    EXPECT_EQ(result, "saveClipboard command disabled");
    EXPECT_EQ(run("package present Ky"), TCL_OK);
    EXPECT_EQ(result, "1.0");
}

TEST_F(Ky, ASubcommandThatThrowsAnswersItsMessage)
{
    // Registers a handler whose only act is to throw, so that the error answer below can come from
    // nothing but the dispatcher catching the exception and passing on its message.
    kyCommandInterface::addSubcommand({"throwsForTest", 0, -1, nullptr, [](kyCommandInterface&, const CommandWords&) -> int {
                                           throw kyrx::Exception("cannot read grid.tarn");
                                       }});
    EXPECT_EQ(run("ky throwsForTest"), TCL_ERROR);
    EXPECT_EQ(result, "cannot read grid.tarn");
    EXPECT_EQ(run("ky ping"), TCL_OK) << "the command goes on";
}

TEST_F(Ky, TellObjectByIndexThenByAddress)
{
    // The labels 12 and 0 look like indices on purpose: they show when a numeric word is taken as
    // an index and when it falls back to an address.
    Teller* buoy = add("buoy");
    Teller* named12 = add("12");
    Teller* named0 = add("0");

    EXPECT_EQ(run("ky tellObject"), TCL_ERROR);
    EXPECT_EQ(result, "Invalid object: ");
    EXPECT_EQ(run("ky tellObject " + id(buoy) + " say hello"), TCL_OK);
    EXPECT_EQ(result, "hello");
    // told counts the messages that reached the object, which proves delivery apart from the
    // answer text.
    EXPECT_EQ(buoy->told, 1);
    // Leading digits are the index.
    EXPECT_EQ(run("ky tellObject " + id(buoy) + "abc say again"), TCL_OK);
    EXPECT_EQ(buoy->told, 2);
    // By label below the object neighbourhood, or by full address; the pose
    // hands the object the words it does not know.
    EXPECT_EQ(run("ky tellObject buoy say label"), TCL_OK);
    EXPECT_EQ(result, "label");
    EXPECT_EQ(run("ky tellObject .Posable.Object.buoy say full"), TCL_OK);
    // Four by now: by index, by index with trailing letters, by label and by full address.
    EXPECT_EQ(buoy->told, 4);
    // "0" is an address; an index without an object too.
    EXPECT_EQ(run("ky tellObject 0 say zero"), TCL_OK);
    EXPECT_EQ(named0->told, 1);
    // An index wins over a label, so the fallback can be tried only when no object in the scene
    // happens to hold index 12.
    if (!scene->GetObjectPtr(12)) {
        EXPECT_EQ(run("ky tellObject 12 say twelve"), TCL_OK);
        EXPECT_EQ(named12->told, 1);
    }
    EXPECT_EQ(run("ky tellObject nowhere say x"), TCL_ERROR);
    EXPECT_EQ(result, "Invalid address: nowhere");
    EXPECT_EQ(run("ky tellObject {} say x"), TCL_ERROR);
    EXPECT_EQ(result, "Invalid address: ");
    // Here the address is good and the object itself refuses: its own message and error code come
    // back unchanged.
    EXPECT_EQ(run("ky tellObject buoy fail"), TCL_ERROR);
    EXPECT_EQ(result, "failed here");
}

// Answers are joined as Tcl list elements, so an answer with a space is braced and an empty one
// becomes {}. The expected strings also pin the spacing: a braced answer such as {q r} has a space
// before it even when it comes first, a plain p does not.
TEST_F(Ky, TellObjectsJoinsTheAnswersOfEveryMatch)
{
    Teller* p = add("p1");
    Teller* p2 = add("p2");
    add("p3");
    // A pattern without a command is refused before any object is told, which the counts at the
    // end of the test depend on.
    EXPECT_EQ(run("ky tellObjects p*"), TCL_ERROR);
    EXPECT_EQ(result, "usage: ky tellObjects <address-pattern> <command> [<argument>]*");
    EXPECT_EQ(run("ky tellObjects nomatch say x"), TCL_ERROR);
    EXPECT_EQ(result, "No object found that match the pattern nomatch");

    // Each match answers what it is told; here all three say the same.
    EXPECT_EQ(run("ky tellObjects p* say {q r}"), TCL_OK);
    EXPECT_EQ(result, " {q r} {q r} {q r}");
    EXPECT_EQ(run("ky tellObjects p* say p"), TCL_OK);
    EXPECT_EQ(result, "p p p");
    EXPECT_EQ(run("ky tellObjects .Posable.Object.p* say {}"), TCL_OK);
    EXPECT_EQ(result, "{} {} {}");
    // A single match is still answered as a list of one element, not as the bare text.
    EXPECT_EQ(run("ky tellObjects p1 say {q r}"), TCL_OK);
    EXPECT_EQ(result, " {q r}");
    EXPECT_EQ(run("ky tellObjects p* fail"), TCL_ERROR);
    EXPECT_EQ(result, "failed here");
    // The first failure ends the command: p2 never hears it.
    EXPECT_EQ(p->told, 5);
    EXPECT_EQ(p2->told, 3);
}

// Two different refusals are kept apart: "Invalid address" when nothing has that name, and
// "Invalid object", "Invalid window" or "Invalid posable" when something has it but is of another
// kind. The number passed to the find functions decides the second one: with 1 a wrong kind is an
// error, with 0 it is accepted. A name that is not found fails either way.
TEST_F(Ky, LookupsNameTheKindOfThingFound)
{
    Teller* buoy = add("buoy");
    Addressable* found = nullptr;
    Object* object = nullptr;
    Window3D* win = nullptr;
    PosableStateBase* pose = nullptr;

    // The call is stored as a function so that it runs inside the loop, after the interpreter
    // result has been reset, and not while the table is being built.
    struct Case {
        std::function<int()> call;
        int code;
        const char* message;
    };
    const Case cases[] = {
        // An empty name names nothing, as any name that is not there.
        {[&] { return kyCommandInterface::findObject("", found, object, 1); }, TCL_ERROR, "Invalid address: "},
        {[&] { return kyCommandInterface::findWindow("", found, win, 0); }, TCL_ERROR, "Invalid address: "},
        {[&] {
             return kyCommandInterface::findPosable("", found, pose, 0, PosableStateBase::posableNeighborhood());
         },
         TCL_ERROR, "Invalid address: "},
        {[&] { return kyCommandInterface::findObject("buoy", found, object, 1); }, TCL_OK, ""},
        {[&] { return kyCommandInterface::findObject("Window.kyview", found, object, 1); }, TCL_ERROR,
         "Invalid object: Window.kyview"},
        {[&] { return kyCommandInterface::findObject("Window.kyview", found, object, 0); }, TCL_OK, ""},
        {[&] { return kyCommandInterface::findWindow("kyview", found, win, 1); }, TCL_OK, ""},
        {[&] { return kyCommandInterface::findWindow("nosuch", found, win, 1); }, TCL_ERROR,
         "Invalid address: nosuch"},
        {[&] { return kyCommandInterface::findWindow(".Posable.Object.buoy", found, win, 1); }, TCL_ERROR,
         "Invalid window: .Posable.Object.buoy"},
        {[&] {
             return kyCommandInterface::findPosable(".Interactor", found, pose, 1,
                                                    PosableStateBase::posableNeighborhood());
         },
         TCL_ERROR, "Invalid posable: .Interactor"},
        {[&] {
             // The neighbourhood sets where a relative name starts. From the posable one the
             // object is Object.buoy, and buoy alone is not found, though findObject accepts it.
             return kyCommandInterface::findPosable("buoy", found, pose, 1, PosableStateBase::posableNeighborhood());
         },
         TCL_ERROR, "Invalid address: buoy"},
        {[&] {
             return kyCommandInterface::findPosable("Object.buoy", found, pose, 1,
                                                    PosableStateBase::posableNeighborhood());
         },
         TCL_OK, ""},
    };
    int i = 0;
    for (const Case& c : cases) {
        // Needed because a lookup that succeeds is expected to leave the result empty; without the
        // reset it would still show the message of the case before.
        Tcl_ResetResult(interp);
        EXPECT_EQ(c.call(), c.code) << i;
        EXPECT_STREQ(Tcl_GetStringResult(interp), c.message) << i;
        ++i;
    }
    EXPECT_EQ(run("ky tellObject {} getName"), TCL_ERROR);
    EXPECT_EQ(result, "Invalid address: ");
    EXPECT_EQ(kyCommandInterface::findObject("buoy", found, object, 1), TCL_OK);
    EXPECT_EQ(object, buoy);
    EXPECT_EQ(kyCommandInterface::findObject("Window.kyview", found, object, 0), TCL_OK);
    // object pointed to buoy after the call before, so null shows that the lookup clears it when
    // the address names something that is not an object. found is still set, to the window's pose.
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(found, window->getPoseInfo());
    EXPECT_EQ(kyCommandInterface::findWindow("kyview", found, win, 1), TCL_OK);
    EXPECT_EQ(win, window);
    EXPECT_EQ(kyCommandInterface::findPosable("Object.buoy", found, pose, 1, PosableStateBase::posableNeighborhood()),
              TCL_OK);
    EXPECT_EQ(pose, buoy->getPosable());
}

// Covers settings that belong to the process and not to one object or window, so a value set here
// outlives the script that set it.
TEST_F(Ky, ProcessWideSettings)
{
    // Both ends of the range are allowed. A word that holds no number is accepted too, whereas nan
    // is refused.
    const std::pair<const char*, int> thresholds[] = {
        {"0", TCL_OK},
        {"1", TCL_OK},
        {"0.5", TCL_OK},
        {"abc", TCL_OK},
        {"1.01", TCL_ERROR},
        {"-0.01", TCL_ERROR},
        {"nan", TCL_ERROR},
        {"", TCL_ERROR},
    };
    for (const auto& t : thresholds) {
        std::string script = std::string("ky setTransparentBlendThreshold ") + (*t.first ? t.first : "");
        EXPECT_EQ(run(script), t.second) << script;
        EXPECT_EQ(result, t.second == TCL_OK ? "" : "Argument expected between 0.0 and 1.0") << script;
    }
    // The last accepted entry is abc, which is read as 0 and replaces the 0.5 before it. The
    // refused entries after it must leave that 0 alone; had 1.01 been stored before the check, it
    // would show here.
    EXPECT_EQ(TextureMap::transparentBlendThreshold, 0.0f);

    EXPECT_EQ(run("ky clutEditorFont"), TCL_OK);
    EXPECT_EQ(result, "7");
    // Leading digits are enough: 8x is read as 8.
    EXPECT_EQ(run("ky clutEditorFont 8x"), TCL_OK);
    EXPECT_EQ(result, "8");
    // displayFont is static, and the check above expects 7 as the starting value, so the 8 must
    // not leak into whatever runs next in this process.
    ClutEditor::displayFont = 7;

    EXPECT_EQ(run("ky setGlobalWindowContext nosuch"), TCL_ERROR);
    EXPECT_EQ(result, "Invalid address: nosuch");
    EXPECT_EQ(run("ky setGlobalWindowContext kyview"), TCL_OK);
    // The name may be left out; that is accepted and not answered with a usage message.
    EXPECT_EQ(run("ky setGlobalWindowContext"), TCL_OK);
}

TEST_F(Ky, ObjectAndSceneSubcommands)
{
    const std::string usage = "Usage: newobject type label [posSelfInit| x y z]\n"
                              "  When position is not supplied, it will default to 0,0,0 unless posSelfInit flag "
                              "is found, indicating the object will take care of initializing its position.";
    // After type and label there may be nothing, the one flag posSelfInit, or three coordinates.
    // One other word or two coordinates fit none of these.
    for (const char* words : {"ky newobject", "ky newobject ScenePiece", "ky newobject ScenePiece a other",
                              "ky newobject ScenePiece a 1 2"}) {
        EXPECT_EQ(run(words), TCL_ERROR) << words;
        EXPECT_EQ(result, usage) << words;
    }
    // Coordinates that hold no number (words typed where the position goes)
    // make no object at the origin: they answer the usage.
    for (const char* words : {"ky newobject ScenePiece unplaced abc def ghi", "ky newobject ScenePiece unplaced 1 {} 3",
                              "ky newobject ScenePiece unplaced 1 2 z", "ky newobject ScenePiece unplaced nan 0 0",
                              "ky newobject ScenePiece unplaced 0 inf 0"}) {
        EXPECT_EQ(run(words), TCL_ERROR) << words;
        EXPECT_EQ(result, usage) << words;
    }
    // The refusals above must come before the object is made, not after, or an object with this
    // label would be left in the scene.
    EXPECT_EQ(scene->GetObjectPtr("unplaced"), nullptr);
    // Each coordinate needs only to begin with a number: 2abc gives 2.0, while abc, an empty word,
    // nan and inf were refused above.
    ASSERT_EQ(run("ky newobject ScenePiece placed 1.5 2abc -3"), TCL_OK);
    EXPECT_EQ(result, "");
    Object* placed = scene->GetObjectPtr("placed");
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->GetPosition(0), 1.5);
    EXPECT_EQ(placed->GetPosition(1), 2.0);
    EXPECT_EQ(placed->GetPosition(2), -3.0);
    // The type can be given by its file ending as well as by its name.
    ASSERT_EQ(run("ky newobject .piece selfplaced posSelfInit"), TCL_OK);
    EXPECT_NE(scene->GetObjectPtr("selfplaced"), nullptr);
    // Collects what is reported as an error, so that the report can be compared with the command's
    // answer. The two carry the same reason but differ in form: one line in the answer, two in the
    // report.
    ReportCatcher caught;
    EXPECT_EQ(run("ky newobject NoSuchType x"), TCL_ERROR);
    const std::string reason = "No object type is named \"NoSuchType\" (ky getObjectTypes lists them)";
    EXPECT_EQ(result, "No object created! " + reason);
    EXPECT_EQ(caught.errors, "No object created!\n" + reason + "\n");

    EXPECT_EQ(run("ky getobjext " + id(placed)), TCL_OK);
    EXPECT_EQ(result, ".piece");
    // An index without an object is no error for getobjext, and neither is it for deleteobject and
    // explainobject below. The reload, save and htmlInfo commands do refuse it.
    EXPECT_EQ(run("ky getobjext 99999"), TCL_OK);
    EXPECT_EQ(result, "");
    EXPECT_EQ(run("ky getObjectTypes"), TCL_OK);
    // The added spaces make this a whole-word search that also works for the first and last type
    // in the list.
    EXPECT_NE((" " + result + " ").find(" ScenePiece "), std::string::npos) << result;

    EXPECT_EQ(run("ky hideobject " + id(placed)), TCL_OK);
    EXPECT_FALSE(placed->isVisible());
    EXPECT_EQ(run("ky showobject " + id(placed)), TCL_OK);
    EXPECT_TRUE(placed->isVisible());
    // The information goes to the interface; the answer stays empty.
    EXPECT_EQ(run("ky explainobject " + id(placed)), TCL_OK);
    EXPECT_EQ(result, "");
    EXPECT_EQ(run("string match *placed* $::info"), TCL_OK);
    EXPECT_EQ(result, "1");
    EXPECT_EQ(run("ky deleteobject " + id(placed)), TCL_OK);
    // Deleting marks the object as garbage and does not free it at once, which is why the pointer
    // can still be read here.
    EXPECT_TRUE(placed->IsGarbage());
    EXPECT_EQ(run("ky deleteobject 99999"), TCL_OK);
    EXPECT_EQ(run("ky explainobject 99999"), TCL_OK);

    EXPECT_EQ(run("ky maxTransparencyLevel"), TCL_OK);
    EXPECT_EQ(result, "1");
    EXPECT_EQ(run("ky maxTransparencyLevel -1"), TCL_ERROR);
    EXPECT_EQ(result, "Transparency level -1 is negative; the level stays 1.");
    // The level is narrowed to a signed 16-bit number before it is checked: 65535 - 65536 is -1
    // and is refused, while 65537 - 65536 is 1 and is accepted. The message therefore names -1,
    // not the number typed.
    EXPECT_EQ(run("ky maxTransparencyLevel 65535"), TCL_ERROR);
    EXPECT_EQ(result, "Transparency level -1 is negative; the level stays 1.");
    EXPECT_EQ(run("ky maxTransparencyLevel 65537"), TCL_OK);
    EXPECT_EQ(run("ky maxTransparencyLevel"), TCL_OK);
    EXPECT_EQ(result, "1");
    EXPECT_EQ(run("ky maxTransparencyLevel 3"), TCL_OK);
    EXPECT_EQ(run("ky maxTransparencyLevel"), TCL_OK);
    EXPECT_EQ(result, "3");

    // Words the subcommands need are checked.
    const std::pair<const char*, const char*> missing[] = {
        {"ky loadobject", "usage: ky loadobject <file>"},
        {"ky saveobject 3", "usage: ky saveobject <index> <file>"},
        {"ky hideobject", "usage: ky hideobject <index>"},
        {"ky reloadobject", "usage: ky reloadobject <index>"},
        {"ky getobjext", "usage: ky getobjext <index>"},
    };
    for (const auto& m : missing) {
        EXPECT_EQ(run(m.first), TCL_ERROR) << m.first;
        EXPECT_EQ(result, m.second) << m.first;
    }

    // Fetched before the scene is cleared and read afterwards. This works because clearing, like
    // deleting, leaves the object in memory marked as garbage.
    Object* kept = scene->GetObjectPtr("selfplaced");
    EXPECT_EQ(run("ky clearScene"), TCL_OK);
    EXPECT_TRUE(kept->IsGarbage());
}

TEST_F(Ky, HtmlInfoRefusalsSayWhy)
{
    Object* buoy = add("buoy");
    EXPECT_EQ(run("ky htmlInfo object " + id(buoy)), TCL_OK);
    EXPECT_NE(result, "");
    const std::string usage = "usage: ky htmlInfo object <index>";
    // Wrong word counts and any first word but object get the usage. A label is no substitute for
    // an index here, unlike in tellObject, so buoy is refused even though an object of that name
    // exists.
    const std::pair<std::string, std::string> refused[] = {
        {"ky htmlInfo", usage},
        {"ky htmlInfo object", usage},
        {"ky htmlInfo object 1 2", usage},
        {"ky htmlInfo thing " + id(buoy), usage},
        {"ky htmlInfo object 99999", "No object with index 99999"},
        {"ky htmlInfo object buoy", "No object with index buoy"},
    };
    for (const auto& r : refused) {
        EXPECT_EQ(run(r.first), TCL_ERROR) << r.first;
        EXPECT_EQ(result, r.second) << r.first;
    }
}

TEST_F(Ky, LoadObjectAnswersAnErrorWhenNothingLoads)
{
    // The word fail in a .piece file makes its load fail, so one folder can offer good, bad and
    // mixed input.
    kyrx::test::TempFolder folder("ky-load");
    folder.write("good.piece", "2\n");
    folder.write("bad.piece", "fail\n");
    folder.write("scene.kyx", "<KY><Object filename='good.piece' label='from_scene'/></KY>");
    folder.write("partial.kyx", "<KY><Object filename='good.piece' label='partial'/><Object filename='bad.piece'/></KY>");
    folder.write("scripts.kyx", "<KY><Script>set ::scripted 1</Script></KY>");
    folder.write("junk.kyx", "not a scene");
    folder.write("t.clut", "clut1.0\n0 0 0 0\n1 255 255 255\ndone\n");
    struct Case {
        const char* file;
        int code;
        std::string answer;
    };
    // What counts is whether anything was loaded. One good object is enough for partial.kyx to
    // succeed beside a bad one, and a clut counts although it is no scene object. A scene file
    // that holds only a script loads nothing and is an error.
    const Case cases[] = {
        {"good.piece", TCL_OK, ""},
        {"scene.kyx", TCL_OK, ""},
        {"partial.kyx", TCL_OK, ""},
        {"t.clut", TCL_OK, ""},
        {"nothing.unknownkind", TCL_ERROR,
         "No object loaded! \"" + folder.file("nothing.unknownkind") +
             "\": no object type reads \".unknownkind\" files (ky getObjectExtensions lists the endings read)"},
        {"noextension", TCL_ERROR, "No object loaded! \"noextension\" has no file ending to choose an object type by (ky getObjectExtensions lists the endings read)"},
        {"scripts.kyx", TCL_ERROR, "No object loaded!"},
        {"junk.kyx", TCL_ERROR, "No object loaded! Not a netCDF or xml file: " + folder.file("junk.kyx")},
        {"bad.piece", TCL_ERROR, "Problem loading " + folder.file("bad.piece")},
    };
    for (const Case& c : cases) {
        const std::string file = folder.file(c.file);
        // A new catcher for each case keeps the reports of one file from being counted against the
        // next.
        ReportCatcher caught;
        // The braces make the path one Tcl word, whatever spaces or special characters the folder
        // name holds.
        EXPECT_EQ(run("ky loadobject {" + file + "}"), c.code) << c.file;
        const std::string messages = caught.errors;
        EXPECT_EQ(result, c.code == TCL_OK ? "" : c.answer) << c.file;
        // A load that fails says so in one line: the answer, or the reason
        // that the answer gives after "No object loaded!".
        if (c.code == TCL_ERROR) {
            const std::string line = messages.substr(0, messages.find('\n'));
            // Fails on a second report as well as on none: with no report, line is empty and the
            // comparison is between nothing and a newline.
            EXPECT_EQ(messages, line + "\n") << c.file;
            // For bad.piece the report equals the whole answer. For junk.kyx the report starts at
            // "Not a netCDF", and the answer is that text with "No object loaded! " in front.
            EXPECT_TRUE(line == c.answer || "No object loaded! " + line == c.answer) << c.file << ": " << messages;
        }
    }
    EXPECT_NE(scene->GetObjectPtr("from_scene"), nullptr);
    // The good object of a partly failed scene file stays in the scene.
    EXPECT_NE(scene->GetObjectPtr("partial"), nullptr);
    // The script was run although loading scripts.kyx answered an error, so that error does not
    // mean the file had no effect.
    EXPECT_STREQ(Tcl_GetVar(interp, "scripted", TCL_GLOBAL_ONLY), "1");
}

// An index that names no object reloads nothing: the scene used to read
// every object's file again, losing what was changed since.
TEST_F(Ky, ReloadingAnIndexThatNamesNoObjectReloadsNothing)
{
    kyrx::test::TempFolder folder("ky-reload");
    folder.write("grid.piece", "2\n");
    folder.write("scene.kyx", "<KY><Object filename='grid.piece' label='grid'/></KY>");
    ASSERT_EQ(run("ky loadobject {" + folder.file("scene.kyx") + "}"), TCL_OK);
    Object* loaded = scene->GetObjectPtr("grid");
    ASSERT_NE(loaded, nullptr);
    // 2147483648 is one more than a 32-bit int can hold. It must be refused like any unknown
    // index, and the answer must repeat it as typed, not as a wrapped number.
    for (const char* index : {"99999", "2147483648"}) {
        EXPECT_EQ(run(std::string("ky reloadobject ") + index), TCL_ERROR) << index;
        EXPECT_EQ(result, std::string("No object with index ") + index);
        EXPECT_EQ(scene->GetObjectPtr("grid"), loaded) << "reloaded by " << index;
    }
    EXPECT_EQ(run("ky reloadobject " + id(loaded)), TCL_OK);
    // A reload puts a new object in place of the old one under the same label, so a changed
    // pointer is the sign that it took place. Pointers held from before must not be used
    // afterwards.
    EXPECT_NE(scene->GetObjectPtr("grid"), loaded) << "the object itself is read again";

    // A file that no longer reads keeps the object as it was, and the
    // answer says the reload failed.
    Object* reread = scene->GetObjectPtr("grid");
    ASSERT_NE(reread, nullptr);
    // Spoils the file on disk while the loaded object stays intact, so the same pointer below
    // shows that the old object is given up only once its replacement has been read.
    folder.write("grid.piece", "fail\n");
    EXPECT_EQ(run("ky reloadobject " + id(reread)), TCL_ERROR);
    EXPECT_EQ(result, "Error reloading object!");
    EXPECT_EQ(scene->GetObjectPtr("grid"), reread);
    // So does a file that has gone.
    boost::filesystem::remove(folder.file("grid.piece"));
    EXPECT_EQ(run("ky reloadobject " + id(reread)), TCL_ERROR);
    EXPECT_NE(result.find("Error"), std::string::npos) << result;
    EXPECT_EQ(scene->GetObjectPtr("grid"), reread);
}

TEST_F(Ky, SaveObjectReportsASaveThatFails)
{
    Teller* buoy = add("buoy");
    // The folder must not exist, so that opening the file fails and the system's reason reaches
    // the answer.
    EXPECT_EQ(run("ky saveobject " + id(buoy) + " /nonexistent-folder/buoy.piece"), TCL_ERROR);
    EXPECT_EQ(result, "Can't save /nonexistent-folder/buoy.piece: error opening file: /nonexistent-folder/buoy.piece: "
                      "No such file or directory");
    // Both the index and the path are bad here; the answer names the index, so the object is
    // looked up before the file is opened.
    EXPECT_EQ(run("ky saveobject 99999 /nonexistent-folder/x.piece"), TCL_ERROR) << "no such object";
    EXPECT_EQ(result, "No object with index 99999");
}

TEST_F(Ky, TellSelectedObject)
{
    Teller* buoy = add("buoy");
    // With nothing selected the command succeeds with an empty answer and tells no one.
    EXPECT_EQ(run("ky tellSelectedObject say x"), TCL_OK);
    EXPECT_EQ(result, "");
    Object::setSelectedObject(buoy, 1);
    EXPECT_EQ(run("ky tellSelectedObject say picked"), TCL_OK);
    EXPECT_EQ(result, "picked");
    // Once the tell is over getSelectedObject gives null, although this test selected buoy and
    // does not deselect it itself.
    EXPECT_EQ(Object::getSelectedObject(), nullptr);
}

} // namespace

namespace {

// Runs 25 names with 7 endings each, 175 scripts in one interpreter, and accepts success or error
// alike. What is checked is that every call returns a proper Tcl code. Effects pile up on the way:
// after clearScene, for example, the later names meet a cleared scene.
TEST_F(Ky, EverySubcommandAnswersAnyWordsWithoutACrash)
{
    add("buoy");
    TempDir dir;
    boost::filesystem::path before = boost::filesystem::current_path();
    // Words such as abc are relative file names to the commands that save, so the working
    // directory is moved to a temporary one to keep such files out of the place the tests were
    // started from.
    boost::filesystem::current_path(dir.path);
    // The names are written out by hand, so a subcommand added elsewhere is tried here only once
    // it is listed too.
    const char* names[] = {
        "explainobject",
        "hideobject",
        "showobject",
        "loadobject",
        "newobject",
        "saveobject",
        "saveEdited",
        "deleteobject",
        "reloadobject",
        "buildscene",
        "savescene",
        "clearScene",
        "ping",
        "getObjectTypes",
        "getObjectExtensions",
        "getobjext",
        "postobjectmenu",
        "tellObject",
        "tellObjects",
        "tellSelectedObject",
        "setTransparentBlendThreshold",
        "maxTransparencyLevel",
        "setGlobalWindowContext",
        "clutEditorFont",
        "saveClipboard",
    };
    // Each ending brings its own leading space, and the first adds no word at all. The long number
    // is beyond 64 bits, so it cannot be held by an integer type of that size.
    const char* words[] = {"", " {}", " abc", " -1", " 99999999999999999999", " abc def", " 1 2 3 4 5 6 7 8"};
    ReportCatcher caught;
    for (const char* name : names)
        for (const char* w : words) {
            std::string script = std::string("ky ") + name + w;
            int code = run(script);
            EXPECT_TRUE(code == TCL_OK || code == TCL_ERROR) << script;
        }
    // Restored while dir is still in scope, so the process is not left standing in the temporary
    // folder.
    boost::filesystem::current_path(before);
    // clutEditorFont was among the names run, so the static font has to be set back here as well.
    ClutEditor::displayFont = 7;
}

} // namespace
