/*
 * Feeds input records and command words straight into a Window3D and checks what it returns, what
 * it changes and which interface procedures it calls. The WindowInput fixture builds a window, a
 * scene and a Tcl interpreter whose procedures append each call to the variable calls; tests clear
 * it before the step they measure. Events go in through send, where a return of 1 means consumed
 * and 0 passed on, while sub runs a command and result reads its answer. The window keeps its
 * state between steps, so their order within a test matters.
 */
#include "engine/command/kyCommandInterface.h"
#include "engine/event/InputInfo.h"
#include "engine/model/Object.h"
#include "engine/pose/PosableStateBase.h"
#include "engine/pose/PosableStateInfo.h"
#include "engine/scene/Scene3D.h"
#include "engine/window/ToglWindow.h"
#include "engine/window/ViewManager.h"
#include "engine/window/Window3D.h"

#include "kyrx/testsupport/GLTest.h"

#include <gtest/gtest.h>
#include <tcl.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::string formatEye(ViewManager* view)
{
    char text[128];
    std::snprintf(text, sizeof text, "%f %f %f", view->getEyeX(), view->getEyeY(), view->getEyeZ());
    return text;
}

// Replaces the idle work by a counter. The class name appears in the answers to unknown options,
// so renaming it means changing those table rows too.
class CountingWindow : public Window3D {
public:
    CountingWindow() : Window3D("inputWindow") {}
    void Idle() override { ++idles; }
    int idles = 0;
};

// A window without a widget on a scene, with an interpreter whose
// interface procedures write down how they were called.
class WindowInput : public kyrx::test::GLTest {
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        glViewport(0, 0, 256, 256);
        interp = Tcl_CreateInterp();
        // Both interpreter pointers are static and outlive the test, so TearDown has to reset them
        // before this interpreter is deleted.
        savedInterp = ToglWindow::interp;
        ToglWindow::interp = interp;
        kyCommandInterface::interp = interp;
        // The loop defines one recorder for each name. The procedure's name is filled in when proc
        // runs, while the escaped args and list wait for the call. Each call becomes one element
        // of a Tcl list, so the tests can compare both calls and order as text.
        Tcl_Eval(interp, "set calls {}\n"
                         "foreach p {setWorkspaceLocation setWorkspaceHeading setWorkspacePitch updateLatLon\n"
                         "           updateDepth updateDistance updateBearing updaterBearing updateETR\n"
                         "           postSubToglMenu paneForget panePack} {\n"
                         "    proc $p args \"lappend ::calls \\[list $p {*}\\$args\\]\"\n"
                         "}\n"
                         "set bridgeWindow .bridge; set pathPlanWindow .plan\n");
        scene = new Scene3D;
        window = new CountingWindow;
        window->Reshape(0, 0, 256, 256);
        window->setScene3D(scene);
        // An empty depth buffer means there is no surface under the pointer, so the plane has to
        // answer.
        glClear(GL_DEPTH_BUFFER_BIT);
    }
    void TearDown() override
    {
        // The window goes before the scene it was given, and the interpreter goes last, once
        // neither static points at it.
        delete window;
        delete scene;
        ToglWindow::interp = savedInterp;
        kyCommandInterface::interp = nullptr;
        Tcl_DeleteInterp(interp);
        GLTest::TearDown();
    }
    // The second value goes into the member its reader uses: a long for custom events, which carry
    // a change mask, and an int for the others.
    int send(unsigned code, int x = 0, int y = 0, int value1 = 0, long value2 = 0)
    {
        InputInfo info(window, static_cast<int>(code), 0, 0);
        info.x.intValue = x;
        info.y.intValue = y;
        info.value1.intValue = value1;
        if (code & EventCode::Custom)
            info.value2.longValue = value2;
        else
            info.value2.intValue = static_cast<int>(value2);
        return window->HandleInput(code, &info);
    }
    std::string calls() { return Tcl_GetVar(interp, "calls", TCL_GLOBAL_ONLY); }
    void clearCalls() { Tcl_SetVar(interp, "calls", "", TCL_GLOBAL_ONLY); }

    // Puts the widget name in front, as SubCommand takes the whole command line, and clears the
    // result so that an earlier answer cannot pass for this one.
    int sub(std::vector<const char*> words)
    {
        words.insert(words.begin(), ".w");
        Tcl_ResetResult(interp);
        return window->SubCommand(static_cast<int>(words.size()), words.data());
    }
    std::string result() { return Tcl_GetStringResult(interp); }

    Tcl_Interp* interp = nullptr;
    Tcl_Interp* savedInterp = nullptr;
    Scene3D* scene = nullptr;
    CountingWindow* window = nullptr;
};

