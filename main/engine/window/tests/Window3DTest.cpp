/*
 * Real windows draw one shared scene, and the tests read back what the scene's pieces recorded of
 * the draw calls they received. Display() makes a low-resolution frame; the first Idle() after it
 * is skipped, and later ones refine the picture level by level. Refining needs a lock kept by the
 * scene, so windows that share the scene take turns. Priorities, the stereo switch, the dominant
 * eye, the background colour and the interactivity hint are static and outlive a test, so the
 * tests that change them set them again before they end.
 */
#include "testsupport/SceneTestSupport.h"

#include "engine/draw/PointerLocator.h"
#include "engine/event/InputInfo.h"
#include "engine/event/InputMediator.h"
#include "engine/model/ObjectCollection.h"
#include "engine/pose/PosableStateBase.h"
#include "engine/scene/Scene3D.h"
#include "engine/window/ViewManager.h"
#include "engine/window/Window3D.h"

#include "kyrx/testsupport/GLTest.h"

#include <GL/glx.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Windows without widgets drawing into the test's off-screen context. That
// context has no back buffer, so selecting one is refused by GL; the
// pictures land in the front buffer, which is all these tests need.
class TwoStageDrawing : public kyrx::test::GLTest {
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        scene = new Scene3D;
        piece = new ScenePiece;
        scene->getRootCollection()->AddObject(piece, 0);
    }
    void TearDown() override
    {
        // The tests delete their windows at the end of their bodies, so the scene goes after the
        // windows that point to it.
        delete scene;
        // Collects the error GL raised when a back buffer was selected, before the base class
        // finishes the test.
        takeError();
        // The selected buffers are state of the context, not of a window, so they are put back to
        // the front buffer here.
        glDrawBuffer(GL_FRONT);
        glReadBuffer(GL_FRONT);
        GLTest::TearDown();
    }
    // The caller owns the window and deletes it. The size of 256 by 256 is relied on where a test
    // reads the centre pixel at (128, 128).
    Window3D* makeWindow(const char* name)
    {
        auto* w = new Window3D(name);
        w->Reshape(0, 0, 256, 256);
        w->setScene3D(scene);
        return w;
    }
    Scene3D* scene = nullptr;
    ScenePiece* piece = nullptr;
};

// With a highest level of 2, Display() draws three pieces, the first Idle() only moves the state
// from 1 to -2, and the next three refine levels 0, 1 and 2. The lock is held after levels 0 and 1
// and given back with level 2.
TEST_F(TwoStageDrawing, LowResolutionFrameThenOneSkippedIdleThenRefinementLevelByLevel)
{
    for (short maximum : {short(0), short(2)}) {
        scene->setMaxTransparencyLevel(maximum);
        // One piece for each transparency level; collections draw a piece
        // in the pass of its own level.
        std::vector<ScenePiece*> pieces = {piece};
        // Pieces are appended in rising level, with the fixture's own at 0, so an index into the
        // vector is also the level the checks below speak of.
        for (short l = 1; l <= maximum; ++l) {
            auto* p = new ScenePiece;
            p->setTransparencyLevel(l);
            scene->getRootCollection()->AddObject(p, 0);
            pieces.push_back(p);
        }
        // The fixture's piece is used in both rounds; without clearing, its records from the first
        // round would make the counts of the second come out as 2.
        for (ScenePiece* p : pieces) {
            p->lowRes.clear();
            p->highRes.clear();
        }
        Window3D* w = makeWindow("twoStage");

        w->Display();
        for (short l = 0; l <= maximum; ++l)
            EXPECT_EQ(pieces[l]->lowRes.size(), 1u) << "level " << l << " drawn once, in its pass";
        EXPECT_EQ(w->getRefinementState(), 1);
        EXPECT_EQ(w->getTransparencyLevel(), 0);
        EXPECT_EQ(scene->getDrewLowRes(), 1);

        w->Idle(); // skipped
        EXPECT_EQ(w->getRefinementState(), -2);
        // The skipped cycle neither draws nor takes the lock.
        EXPECT_TRUE(piece->highRes.empty());
        EXPECT_EQ(scene->whoHasLockHighRes(), nullptr);

        for (short l = 0; l <= maximum; ++l) {
            w->Idle();
            ASSERT_EQ(pieces[l]->highRes.size(), 1u) << "level " << l;
            EXPECT_EQ(pieces[l]->highRes.back().first, 2) << "mono refines with eye index 2";
            // With a highest level of 0 this holds after the first refining cycle, with 2 only
            // after the third.
            EXPECT_EQ(w->isRefinementDone(), l == maximum);
            EXPECT_EQ(scene->whoHasLockHighRes(), l == maximum ? nullptr : w);
        }
        w->Idle(); // complete: nothing more
        for (ScenePiece* p : pieces)
            EXPECT_EQ(p->highRes.size(), 1u);
        delete w;
        // Starts at 1 because the fixture's piece stays for the next round. The others leave the
        // collection before they are deleted, or the next round would draw freed pieces.
        for (size_t i = 1; i < pieces.size(); ++i) {
            scene->getRootCollection()->RemoveObject(pieces[i]);
            delete pieces[i];
        }
    }
}

