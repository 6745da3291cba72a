/*
 * Draws pickables into a 256 by 256 viewport, sends mouse events at them and checks which are
 * offered the pick, in what order and with what names. A Patch notes its drawing and its offers in
 * the fixture's lists and PickWindow notes the picking rounds, so tests can compare whole
 * sequences. Clicks take a longer path: a press and a release go to a DoubleClickInteractor, whose
 * click event reaches the PickInteractor through the global mediator. The last tests draw nothing
 * and check how pickables are found by identity and how their masks change.
 */
#include "engine/input/PickInteractor.h"
#include "engine/draw/DrawContext.h"
#include "engine/event/InputInfo.h"
#include "engine/event/InputMediator.h"
#include "engine/input/DoubleClickInteractor.h"
#include "engine/model/Object.h"
#include "engine/model/Pickable.h"

#include <memory>
#include "engine/pose/PosableStateBase.h"
#include "engine/pose/PosableStateInfo.h"
#include "engine/scene/Scene3D.h"
#include "engine/window/ViewManager.h"
#include "engine/window/Window3D.h"

#include "kyrx/testsupport/GLTest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Both point at the running fixture's lists between SetUp and TearDown and are null otherwise, so
// patches made by tests without that fixture record nothing.
std::vector<std::string>* offers = nullptr;
std::vector<std::string>* drawn = nullptr;

// A rectangle in normalised device coordinates at a depth, drawn in the
// current transformation, that answers picks with a fixed result.
class Patch : public Pickable {
public:
    // The mask says which pick actions the patch takes part in. x0 and x1 narrow it to a part of
    // the view: -1 to 0 covers the left half.
    Patch(std::string name, unsigned short mask, float z, int answer, float x0 = -1, float x1 = 1)
        : Pickable(mask), name(std::move(name)), z(z), answer(answer), x0(x0), x1(x1)
    {
    }
    int pickAction(unsigned short action, InputInfo*, unsigned int* names, int count) override
    {
        lastAction = action;
        // names[0] is the number of sub-names that follow, so names[0] + 1 entries are copied, the
        // count included.
        lastNames.assign(names, names + 1 + names[0]);
        lastCount = count;
        if (offers)
            offers->push_back(name);
        return answer;
    }
    void renderPickableObject(const DrawContext& context) override
    {
        drawnWith = context;
        if (drawn)
            drawn->push_back(name);
        // A sub-name below the identity under which the patch is drawn. It comes back in
        // pickAction, which shows that names pushed while drawing reach the pickable.
        glPushName(77);
        glBegin(GL_QUADS);
        glVertex3f(x0, -1, z);
        glVertex3f(x1, -1, z);
        glVertex3f(x1, 1, z);
        glVertex3f(x0, 1, z);
        glEnd();
        glPopName();
    }
    bool pickAsObject() override { return false; }

    std::string name;
    float z;
    int answer;
    float x0, x1;
    unsigned short lastAction = 0;
    std::vector<unsigned> lastNames;
    int lastCount = 0;
    DrawContext drawnWith;
};

class PickWindow : public Window3D {
public:
    PickWindow() : Window3D("pickWindow") {}
    // Notes the kind and does not call the base class. The tests expect 0x02 for a button 1 press,
    // 0x00 for button 3 and 0x01 for a click.
    void startPickingRound(unsigned char kind) override { rounds.push_back(kind); }
    std::vector<int> rounds;
};

class PickTest : public kyrx::test::GLTest {
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        glViewport(0, 0, 256, 256);
        offers = &offered;
        drawn = &rendered;
    }
    void TearDown() override
    {
        offers = nullptr;
        drawn = nullptr;
        // The interactor is one shared instance and a test here disables it, so it is enabled
        // again for whatever runs next.
        PickInteractor::enable();
        GLTest::TearDown();
    }
    // A window event of the code at (x, y) offered to the pick interactor.
    int press(unsigned code, int x = 128, int y = 128, int button = 1)
    {
        // The event goes straight to the interactor without a mediator, so the result is the
        // interactor's own: 1 when the pick consumed the event, 0 when it did not. The default
        // position is the middle of the viewport.
        InputInfo info(&window, static_cast<int>(code), 0, 0);
        info.x.intValue = x;
        info.y.intValue = y;
        info.value1.intValue = button;
        return PickInteractor::getInstance()->HandleInput(code, &info);
    }

    PickWindow window;
    std::vector<std::string> offered, rendered;
    using Names = std::vector<std::string>;
};

