/*
 * Drives a parent window's sub-windows by command words and checks both what the window code asks
 * of the interface and how the C++ objects end up. The fixture defines Tcl procedures that append
 * their own call to the global list calls, so a test sends words with say(), then compares the
 * answer in result(), the recorded requests in calls() and the state of the windows. Interpreter
 * pointers, the sub-window count and the placement behaviour are static and outlive a test, so
 * SetUp() gives them fresh values each time. Poses pass from parent to sub-window through view
 * locks, and from scene objects to views at an idle event.
 */
#include "testsupport/ObjectTestSupport.h"
#include "testsupport/PoseTestSupport.h"
#include "testsupport/SceneTestSupport.h"

#include "engine/command/kyCommandInterface.h"
#include "engine/event/InputInfo.h"
#include "engine/pose/PosableStateBase.h"
#include "engine/pose/PosableStateInfo.h"
#include "engine/scene/Scene3D.h"
#include "engine/window/SubWindow.h"
#include "engine/window/ToglWindow.h"
#include "engine/window/ViewManager.h"
#include "engine/window/Window3D.h"
#include "utilities/DottedAddress.h"

#include "kyrx/testsupport/GLTest.h"

#include <gtest/gtest.h>
#include <tcl.h>

#include <string>
#include <vector>

namespace {

using Point = kyrx::Point<double>;

// A parent window without a widget, and an interpreter whose interface
// procedures write down how they were called (subtogl makes no widget).
class SubWindows : public kyrx::test::GLTest {
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        // The previous ToglWindow interpreter is kept so that TearDown() can put it back, whereas
        // the kyCommandInterface pointer is simply cleared there.
        interp = Tcl_CreateInterp();
        savedInterp = ToglWindow::interp;
        ToglWindow::interp = interp;
        kyCommandInterface::interp = interp;
        // In the quoted procedure body $p is replaced while the loop runs, so each stub carries
        // its own name, but the escaped brackets and $args wait until the stub is called. A call
        // thus becomes one nested list element, such as {subwindowRestore b}. The three workspace
        // procedures accept their arguments without recording them, which keeps them out of the
        // comparisons.
        Tcl_Eval(interp, "set calls {}\n"
                         "foreach p {subtogl subwindowMinimize subwindowRestore subwindowDestroy postSubToglMenu} {\n"
                         "    proc $p args \"lappend ::calls \\[list $p {*}\\$args\\]\"\n"
                         "}\n"
                         "foreach p {setWorkspaceLocation setWorkspaceHeading setWorkspacePitch} { proc $p args {} }\n");
        // The count goes into the name of a sub-window created without one, so a value left over
        // from another test would change that name.
        SubWindow::totalSubwindowCount = 0;
        SubWindow::subwindowsBehavior = 1;
        scene = new Scene3D;
        parent = new Window3D("main");
        parent->setScene3D(scene);
        // The creation test relies on these figures: a new sub-window takes over the position 100,
        // 200, 0, and its scale becomes 4 * 0.5 = 2.
        parent->getPoseInfo()->setPosition(100, 200, 0, PoseMask::CurrentPosition);
        parent->getPoseInfo()->setScale(0.5, PoseMask::CurrentScale);
    }
    void TearDown() override
    {
        // The window goes before the scene it was given, and the interpreter goes last, so it
        // still exists while the windows are being destroyed.
        delete parent;
        delete scene;
        ToglWindow::interp = savedInterp;
        kyCommandInterface::interp = nullptr;
        Tcl_DeleteInterp(interp);
        GLTest::TearDown();
    }
    // SubCommand() expects the command name as word 0, as Tcl would pass it, so ".w" is put in
    // front and reappears in the usage messages. The vector is taken by value, so the caller's
    // words stay as they were. Clearing the result first keeps an older answer from being mistaken
    // for this one.
    int say(Window3D* window, std::vector<const char*> words)
    {
        words.insert(words.begin(), ".w");
        Tcl_ResetResult(interp);
        return window->SubCommand(static_cast<int>(words.size()), words.data());
    }
    std::string result() { return Tcl_GetStringResult(interp); }
    // Reading also empties the record, so each check sees just the calls made since the one
    // before, and a bare calls() throws away records of the preparation. The text is copied before
    // the variable is set, because Tcl may free the old string then.
    std::string calls()
    {
        std::string c = Tcl_GetVar(interp, "calls", TCL_GLOBAL_ONLY);
        Tcl_SetVar(interp, "calls", "", TCL_GLOBAL_ONLY);
        return c;
    }
    // New sub-windows are added at the back of the list, so this is the one created most recently.
    SubWindow* last() { return parent->getSubwindows().empty() ? nullptr : parent->getSubwindows().back(); }
    static Point at(Window3D* w) { return w->getPoseInfo()->getPosition(PoseMask::CurrentPosition); }