// The context a pass hands its objects answers as the window's view does
// while they draw, and names the window, its text, the OpenGL context and
// the pass.
TEST_F(TwoStageDrawing, APassHandsItsObjectsTheViewAsTheWindowSeesIt)
{
    // A piece that compares the context with its window's view from inside the draw calls, while
    // the pass is still running. It collects the names of differing answers instead of failing at
    // once, so the final comparison with an empty string prints what differed.
    struct Asking : ScenePiece {
        Window3D* window = nullptr;
        std::vector<DrawContext::Pass> passes;
        std::vector<bool> recorded;
        std::string mismatches;
        void DrawLowRes(float detail, const DrawContext& context) override
        {
            ScenePiece::DrawLowRes(detail, context);
            check(context);
        }
        int DrawHighRes(int pass, const DrawContext& context) override
        {
            check(context);
            return ScenePiece::DrawHighRes(pass, context);
        }
        void check(const DrawContext& c)
        {
            passes.push_back(c.pass());
            recorded.push_back(c.isRecording());
            ViewManager* view = window->getViewInfo();
            PosableStateBase* pose = window->getPoseInfo();
            const kyrx::Point<double> ref = view->getReferencePoint();
            // Offset differently on the three axes, so that swapped coordinates would show up in
            // the comparisons.
            const kyrx::Point<double> at(ref[0] + 30, ref[1] - 20, ref[2] + 5);
            kyrx::Point<double> shown, plotted;
            const bool onScreen = c.worldToWindow(at, shown);
            auto same = [this](const char* what, bool equal) {
                if (!equal) mismatches += std::string(what) + " ";
            };
            same("view", c.hasView());
            same("reference point", c.referencePoint() == ref);
            same("eye point", c.eyePoint() == view->getEyePoint());
            same("pixel size", c.pixelSizeAt(at) == view->getPixelSizeAt(at));
            // The order of the operands matters: plotWorldPoint() has to fill the second point
            // before the two are compared.
            same("window point", onScreen && view->plotWorldPoint(at, plotted) && shown == plotted);
            same("exaggeration", c.heightExaggeration() == view->getHeightExaggeration());
            same("scale", c.viewScale() == pose->getScale(PoseMask::CurrentScale));
            same("orientation", c.orientation() == pose->getOrientationAxis(PoseMask::CurrentOrientation));
            same("eye", c.eye() == view->getEye());
            // Starts from whether there is a volume; once one corner differs the flag stays false
            // and the remaining corners are no longer asked for.
            bool corners = c.hasVolume();
            for (int i = 0; i < 8; ++i) corners = corners && c.volumeCorner(i) == view->getCorner(i);
            same("volume", corners && c.underPlaneZ() == view->getZComponentOfUnderPlane() &&
                               c.abovePlaneZ() == view->getZComponentOfAbovePlane());
            same("window", c.window() == window && Window3D::drawnIn(c) == window);
            same("text", c.textPainter() != nullptr);
            same("OpenGL context", c.glContext() == glXGetCurrentContext());
            double x = 0, y = 0, wx = 0, wy = 0;
            const PointerLocator* pointer = c.pointerLocator();
            // Both calls must fill their coordinates before the comparison at the end. The plane
            // lies 40 below the reference point; its height is the first argument of one call and
            // the last of the other.
            same("pointer", pointer && pointer->pointOnPlane(ref[2] - 40, x, y) &&
                     window->getCursorPosOnPlane(wx, wy, ref[2] - 40) && x == wx && y == wy);
        }
    };
    scene->setMaxTransparencyLevel(0);
    auto* asking = new Asking;
    scene->getRootCollection()->AddObject(asking, 0);
    Window3D* w = makeWindow("asked");
    // Must be set before the first draw, since check() reads the view and the pose through this
    // pointer.
    asking->window = w;
    w->getPoseInfo()->setPosition(452000, 5712000, 10, PoseMask::CurrentPosition);
    w->getPoseInfo()->setOrientation(20, 30, 0x8c0000);
    w->getPoseInfo()->setScale(0.01, PoseMask::CurrentScale);
    w->getViewInfo()->setLocalHeightExaggeration(3);
    w->notePointer(40, 30);
    // Display() gives the low-resolution pass, the first Idle() is skipped and the second gives
    // the refinement pass. The recorded frame then adds another low-resolution pass, so three
    // entries are expected and only the last is marked as recording.
    w->Display();
    w->Idle();
    w->Idle();
    w->setRecordedFrame(true);
    w->Display();
    w->setRecordedFrame(false);
    using Pass = DrawContext::Pass;
    EXPECT_EQ(asking->passes, (std::vector<Pass>{Pass::LowResolution, Pass::Refinement, Pass::LowResolution}));
    EXPECT_EQ(asking->recorded, (std::vector<bool>{false, false, true}));
    EXPECT_EQ(asking->mismatches, "");
    delete w;
}

