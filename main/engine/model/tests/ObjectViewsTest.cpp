// What objects ask of the windows goes through ObjectViews: the windows
// install their answers, and without them an object carries on. The view an
// object is seen from comes with the drawing context.
#include "testsupport/SceneTestSupport.h"

#include "engine/event/InputInfo.h"
#include "engine/model/ObjectCollection.h"
#include "engine/model/ObjectPresentation.h"
#include "engine/model/ObjectViews.h"
#include "engine/pose/PosableStateBase.h"
#include "engine/window/ViewManager.h"
#include "engine/window/Window3D.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

class ObjectViewAnswers : public SceneFixture {};

TEST_F(ObjectViewAnswers, AnObjectSeesTheWindowsViewOnlyThroughTheWindows)
{
    // Keeps the answers that are installed when the test starts; they serve as the case with
    // windows and are put back at the end.
    ObjectViews& windows = ObjectViews::installed();
    // Has nothing installed over the base class, so it gives the answers an object gets when there
    // are no windows.
    ObjectViews none;
    struct Case {
        ObjectViews* views;
        int locked;
    } cases[] = {{&windows, 1}, {&none, 0}};
    for (const Case& c : cases) {
        // Installed before the piece is made, so the piece spends its whole life under the answers
        // being tested.
        ObjectViews::install(c.views);
        ScenePiece piece;
        // Shown only from scales the view is not at: the context's view
        // hides it whatever the windows answer; without a view it is shown.
        DrawContext::View atScaleOne;
        atScaleOne.eyePoint = kyrx::Point<double>(0, 0, 100);
        DrawContext seen;
        seen.setView(atScaleOne);
        seen.setWindow(window);
        piece.presentation().setScaleRange(100, 200);
        const char* installed = c.views == &none ? "no windows" : "windows";
        EXPECT_FALSE(piece.isVisible(seen)) << installed;
        // A default context has no view, so there is no scale to hold against the range and the
        // piece counts as shown.
        EXPECT_TRUE(piece.isVisible(DrawContext())) << installed;

        InputInfo info(window, 0, 0, 0);
        // The same action returns 1 and locks the view when the windows answer, and returns 0 and
        // changes nothing when they do not.
        EXPECT_EQ(piece.pickAction(32, &info, nullptr, 0), c.locked);
        EXPECT_EQ(window->getViewInfo()->getObjectLockedTo(), c.locked ? piece.getPosable() : nullptr);
        EXPECT_EQ(Object::getFrameOfReference(), c.locked ? &piece : nullptr);
        // The view and the frame of reference both still point at the piece, which dies at the end
        // of this round, so both are released first.
        window->getViewInfo()->unlockFromObject();
        Object::setFrameOfReference(nullptr);
    }
    // Must come before the local set of answers goes out of scope, or later callers would reach a
    // destroyed object.
    ObjectViews::install(&windows);
}

// While a collection draws its children its visibility is found once: what
// is asked of anything under it, in any window, answers as the walk up
// through every parent does.
TEST_F(ObjectViewAnswers, AnObjectUnderADrawnCollectionAnswersAsTheWalkDoes)
{
    std::unique_ptr<Window3D> other(new Window3D("sceneTestOther"));
    // Fixes the main view at scale 1, so that the range 100 to 200 used below lies outside it.
    view()->setScale(1, PoseMask::CurrentScale);
    // Three levels, group over inner over piece. The collections take over the children made with
    // new, so destroying the group clears the whole tree.
    struct Tree {
        ObjectCollection group{1, 0};
        ObjectCollection* inner = new ObjectCollection(1, 0);
        ScenePiece* piece = new ScenePiece;
        Tree()
        {
            group.AddObject(inner, 0);
            inner->AddObject(piece, 0);
        }
    };
    Window3D* main = window;
    Window3D* second = other.get();
    const DrawContext inMain = main->drawContext(DrawContext::Pass::LowResolution);
    // The main window, the second window and no window, in that order; the failure message below
    // relies on these three positions.
    const DrawContext contexts[] = {inMain, second->drawContext(DrawContext::Pass::LowResolution), DrawContext()};
    const struct Case {
        const char* name;
        std::function<void(Tree&)> make;
    } cases[] = {
        {"all shown", [](Tree&) {}},
        {"group hidden", [](Tree& t) { t.group.SetInvisible(-1); }},
        {"inner hidden", [](Tree& t) { t.inner->SetInvisible(-1); }},
        {"piece hidden", [](Tree& t) { t.piece->SetInvisible(-1); }},
        {"inner drawn in the other window", [&](Tree& t) { t.inner->setRenderWindow(second); }},
        {"group drawn in the main window", [&](Tree& t) { t.group.setRenderWindow(main); }},
        {"piece drawn in the other window", [&](Tree& t) { t.piece->setRenderWindow(second); }},
        {"inner outside its scales", [](Tree& t) { t.inner->presentation().setScaleRange(100, 200); }},
        {"piece outside its scales", [](Tree& t) { t.piece->presentation().setScaleRange(100, 200); }},
    };
    for (const Case& c : cases) {
        Tree t;
        c.make(t);
        const Object* asked[] = {t.piece, t.inner, &t.group};
        // The reference answers, 3 objects by 3 contexts, gathered before any ShownCollection
        // exists, so they come from the plain walk up through the parents.
        std::vector<bool> walked;
        for (const Object* o : asked)
            for (const DrawContext& w : contexts) walked.push_back(o->isVisible(w));
        // Asks the nine questions again in the same order. The index gives both parts of the
        // message: k = 5 is object 1 (inner) in window 2 (no window).
        auto same = [&](const std::string& where) {
            std::size_t k = 0;
            for (const Object* o : asked)
                for (const DrawContext& w : contexts) {
                    EXPECT_EQ(walked[k], o->isVisible(w))
                        << c.name << ", " << where << ": object " << k / 3 << " in window " << k % 3;
                    ++k;
                }
        };
        for (const DrawContext& w : contexts) {
            // The visibility found here holds while this local lives, so the braces around it mark
            // the extent of the drawing.
            ObjectPresentation::ShownCollection shown(*t.inner, w);
            EXPECT_EQ(t.inner->isVisible(w), shown.visible()) << c.name;
            same("inner drawn");
            {
                // Opened in the reverse of the tree's order, and closed first: the inner
                // collection's answers must still be right with the group's laid over them.
                ObjectPresentation::ShownCollection outer(t.group, w);
                same("group drawn inside the inner's drawing");
            }
        }
        {
            // The order of a real drawing, parent before child, both in the main window while the
            // questions cover all three contexts.
            ObjectPresentation::ShownCollection outer(t.group, inMain);
            ObjectPresentation::ShownCollection inner(*t.inner, inMain);
            same("group and inner drawn");
        }
        // With the guards gone, a remembered visibility that outlived its drawing would show up
        // here.
        same("after the drawing");
    }
}

} // namespace