TEST_F(PickTest, TheNearerHitWinsAndButtonOnePicksConsume)
{
    // The far patch is made first, so drawing order alone would offer it first. With the usual
    // depth range, z 0.5 and -0.5 become depths 0.75 and 0.25, and the smaller one wins.
    Patch far("far", 0x002, 0.5f, 1);
    Patch near("near", 0x002, -0.5f, 1);
    EXPECT_EQ(press(0x1041), 1);
    EXPECT_EQ(offered, Names{"near"});
    EXPECT_EQ(near.lastAction, 0x002);
    EXPECT_EQ(near.lastNames, (std::vector<unsigned>{1, 77})) << "the sub-name count, then the sub-names";
    EXPECT_EQ(window.rounds, std::vector<int>{0x02});
}

// The pickables are drawn with the window's context of a picking round,
// at transparency level 0 whatever the window's pass.
TEST_F(PickTest, PickablesAreDrawnWithThePickingContextOfTheWindow)
{
    Patch patch("patch", 0x002, 0.0f, 1);
    // A level other than 0 on the window, so that the 0 found in the drawing context below cannot
    // simply be the window's own.
    window.setTransparencyLevel(2);
    EXPECT_EQ(press(0x1041), 1);
    EXPECT_EQ(patch.drawnWith.pass(), DrawContext::Pass::Picking);
    EXPECT_TRUE(patch.drawnWith.isPicking());
    EXPECT_EQ(patch.drawnWith.transparencyLevel(), 0);
    EXPECT_EQ(patch.drawnWith.window(), &window);
    EXPECT_TRUE(patch.drawnWith.hasView());
    EXPECT_EQ(window.getTransparencyLevel(), 2) << "the window's own level is as it was";
    window.setTransparencyLevel(0);
}

// The first patch answers 0, so the pick passes on to the second, whose 1 ends it; the third is
// never offered although it was hit too.
TEST_F(PickTest, EqualDepthsAreOfferedInDrawingOrderUntilOneConsumes)
{
    Patch first("first", 0x002, 0.0f, 0);
    Patch second("second", 0x002, 0.0f, 1);
    Patch third("third", 0x002, 0.0f, 1);
    EXPECT_EQ(press(0x1041), 1);
    EXPECT_EQ(offered, (Names{"first", "second"}));
}

TEST_F(PickTest, MasksChooseWhatIsDrawn)
{
    Patch both("both", 0x006, 0.0f, 0);
    Patch clicks("clicks", 0x001, 0.0f, 0);
    // Clears one bit of the mask: 0x006 without 0x002 leaves 0x004. As the other patch has only
    // 0x001, nothing is left that a button 1 press, which picks with 0x002, would draw.
    both.ignore(0x002);
    EXPECT_EQ(both.getPickMask(), 0x004);
    press(0x1041);
    EXPECT_TRUE(rendered.empty()) << "withdrawn from presses";

    // A button-3 press picks with 0x200 and never consumes.
    Patch menu("menu", 0x200, 0.0f, 1);
    window.rounds.clear();
    EXPECT_EQ(press(0x1101, 128, 128, 3), 0);
    EXPECT_EQ(offered, Names{"menu"});
    // The patch answers 1 and was offered the pick, yet the press returned 0: for button 3 the
    // answer does not consume the event.
    EXPECT_EQ(menu.lastAction, 0x200);
    EXPECT_EQ(window.rounds, std::vector<int>{0x00});

    // Wheel buttons, releases and a disabled interactor pick nothing.
    offered.clear();
    EXPECT_EQ(press(0x1001, 128, 128, 4), 0);
    EXPECT_EQ(press(0x2101, 128, 128, 3), 0);
    PickInteractor::disable();
    EXPECT_EQ(press(0x1101, 128, 128, 3), 0);
    EXPECT_TRUE(offered.empty());
}

TEST_F(PickTest, ClicksArePickedAtTheirOwnRecord)
{
    Patch left("left", 0x001, 0.0f, 1, -1.0f, 0.0f);
    Patch scripted("scripted", 0x001, 0.0f, 1);
    scripted.ignore(0x001);
    DoubleClickInteractor detector;
    // The detector reports a click as an event through the global mediator, so the picker has to
    // be on that chain to hear of it. It is removed at the end, as the chain outlives the test.
    globalInputMediator->PushInteractor(PickInteractor::getInstance(), 0);

    InputInfo down(&window, 0x1041, 0, 0), up(&window, 0x2041, 0, 0);
    // x 20 of 256 lies in the left half, at about -0.84 in device coordinates, and so inside the
    // left patch, which ends at 0. The other patch covers the whole view but has withdrawn its
    // click mask.
    down.x.intValue = up.x.intValue = 20;
    down.y.intValue = up.y.intValue = 100;
    down.value1.intValue = up.value1.intValue = 1;
    detector.HandleInput(down.code, &down);
    // Cleared between press and release, so that what is checked below comes from the release
    // alone.
    window.rounds.clear();
    offered.clear();
    detector.HandleInput(up.code, &up);
    EXPECT_EQ(offered, Names{"left"});
    EXPECT_EQ(left.lastAction, 0x001);
    EXPECT_EQ(window.rounds, std::vector<int>{0x01});

    // A click triggered without a record of the detector's picks nothing.
    offered.clear();
    globalInputMediator->Trigger(DoubleClickInteractor::clickEvent(), nullptr, nullptr);
    EXPECT_TRUE(offered.empty());
    globalInputMediator->RemoveInteractor(PickInteractor::getInstance(), -1);
}