    // As a member it is constructed before SetUp() and destroyed after TearDown(), so it spans the
    // life of the windows made in between.
    ContextScope context{true};
    Tcl_Interp* interp = nullptr;
    Tcl_Interp* savedInterp = nullptr;
    Scene3D* scene = nullptr;
    Window3D* parent = nullptr;
};

TEST_F(SubWindows, CreateSubwindowNamesItsViewAndStartsItAtTheParents)
{
    ASSERT_EQ(TCL_OK, say(parent, {"createSubwindow", "north"}));
    EXPECT_EQ(result(), "north");
    SubWindow* north = last();
    ASSERT_NE(nullptr, north);
    // Behaviour 1 makes a widget directly below the root, .north, with an explicit size; behaviour
    // 3 further down uses the parent's path and passes no size.
    EXPECT_EQ(calls(), "{subtogl .north -parent {} -width 380 -height 285 -double true -depth true}");
    EXPECT_EQ(at(north), Point(100, 200, 0));
    EXPECT_DOUBLE_EQ(north->getPoseInfo()->getScale(PoseMask::CurrentScale), 2.0) << "four times closer";
    // The starting scale is stored as the home scale too, not just as the current one.
    EXPECT_DOUBLE_EQ(north->getPoseInfo()->getScale(PoseMask::Home | PoseMask::Scale), 2.0) << "its home";
    EXPECT_EQ(north->getAddress()->getName(), "north");
    EXPECT_EQ(north->getPoseInfo()->getAddress()->getName(), "north");
    EXPECT_EQ(north->GetParent(), parent);
    EXPECT_EQ(north->getScene3D(), scene);

    // Without a name the sub-window is called "sub" followed by the total count. Setting the count
    // to 3 gives sub3, although it is only the parent's second.
    SubWindow::totalSubwindowCount = 3;
    ASSERT_EQ(TCL_OK, say(parent, {"createSubwindow"}));
    EXPECT_EQ(result(), "sub3");
    EXPECT_EQ(2, parent->getSubwindowCount());
    EXPECT_EQ(2, parent->getVisibleSubwindowCount());

    // Separate widgets below the parent's path.
    SubWindow::subwindowsBehavior = 3;
    Tcl_SetVar2(interp, "toglPath", "", ".top.main", TCL_GLOBAL_ONLY);
    // Drops the record of sub3's widget, so that the next comparison holds the request for east
    // alone.
    calls();
    ASSERT_EQ(TCL_OK, say(parent, {"createSubwindow", "east"}));
    EXPECT_EQ(calls(), "{subtogl .top.main.east -parent {} -double true -depth true}");

    // A widget the interface cannot make: an error, and no sub-window.
    Tcl_Eval(interp, "proc subtogl args {error {bad window path name}}");
    // The message raised by the Tcl procedure comes back as the command's result, and the count
    // stays at 3: north, sub3 and east.
    EXPECT_EQ(TCL_ERROR, say(parent, {"createSubwindow", "Bad"}));
    EXPECT_EQ(result(), "bad window path name");
    EXPECT_EQ(3, parent->getSubwindowCount());

    // Destroyed, a sub-window leaves its parent's list and counts.
    delete north;
    // Deleting north directly is enough, since its destruction also updates the parent: 3 - 1 = 2
    // in both counts.
    EXPECT_EQ(2, parent->getSubwindowCount());
    EXPECT_EQ(2, parent->getVisibleSubwindowCount());
}

