/*
 * Tests the scene object from the outside: loading and adding objects, the view and projection
 * taken from the first of them, idle cycles, textures, the high-resolution lock, the links to Tcl
 * variables and a scene without windows. The fixture supplies the scene, a window, a Tcl
 * interpreter and a folder for small .piece files, whose numbers say what the loaded object asks
 * of the scene. Much of the state is static or process-wide, such as the global mediator, the
 * texture list and the edited-object count, so tests that change it put it back before they end.
 */
#include "testsupport/SceneTestSupport.h"

#include "engine/event/EventType.h"
#include "engine/event/InputInfo.h"
#include "engine/event/InputMediator.h"
#include "engine/event/Neighborhood.h"
#include "engine/model/ObjectCollection.h"
#include "engine/pose/PosableStateBase.h"
#include "engine/scene/Scene3D.h"
#include "engine/scene/SceneTextures.h"
#include "engine/scene/SceneWindows.h"
#include "engine/texture/Clut.h"
#include "engine/window/TimeControl.h"
#include "engine/window/ViewManager.h"
#include "engine/window/Window3D.h"
#include "utilities/DottedAddress.h"
#include "utilities/ProgramInterp.h"
#include "utilities/Report.h"

#include <gtest/gtest.h>
#include <tcl.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// Counts the named events that reach the global mediator.
class GlobalEvents : public Interactor {
public:
    // Listens from construction to destruction, so a test counts events just by keeping one of
    // these in scope. The destructor has to take it off the mediator again, or the mediator would
    // keep a pointer to a dead local.
    GlobalEvents() : Interactor(0) { globalInputMediator->PushInteractor(this, -1); }
    ~GlobalEvents() override { globalInputMediator->RemoveInteractor(this, -1); }
    int HandleInput(unsigned code, InputInfo*) override
    {
        // The map starts a missing code at 0, so a test can also read the count of an event that
        // never came.
        ++counts[code];
        return 0;
    }
    std::map<unsigned, int> counts;
};

class SceneTest : public SceneFixture {};

TEST_F(SceneTest, RootCollectionHangsUnderPosableAsObject)
{
    ObjectCollection* root = scene->getRootCollection();
    ASSERT_TRUE(root->getAddress());
    // The root's address is the shared ObjectNeighborhood itself, not an equal copy, and hangs
    // directly under the posable neighborhood.
    EXPECT_EQ(root->getAddress()->getParent(), PosableStateBase::posableNeighborhood());
    EXPECT_EQ(root->getAddress(), ObjectNeighborhood);
    EXPECT_EQ(root->GetLabel(), "Object");
    EXPECT_EQ(Scene3D::mainScene, scene);
}

TEST_F(SceneTest, LoadingChoosesTheTypeByExtensionAndReportsFailures)
{
    struct Case {
        const char* name;
        const char* content;
        bool loads;
        const char* message;
    };
    // One row loads and the others fail in different ways: no ending at all, an ending that no
    // type reads, and a known ending whose content cannot be read.
    const Case cases[] = {
        {"plain.piece", "2", true, ""},
        {"noextension", "2", false,
         "No object loaded! \"noextension\" has no file ending to choose an object type by (ky getObjectExtensions lists the endings read)\n"},
        {"unknown.nothing", "2", false, "No object loaded! \"@\": no object type reads \".nothing\" files (ky getObjectExtensions lists the endings read)\n"},
        {"broken.piece", "fail", false, "Problem loading @\n"},
    };
    for (const Case& c : cases) {
        boost::filesystem::path p = dir.write(c.name, c.content);
        Object* o = load(p);
        EXPECT_EQ(o != nullptr, c.loads) << c.name;
        // The name of a file loaded is told; a failure is one line that
        // names it (@ stands for its path).
        std::string message = c.message;
        if (message.find('@') != std::string::npos)
            message.replace(message.find('@'), 1, p.native());
        // The whole error text is compared, so an extra line fails the row as much as a wrong one.
        EXPECT_EQ(errors, c.loads ? p.native() + "\n" : message) << c.name;
        // The object was never added to the scene, so the test still owns it; after a failed load
        // this deletes a null pointer, which does nothing.
        delete o;
    }
    // A loaded object is not yet part of the scene.
    EXPECT_EQ(scene->ResetIterator(), 1);
}

