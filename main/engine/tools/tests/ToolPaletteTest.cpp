// The tool palette and the tools' arming, on a mediator of their own.
#include "engine/event/InputInfo.h"
#include "engine/event/InputMediator.h"
#include "engine/input/PickInteractor.h"
#include "engine/tools/Tool3D.h"
#include "engine/tools/Tool3DPallette.h"
#include "engine/tools/ZoomWindowTool.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A tool whose select answer is chosen by the test, counting removals.
class TestTool : public Tool3D {
public:
    // The empty name keeps the tool from being filed under the palette's address.
    TestTool(int key, int answer) : Tool3D(""), answer(answer) { hotkey = key; }
    const char* getToolName() override { return "Test"; }
    int select() override
    {
        ++selects;
        // Answer 1 goes through the base class, which turns picking off; the other answers leave
        // picking as it was.
        return answer == 1 ? Tool3D::select() : answer;
    }
    void RemovalNotify(InputMediator* m) override
    {
        ++removals;
        Tool3D::RemovalNotify(m);
    }
    int answer;
    int selects = 0;
    int removals = 0;
};

// Records the key values that get past the palette.
class Tail : public Interactor {
public:
    // The tail answers 0 to everything, so it observes the chain without changing it.
    Tail() : Interactor(0) {}
    int HandleInput(unsigned code, InputInfo* info) override
    {
        if ((code & EventCode::KeyDown) && !(code & EventCode::Custom) && info)
            keys.push_back(info->value1.intValue);
        return 0;
    }
    std::vector<int> keys;
};

class PaletteTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The tail is pushed first and the palette ahead of it, so the tail sees what the palette
        // lets through.
        mediator = new InputMediator(0);
        mediator->PushInteractor(&tail, -1);
        palette = new Tool3DPallette(mediator);
        mediator->PushInteractor(palette, -1);
        // The picking switch is shared by all tests, so it is set to on both before and after each
        // one.
        PickInteractor::enable();
    }
    void TearDown() override
    {
        // The mediator goes first, so its chain never holds a deleted palette.
        delete mediator;
        delete palette;
        PickInteractor::enable();
    }
    void key(int value, unsigned code = EventCode::KeyDown | EventCode::IntValue)
    {
        InputInfo info(static_cast<int>(code), 0, 0);
        info.value1.intValue = value;
        mediator->HandleInput(code, &info);
    }
    // A tool counts as armed while it stands in the chain, whatever its own flag says.
    bool armed(Interactor* tool) { return mediator->findInteractor(tool, -1) != nullptr; }

    Tail tail;
    InputMediator* mediator = nullptr;
    Tool3DPallette* palette = nullptr;
};

TEST_F(PaletteTest, TheHotkeyArmsTheToolWhichSwallowsItUntilEscape)
{
    TestTool tool('r', 1);
    ASSERT_EQ(palette->addTool(&tool), 0);
    key('r');
    EXPECT_TRUE(armed(&tool));
    EXPECT_FALSE(PickInteractor::enabled) << "armed, the tool keeps the picks off";
    // The second press meets the tool before the palette, so select is not called again.
    key('r');
    EXPECT_EQ(tool.selects, 1) << "the armed tool swallows its own hotkey";
    key('q');
    key(EventCode::EscapeKey);
    EXPECT_FALSE(armed(&tool));
    EXPECT_EQ(tool.removals, 1);
    EXPECT_TRUE(PickInteractor::enabled);
    EXPECT_EQ(tail.keys, (std::vector<int>{'q'})) << "Escape cancels; only the unknown key gets through";
    // A key going up is neither looked up by the palette nor noted by the tail.
    key(0x41, EventCode::KeyUp | EventCode::IntValue);
    key('r');
    EXPECT_TRUE(armed(&tool)) << "armed anew after its removal";
}

