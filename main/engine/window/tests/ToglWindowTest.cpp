/*
 * Checks a window's word commands, its key handling and the state it shares through static
 * members. Many tests pass words to SubCommand through the fixture's sub() and then compare the
 * return code, the interpreter's result text or the events that a Recorder caught on the global
 * mediator. The interpreter, the pending window, the stereo flag and the setup script are statics
 * of ToglWindow, so the fixture installs a fresh interpreter around each test, and a test whose
 * outcome depends on an earlier static value sets that value first. The last two tests build a
 * MainWindow, for its command line and for its home pose.
 */
#include "engine/window/ToglWindow.h"
#include "engine/command/kyCommandInterface.h"
#include "engine/event/InputInfo.h"
#include "engine/event/InputMediator.h"
#include "engine/pose/PosableStateBase.h"
#include "engine/pose/PosableStateInfo.h"
#include "engine/scene/Scene3D.h"
#include "engine/window/MainWindow.h"
#include "utilities/DottedAddress.h"

#include <gtest/gtest.h>
#include <tcl.h>

#include <string>
#include <vector>

namespace {

// Takes every event offered to the global mediator and writes it down.
class Recorder : public Interactor {
public:
    // Copies the fields out of the event, so that a test can compare them after SubCommand has
    // returned. value1 is noted both as an integer and as a pointer; a test looks at the one its
    // event fills.
    struct Seen {
        unsigned code;
        ToglWindow* window;
        int x, y, value1, value2;
        void* pointer;
    };
    // The level given on removal has to be the one given here. Tests declare the recorder after
    // the window, so it is taken off the mediator before the window is destroyed.
    Recorder() : Interactor(0) { globalInputMediator->PushInteractor(this, -1); }
    ~Recorder() override { globalInputMediator->RemoveInteractor(this, -1); }
    int HandleInput(unsigned code, InputInfo* info) override
    {
        // An event may come without a record; it is then noted with its code alone, the rest being
        // zero or null.
        seen.push_back({code, info ? info->window : nullptr, info ? info->x.intValue : 0,
                        info ? info->y.intValue : 0, info ? info->value1.intValue : 0,
                        info ? info->value2.intValue : 0, info ? info->value1.pointer : nullptr});
        return 1;
    }
    std::vector<Seen> seen;
};

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        interp = Tcl_CreateInterp();
        ToglWindow::interp = interp;
        // Both nodes outlast a single test while SetUp runs before each one, so a node is hung
        // under the root just when it has no parent yet. Full addresses such as
        // .Interactor.Window.secondW depend on this.
        for (DottedAddress* node : {Interactor::interactorNeighborhood(), PosableStateBase::posableNeighborhood()})
            if (!node->getParent())
                getRootAddress()->addChild(node);
    }
    void TearDown() override
    {
        // Cleared before the interpreter is deleted, so that the static does not point to a dead
        // one between tests.
        ToglWindow::interp = nullptr;
        Tcl_DeleteInterp(interp);
    }
    // Calls SubCommand in the form of a Tcl command: the widget name goes in front and a null
    // pointer behind, which the count leaves out. {"bgcolor"} becomes .w, bgcolor, null with a
    // count of 2.
    int sub(ToglWindow& window, std::vector<const char*> words)
    {
        words.insert(words.begin(), ".w");
        words.push_back(nullptr);
        return window.SubCommand(static_cast<int>(words.size()) - 1, words.data());
    }
    std::string result() const { return Tcl_GetStringResult(interp); }

    Tcl_Interp* interp;
};