// The name of each file loaded goes to the error stream as what it is, the
// file being loaded: not as a warning.
TEST_F(SceneTest, TheNameOfAFileBeingLoadedIsNoWarning)
{
    const boost::filesystem::path p = dir.write("plain.piece", "2");
    std::vector<std::pair<Severity, std::string>> said;
    // The sink keeps a reference to the local list, so the previous sink must be back in place
    // before the test returns.
    const ReportSink previous =
        setReportSink([&said](Severity severity, const std::string& text) { said.emplace_back(severity, text); });
    delete scene->LoadObject(p, interp, nullptr, false, nullptr);
    setReportSink(previous);
    ASSERT_FALSE(said.empty());
    // The name has to be the first thing reported. The checks below rule out severities one by one
    // instead of demanding a certain one.
    EXPECT_EQ(said[0].second, p.native());
    EXPECT_NE(said[0].first, Severity::Warning);
    EXPECT_NE(said[0].first, Severity::Notice) << "standard output is not the stream of loaded files";
    EXPECT_NE(said[0].first, Severity::Debug);
}

TEST_F(SceneTest, AddingAnnouncesTheObjectAndFiresAddObject)
{
    GlobalEvents events;
    Object* o = load(dir.write("first.piece", "0"));
    ASSERT_TRUE(o);
    EXPECT_EQ(scene->AddObject(o, interp), 0);
    EXPECT_EQ(events.counts[Scene3D::addObjectEvent()], 1);
    // The root announces its children only as the process's first object
    // (identifier 0); the program's own start-up test sees the addobj call.
    EXPECT_EQ(o->getParent(), scene->getRootCollection());
    EXPECT_EQ(scene->GetObjectPtr(o->GetId()), o);
    // A null object is turned down with -1 and announces nothing, so the event count stays at 1.
    EXPECT_EQ(scene->AddObject(nullptr, interp), -1);
    EXPECT_EQ(events.counts[Scene3D::addObjectEvent()], 1);
}

TEST_F(SceneTest, FirstObjectSetsAnUntouchedView)
{
    struct Case {
        const char* what;
        const char* firstFile;
        std::function<void(PosableStateBase*)> before;
        double scale;
        kyrx::Point<double> position;
        double pitch;
    };
    // The first number of a file is the preferred scale and the next three, when given, are the
    // offset. The pitch of 20 is not in the file. The before step touches the view ahead of the
    // first object, which should then leave it alone.
    const Case cases[] = {
        {"untouched view takes scale, offset and pitch", "0.5 10 20 -3", [](PosableStateBase*) {}, 0.5,
         kyrx::Point<double>(10, 20, -3), 20},
        {"no offset: scale and pitch only", "0.5", [](PosableStateBase*) {}, 0.5, kyrx::Point<double>(0, 0, 0),
         20},
        {"preferred scale 0 leaves the view", "0 10 20 -3", [](PosableStateBase*) {}, 1,
         kyrx::Point<double>(0, 0, 0), 0},
        {"a scaled view is left alone", "0.5 10 20 -3",
         [](PosableStateBase* v) { v->setScale(2, 0x80003f); }, 2, kyrx::Point<double>(0, 0, 0), 0},
        {"a moved view is left alone", "0.5 10 20 -3",
         [](PosableStateBase* v) { v->setPosition(1, 0, 0, 0x803f00); }, 1, kyrx::Point<double>(1, 0, 0), 0},
    };
    for (const Case& c : cases) {
        // Only the first object of a scene may set the view, so each row needs a new scene.
        TearDown();
        SetUp();
        // A heading of 45 is set in every row. It must survive the framing, and it must not make
        // the view count as touched: the first row still takes its scale and position.
        view()->setOrientation(0, 45, 0x8c0000);
        c.before(view());
        scene->AddObject(load(dir.write("a.piece", c.firstFile)), interp);
        EXPECT_DOUBLE_EQ(view()->getScale(0x80003f), c.scale) << c.what;
        EXPECT_EQ(view()->getPosition(0x803f00), c.position) << c.what;
        EXPECT_DOUBLE_EQ(view()->getOrientationAxis(0xbf0000)[0], c.pitch) << c.what;
        // The rule names the pitch only: the heading stays.
        EXPECT_DOUBLE_EQ(view()->getOrientationAxis(0xbf0000)[1], 45) << c.what;
        // In this table a pitch of 20 marks the rows where the object did set the view; in the
        // others nothing is asked of the home position.
        if (c.pitch == 20) {
            // The framed view is also home, where the h key returns.
            EXPECT_DOUBLE_EQ(view()->getScale(0x40003f), c.scale) << c.what;
            EXPECT_EQ(view()->getPosition(0x403f00), c.position) << c.what;
            EXPECT_DOUBLE_EQ(view()->getOrientationAxis(0x7f0000)[0], 20) << c.what;
            EXPECT_DOUBLE_EQ(view()->getOrientationAxis(0x7f0000)[1], 45) << c.what;
        }
    }
    // The second object does not move the view.
    scene->AddObject(load(dir.write("b.piece", "0.01 99 99 99")), interp);
    // The expected position is the one left by the last row of the table, the moved view at (1, 0,
    // 0). A row added after it would change what has to stand here.
    EXPECT_EQ(view()->getPosition(0x803f00), kyrx::Point<double>(1, 0, 0));
}