// A piece that needs three cycles keeps the window at the same level: after the skipped Idle(),
// two cycles leave refinement unfinished with the lock held, and the third completes it, leaving
// three records.
TEST_F(TwoStageDrawing, ObjectsMayTakeSeveralIdleCyclesPerLevel)
{
    scene->setMaxTransparencyLevel(0);
    piece->cyclesPerLevel = 3;
    Window3D* w = makeWindow("slowRefine");
    w->Display();
    w->Idle();
    for (int i = 0; i < 2; ++i) {
        w->Idle();
        EXPECT_FALSE(w->isRefinementDone());
        EXPECT_EQ(scene->whoHasLockHighRes(), w) << "the lock is kept while the level goes on";
    }
    w->Idle();
    EXPECT_TRUE(w->isRefinementDone());
    EXPECT_EQ(piece->highRes.size(), 3u);
    delete w;
}

TEST_F(TwoStageDrawing, OnlyOneWindowRefinesAtATime)
{
    scene->setMaxTransparencyLevel(0);
    piece->cyclesPerLevel = 1000; // never finishes
    Window3D* a = makeWindow("refinerA");
    Window3D* b = makeWindow("refinerB");
    a->Display();
    b->Display();
    // Both windows spend their skipped cycle here, so the next Idle() of either one may refine.
    a->Idle();
    b->Idle();
    a->Idle(); // a takes the lock
    EXPECT_EQ(scene->whoHasLockHighRes(), a);
    const size_t before = piece->highRes.size();
    b->Idle(); // b waits
    EXPECT_EQ(piece->highRes.size(), before);
    EXPECT_EQ(scene->whoHasLockHighRes(), a);

    // A change makes a redraw in low resolution, which hands the lock on.
    a->requestUpdate();
    a->Idle();
    EXPECT_EQ(scene->whoHasLockHighRes(), nullptr);
    // The skipped cycle of this window was spent earlier, so it takes the lock and refines at
    // once, adding a single record.
    b->Idle();
    EXPECT_EQ(scene->whoHasLockHighRes(), b);
    EXPECT_EQ(piece->highRes.size(), before + 1);

    // A destroyed window gives the lock back.
    delete b;
    EXPECT_EQ(scene->whoHasLockHighRes(), nullptr);
    delete a;
}