TEST_F(WindowInput, IdleRunsOncePerRecordAndViewChangesSendReadouts)
{
    // The window counts records, not calls: one record handed in twice runs Idle once, and a new
    // record runs it again.
    InputInfo idle(window, 0, 0, 0);
    window->HandleInput(0, &idle);
    window->HandleInput(0, &idle);
    EXPECT_EQ(window->idles, 1) << "the same idle record through two mediators";
    InputInfo next(window, 0, 0, 0);
    window->HandleInput(0, &next);
    EXPECT_EQ(window->idles, 2);

    PosableStateBase* pose = window->getPoseInfo();
    pose->setPosition(10, 20, 30, PoseMask::CurrentPosition);
    pose->setOrientation(15, -90, PoseMask::CurrentOrientation);
    clearCalls();
    EXPECT_EQ(send(ViewManager::viewChangedEvent(), 0, 0, 0, PoseMask::ScaleAbsolute), 1);
    EXPECT_TRUE(window->isUpdateRequested());
    EXPECT_EQ(calls(), "") << "a scale change sends no read-out";

    // Each of the three mask bits brings one read-out, location first. A heading of -90 is
    // reported as -90 + 360 = 270.00.
    send(ViewManager::viewChangedEvent(), 0, 0, 0, PoseMask::Position | PoseMask::Heading | PoseMask::Pitch);
    EXPECT_EQ(calls(), "{setWorkspaceLocation {} {10.00, 20.00, 30.00}} "
                       "{setWorkspaceHeading {} 270.00} {setWorkspacePitch {} 15.00}");
}

TEST_F(WindowInput, KeysButtonThreeAndPanes)
{
    ViewManager* view = window->getViewInfo();
    send(0x11, 0, 0, 'o');
    EXPECT_EQ(view->getPerspective(), 0);
    send(0x11, 0, 0, 'p');
    EXPECT_EQ(view->getPerspective(), 1);
    EXPECT_EQ(send(0x11, 0, 0, 'h'), 1);
    EXPECT_EQ(send(0x11, 0, 0, 'x'), 1) << "every key press is consumed";
    EXPECT_EQ(send(0x21, 0, 0, 'x'), 0) << "releases pass";

    clearCalls();
    // The flag is static and may start either way, so the expected calls depend on it. The first B
    // shows the other pane and the second returns, which leaves the flag as it was found.
    const bool bridge = Window3D::bridgeView;
    send(0x11, 0, 0, 'B');
    EXPECT_EQ(Window3D::bridgeView, !bridge);
    send(0x11, 0, 0, 'B');
    EXPECT_EQ(Window3D::bridgeView, bridge);
    EXPECT_EQ(calls(), bridge ? "{paneForget 1} {panePack .plan 1} {paneForget 1} {panePack .bridge 1}" : "{paneForget 1} {panePack .bridge 1} {paneForget 1} {panePack .plan 1}");

    clearCalls();
    Object::setSelectedObject(nullptr, 1);
    // The press of button 3 posts the menu at the record's own x and y and is consumed; code
    // 0x2101 with the same data is passed on.
    EXPECT_EQ(send(0x1101, 30, 40, 3), 1);
    EXPECT_EQ(calls(), "{postSubToglMenu {} 30 40 {entryconfigure {Restore Subwindows} -state disabled}}");
    EXPECT_EQ(send(0x2101, 30, 40, 3), 0);
}