TEST_F(SceneTest, FirstSpatialReferenceIsAdoptedAndForcedOnlyByRequest)
{
    // The scale of 0 keeps the view out of this test; the last field is the object's spatial
    // reference.
    scene->AddObject(load(dir.write("a.piece", "0 0 0 0 EPSG:32620")), interp);
    kyrx::ogr::SpatialReference zone20;
    zone20.init();
    zone20.SetUTM(20, true);
    ASSERT_TRUE(scene->getSpatialReference());
    EXPECT_TRUE(scene->getSpatialReference().IsSame(zone20));
    const char* shown = Tcl_GetVar(interp, "currentProjection", TCL_GLOBAL_ONLY);
    ASSERT_TRUE(shown);
    // The Tcl variable must show the same text as the scene itself returns, so the two cannot
    // drift apart when a reference is adopted.
    EXPECT_EQ(shown, scene->getProjectionText());
    EXPECT_NE(scene->getProjectionText().find("+zone=20"), std::string::npos);

    scene->AddObject(load(dir.write("b.piece", "0 0 0 0 EPSG:32619")), interp);
    // The second object brings zone 19, but a scene that has a reference keeps it.
    EXPECT_TRUE(scene->getSpatialReference().IsSame(zone20));

    kyrx::ogr::SpatialReference zone19;
    zone19.init();
    zone19.SetUTM(19, true);
    // Without force, the result tells whether the scene's reference is the one asked for: false
    // for zone 19 while zone 20 is set, true for zone 20. With force, zone 19 replaces it.
    EXPECT_FALSE(scene->setSpatialReference(zone19, false));
    EXPECT_TRUE(scene->setSpatialReference(zone20, false)); // the same one
    EXPECT_TRUE(scene->setSpatialReference(zone19, true));
    EXPECT_TRUE(scene->getSpatialReference().IsSame(zone19));
}

TEST_F(SceneTest, NestedCollectionPaths)
{
    // Neither collection exists yet, so the call creates a under the root and b under a, and
    // returns the innermost.
    ObjectCollection* b = scene->ensureObjectCollectionPath("a.b");
    ASSERT_TRUE(b);
    EXPECT_EQ(b->GetLabel(), "b");
    ASSERT_TRUE(b->getParent());
    EXPECT_EQ(b->getParent()->GetLabel(), "a");
    EXPECT_EQ(b->getParent()->getParent(), scene->getRootCollection());
    // Existing collections on the way are reused.
    EXPECT_EQ(scene->ensureObjectCollectionPath("a.b"), b);
    ObjectCollection* c = scene->ensureObjectCollectionPath("a.c");
    ASSERT_TRUE(c);
    // Parents are compared by pointer: a second collection that was also labelled a would pass a
    // check by label.
    EXPECT_EQ(c->getParent(), b->getParent());
}