// A view that draws as another (debugWindow) or a scene drawn in another
// view's context (ky setGlobalWindowContext) is not left with that view
// once it is destroyed: the next drawing read the freed window.
TEST_F(TwoStageDrawing, AWindowThatOthersDrawAsIsForgottenWhenDestroyed)
{
    Window3D* a = makeWindow("drawsAsOther");
    Window3D* b = makeWindow("drawnAs");
    a->setDrawingWindow(b);
    scene->setGlobalWindowContext(b);
    // Both references must be dropped by the destruction itself: the other window falls back to
    // drawing as itself, and the scene to having no global context.
    delete b;
    EXPECT_EQ(a->getDrawingWindow(), a);
    EXPECT_EQ(scene->getGlobalWindowContext(), nullptr);
    // Draws once more, since drawing is what would follow a reference left behind.
    a->Display();
    delete a;
}

TEST_F(TwoStageDrawing, ChangeEventsMakeTheNextIdleRedraw)
{
    Window3D* w = makeWindow("changes");
    w->Display();
    w->Idle();
    // With level 0 as the only one, the single Idle() below is enough to complete refinement, so a
    // redraw seen later comes from the event and not from unfinished work.
    scene->setMaxTransparencyLevel(0);
    w->Idle();
    ASSERT_TRUE(w->isRefinementDone());
    // An event only marks the window as needing an update; the drawing happens at the next idle
    // input, which also clears the mark.
    for (unsigned code : {Scene3D::objectChangedEvent(), Window3D::windowChangedEvent(),
                          ViewManager::viewChangedEvent()}) {
        piece->lowRes.clear();
        InputInfo info(w, code, 0, 1);
        w->HandleInput(code, &info);
        EXPECT_TRUE(w->isUpdateRequested());
        // Code 0 is the idle input. The same object is delivered twice, and still only one
        // low-resolution frame may result.
        InputInfo idle(w, 0, 0, 1);
        w->HandleInput(0, &idle);
        w->HandleInput(0, &idle); // the same cycle reaching it twice
        EXPECT_EQ(piece->lowRes.size(), 1u);
        EXPECT_FALSE(w->isUpdateRequested());
    }
    // A moving view redraws at every idle.
    w->getPoseInfo()->setContinuousChange(1);
    piece->lowRes.clear();
    w->Idle();
    w->Idle();
    EXPECT_EQ(piece->lowRes.size(), 2u);
    w->getPoseInfo()->setContinuousChange(0);
    delete w;
}

// The detail value handed to a piece is above 0 in an ordinary frame with a hint of 0.75 and
// exactly 0, meaning full detail, in a recorded one. The hint itself must read 0.75 again
// afterwards.
TEST_F(TwoStageDrawing, CapturedFramesDrawAtFullDetailAndKeepTheHint)
{
    scene->setMaxTransparencyLevel(0);
    Window3D* w = makeWindow("capture");
    Scene3D::interactivityHint = 0.75;
    w->Display();
    EXPECT_GT(piece->details.back(), 0.0f);
    w->setRecordedFrame(true);
    w->Display();
    EXPECT_EQ(piece->details.back(), 0.0f);
    EXPECT_EQ(Scene3D::interactivityHint, 0.75);
    Scene3D::interactivityHint = 0.5;
    delete w;
}