TEST_F(PickTest, HitChoiceOnWrittenRecords)
{
    Patch a("a", 0x002, 0, 0), b("b", 0x002, 0, 1);
    PickInteractor* picker = PickInteractor::getInstance();
    InputInfo info(&window, 0x1041, 0, 0);
    const unsigned ida = static_cast<unsigned>(a.getPickID()), idb = static_cast<unsigned>(b.getPickID());

    // Both depths 0 count as farthest: the later, real hit wins.
    std::vector<unsigned> buffer = {1, 0, 0, ida, 2, 5, 9, idb, 3};
    EXPECT_TRUE(picker->offerHits(2, buffer.data(), static_cast<int>(buffer.size()), 2, &info));
    EXPECT_EQ(offered, Names{"b"});
    EXPECT_EQ(b.lastNames, (std::vector<unsigned>{1, 3}));
    EXPECT_EQ(b.lastCount, 1);

    // An identity nobody holds is not offered; an overflow (-1) offers nothing.
    offered.clear();
    buffer = {1, 5, 9, 999999u};
    EXPECT_FALSE(picker->offerHits(2, buffer.data(), static_cast<int>(buffer.size()), 1, &info));
    EXPECT_FALSE(picker->offerHits(2, buffer.data(), static_cast<int>(buffer.size()), -1, &info));
    // A hit count beyond the written records stops at the buffer's end.
    EXPECT_FALSE(picker->offerHits(2, buffer.data(), static_cast<int>(buffer.size()), 50, &info));
    EXPECT_TRUE(offered.empty());
}

// An event without a window is left unconsumed and offered to nobody, though a pickable with the
// right mask exists.
TEST_F(PickTest, NoWindowNoPick)
{
    Patch p("p", 0x002, 0, 1);
    InputInfo info(nullptr, 0x1041, 0, 0);
    EXPECT_EQ(PickInteractor::getInstance()->HandleInput(0x1041, &info), 0);
    EXPECT_TRUE(offered.empty());
}

} // namespace