TEST_F(SceneTest, CountersNeverGoBelowZero)
{
    // The count is static and shared with the other tests of the process, so it is saved here and
    // written back below.
    const int edited = Scene3D::numEditedObjects;
    Scene3D::numEditedObjects = 0;
    // An end without a beginning leaves the count at 0. Were it to drop to -1, the next beginning
    // would only bring it back to 0 and the edit would go unseen.
    Scene3D::objectEdited(false);
    EXPECT_EQ(Scene3D::numEditedObjects, 0);
    Scene3D::objectEdited(true);
    EXPECT_EQ(Scene3D::numEditedObjects, 1);
    Scene3D::numEditedObjects = edited;

    // The same rule for continuous changes: after this unmatched end, one beginning must be enough
    // to turn the state on.
    scene->setContinuousChange(false);
    EXPECT_FALSE(scene->isInContinuousChange());
    scene->setContinuousChange(true);
    EXPECT_TRUE(scene->isInContinuousChange());
    scene->setContinuousChange(false);
    scene->setContinuousChange(false);
    EXPECT_FALSE(scene->isInContinuousChange());

    // A refused level gives 1 and leaves the old level, which happens to be 1 as well; an accepted
    // one gives 0. The result is a status, not the level.
    EXPECT_EQ(scene->setMaxTransparencyLevel(-1), 1);
    EXPECT_EQ(scene->getMaxTransparencyLevel(), 1);
    EXPECT_EQ(scene->setMaxTransparencyLevel(3), 0);
    EXPECT_EQ(scene->getMaxTransparencyLevel(), 3);

    // Time-buffer settings: a negative argument only reads.
    EXPECT_EQ(scene->timeBufferFactor(2), 2);
    EXPECT_EQ(scene->timeBufferAmount(5), 5);
    // The factor was 2 a moment ago, but once an amount of 5 has been set it reads 0.
    EXPECT_EQ(scene->timeBufferFactor(-1), 0);
    EXPECT_FALSE(scene->timeBufferFront(0));
    EXPECT_FALSE(scene->timeBufferFront(-1));
}

TEST_F(SceneTest, ResetReturnsOnlyAnEmptySceneToItsStart)
{
    GlobalEvents events;
    scene->AddObject(load(dir.write("a.piece", "0.5 1 2 3")), interp);
    // With an object in the scene nothing at all is reset: the scale of 0.5 taken from the object
    // stays and no event goes out.
    EXPECT_FALSE(scene->Reset());
    EXPECT_DOUBLE_EQ(view()->getScale(0x80003f), 0.5);
    EXPECT_EQ(events.counts[Scene3D::sceneResetEvent()], 0);

    TearDown();
    SetUp();
    // A second counter starts at zero for the new scene, so the one reset expected below is not
    // mixed with earlier events.
    GlobalEvents fresh;
    view()->setScale(3, 0x80003f);
    view()->setPosition(4, 5, 6, 0x803f00);
    view()->setOrientation(10, 20, 0x8f0000);
    EXPECT_TRUE(scene->Reset());
    EXPECT_DOUBLE_EQ(view()->getScale(0x80003f), 1);
    EXPECT_EQ(view()->getPosition(0x803f00), kyrx::Point<double>(0, 0, 0));
    EXPECT_EQ(view()->getOrientationAxis(0xbf0000), kyrx::Point<double>(0, 0, 0));
    // The home view is reset too, not only the current one.
    EXPECT_DOUBLE_EQ(view()->getScale(0x40003f), 1);
    EXPECT_EQ(fresh.counts[Scene3D::sceneResetEvent()], 1);
}

TEST_F(SceneTest, InformationPanelTextsAreLiteral)
{
    scene->resetInfo();
    // The brackets, the dollar sign and the lone brace would run a command, read a variable or
    // break the script if the text were pasted into one. It must arrive as a single argument, with
    // the line end that the call adds.
    scene->appendInfo("depth [exit] $x {", true);
    // calls is a list with one entry for each recorded call, and each entry is itself a list of
    // the command's name and its arguments. Index 1 1 is thus the first argument of the second
    // call.
    Tcl_Eval(interp, "llength $calls");
    EXPECT_STREQ(Tcl_GetStringResult(interp), "2");
    Tcl_Eval(interp, "lindex $calls 0");
    EXPECT_STREQ(Tcl_GetStringResult(interp), "clearObjectInfo");
    Tcl_Eval(interp, "lindex $calls 1 1");
    EXPECT_STREQ(Tcl_GetStringResult(interp), "depth [exit] $x {\n");
}