// A name with a dot, or the name of a view that is no sub-window, would
// take that view's place in the interface (the main view's name went to the
// sub-window, or was dropped when its widget could not be made): refused
// before any widget is asked for.
TEST_F(SubWindows, NamesWithADotOrOfAViewThatIsNoSubWindowAreRefused)
{
    // The first two names fail because of their dots, wherever these stand. The last is the
    // parent's own name, given to it in SetUp().
    const std::pair<const char*, std::string> refused[] = {
        {"x.main", "A sub-window's name cannot hold a dot: x.main"},
        {".pane.view.main", "A sub-window's name cannot hold a dot: .pane.view.main"},
        {"main", "main is the name of a view that is not a sub-window"},
    };
    for (const auto& r : refused) {
        EXPECT_EQ(TCL_ERROR, say(parent, {"createSubwindow", r.first})) << r.first;
        EXPECT_EQ(result(), r.second);
    }
    EXPECT_EQ(calls(), "") << "no widget was asked for";
    EXPECT_EQ(0, parent->getSubwindowCount());
    // A sub-window's own name may be given again.
    ASSERT_EQ(TCL_OK, say(parent, {"createSubwindow", "north"}));
    ASSERT_EQ(TCL_OK, say(parent, {"createSubwindow", "north"})) << result();
}

TEST_F(SubWindows, OneOverviewLooksStraightDownOnAWiderArea)
{
    ASSERT_EQ(TCL_OK, say(parent, {"overview"}));
    // The name is built from the parent's: main and Overview.
    EXPECT_EQ(result(), "mainOverview");
    EXPECT_EQ(calls(), "{subtogl .mainOverview -overview 1 -parent {} -width 380 -height 285 -double true -depth true}");
    SubWindow* o = parent->getOverview();
    ASSERT_NE(nullptr, o);
    EXPECT_TRUE(o->isOverview());
    EXPECT_TRUE(o->getViewLock(2)) << "its position is locked";
    // The parent's scale is 0.5, so at 0.1 the overview is five times smaller in scale and takes
    // in more ground.
    EXPECT_DOUBLE_EQ(o->getPoseInfo()->getScale(PoseMask::CurrentScale), 0.1);
    EXPECT_DOUBLE_EQ(o->getPoseInfo()->getOrientationAxis(PoseMask::CurrentOrientation)[0], 90);
    EXPECT_FALSE(o->getViewInfo()->isAnchorVisible()) << "the overview shows no anchor in its parent";
    // It follows the parent's position.
    parent->getPoseInfo()->setPosition(5, 6, 7, PoseMask::CurrentPosition);
    // No idle event is sent in between: the locked position is handed on while the parent's is
    // being set.
    EXPECT_EQ(at(o), Point(5, 6, 7));

    ASSERT_EQ(TCL_OK, say(parent, {"overview"}));
    EXPECT_EQ(1, parent->getSubwindowCount()) << "the second call makes no second overview";
    EXPECT_EQ(calls(), "");
    // Minimised, "overview" restores it.
    ASSERT_EQ(TCL_OK, say(o, {"minimize"}));
    EXPECT_EQ(calls(), "{subwindowMinimize mainOverview}");
    EXPECT_FALSE(o->IsVisible());
    EXPECT_TRUE(o->getViewInfo()->isAnchorMinimized());
    ASSERT_EQ(TCL_OK, say(parent, {"overview"}));
    EXPECT_EQ(calls(), "{subwindowRestore mainOverview}");
    EXPECT_TRUE(o->IsVisible());
}