TEST_F(WindowTest, InputSubcommandsBecomeEventRecords)
{
    ToglWindow window("inputW");
    Recorder recorder;
    struct Case {
        std::vector<const char*> words;
        unsigned code;
        int value1, value2;
    };
    // A mouse code is the sum of 1, an action bit (0x1000, 0x2000 or 0x4000 for actions 0, 1 and
    // 2) and a button bit (0x40, 0x80 or 0x100 for buttons 1 to 3). Button 2 with action 2 gives
    // 0x4000 + 0x80 + 1 = 0x4081, and button 5 adds no bit. Motion is 0x201, plus 0x400 when the
    // last word is 1 or 0x800 when it is -1. A key press with an empty character arrives with
    // value1 0, whatever its key number; value2 is the state word throughout.
    const std::vector<Case> cases = {
        {{"keyboard", "10", "20", "0", "a", "0", "97"}, 0x11, 97, 0},
        {{"keyboard", "10", "20", "4", "x", "1", "65362"}, 0x21, 65362, 4},
        {{"keyboard", "10", "20", "0", "", "0", "32"}, 0x11, 0, 0},
        {{"mouse", "10", "20", "1", "1", "0"}, 0x1041, 1, 1},
        {{"mouse", "10", "20", "0", "2", "2"}, 0x4081, 2, 0},
        {{"mouse", "10", "20", "0", "3", "1"}, 0x2101, 3, 0},
        {{"mouse", "10", "20", "0", "5", "0"}, 0x1001, 5, 0},
        {{"motion", "10", "20", "8", "0"}, 0x201, 0, 8},
        {{"motion", "10", "20", "0", "1"}, 0x601, 0, 0},
        {{"motion", "10", "20", "0", "-1"}, 0xA01, 0, 0},
    };
    for (const Case& c : cases) {
        recorder.seen.clear();
        EXPECT_EQ(sub(window, c.words), TCL_OK) << c.words[0];
        // Stops the test here when nothing was recorded, since the next line reads the first
        // element.
        ASSERT_EQ(recorder.seen.size(), 1u) << c.words[0];
        const Recorder::Seen& s = recorder.seen[0];
        EXPECT_EQ(s.code, c.code) << c.words[0] << " " << c.words[4];
        EXPECT_EQ(s.window, &window);
        EXPECT_EQ(s.x, 10);
        EXPECT_EQ(s.y, 20);
        // For the three motion codes value1 is not compared; the 0 in their rows merely fills the
        // column.
        if (c.code != 0x201 && c.code != 0x601 && c.code != 0xA01) {
            EXPECT_EQ(s.value1, c.value1) << c.words[0];
        }
        EXPECT_EQ(s.value2, c.value2) << c.words[0];
    }
    // Short calls and actions beyond a double click are refused, not read past.
    recorder.seen.clear();
    EXPECT_EQ(sub(window, {"keyboard", "1", "2"}), TCL_ERROR);
    EXPECT_EQ(result(), "usage: .w keyboard <x> <y> <state> <char> <up> <keynum>");
    EXPECT_EQ(sub(window, {"mouse", "1", "2", "0", "1", "3"}), TCL_ERROR);
    EXPECT_EQ(sub(window, {"motion", "1"}), TCL_ERROR);
    // The refused calls must fail before any event is sent, not just return an error.
    EXPECT_TRUE(recorder.seen.empty());
}

// Coordinates no window can have arrive held to the X protocol's range, so
// that the interactors' sums of positions cannot overflow (a drag in the
// colour-table editor or a double-click test subtracted them).
TEST_F(WindowTest, PointerCoordinatesBeyondTheDisplaysRangeArriveHeldToIt)
{
    ToglWindow window("farW");
    Recorder recorder;
    // X and Y hold the places of the two coordinates, which the loop overwrites; each pass works
    // on its own copy of the words.
    for (std::vector<const char*> words : {std::vector<const char*>{"keyboard", "X", "Y", "0", "a", "0", "97"},
                                           {"mouse", "X", "Y", "0", "1", "0"},
                                           {"motion", "X", "Y", "0", "0"}}) {
        // One more than a 32-bit int can hold. Wrapped to 32 bits it would turn negative and be
        // held to -32768, so the expected 32767 also shows that the limit is applied to the number
        // as written.
        words[1] = "2147483648";
        words[2] = "-99999999999";
        recorder.seen.clear();
        EXPECT_EQ(sub(window, words), TCL_OK) << words[0];
        ASSERT_EQ(recorder.seen.size(), 1u) << words[0];
        EXPECT_EQ(recorder.seen[0].x, 32767) << words[0];
        EXPECT_EQ(recorder.seen[0].y, -32768) << words[0];
    }
}

