/*
 * Checks how the view of one window is coupled to another window's view, to a scene object or to a
 * named pose. A test moves one pose and reads the other through at(), which shows whether the
 * coupling carried the change over, and compares the type bits of the coupling where they matter.
 * Couplings can be made through a window's ViewManager, by loading or picking an object, or with
 * the word lockTo. RelationshipManager counts them, so tests can tell a changed coupling from an
 * added one and see that couplings go when their windows do.
 */
#include "testsupport/PoseTestSupport.h"
#include "testsupport/SceneTestSupport.h"

#include "engine/command/PosableCommand.h"
#include "engine/command/kyCommandInterface.h"
#include "engine/event/InputInfo.h"
#include "engine/event/Neighborhood.h"
#include "engine/pose/ObjectPoseState.h"
#include "engine/pose/PosableStateLock.h"
#include "engine/pose/RelationshipQueryResult.h"
#include "engine/pose/WindowLock.h"
#include "engine/scene/Scene3D.h"
#include "engine/window/ToglWindow.h"
#include "engine/window/ViewManager.h"
#include "engine/window/Window3D.h"
#include "utilities/DottedAddress.h"

#include "kyrx/testsupport/GLTest.h"
#include "kyrx/XmlDoc.h"

#include <gtest/gtest.h>
#include <tcl.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Point = kyrx::Point<double>;

// Two windows without widgets, the second inside the first, and an
// interpreter for the windows' words.
class ViewCoupling : public kyrx::test::GLTest {
protected:
    // The interpreter and the address nodes are in place before the windows are made. The
    // sub-window takes the main window as its parent, so main has to exist first; both show the
    // same scene.
    void SetUp() override
    {
        GLTest::SetUp();
        interp = Tcl_CreateInterp();
        savedInterp = ToglWindow::interp;
        ToglWindow::interp = interp;
        kyCommandInterface::interp = interp;
        getRootAddress()->addChild(PosableStateBase::posableNeighborhood());
        getRootAddress()->addChild(couplingNeighborhood());
        scene = new Scene3D;
        main = new Window3D("couplingMain");
        main->setScene3D(scene);
        sub = new Window3D("couplingSub", main);
        sub->setScene3D(scene);
    }
    void TearDown() override
    {
        // Goes in the reverse order of SetUp: the windows before their scene, and the interpreter
        // after both. A test that deletes a window itself sets the pointer to null, which makes
        // the delete here do nothing.
        delete sub;
        delete main;
        delete scene;
        ToglWindow::interp = savedInterp;
        kyCommandInterface::interp = nullptr;
        Tcl_DeleteInterp(interp);
        GLTest::TearDown();
    }
    // Runs a window word with .w in front, the count including it. The result is cleared first, so
    // that result() afterwards shows what this call left and not an older message.
    int say(Window3D* window, std::vector<const char*> words)
    {
        words.insert(words.begin(), ".w");
        Tcl_ResetResult(interp);
        return window->SubCommand(static_cast<int>(words.size()), words.data());
    }
    std::string result() { return Tcl_GetStringResult(interp); }
    static Point at(Window3D* w) { return w->getPoseInfo()->getPosition(PoseMask::CurrentPosition); }
    static void moveTo(Window3D* w, double x, double y, double z)
    {
        w->getPoseInfo()->setPosition(x, y, z, PoseMask::CurrentPosition);
    }

    ContextScope context{true};
    Tcl_Interp* interp = nullptr;
    Tcl_Interp* savedInterp = nullptr;
    Scene3D* scene = nullptr;
    Window3D* main = nullptr;
    Window3D* sub = nullptr;
};