TEST_F(SubWindows, MinimisingRestoringAndTheOptionMenus)
{
    for (const char* n : {"a", "b", "c"}) ASSERT_EQ(TCL_OK, say(parent, {"createSubwindow", n}));
    // A copy of the pointers in order of creation, so that subs[0] is a, subs[1] is b and subs[2]
    // is c.
    std::vector<SubWindow*> subs(parent->getSubwindows().begin(), parent->getSubwindows().end());
    calls();
    parent->PostOptionMenu(30, 40);
    // The menu request carries the pointer position and a command that sets the state of the
    // restore entry. It is disabled while no sub-window is minimised.
    EXPECT_EQ(calls(), "{postSubToglMenu {} 30 40 {entryconfigure {Restore Subwindows} -state disabled}}");

    ASSERT_EQ(TCL_OK, say(subs[1], {"minimize"}));
    EXPECT_EQ(TCL_OK, say(subs[1], {"minimize"})) << "already minimised: nothing to do";
    // Minimising twice must lower the visible count just once, from 3 to 2; a second decrement
    // would leave the count wrong after the restore.
    EXPECT_EQ(2, parent->getVisibleSubwindowCount());
    calls();
    parent->PostOptionMenu(1, 2);
    EXPECT_EQ(calls(), "{postSubToglMenu {} 1 2 {entryconfigure {Restore Subwindows} -state active}}");
    ASSERT_EQ(TCL_OK, say(parent, {"restoreSubwindows"}));
    EXPECT_EQ(calls(), "{subwindowRestore b}");
    EXPECT_EQ(3, parent->getVisibleSubwindowCount());

    // A failing interface changes nothing.
    Tcl_Eval(interp, "proc subwindowMinimize args {error no}");
    // The error from the interface comes back as TCL_ERROR, and the window keeps its visible
    // state, so the C++ side and the widget still agree.
    EXPECT_EQ(TCL_ERROR, say(subs[0], {"minimize"}));
    EXPECT_TRUE(subs[0]->IsVisible());
    EXPECT_EQ(3, parent->getVisibleSubwindowCount());

    // Without its widget (no Init) a sub-window has no light to couple:
    // its menu offers to lock, and "lighting" changes nothing.
    ASSERT_EQ(nullptr, subs[0]->getLightLock());
    EXPECT_EQ(TCL_OK, say(subs[0], {"lighting", "lock"}));
    calls();
    subs[0]->PostOptionMenu(3, 4);
    // Kept in a variable because calls() empties the record, and the text is searched twice and
    // printed on failure.
    const std::string free = calls();
    EXPECT_NE(std::string::npos, free.find("{entryconfigure {Lock Lighting} -state active}")) << free;
    EXPECT_NE(std::string::npos, free.find("{entryconfigure {Unlock Lighting} -state disabled}")) << free;
}

TEST_F(SubWindows, TheViewLocksCoupleTheSubWindowToItsParent)
{
    ASSERT_EQ(TCL_OK, say(parent, {"createSubwindow", "s"}));
    SubWindow* s = last();
    parent->getPoseInfo()->setPosition(1, 2, 3, PoseMask::CurrentPosition);
    EXPECT_EQ(at(s), Point(100, 200, 0)) << "nothing coupled yet";
    ASSERT_EQ(TCL_OK, say(s, {"view_lock_position", "1"}));
    // Lock number 2 is the position lock, the one view_lock_position switches.
    EXPECT_TRUE(s->getViewLock(2));
    parent->getPoseInfo()->setPosition(7, 8, 9, PoseMask::CurrentPosition);
    EXPECT_EQ(at(s), Point(7, 8, 9));
    // Only the low byte counts, and 256 modulo 256 is 0, so this releases the lock. The parent's
    // next move therefore leaves the sub-window at 7, 8, 9.
    ASSERT_EQ(TCL_OK, say(s, {"view_lock_position", "256"})) << "read as a byte: 0";
    EXPECT_FALSE(s->getViewLock(2));
    parent->getPoseInfo()->setPosition(0, 0, 0, PoseMask::CurrentPosition);
    EXPECT_EQ(at(s), Point(7, 8, 9));

    // Forced copies either way.
    ASSERT_EQ(TCL_OK, say(s, {"view_get_position"}));
    // The get words copy from the parent to the sub-window and the set words the other way, once,
    // with no lock needed.
    EXPECT_EQ(at(s), Point(0, 0, 0));
    s->getPoseInfo()->setPosition(4, 4, 4, PoseMask::CurrentPosition);
    ASSERT_EQ(TCL_OK, say(s, {"view_set_position"}));
    EXPECT_EQ(at(parent), Point(4, 4, 4));
    ASSERT_EQ(TCL_OK, say(s, {"view_get_scale"}));
    EXPECT_DOUBLE_EQ(s->getPoseInfo()->getScale(PoseMask::CurrentScale), 0.5);

    const struct {
        std::vector<const char*> words;
        int code;
        const char* answer;
    } refused[] = {
        {{"view_set"}, TCL_ERROR, "usage: .w view_set 0|1"},
        {{"view_lock_scale"}, TCL_ERROR, "usage: .w view_lock_scale 0|1"},
        {{"lighting"}, TCL_ERROR, "usage: .w lighting lock|unlock"},
        {{"positionUpdated", "3"}, TCL_ERROR, "usage: .w positionUpdated x y [width height]"},
    };
    for (const auto& r : refused) {
        EXPECT_EQ(r.code, say(s, r.words)) << r.words[0];
        EXPECT_EQ(result(), r.answer);
    }
    // The sub-window also answers the window words.
    EXPECT_EQ(TCL_OK, say(s, {"wireframe", "1"}));
    EXPECT_TRUE(s->getWireframe());
}