TEST_F(SceneTest, TheHighResolutionLockHasOneHolder)
{
    Window3D other("sceneTestOther");
    EXPECT_TRUE(scene->AssertLockHighRes(window));
    EXPECT_FALSE(scene->AssertLockHighRes(&other));
    // A window that does not hold the lock cannot release it, so the first window is still the
    // holder afterwards.
    EXPECT_FALSE(scene->UnlockHighRes(&other));
    EXPECT_EQ(scene->whoHasLockHighRes(), window);
    EXPECT_TRUE(scene->ForceLockHighRes(&other));
    EXPECT_EQ(scene->whoHasLockHighRes(), &other);
    // Forcing gives true only when the lock changes hands; the window already has it, so this
    // gives false.
    EXPECT_FALSE(scene->ForceLockHighRes(&other));
    scene->UnlockHighRes(&other);
    EXPECT_EQ(scene->whoHasLockHighRes(), nullptr);
}

TEST_F(SceneTest, BeginIdleGivesEveryObjectItsIdleWork)
{
    struct IdleProbe : ScenePiece {
        void Idle(double time) override { times.push_back(time); }
        std::vector<double> times;
    };
    auto* probe = new IdleProbe;
    scene->AddObject(probe, interp);
    // The events go through the global mediator here, so the scene has to be registered there
    // while they are triggered, and is taken off afterwards.
    globalInputMediator->PushInteractor(scene, -1);
    globalInputMediator->Trigger(EventCode::BeginIdle, nullptr, nullptr);
    globalInputMediator->Trigger(EventCode::EndIdle, nullptr, nullptr);
    globalInputMediator->RemoveInteractor(scene, -1);
    // The two events make up one idle cycle, in which the object gets its work once, not once for
    // each event.
    EXPECT_EQ(probe->times.size(), 1u);
    EXPECT_EQ(scene->getDrewLowRes(), 0);
}

// The idle cycle destroys what was let go, however it came to be waiting,
// and nothing else: objects marked in the root or in a nested collection,
// and one marked, taken out of the tree and taken in again by the root
// cycles later.
TEST_F(SceneTest, IdleCyclesDestroyWhatWasLetGoAndNothingElse)
{
    // Writes its own address to the list when destroyed. Later steps only compare these addresses,
    // so a destroyed object is never touched through them. The list must outlive every Mortal that
    // refers to it.
    struct Mortal : ScenePiece {
        explicit Mortal(std::vector<Mortal*>& gone) : gone(gone) {}
        ~Mortal() override { gone.push_back(this); }
        std::vector<Mortal*>& gone;
    };
    struct Made {
        ObjectCollection* root;
        ObjectCollection* nested;
        Mortal* a;
        Mortal* b;
        Mortal* inner;
    };
    struct Case {
        const char* change;
        std::function<void(Made&, const std::function<void()>&)> apply;
        // The expected victims are pointers to members of Made, because the table is built before
        // any of the objects exist; each row looks them up in its own Made.
        std::vector<Mortal* Made::*> gone;
    };
    const std::vector<Case> cases = {
        {"nothing let go", [](Made&, const std::function<void()>&) {}, {}},
        {"one let go in the root", [](Made& m, const std::function<void()>&) { m.a->markGarbage(); }, {&Made::a}},
        {"one let go in a nested collection",
         [](Made& m, const std::function<void()>&) { m.inner->markGarbage(); },
         {&Made::inner}},
        {"one let go, out of the tree, then taken in again by the root",
         [](Made& m, const std::function<void()>& cycle) {
             // Once out of the tree, b must live through the two cycles, as the AddObject after
             // them still uses it. The mark stays on it, so it goes in a cycle after the root has
             // taken it back.
             m.b->markGarbage();
             m.root->RemoveObject(m.b);
             cycle();
             cycle();
             m.root->AddObject(m.b, 0);
         },
         {&Made::b}},
    };
    for (const Case& kind : cases) {
        SCOPED_TRACE(kind.change);
        std::vector<Mortal*> gone;
        auto cycle = [this] {
            scene->HandleInput(EventCode::BeginIdle, nullptr);
            scene->HandleInput(EventCode::EndIdle, nullptr);
        };
        Made m{};
        m.root = scene->getRootCollection();
        m.nested = new ObjectCollection(1, 0);
        m.a = new Mortal(gone);
        m.b = new Mortal(gone);
        m.inner = new Mortal(gone);
        m.root->AddObject(m.a, 0);
        m.root->AddObject(m.b, 0);
        m.root->AddObject(m.nested, 0);
        m.nested->AddObject(m.inner, 0);
        // With nothing marked, a cycle must destroy nothing, so whatever is in the list later
        // comes from the change under test.
        cycle();
        ASSERT_TRUE(gone.empty());

        kind.apply(m, cycle);
        // Two cycles are run before looking, so the test does not demand that the destruction
        // falls into the very first.
        cycle();
        cycle();
        std::vector<Mortal*> expected;
        for (Mortal* Made::*member : kind.gone) expected.push_back(m.*member);
        // Comparing the whole list catches an object destroyed by mistake and one destroyed twice,
        // as well as one that was left over.
        EXPECT_EQ(gone, expected);

        // What is left goes with the scene's next clearing.
        const std::size_t left = gone.size();
        // An object found in the list is already destroyed and must not be marked again; only
        // those still alive are.
        for (Mortal* alive : {m.a, m.b, m.inner})
            if (std::find(gone.begin(), gone.begin() + left, alive) == gone.begin() + left) alive->markGarbage();
        m.nested->markGarbage();
        // This clearing is needed for more than the count below: the objects refer to the list of
        // this pass of the loop, and one that lived longer would write to a list that is gone.
        cycle();
        // Each of the three is destroyed just once in total: none before and three now in the
        // first row, one before and two now in the others.
        EXPECT_EQ(gone.size(), 3u);
    }
}