TEST_F(WindowTest, IdleCycleRunsBeginIdleIdleAndEndIdleOnTheGlobalMediator)
{
    ToglWindow window("idleW");
    Recorder recorder;
    EXPECT_EQ(sub(window, {"idleCallBack"}), TCL_OK);
    // One idle call makes three events in a fixed order: the middle one carries the window, the
    // last one the interpreter in value1.
    ASSERT_EQ(recorder.seen.size(), 3u);
    EXPECT_EQ(recorder.seen[0].code, 0x8010u);
    EXPECT_EQ(recorder.seen[1].code, 0u);
    EXPECT_EQ(recorder.seen[1].window, &window);
    EXPECT_EQ(recorder.seen[2].code, 0x8026u);
    EXPECT_EQ(recorder.seen[2].pointer, static_cast<void*>(interp));
}

TEST_F(WindowTest, BackgroundColourSkipsTheFirstCharacter)
{
    ToglWindow window("colourW");
    EXPECT_EQ(sub(window, {"bgcolor", "#ff8000"}), TCL_OK);
    EXPECT_FLOAT_EQ(ToglWindow::bgColor[0], 1.0f);
    EXPECT_FLOAT_EQ(ToglWindow::bgColor[1], 128 / 255.0f);
    EXPECT_FLOAT_EQ(ToglWindow::bgColor[2], 0.0f);
    // Without the hash the first f is lost and f8000 remains. It is read as one number, 0x0f8000,
    // so red is 0x0f; taking pairs from the left would have given 0xf8.
    EXPECT_EQ(sub(window, {"bgcolor", "ff8000"}), TCL_OK);
    EXPECT_FLOAT_EQ(ToglWindow::bgColor[0], 0x0f / 255.0f);
    EXPECT_FLOAT_EQ(ToglWindow::bgColor[1], 0x80 / 255.0f);
    EXPECT_FLOAT_EQ(ToglWindow::bgColor[2], 0.0f);
    EXPECT_EQ(sub(window, {"bgcolor"}), TCL_ERROR);
}

TEST_F(WindowTest, UnansweredWordsNameTheWindowClass)
{
    ToglWindow window("wordsW");
    EXPECT_EQ(sub(window, {"caption"}), TCL_ERROR);
    EXPECT_EQ(result(), "Togl: Unknown option: caption\n.w (an instance of ToglWindow) does not support this option.");
    EXPECT_EQ(sub(window, {"recordNothing"}), TCL_ERROR);
    EXPECT_EQ(result(), "Togl: Unknown option: recordNothing\n.w (an instance of ToglWindow) does not support this option.");
    // The word recorder needs a further word, but one it does not know still returns TCL_OK.
    EXPECT_EQ(sub(window, {"recorder"}), TCL_ERROR);
    EXPECT_EQ(sub(window, {"recorder", "nonsense"}), TCL_OK);
    EXPECT_EQ(sub(window, {"setPointerForRetrieval"}), TCL_OK);
    EXPECT_EQ(ToglWindow::pointerForRetrieval, &window);
}

TEST_F(WindowTest, KeySFlipsStereoAndKeyPressesAreConsumed)
{
    ToglWindow window("keysW");
    // The flag is static and may hold what another test left, so the flip starts from a known
    // side. It goes between -1 and 1, not 0 and 1.
    ToglWindow::stereo_flag = -1;
    InputInfo press(&window, 0x11, 0, 0);
    press.value1.intValue = 's';
    EXPECT_EQ(window.HandleInput(0x11, &press), 1);
    EXPECT_EQ(ToglWindow::stereo_flag, 1);
    EXPECT_EQ(window.HandleInput(0x11, &press), 1);
    EXPECT_EQ(ToglWindow::stereo_flag, -1);
    InputInfo other(&window, 0x201, 0, 0);
    // 0 leaves the event to others, as here for a motion and for the code that begins an idle
    // cycle.
    EXPECT_EQ(window.HandleInput(0x201, &other), 0);
    EXPECT_EQ(window.HandleInput(0x8010, &other), 0);
}