namespace {

// A wall across the view at the object's position.
class Wall : public Object {
public:
    // The mask holds 0x001 for clicks and 0x200 for button 3 but not 0x002, so the press in the
    // test below picks nothing and the click does.
    Wall() : Object(1, 0x201) {}
    ObjectRegistrationEntry* getRegistrationEntry() override { return nullptr; }
    // The quad lies in the plane y = 0 of the object, so SetPosition(0, 50, 0) puts the wall at y
    // = 50 in the world.
    void DrawLowRes(float, const DrawContext&) override
    {
        glBegin(GL_QUADS);
        glVertex3f(-1000, 0, -1000);
        glVertex3f(1000, 0, -1000);
        glVertex3f(1000, 0, 1000);
        glVertex3f(-1000, 0, 1000);
        glEnd();
    }
};

// Joins the high-level event chain while it lives and collects the pointers sent with object
// clicks. Returning 0 leaves the events to the other interactors.
class Listener : public Interactor {
public:
    Listener() : Interactor(0) { highLevelEventMediator->PushInteractor(this, -1); }
    ~Listener() override { highLevelEventMediator->RemoveInteractor(this, -1); }
    int HandleInput(unsigned code, InputInfo* info) override
    {
        if (code == Object::objectClickedEvent() && info)
            clicked.push_back(info->value1.pointer);
        return 0;
    }
    std::vector<void*> clicked;
};

class ObjectPicking : public kyrx::test::GLTest {};

TEST_F(ObjectPicking, AClickOnADrawnObjectTellsTheNearerOne)
{
    glViewport(0, 0, 256, 256);
    Scene3D scene;
    Window3D window("objectPickWindow");
    window.Reshape(0, 0, 256, 256);
    window.setScene3D(&scene);
    Wall near, far;
    near.SetPosition(0, 50, 0);
    far.SetPosition(0, 100, 0);

    kyrx::Point<double> pixel;
    // Projects a point of the nearer wall to the pixel to click on. Both walls are 2000 wide and
    // high, so depth has to decide between them.
    ASSERT_TRUE(window.getViewInfo()->plotWorldPoint(kyrx::Point<double>(5, 50, 5), pixel));
    ASSERT_TRUE(pixel[0] > 0 && pixel[0] < 256 && pixel[1] > 0 && pixel[1] < 256) << pixel[0] << " " << pixel[1];

    Listener listener;
    DoubleClickInteractor detector;
    InputMediator* first = globalInputMediator->getPriorityMediator();
    first->PushInteractor(&detector, -1);
    globalInputMediator->PushInteractor(PickInteractor::getInstance(), -1);
    // A press and a release at the same pixel, sent through the global mediator, make up the
    // click.
    for (unsigned code : {0x1041u, 0x2041u}) {
        InputInfo info(&window, static_cast<int>(code), 0, 0);
        info.x.intValue = static_cast<int>(pixel[0]);
        info.y.intValue = static_cast<int>(pixel[1]);
        info.value1.intValue = 1;
        globalInputMediator->HandleInput(code, &info);
    }
    // Both are taken off the chains, as the detector is a local object and the chains would
    // otherwise keep a pointer to it.
    globalInputMediator->RemoveInteractor(PickInteractor::getInstance(), -1);
    first->RemoveInteractor(&detector, -1);

    ASSERT_EQ(listener.clicked.size(), 1u) << "the click picked one object";
    EXPECT_EQ(listener.clicked[0], static_cast<void*>(near.getPosable()));
    // Clears the selection while the walls still exist, so that none of them stays selected after
    // its destruction.
    Object::setSelectedObject(nullptr, 1);
}

// Pickables come and go in any order, thousands at a time: each identity
// finds its own pickable while it lives and nothing once it is gone, and a
// mask withdrawn from every registration still leaves the pickable found.
TEST(PickRegistry, EveryLivePickableIsFoundByItsIdentityAndNoOtherIs)
{
    std::vector<std::unique_ptr<Patch>> patches;
    for (int i = 0; i < 3000; ++i) patches.emplace_back(new Patch("p", 1, 0, 0));
    std::vector<unsigned> gone;
    for (int i = 0; i < 3000; ++i)
        if (i % 3 != 1) {
            gone.push_back(static_cast<unsigned>(patches[i]->getPickID()));
            patches[i].reset();
        }
    for (int i = 0; i < 500; ++i) patches.emplace_back(new Patch("q", 2, 0, 0));
    patches[1]->ignore(1);
    patches[1]->respondTo(4);
    for (const auto& patch : patches) {
        if (patch) {
            EXPECT_EQ(Pickable::find(static_cast<unsigned>(patch->getPickID())), patch.get());
        }
    }
    for (unsigned id : gone) EXPECT_EQ(Pickable::find(id), nullptr) << id;
    EXPECT_EQ(patches[1]->getPickMask(), 4);
    const unsigned last = static_cast<unsigned>(patches.back()->getPickID());
    // The identity after the newest one belongs to no pickable yet.
    EXPECT_EQ(Pickable::find(last + 1), nullptr);
    patches.clear();
    EXPECT_EQ(Pickable::find(last), nullptr);
}

// A mask withdrawn from a pickable leaves every registration of it, the
// newest and those far back among others', and no other pickable's.
TEST(PickRegistry, AWithdrawnMaskLeavesEveryRegistrationOfThePickable)
{
    std::vector<std::unique_ptr<Patch>> others;
    Patch spread("spread", 0x001, 0, 0);
    // The others stand between the registrations of spread, which gets one when made and one from
    // each respondTo below, so they lie far apart.
    for (int i = 0; i < 200; ++i) others.emplace_back(new Patch("o", 0x003, 0, 0));
    spread.respondTo(0x002);
    for (int i = 0; i < 200; ++i) others.emplace_back(new Patch("o", 0x001, 0, 0));
    spread.respondTo(0x004);
    EXPECT_EQ(spread.getPickMask(), 0x007);
    // Withdraws two bits that came from different registrations: 0x007 without 0x003 leaves 0x004.
    // The first of the others has the same two bits and must keep them.
    spread.ignore(0x003);
    EXPECT_EQ(spread.getPickMask(), 0x004);
    spread.ignore(0x004);
    EXPECT_EQ(spread.getPickMask(), 0);
    // With no mask left the pickable is still found by its identity, and a later respondTo gives
    // it a mask again.
    EXPECT_EQ(Pickable::find(static_cast<unsigned>(spread.getPickID())), &spread);
    spread.respondTo(0x008);
    EXPECT_EQ(spread.getPickMask(), 0x008);
    EXPECT_EQ(others.front()->getPickMask(), 0x003);
    EXPECT_EQ(others.back()->getPickMask(), 0x001);
    // A pickable made and at once withdrawn from picking.
    Patch quiet("quiet", 0x201, 0, 0);
    quiet.ignore(0xffff);
    EXPECT_EQ(quiet.getPickMask(), 0);
    EXPECT_EQ(others.back()->getPickMask(), 0x001);
}

} // namespace