TEST_F(SubWindows, PositionsAreRelativeToTheParentAsTheBehaviourSays)
{
    ASSERT_EQ(TCL_OK, say(parent, {"createSubwindow", "p"}));
    SubWindow* p = last();
    ASSERT_EQ(TCL_OK, say(parent, {"createSubwindow", "q"}));
    SubWindow* q = last();
    // The words are x, y, width and height. The size may be left out, as for inner below, but x
    // without y is refused.
    ASSERT_EQ(TCL_OK, say(p, {"positionUpdated", "100", "5", "300", "200"}));
    EXPECT_EQ(p->getOuterWidth(), 300);
    EXPECT_EQ(p->getOuterHeight(), 200);
    // A sub-window's parent may itself be a sub-window: q at 20 inside p.
    Window3D* outer = p;
    SubWindow* inner = new SubWindow(outer, Point::Invalid(), 0, "inner");
    // The constructor alone does not put inner on p's list; this call does.
    outer->AddSubwindow(inner);
    ASSERT_EQ(TCL_OK, say(inner, {"positionUpdated", "20", "7"}));
    SubWindow::subwindowsBehavior = 1;
    // Under behaviour 1 the stored position is relative to the parent. Argument 1 asks for the
    // position with the parent's added, 20 + 100 = 120 and 7 + 5 = 12, and argument 0 for the
    // relative one, 20.
    EXPECT_EQ(inner->getX(1), 120);
    EXPECT_EQ(inner->getX(0), 20);
    EXPECT_EQ(inner->getY(1), 12);
    SubWindow::subwindowsBehavior = 2;
    // Under behaviour 2 the stored position already is the overall one, so argument 1 gives 20
    // unchanged and argument 0 takes the parent's off: 20 - 100 = -80.
    EXPECT_EQ(inner->getX(1), 20);
    EXPECT_EQ(inner->getX(0), -80);
    (void)q;
    // Going with its parent, a sub-window takes its own with it.
    delete p;
    EXPECT_EQ(1, parent->getSubwindowCount());
}

TEST_F(SubWindows, ObjectsAskForViewsThatFollowThemAtTheNextIdle)
{
    registerTestTypes();
    Marker* a = new Marker;
    Marker* b = new Marker;
    Marker* gone = new Marker;
    for (Marker* m : {a, b, gone}) scene->getRootCollection()->AddObject(m, 0);
    a->getPosable()->setPosition(10, 0, 0, PoseMask::CurrentPosition);
    b->getPosable()->setPosition(20, 0, 0, PoseMask::CurrentPosition);
    scene->requestNewSubwindow(a, parent);
    scene->requestNewSubwindow(b, parent);
    scene->requestNewSubwindow(gone, parent);
    // Removing an object must also drop its waiting request, or the idle event would make a view
    // for an object no longer in the scene. Removing a null pointer must leave the other two
    // requests alone.
    scene->getRootCollection()->RemoveObject(gone);
    scene->getRootCollection()->RemoveObject(nullptr);
    EXPECT_EQ(0, parent->getSubwindowCount()) << "nothing before the idle";
    InputInfo info(parent, 0, 0, 0);
    scene->HandleInput(EventCode::BeginIdle, &info);
    ASSERT_EQ(2, parent->getSubwindowCount()) << "none for the object that went";
    SubWindow* first = parent->getSubwindows().front();
    SubWindow* second = parent->getSubwindows().back();
    // Requests are served last in, first out: b, at 20, was asked for after a, at 10, so its view
    // is first in the list.
    EXPECT_EQ(at(first), Point(20, 0, 0)) << "the later request first";
    EXPECT_EQ(at(second), Point(10, 0, 0));
    a->getPosable()->setPosition(11, 12, 13, PoseMask::CurrentPosition);
    EXPECT_EQ(at(second), Point(11, 12, 13)) << "the view keeps to its object";
    // The first idle event used up the requests, so another one makes no further views.
    scene->HandleInput(EventCode::BeginIdle, &info);
    EXPECT_EQ(2, parent->getSubwindowCount());
}

} // namespace