TEST_F(PaletteTest, SelectAnswersDecideWhatHappensToTheKey)
{
    struct Case {
        int answer;
        bool armed;
        bool keyPassed;
    };
    // Answer 1 arms and consumes the key, 0 arms and passes it on, -1 consumes it and arms
    // nothing.
    const Case cases[] = {{1, true, false}, {0, true, true}, {-1, false, false}};
    for (const Case& c : cases) {
        tail.keys.clear();
        TestTool tool('a', c.answer);
        // A palette of its own per case, since a taken slot would refuse the next tool under 'a'.
        Tool3DPallette own(mediator);
        mediator->PushInteractor(&own, -1);
        own.addTool(&tool);
        key('a');
        EXPECT_EQ(armed(&tool), c.armed) << c.answer;
        EXPECT_EQ(tail.keys.size(), c.keyPassed ? 1u : 0u) << c.answer;
        // The tool and its palette end with this round while the mediator lives on, so both are
        // taken off the chain first.
        mediator->RemoveInteractor(&tool, -1);
        mediator->RemoveInteractor(&own, -1);
    }
}

TEST_F(PaletteTest, BreakRemovesEveryArmedToolAndTheTableRefusesBadSlots)
{
    // The tool again competes for the slot of a; -1 and 200 lie on either side of the table's
    // range of 0 to 127.
    TestTool a('a', 1), b('b', 1), again('a', 1), none(-1, 1), high(200, 1);
    EXPECT_EQ(palette->addTool(&a), 0);
    EXPECT_EQ(palette->addTool(&b), 0);
    EXPECT_EQ(palette->addTool(&again), 1) << "the first tool keeps its slot";
    EXPECT_EQ(palette->toolFor('a'), &a);
    EXPECT_EQ(palette->addTool(&none), 1) << "no hotkey, no slot";
    EXPECT_EQ(palette->addTool(&high), 1);
    EXPECT_EQ(palette->addTool(nullptr), 0) << "a gap";
    key('a');
    key('b');
    // 200 lies outside the table, so the lookup finds no tool and the key passes on; the key after
    // it is not Escape and cancels nothing.
    key(200);
    key(EventCode::EscapeKey + 1);
    EXPECT_EQ(tail.keys, (std::vector<int>{200, EventCode::EscapeKey + 1}));
    // One break takes every armed tool out, each told once; the palette
    // and what stands behind it stay.
    mediator->Trigger(EventCode::Break, nullptr, nullptr);
    EXPECT_FALSE(armed(&a));
    EXPECT_FALSE(armed(&b));
    EXPECT_EQ(a.removals, 1);
    EXPECT_EQ(b.removals, 1);
    EXPECT_TRUE(PickInteractor::enabled);
    EXPECT_TRUE(armed(palette));
    EXPECT_TRUE(armed(&tail));
    // A tool reached through a chain it does not stand in asks to be
    // removed there.
    InputMediator inner(0);
    // Here a is put on the inner chain without being selected. The outer break reaches it through
    // the inner mediator, which removes it on its answer of -1 and tells it a second time.
    inner.PushInteractor(&a, -1);
    mediator->PushInteractor(&inner, -1);
    mediator->Trigger(EventCode::Break, nullptr, nullptr);
    EXPECT_EQ(inner.findInteractor(&a, -1), nullptr);
    EXPECT_EQ(a.removals, 2);
    mediator->RemoveInteractor(&inner, -1);
}

TEST(ZoomWindowScale, TheSmallerSideAndThePixelRatioSetTheScale)
{
    // A 400 by 300 viewport: 2.5 times the view's scale times the ratio.
    EXPECT_DOUBLE_EQ(ZoomWindowTool::zoomScale(2, 400, 300, 1, 1), 5);
    // A pixel half as large at the point makes the ratio 2, so 2 * 2.5 * 2 = 10.
    EXPECT_DOUBLE_EQ(ZoomWindowTool::zoomScale(2, 400, 300, 1, 0.5), 10);
    // The width is the smaller side here: 1 * 2.5 * 2 = 5, and the 600 plays no part.
    EXPECT_DOUBLE_EQ(ZoomWindowTool::zoomScale(1, 300, 600, 2, 1), 5);
}

} // namespace