TEST_F(TwoStageDrawing, PrioritiesRationLowResolutionFrames)
{
    scene->setMaxTransparencyLevel(0);
    const int savedUse = Window3D::usePriorities;
    Window3D* fast = makeWindow("fastWindow");
    Window3D* slow = makeWindow("slowWindow");
    // Taken once both windows exist, so that the drop by one further down can be put down to the
    // slow window alone.
    const int participants = Window3D::priorityParticipants;

    // Setting the current value changes nothing, not even the switch.
    Window3D::usePriorities = 0;
    slow->setCurrentPriority(1);
    EXPECT_EQ(Window3D::usePriorities, 0);

    fast->setCurrentPriority(2);
    EXPECT_EQ(Window3D::usePriorities, 1);
    int fastFrames = 0, slowFrames = 0;
    for (int i = 0; i < 30; ++i) {
        // A frame was drawn if the piece's record grew during Display(); the comparison adds 1 or
        // 0. With priorities 2 and 1 and no other participants the average is 1.5, which puts one
        // window above it and the other below.
        size_t n = piece->lowRes.size();
        fast->Display();
        fastFrames += piece->lowRes.size() > n;
        n = piece->lowRes.size();
        slow->Display();
        slowFrames += piece->lowRes.size() > n;
    }
    // A window above the average priority draws every frame it asks for,
    // one below it only some.
    EXPECT_EQ(fastFrames, 30);
    EXPECT_GT(slowFrames, 0);
    EXPECT_LT(slowFrames, 30);

    // Negative values are held at 0, and a window with priority 0 no longer counts among the
    // participants.
    slow->setCurrentPriority(-3);
    EXPECT_EQ(slow->getCurrentPriority(), 0);
    EXPECT_EQ(Window3D::priorityParticipants, participants - 1);
    size_t n = piece->lowRes.size();
    slow->Display();
    EXPECT_EQ(piece->lowRes.size(), n) << "a priority of 0 draws nothing";

    // Lifts the window from 0 to above the 2 of the other one; restoring then gives the default of
    // 1, not the 0 it had before.
    slow->setPriorityInteractive();
    EXPECT_GT(slow->getCurrentPriority(), 2);
    slow->restoreDefaultPriority();
    EXPECT_EQ(slow->getCurrentPriority(), 1);
    delete slow;
    delete fast;
    Window3D::usePriorities = savedUse;
}

TEST_F(TwoStageDrawing, StereoDrawsTheDominantEyeLast)
{
    // The test context has no stereo buffers: GL refuses the buffers, but
    // the order of the passes and the eyes the view is set up for show.
    scene->setMaxTransparencyLevel(0);
    const int savedStereo = ToglWindow::stereo_flag, savedEye = ToglWindow::dominantEye;
    ToglWindow::stereo_flag = 1;
    // For low resolution the piece records the draw buffer of an eye, for refinement the eye
    // index: 0 goes with the left buffer and 1 with the right. With dominant eye 0 the right eye
    // is drawn first, giving {1, 0}.
    struct Case {
        int dominant;
        std::vector<int> lowResEyes;
        std::vector<int> refinedEyes;
    };
    const Case cases[] = {
        {0, {GL_BACK_RIGHT, GL_BACK_LEFT}, {1, 0}},
        {1, {GL_BACK_LEFT, GL_BACK_RIGHT}, {0, 1}},
    };
    for (const Case& c : cases) {
        ToglWindow::dominantEye = c.dominant;
        // The piece outlives the window of a case, so its records are emptied before the next one.
        piece->eyes.clear();
        piece->highRes.clear();
        Window3D* w = makeWindow("stereo");
        w->Display();
        EXPECT_EQ(piece->eyes, c.lowResEyes) << "dominant eye " << c.dominant;
        // The first cycle is skipped; the second refines both eyes, so two records are expected
        // from it.
        w->Idle();
        w->Idle();
        std::vector<int> refined;
        for (const auto& h : piece->highRes)
            refined.push_back(h.first);
        EXPECT_EQ(refined, c.refinedEyes) << "dominant eye " << c.dominant;
        delete w;
    }
    ToglWindow::stereo_flag = savedStereo;
    ToglWindow::dominantEye = savedEye;
}