TEST_F(WindowInput, PointerRayAndCaches)
{
    double x = 0, y = 0;
    EXPECT_FALSE(window->getCursorPosOnPlane(x, y, 0)) << "pointer not inside yet";
    EXPECT_FALSE(window->getCursorPosOnSurfaceOrPlane(0, false).IsValid());
    // The view looks level, so the ray through the centre never meets a
    // horizontal plane, and is not computed again until the pointer moves.
    send(0x201, 128, 128);
    EXPECT_TRUE(window->isPointerInside());
    EXPECT_FALSE(window->getCursorPosOnPlane(x, y, 0));
    EXPECT_FALSE(window->getCursorPosOnPlane(x, y, 5));
    // A view change clears the ray: tilted down, the centre ray meets the plane.
    window->getPoseInfo()->setOrientation(30, 0, PoseMask::CurrentOrientation);
    EXPECT_TRUE(window->getCursorPosOnPlane(x, y, -10));
    // Level again, the plane that was just hit is out of reach, so the hit from the tilted view
    // was not kept.
    window->getPoseInfo()->setOrientation(0, 0, PoseMask::CurrentOrientation);
    EXPECT_FALSE(window->getCursorPosOnPlane(x, y, -10));
    // Row 220 is 92 pixels off the centre, so this ray slopes and can meet a horizontal plane even
    // from a level view.
    send(0x201, 128, 220);
    ASSERT_TRUE(window->getCursorPosOnPlane(x, y, 0));
    // The same ray is asked for a second plane, and its answer is the expected value for
    // getCursorPosOnSurfaceOrPlane, which falls back on that plane.
    double x2 = 0, y2 = 0;
    ASSERT_TRUE(window->getCursorPosOnPlane(x2, y2, -100));
    kyrx::Point<double> p = window->getCursorPosOnSurfaceOrPlane(-100, false);
    ASSERT_TRUE(p.IsValid()) << "nothing drawn: the plane answers";
    EXPECT_DOUBLE_EQ(p[0], x2);
    EXPECT_DOUBLE_EQ(p[2], -100);
    send(0xA01, 128, 128);
    EXPECT_FALSE(window->isPointerInside());
    EXPECT_FALSE(window->getCursorPosOnPlane(x, y, 0)) << "a leave clears the ray";
}

TEST_F(WindowInput, PickingRoundsClearSelectionAndFrame)
{
    // A minimal Object that draws nothing. It is a local whose address goes into two static
    // pointers, so both have to be null again before the test returns; the rounds below clear
    // them.
    struct Piece : Object {
        Piece() : Object(1, 0x201) {}
        ObjectRegistrationEntry* getRegistrationEntry() override { return nullptr; }
        void DrawLowRes(float, const DrawContext&) override {}
    } piece;
    Object::setSelectedObject(&piece, 1);
    Object::setFrameOfReference(&piece);
    // The argument decides what is cleared: 2 leaves both pointers alone, 1 drops the selection
    // but keeps the frame of reference, and 32 drops the frame.
    window->startPickingRound(2);
    EXPECT_EQ(Object::getSelectedObject(), &piece);
    window->startPickingRound(1);
    EXPECT_EQ(Object::getSelectedObject(), nullptr);
    EXPECT_EQ(Object::getFrameOfReference(), &piece);
    window->startPickingRound(32);
    EXPECT_EQ(Object::getFrameOfReference(), nullptr);
}