TEST_F(WindowTest, NewestWindowIsPendingAndWindowsAreFiledUnderInteractorWindow)
{
    ToglWindow first("firstW");
    EXPECT_EQ(ToglWindow::creatingWindow, &first);
    {
        ToglWindow second("secondW");
        EXPECT_EQ(ToglWindow::creatingWindow, &second);
        EXPECT_EQ(second.getAddress()->getAddress(), ".Interactor.Window.secondW");
    }
    // A destroyed pending window leaves nothing behind to bind.
    EXPECT_EQ(ToglWindow::creatingWindow, nullptr);
}

TEST_F(WindowTest, FailingScriptsReportThroughBgerror)
{
    // Stands in for the application's error reporter. Because args collects the arguments into a
    // list, the single message of two words is stored with braces around it.
    Tcl_Eval(interp, "proc bgerror {args} { set ::reported $args }");
    std::string text;
    EXPECT_EQ(ToglWindow::Tcl_Eval("error {went wrong}", text), 1);
    EXPECT_EQ(text, "went wrong");
    // The message is still the interpreter's result although bgerror has run in between.
    EXPECT_EQ(result(), "went wrong");
    EXPECT_STREQ(Tcl_GetVar(interp, "reported", TCL_GLOBAL_ONLY), "{went wrong}");
    EXPECT_EQ(ToglWindow::Tcl_Eval("expr 1+2", text), 0);
    EXPECT_EQ(text, "3");
}

TEST_F(WindowTest, LinkedVariablesArePublishedAndWithdrawn)
{
    // The link keeps the address of this variable, so it has to live as long as the link; a static
    // one also outlasts TearDown.
    static int value = 5;
    EXPECT_EQ(ToglWindow::Tcl_LinkVar_Root("someSetting", &value, TCL_LINK_INT), 0);
    EXPECT_EQ(ToglWindow::Tcl_LinkVar_Root("otherSetting", &value, TCL_LINK_INT), 0);
    // globalVariables lists the linked names in the order they were linked, and unlinking takes
    // out just the name given.
    EXPECT_STREQ(Tcl_GetVar(interp, "globalVariables", TCL_GLOBAL_ONLY), "someSetting otherSetting");
    Tcl_Eval(interp, "set someSetting 7");
    EXPECT_EQ(value, 7);
    EXPECT_EQ(ToglWindow::Tcl_UnlinkVar_Root("someSetting"), 0);
    EXPECT_STREQ(Tcl_GetVar(interp, "globalVariables", TCL_GLOBAL_ONLY), "otherSetting");
    ToglWindow::Tcl_UnlinkVar_Root("otherSetting");
}

TEST_F(WindowTest, KyCommandAnswersPingAndListsItsOptions)
{
    kyCommandInterface commands;
    ASSERT_EQ(commands.Ky_Init(interp), TCL_OK);
    EXPECT_STREQ(Tcl_PkgPresent(interp, "Ky", "1.0", 0), "1.0");
    EXPECT_EQ(Tcl_Eval(interp, "ky ping"), TCL_OK);
    EXPECT_EQ(result(), "pong");
    EXPECT_EQ(Tcl_Eval(interp, "ky"), TCL_ERROR);
    std::string listing = result();
    // The heading's line break is at index 29, so the search from 31 finds the end of the second
    // line, and the piece compared is the heading with the first row of options.
    EXPECT_EQ(listing.substr(0, listing.find('\n', 31) + 1),
              "valid options are as follows:\n"
              "  posable         animator        address         htmlInfo      \n");
    EXPECT_EQ(listing.substr(listing.size() - 33), "  ping            exit          \n");
    EXPECT_EQ(Tcl_Eval(interp, "ky nonsense"), TCL_ERROR);
    EXPECT_EQ(result(), "ky: Unknown option: nonsense.\n" + listing);
    std::string lines = kyCommandInterface::optionsList();
    int count = 0;
    for (size_t at = 0; (at = lines.find('\n', at)) != std::string::npos; ++at)
        ++count;
    EXPECT_EQ(count, 10);
    // A full row is two blanks, three columns of 16, one of 14 and the line break: 65 characters.
    // The last row holds two options, 2 + 16 + 14 + 1 = 33. The heading is not part of
    // optionsList().
    EXPECT_EQ(lines.size(), 9u * 65 + 33);
}