TEST_F(TwoStageDrawing, ClippingPlanesFollowTheViewCentreAndHeading)
{
    Window3D* w = makeWindow("clipping");
    w->getPoseInfo()->setPosition(10, 0, 0, 0x803f00);
    w->getPoseInfo()->setOrientation(0, 90, 0x8c0000);
    // x > 2 in the view's frame: 2 units right of its centre.
    const double plane[4] = {1, 0, 0, -2};
    w->setClippingPlane(1, plane);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    // OpenGL keeps a clipping plane in eye coordinates, transformed by the modelview matrix in
    // force when it is set. Starting from the identity lets the plane read back be compared in the
    // scene's axes.
    glLoadIdentity();
    w->PushTransform(GL_FRONT, 0, 1);
    EXPECT_FALSE(glIsEnabled(GL_CLIP_PLANE0));
    EXPECT_TRUE(glIsEnabled(GL_CLIP_PLANE1));
    double eye[4];
    glGetClipPlane(GL_CLIP_PLANE1, eye);
    // Must switch the plane off again, or whatever is drawn next in this context would be clipped
    // too.
    w->PopTransform();
    EXPECT_FALSE(glIsEnabled(GL_CLIP_PLANE1));
    glPopMatrix();
    // In the frame the plane is given in, y runs ahead of the view and x to
    // its right; looking along +x (heading 90), right is the scene's -y.
    const double expected[4] = {0, -1, 0, -2};
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(eye[i], expected[i], 1e-5) << i;
    // A null plane removes the setting, after which there is nothing left to enable.
    w->setClippingPlane(1, nullptr);
    EXPECT_EQ(w->EnableClippingPlanes(), 0);
    delete w;
}

TEST_F(TwoStageDrawing, TranslucentEarthSurfaceOnlyWithAlpha)
{
    scene->setMaxTransparencyLevel(0);
    Window3D* w = makeWindow("surface");
    w->getPoseInfo()->setOrientation(90, 0, 0x830000); // looking straight down
    const float savedBg[3] = {ToglWindow::bgColor[0], ToglWindow::bgColor[1], ToglWindow::bgColor[2]};
    // Over black the blended colour is the surface's share alone: 0.5 * 255 = 127.5, hence 128
    // with a tolerance of 2.
    ToglWindow::bgColor[0] = ToglWindow::bgColor[1] = ToglWindow::bgColor[2] = 0;
    // Reads the middle pixel of the 256 by 256 window from the front buffer, where the pictures
    // land, and leaves out alpha.
    auto centre = [] {
        unsigned char px[4];
        glReadBuffer(GL_FRONT);
        glReadPixels(128, 128, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
        return std::vector<int>{px[0], px[1], px[2]};
    };
    w->Display();
    EXPECT_EQ(centre(), (std::vector<int>{0, 0, 0})) << "alpha 0 draws no surface";
    w->setSurfaceColor(kyrx::Color(1, 0, 0, 0.5f));
    w->Display();
    std::vector<int> seen = centre();
    EXPECT_NEAR(seen[0], 128, 2) << "half the surface's red over black";
    EXPECT_EQ(seen[1], 0);
    ToglWindow::bgColor[0] = savedBg[0];
    ToglWindow::bgColor[1] = savedBg[1];
    ToglWindow::bgColor[2] = savedBg[2];
    delete w;
}

} // namespace