// Answers are compared to the letter. Numbers are read leniently: 0abc counts as 0, and 3x turns
// wireframe on, which is reported as 1. A strength of -0.5 is not taken over and answers 0.300000,
// while 0 is a real value and answers 0.000000.
TEST_F(WindowInput, SubcommandAnswersAndUsage)
{
    struct Case {
        std::vector<const char*> words;
        int code;
        std::string answer;
    };
    // The rows run from top to bottom on one window and build on each other, so moving or removing
    // one can change the answers below it. The priority rows show this: default 3 makes 3 current,
    // a plain 2 replaces it, and restore brings back 3.
    const Case cases[] = {
        {{"screenToEye", "1", "2"}, TCL_ERROR, "usage: .w screenToEye <x> <y> <z>"},
        {{"screenSpecs", "1"}, TCL_ERROR, "usage: .w screenSpecs <width> <height> <left> <right> <top> <bottom>"},
        {{"screenShot", "10"}, TCL_ERROR, "usage: .w screenShot width height filename"},
        {{"surfaceColor", "1", "0", "0"}, TCL_ERROR, "usage: .w surfaceColor r g b a"},
        {{"debugWindow"}, TCL_ERROR, "usage: .w debugWindow <window>"},
        {{"debugWindow", "nowhere"}, TCL_ERROR, "Invalid address: nowhere"},
        {{"setWatermark", "/no/such/picture.png"}, TCL_ERROR, "error setting watermark"},
        {{"setWatermark"}, TCL_ERROR, "error setting watermark"},
        {{"lockTo", "main"}, TCL_ERROR, "Incorrect use of lockTo subcommand.  Usage options:\n.w lockTo <name> <lock-type>\n"},
        {{"inParent", "proxy"}, TCL_ERROR, "usage: .w inParent {proxy|tethers|flagpole|eyepoint|center} {show|pick|strength|linewidth} [<val>]"},
        {{"inParent", "proxy", "show"}, TCL_OK, "1"},
        {{"inParent", "proxy", "show", "2"}, TCL_OK, "2"},
        {{"inParent", "proxy", "show"}, TCL_OK, "2"},
        {{"inParent", "tethers", "strength", "0.5"}, TCL_OK, "0.500000"},
        {{"inParent", "tethers", "show", "-1"}, TCL_OK, "255"},
        {{"inParent", "tethers", "show", "-2"}, TCL_OK, "255"},
        {{"inParent", "proxy", "strength", "-0.5"}, TCL_OK, "0.300000"},
        {{"inParent", "proxy", "strength", "0"}, TCL_OK, "0.000000"},
        {{"inParent", "eyepoint", "strength", "1"}, TCL_ERROR, "strength is not a valid action for eyepoint.Use show or strength"},
        {{"inParent", "proxy", "glow"}, TCL_ERROR, "glow is not a valid action for proxy.Use show, strength, linewidth, or pick"},
        {{"inParent", "sky", "show"}, TCL_ERROR, "Invalid argument sky.  Must be proxy, tethers, or flagpole."},
        {{"plotPoint", "world", "1", "2"}, TCL_ERROR, "usage: .w plotPoint {world|screen} <x> <y> {<z>|<depth>}"},
        {{"plotPoint", "sky", "1", "2", "3"}, TCL_ERROR, "Invalid argument sky.  Must be world or screen."},
        {{"plotPoint", "screen", "10", "10", "-1"}, TCL_OK, ""},
        {{"clippingPlane", "0"}, TCL_ERROR, "usage: .w clippingPlane <plane#> [OFF | <x> <y> <distance-from-center>]"},
        {{"clippingPlane", "0", "1", "0"}, TCL_ERROR, "usage: .w clippingPlane <plane#> [OFF | <x> <y> <distance-from-center>]"},
        {{"clippingPlane", "0", "OFF"}, TCL_OK, ""},
        {{"clippingPlane", "7", "OFF"}, TCL_ERROR, "Invalid plane 7.  Must be 0 or 1."},
        {{"perspective", "0abc"}, TCL_OK, ""},
        {{"perspective"}, TCL_OK, "0"},
        {{"wireframe"}, TCL_OK, "0"},
        {{"wireframe", "3x"}, TCL_OK, ""},
        {{"wireframe"}, TCL_OK, "1"},
        {{"maxHeadingChange", "5"}, TCL_OK, "5.000000"},
        {{"distanceToFarPlane", "123.5"}, TCL_OK, ""},
        {{"distanceToFarPlane"}, TCL_OK, "123.500000"},
        {{"setHeightExaggeration", "0"}, TCL_OK, ""},
        {{"setHeightExaggeration"}, TCL_ERROR, "usage: .w setHeightExaggeration <value>"},
        {{"limitScale", "1"}, TCL_ERROR, "usage: .w limitScale <min> <max>"},
        {{"limitScale", "0.5", "0"}, TCL_OK, ""},
        {{"perspectiveWidthRatio", "2"}, TCL_OK, "2.000000"},
        {{"screenSpecs", "800", "600", "-0.2", "0.2", "0.15", "-0.15"}, TCL_OK, ""},
        {{"screenSpecs"}, TCL_OK, "800 600 -0.200000 0.200000 0.150000 -0.150000"},
        {{"priority"}, TCL_OK, "1.000000"},
        {{"priority", "nudge"}, TCL_OK, "1.000000"},
        {{"priority", "default", "3"}, TCL_OK, "3.000000"},
        {{"priority"}, TCL_OK, "3.000000"},
        {{"priority", "2"}, TCL_OK, "2.000000"},
        {{"priority", "restore"}, TCL_OK, "3.000000"},
        {{"nonsense"}, TCL_ERROR, "Togl: Unknown option: nonsense\n.w (an instance of CountingWindow) does not support this option."},
        {{"caption"}, TCL_ERROR, "Togl: Unknown option: caption\n.w (an instance of CountingWindow) does not support this option."},
        // Words whose parts the program does not have say so.
        {{"restoreSubwindows"}, TCL_OK, ""},
        {{"videoRecorder", "set", "width", "0"}, TCL_ERROR, "videoRecorder: width must be above 0, not 0."},
    };
    for (const Case& c : cases) {
        std::string words;
        for (const char* w : c.words)
            words += std::string(w) + " ";
        EXPECT_EQ(sub(c.words), c.code) << words;
        EXPECT_EQ(result(), c.answer) << words;
    }
    EXPECT_EQ(window->getPriorityCredit(), 1.0f);
    // Wireframe is still on from the row with 3x.
    EXPECT_TRUE(window->getWireframe());

    // EnableClippingPlanes answers 1 while plane 0 is set and 0 after OFF. The planes are disabled
    // in between, before the setting is removed.
    sub({"clippingPlane", "0", "1", "0", "50"});
    EXPECT_EQ(window->EnableClippingPlanes(), 1);
    window->DisableClippingPlanes();
    sub({"clippingPlane", "0", "OFF"});
    EXPECT_EQ(window->EnableClippingPlanes(), 0);

    sub({"surfaceColor", "0.1", "0.2", "0.3", "0.5"});
    EXPECT_FLOAT_EQ(window->getSurfaceColor()[3], 0.5f);

    sub({"plotPoint", "world", "0", "0", "0"});
    // The coordinates depend on the view, so the test checks their form: two spaces separate three
    // numbers.
    int numbers = 0;
    for (char ch : result())
        numbers += ch == ' ';
    EXPECT_EQ(numbers, 2) << result();
}