TEST_F(ViewCoupling, ASubWindowFollowsItsParentAsItsLockSays)
{
    ViewManager* view = sub->getViewInfo();
    ASSERT_NE(view->getLockToParent(), nullptr);
    EXPECT_EQ(main->getViewInfo()->getLockToParent(), nullptr);
    // The type a new sub-window's lock starts with and reset() returns to. It has none of the
    // 0x1500 bits that lock() adds below, so movements do not pass yet.
    EXPECT_EQ(view->getLockType(), 0x3000000);
    moveTo(main, 5, 6, 7);
    EXPECT_EQ(at(sub), Point(0, 0, 0)); // no components coupled yet

    view->lock(0x1500); // locking absolute translation both ways
    EXPECT_EQ(at(sub), Point(5, 6, 7));
    moveTo(main, 1, 2, 3);
    EXPECT_EQ(at(sub), Point(1, 2, 3));
    moveTo(sub, 4, 4, 4);
    EXPECT_EQ(at(main), Point(4, 4, 4));
    // Unlocking leaves the sub-window where it was last carried, at (4, 4, 4), while the parent
    // moves on.
    view->unlock(0x1500);
    moveTo(main, 9, 9, 9);
    EXPECT_EQ(at(sub), Point(4, 4, 4));

    // Forced application: the parent to this view, or this view to its parent.
    view->setView(0x2001500);
    EXPECT_EQ(at(main), Point(4, 4, 4));
    moveTo(main, 8, 0, 0);
    view->setView(0x1500);
    EXPECT_EQ(at(sub), Point(8, 0, 0));

    view->reset();
    EXPECT_EQ(view->getLockType(), 0x3000000);
}

TEST_F(ViewCoupling, TheViewFollowsAnObjectUntilUnlocked)
{
    ScenePiece::registerType();
    ScenePiece piece;
    ViewManager* view = main->getViewInfo();
    moveTo(main, 0, -10, 5);
    // With -1 the type of the coupling is chosen from the object's pose. The view keeps its
    // distance instead of jumping to the object: when the object goes to x = 3, the view goes from
    // (0, -10, 5) to (3, -10, 5).
    view->lockTo(&piece, -1);
    EXPECT_EQ(view->getObjectLockedTo(), piece.getPosable());
    // A pose without orientation: relative translation and scale only.
    EXPECT_EQ(view->getLockToObject()->getRelationshipType(nullptr), 0x2002A2A);
    piece.getPosable()->setPosition(3, 0, 0, PoseMask::CurrentPosition);
    EXPECT_EQ(at(main), Point(3, -10, 5));
    view->unlockFromObject();
    EXPECT_EQ(view->getObjectLockedTo(), nullptr);
    piece.getPosable()->setPosition(4, 0, 0, PoseMask::CurrentPosition);
    EXPECT_EQ(at(main), Point(3, -10, 5));

    // With an orientation the coupling is localized and dynamic: the view
    // turns about the object with it, staying behind it and to its right.
    RecordingUser user;
    ObjectPoseState turning(&user, "", OrientationInfo::YawPitchRoll);
    user.setPosable(&turning);
    view->lockTo(&user, -1);
    // The same type as for the object without orientation, with 0x28000000 added.
    EXPECT_EQ(view->getLockToObject()->getRelationshipType(nullptr), 0x2A002A2A);
    // A quarter turn about the vertical axis takes the view from (3, -10, 5) to (-10, -3, 5): x
    // becomes the old y, y the negated old x, and the height stays.
    turning.setOrientation(0, 90, 0x8c0000);
    const Point p = at(main);
    EXPECT_NEAR(p[0], -10, 1e-4);
    EXPECT_NEAR(p[1], -3, 1e-4);
    EXPECT_NEAR(p[2], 5, 1e-4);
    view->unlockFromObject();
    // The pose is declared after its user and so destroyed before it; the user must let go of it
    // first.
    user.setPosable(nullptr);
}

TEST_F(ViewCoupling, ScenesAndPicksLockTheViewToAnObject)
{
    ScenePiece::registerType();
    ToglWindow* savedMain = mainWindow;
    // Loading an object with lockview locks the view of the global main window, so the fixture's
    // window takes that place for the load and the former one is put back.
    mainWindow = main;
    ScenePiece piece;
    kyrx::xml::Doc doc;
    doc.Parse("<Object lockview='true'/>");
    piece.LoadXML(doc.GetFirstNode(), boost::filesystem::path(), kyrx::netcdf::File());
    EXPECT_EQ(main->getViewInfo()->getObjectLockedTo(), piece.getPosable());
    mainWindow = savedMain;

    // A lock-view pick (action 32) in the sub-window locks that window's view.
    ScenePiece other;
    // The window in the event decides whose view is locked, here the sub-window's.
    InputInfo info(sub, 0, 0, 0);
    EXPECT_EQ(other.pickAction(32, &info, nullptr, 0), 1);
    EXPECT_EQ(sub->getViewInfo()->getObjectLockedTo(), other.getPosable());
    EXPECT_EQ(Object::getFrameOfReference(), &other);
    // The pick also made the object the frame of reference, which is static and would outlive this
    // local object.
    Object::setFrameOfReference(nullptr);
}