TEST_F(SceneTest, AnEditedColourTableIsAppliedAgainByTheObjectsUsingIt)
{
    // Notes each texture it is asked to apply, by address, so the test can tell which objects the
    // scene turned to and with what.
    struct TextureProbe : ScenePiece {
        void UpdateTexture(boost::shared_ptr<TextureMap>& texture) override
        {
            applied.push_back(texture.get());
        }
        std::vector<TextureMap*> applied;
    };
    boost::shared_ptr<TextureMap> edited(new Clut), other(new Clut);
    edited->SetLabel("edited");
    other->SetLabel("other");
    SceneTextures& textures = SceneTextures::main();
    ASSERT_EQ(0, textures.AddTexture(edited));
    ASSERT_EQ(0, textures.AddTexture(other));
    auto* user = new TextureProbe;
    auto* bystander = new TextureProbe;
    scene->AddObject(user, interp);
    scene->AddObject(bystander, interp);
    user->SetCustomTexture(edited);
    bystander->SetCustomTexture(other);
    // Setting the texture may already have applied it; clearing the lists leaves only what the
    // event brings about.
    user->applied.clear();
    bystander->applied.clear();

    globalInputMediator->PushInteractor(scene, -1);
    // The event carries the texture's number in the place of a pointer. It is not an address and
    // must not be followed.
    void* id = reinterpret_cast<void*>(static_cast<std::intptr_t>(edited->GetId()));
    globalInputMediator->Trigger(Clut::clutChangedEvent(), id, nullptr);
    // An id no texture has changes nothing.
    globalInputMediator->Trigger(Clut::clutChangedEvent(), reinterpret_cast<void*>(std::intptr_t(-5)), nullptr);
    globalInputMediator->RemoveInteractor(scene, -1);

    EXPECT_EQ(user->applied, std::vector<TextureMap*>{edited.get()});
    EXPECT_TRUE(bystander->applied.empty());
    // The texture list is shared by the whole process, so it is emptied for the tests that come
    // after.
    textures.clear();
}