TEST_F(WindowInput, EyeAndOverlaySettings)
{
    ViewManager* view = window->getViewInfo();
    ASSERT_EQ(sub({"screenToEye"}), TCL_OK);
    EXPECT_EQ(result(), formatEye(view));
    ASSERT_EQ(sub({"screenToEye", "0", "0.1", "0.6"}), TCL_OK);
    EXPECT_DOUBLE_EQ(view->getEyeZ(), 0.6);
    // The command gave the view an eye of its own. Changing the linked static to 3 shows that, and
    // the old value is put back because the static outlives this test.
    const double saved = ToglWindow::eyeZ;
    ToglWindow::eyeZ = 3;
    EXPECT_DOUBLE_EQ(view->getEyeZ(), 0.6) << "no longer follows the linked variable";
    ToglWindow::eyeZ = saved;

    Window3D::Overlay& mark = window->getWatermarkSettings();
    sub({"showWatermark", "X"});
    EXPECT_EQ(result(), "1.000000");
    EXPECT_FALSE(mark.shown) << "a query changes nothing";
    // Name and value pairs set the position, and with no flag after them the mark is shown.
    sub({"showWatermark", "X", "0.5", "Y", "0.25"});
    EXPECT_FLOAT_EQ(mark.x, 0.5f);
    EXPECT_FLOAT_EQ(mark.y, 0.25f);
    EXPECT_TRUE(mark.shown);
    sub({"showWatermark", "0"});
    EXPECT_FALSE(mark.shown);
    // Names are accepted in a fixed order, so X after S is taken as the flag, and it counts as
    // off. The scale becomes 2, while x keeps the 0.5 set earlier.
    sub({"showWatermark", "S", "2", "X", "0"});
    EXPECT_FLOAT_EQ(mark.s, 2.0f);
    EXPECT_FLOAT_EQ(mark.x, 0.5f) << "X out of order is the flag";
    EXPECT_FALSE(mark.shown);
    sub({"showCompass"});
    EXPECT_TRUE(window->getCompassSettings().shown);
    sub({"showCompass", "Y", "0.5", "yes"});
    EXPECT_TRUE(window->getCompassSettings().shown);
    // The two overlays keep separate settings: showing the compass leaves the watermark hidden.
    EXPECT_FALSE(window->getWatermarkSettings().shown);
}

} // namespace