TEST_F(ViewCoupling, TheLockToWordCouplesTheViewToANamedPose)
{
    RecordingUser user;
    ObjectPoseState beacon(&user, "lockBeacon", OrientationInfo::YawPitchRoll);
    user.setPosable(&beacon);
    // lockTo finds a pose by its address, so the beacon has to be filed under the posable node
    // before its short name can be used.
    PosableStateBase::posableNeighborhood()->addChild(beacon.getAddress());
    beacon.setPosition(10, 20, 30, PoseMask::CurrentPosition);

    EXPECT_EQ(say(main, {"lockTo", "nosuch", "T"}), TCL_ERROR);
    EXPECT_EQ(result(), "Invalid address: nosuch");
    EXPECT_EQ(say(main, {"lockTo", "lockBeacon", "Tx"}), TCL_ERROR);
    EXPECT_EQ(result(), PosableCommand::couplingTypeText);
    const int before = RelationshipManager::instance()->getRelationshipCount();
    ASSERT_EQ(say(main, {"lockTo", "lockBeacon", "T"}), TCL_OK) << result();
    EXPECT_EQ(RelationshipManager::instance()->getRelationshipCount(), before + 1);
    // Coupling type T puts the view at the beacon's position at once, unlike lockTo() with -1,
    // which keeps the distance.
    EXPECT_EQ(at(main), Point(10, 20, 30));
    beacon.setPosition(11, 20, 30, PoseMask::CurrentPosition);
    EXPECT_EQ(at(main), Point(11, 20, 30));
    // Locking again changes the coupling there is.
    ASSERT_EQ(say(main, {"lockTo", "lockBeacon", "H"}), TCL_OK);
    EXPECT_EQ(RelationshipManager::instance()->getRelationshipCount(), before + 1);
    std::unique_ptr<RelationshipQueryResult> locks(
        RelationshipManager::instance()->getLocksBetween(&beacon, main->getPoseInfo()));
    ASSERT_EQ(locks->numResults(), 1);
    PosableStateLock* lock = dynamic_cast<PosableStateLock*>(locks->first());
    EXPECT_EQ(lock->getRelationshipType(nullptr), 0x2041500);
    EXPECT_EQ(lock->getAddress()->getParent(), couplingNeighborhood());
    user.setPosable(nullptr);
}

TEST_F(ViewCoupling, WindowsGoingFirstLeaveNothingBehind)
{
    // The coupling made by lockTo goes with the window whose view it holds.
    ObjectPoseState beacon(nullptr, "goneBeacon", OrientationInfo::YawPitchRoll);
    PosableStateBase::posableNeighborhood()->addChild(beacon.getAddress());
    const int before = RelationshipManager::instance()->getRelationshipCount();
    ASSERT_EQ(say(sub, {"lockTo", "goneBeacon", "T"}), TCL_OK) << result();
    // Gives the coupling to the parent some components as well, so that it is in use when the
    // parent goes.
    sub->getViewInfo()->lock(0x2a00);

    // The parent goes before its sub-window: the sub-window's view keeps a
    // coupling with no parent view in it.
    delete main;
    main = nullptr;
    EXPECT_EQ(sub->getViewInfo()->getLockToParent()->getPoseOfTarget(0), nullptr);
    // Moving the view while its parent's pose is gone must do no harm, and the coupling to the
    // beacon has to go on working beside it.
    moveTo(sub, 1, 1, 1);
    beacon.setPosition(2, 2, 2, PoseMask::CurrentPosition);
    EXPECT_EQ(at(sub), Point(2, 2, 2));
    delete sub;
    sub = nullptr;
    // With the sub-window gone, nothing may be left that carries this movement to its deleted
    // pose.
    beacon.setPosition(3, 3, 3, PoseMask::CurrentPosition);
    // before was taken with both windows alive. Their going removes the coupling made by lockTo
    // and three that were already counted: from 5, say, to 6 and then to 2.
    EXPECT_EQ(RelationshipManager::instance()->getRelationshipCount(), before - 3);
    EXPECT_EQ(RelationshipManager::instance()->getConcerning(&beacon)->numResults(), 0);
}

} // namespace