TEST_F(SceneTest, RegisteringLinksTheSceneVariablesAndOffersTheInteractivityHint)
{
    // Stands in for the program's own command and records its arguments in calls, where the
    // offered menu is read back below.
    Tcl_Eval(interp, "proc addOption args {lappend ::calls [list addOption {*}$args]}");
    Tcl_Interp* savedInterp = ToglWindow::interp;
    // The interpreter pointer is static, so the test's own takes its place only until the end.
    ToglWindow::interp = interp;
    ASSERT_EQ(scene->RegisterWithTcl(window), 0);
    ASSERT_TRUE(Scene3D::timeControl);

    Tcl_Eval(interp, "lindex $calls end");
    EXPECT_STREQ(Tcl_GetStringResult(interp),
                 "addOption {Interactivity Hint} cascade {{{ Best Interactivity} 1.0} {{ High Interactivity} 0.75} "
                 "{{ Balanced} 0.5} {{ High Resolution} 0.25} {{ Best Resolution} 0.0}} interactivityHint");
    // The variable is linked in both directions: a write from Tcl is seen at once in the static
    // member.
    EXPECT_EQ(Tcl_Eval(interp, "set interactivityHint 0.25"), TCL_OK);
    EXPECT_EQ(Scene3D::interactivityHint, 0.25);
    Scene3D::interactivityHint = 0.5;

    // The lock holder shows as 0 or 1 and cannot be written from Tcl.
    scene->AssertLockHighRes(window);
    EXPECT_STREQ(Tcl_GetVar(interp, "highResMutexHolder", TCL_GLOBAL_ONLY), "1");
    EXPECT_EQ(Tcl_Eval(interp, "set highResMutexHolder 7"), TCL_ERROR);
    scene->UnlockHighRes(window);
    EXPECT_STREQ(Tcl_GetVar(interp, "highResMutexHolder", TCL_GLOBAL_ONLY), "0");
    EXPECT_EQ(Tcl_Eval(interp, "set numEditedObjects 3"), TCL_ERROR);

    // A scene that goes leaves no link into itself.
    window->setScene3D(nullptr);
    delete scene;
    scene = nullptr;
    // The same write failed while the variable was linked read-only. That it succeeds now shows
    // that the link went with the scene; a link left behind would point into freed memory.
    EXPECT_EQ(Tcl_Eval(interp, "set highResMutexHolder 7"), TCL_OK);
    ToglWindow::interp = savedInterp;
}

// With nobody to answer for the windows the scene registers, loads and
// idles on its own: no clock is made and no variable linked, the first
// object leaves the window's view alone, a notes file and a sub-window are
// refused with a message.
TEST_F(SceneTest, WithoutTheWindowsTheSceneRunsAlone)
{
    // Saves the three process-wide pointers when constructed and writes them back when destroyed.
    // A failed ASSERT leaves the test early, and the destructor runs then too. It has to be built
    // before the lines below clear the pointers.
    struct Restore {
        SceneWindows* windows = &SceneWindows::installed();
        TimeControl* clock = Scene3D::timeControl;
        Tcl_Interp* interp = ToglWindow::interp;
        ~Restore()
        {
            SceneWindows::install(windows);
            Scene3D::timeControl = clock;
            ToglWindow::interp = interp;
        }
    } restore;
    SceneWindows::install(nullptr);
    // Cleared first, so that a clock made while registering could not be mistaken for one left by
    // an earlier test.
    Scene3D::timeControl = nullptr;
    ToglWindow::interp = interp;
    Tcl_Eval(interp, "proc addOption args {}");

    ASSERT_EQ(scene->RegisterWithTcl(window), 0);
    EXPECT_EQ(Scene3D::timeControl, nullptr);
    EXPECT_EQ(Tcl_GetVar(interp, "drewLowRes", TCL_GLOBAL_ONLY), nullptr);

    Object* piece = load(dir.write("a.piece", "0.5 10 20 -3"));
    ASSERT_TRUE(piece);
    scene->AddObject(piece, interp);
    // The same file gives an untouched view a scale of 0.5 and the position (10, 20, -3) when
    // there are windows; here the view keeps a scale of 1 at the origin.
    EXPECT_DOUBLE_EQ(view()->getScale(0x80003f), 1);
    EXPECT_EQ(view()->getPosition(0x803f00), kyrx::Point<double>(0, 0, 0));

    const boost::filesystem::path notes = dir.write("n.kynotes", "<Notes/>\n");
    EXPECT_EQ(load(notes), nullptr);
    EXPECT_EQ(scene->lastLoadProblem(), "No notes to load " + notes.string() + " into");

    // The request itself opens nothing. It is taken up in the idle cycle below, which is where the
    // refusal is reported, so the catcher can be set up after it.
    scene->requestNewSubwindow(piece, window);
    ReportCatcher caught;
    // The scene must still answer both idle events with 1: the refused sub-window does not stop
    // the cycle.
    EXPECT_EQ(scene->HandleInput(EventCode::BeginIdle, nullptr), 1);
    EXPECT_EQ(scene->HandleInput(EventCode::EndIdle, nullptr), 1);
    EXPECT_NE(caught.errors.find("No sub-window for " + piece->GetLabel() + ": there are no windows"),
              std::string::npos)
        << caught.errors;
    EXPECT_EQ(window->getSubwindowCount(), 0);

    window->setScene3D(nullptr);
    delete scene;
    scene = nullptr;
}

} // namespace
