// What objects ask of the windows goes through ObjectViews: the windows
// install their answers, and without them an object sees no window's view
// and carries on.
#include "testsupport/SceneTestSupport.h"

#include "engine/event/InputInfo.h"
#include "engine/model/ObjectViews.h"
#include "engine/pose/PosableStateBase.h"
#include "engine/window/ViewManager.h"
#include "engine/window/Window3D.h"

#include <gtest/gtest.h>

namespace {

class ObjectViewAnswers : public SceneFixture {};

TEST_F(ObjectViewAnswers, AnObjectSeesTheWindowsViewOnlyThroughTheWindows)
{
    ObjectViews& windows = ObjectViews::installed();
    ObjectViews none;
    struct Case {
        ObjectViews* views;
        bool visible;
        int locked;
    } cases[] = {{&windows, false, 1}, {&none, true, 0}};
    for (const Case& c : cases) {
        ObjectViews::install(c.views);
        ScenePiece piece;
        // Shown only from scales the view is not at: a view that cannot be
        // asked leaves the object shown.
        view()->setScale(1, PoseMask::CurrentScale);
        piece.setScaleRange(100, 200);
        EXPECT_EQ(piece.isVisible(window), c.visible) << (c.views == &none ? "no windows" : "windows");

        InputInfo info(window, 0, 0, 0);
        EXPECT_EQ(piece.pickAction(32, &info, nullptr, 0), c.locked);
        EXPECT_EQ(window->getViewInfo()->getObjectLockedTo(), c.locked ? piece.getPosable() : nullptr);
        EXPECT_EQ(Object::getFrameOfReference(), c.locked ? &piece : nullptr);
        window->getViewInfo()->unlockFromObject();
        Object::setFrameOfReference(nullptr);
    }
    ObjectViews::install(&windows);
}

} // namespace