TEST_F(WindowTest, CommandLineChoosesScriptInterfaceTypeAndFiles)
{
    struct Case {
        std::vector<const char*> args;
        const char* script;
        int type;
        std::vector<std::string> files;
    };
    // The last option that names a script wins, while -wall leaves the interface type alone: -hb
    // -wall keeps type 2 but takes the script of -wall. Words that match no option exactly, -NAV
    // among them, are kept as files in their order.
    const std::vector<Case> cases = {
        {{}, MainWindow::KyronaScript, 0, {}},
        {{"-nav"}, MainWindow::SornetScript, 1, {}},
        {{"-hb", "-wall"}, MainWindow::BrevanScript, 2, {}},
        {{"-wall", "-hb"}, MainWindow::QuilmarScript, 2, {}},
        {{"-nav", "-wall"}, MainWindow::BrevanScript, 1, {}},
        {{"a.kyx", "-foo", "-NAV", "b.clut"}, MainWindow::KyronaScript, 0, {"a.kyx", "-foo", "-NAV", "b.clut"}},
    };
    for (const Case& c : cases) {
        // Type and script are statics that parseCommandLine may leave untouched, so each case
        // starts from the defaults.
        MainWindow::interfaceType = 0;
        MainWindow probe;
        std::vector<char*> argv = {const_cast<char*>("kyronax")};
        for (const char* a : c.args)
            argv.push_back(const_cast<char*>(a));
        argv.push_back(nullptr);
        ToglWindow::setupScript = MainWindow::KyronaScript;
        probe.parseCommandLine(static_cast<int>(argv.size()) - 1, argv.data());
        EXPECT_EQ(ToglWindow::setupScript, c.script);
        EXPECT_EQ(MainWindow::getInterfaceType(), c.type);
        EXPECT_EQ(probe.getFilesToLoad(), c.files);
    }
    MainWindow::interfaceType = 0;
}

TEST_F(WindowTest, MainViewStartsAsItsHomeAndAResetSceneReturnsItThere)
{
    MainWindow window;
    PosableStateBase* pose = window.getPoseInfo();
    ASSERT_NE(pose, nullptr);
    EXPECT_EQ(pose->getAddress()->getAddress(), ".Posable.Window.main");
    // What the view was made with became its home.
    EXPECT_EQ(pose->getScale(PoseMask::Home | PoseMask::ScaleAbsolute | PoseMask::ScaleRelative), pose->getScale(PoseMask::CurrentScale));
    // Moves the current pose alone; the home pose stays as the place to return to.
    pose->setPosition(5, 6, 7, PoseMask::CurrentPosition);
    pose->setScale(3, PoseMask::CurrentScale);
    InputInfo reset(nullptr, static_cast<int>(Scene3D::sceneResetEvent()), 0, 1);
    window.HandleInput(Scene3D::sceneResetEvent(), &reset);
    EXPECT_EQ(pose->getPosition(PoseMask::CurrentPosition)[0], pose->getPosition(PoseMask::Home | PoseMask::Position)[0]);
    EXPECT_EQ(pose->getScale(PoseMask::CurrentScale), pose->getScale(PoseMask::Home | PoseMask::ScaleAbsolute | PoseMask::ScaleRelative));
    // Rules out that the two scales agree because the home had followed the change to 3.
    EXPECT_NE(pose->getScale(PoseMask::CurrentScale), 3);
}

} // namespace
