/*
 * Checks how an InputTentacle forwards input events to its owner and how a DoubleClickInteractor
 * turns presses and releases into clicks, using hand-built InputInfo records in place of real
 * window events. In the tentacle tests the receiving Owner gives a fixed nonzero answer, so the
 * value coming back from HandleInput shows whether an event was forwarded. In the click tests
 * records go straight into the detector, and the click events it triggers reach a ClickLog pushed
 * on the global mediator. Both fixtures touch program-wide state, the command interpreter or that
 * mediator, and undo it after each test.
 */
#include "engine/event/InputTentacle.h"
#include "engine/command/kyCommandInterface.h"
#include "engine/event/EventType.h"
#include "engine/event/InputInfo.h"
#include "engine/event/InputMediator.h"
#include "engine/input/DoubleClickInteractor.h"
#include "utilities/DottedAddress.h"

#include <gtest/gtest.h>
#include <tcl.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// The nodes are shared by the whole program while SetUp runs before each test, so only a node that
// still has no parent is added to the root; later runs change nothing.
void placeNeighborhoods()
{
    for (DottedAddress* node : {Interactor::interactorNeighborhood(), InputMediator::eventMediatorNeighborhood(),
                                Interactor::eventNeighborhood()})
        if (!node->getParent())
            getRootAddress()->addChild(node);
}

// Stands in for the interactor behind a tentacle. Its name doubles as the address that the "owner"
// subcommand looks up.
class Owner : public Interactor {
public:
    Owner(std::string name, int answer) : Interactor(std::move(name), 0), answer(answer) {}
    int HandleInput(unsigned code, InputInfo*) override
    {
        codes.push_back(code);
        return answer;
    }
    int answer;
    std::vector<unsigned> codes;
};

class TentacleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        placeNeighborhoods();
        interp = Tcl_CreateInterp();
        kyCommandInterface::interp = interp;
    }
    void TearDown() override
    {
        // The static pointer is cleared first, so nothing can reach the interpreter through it
        // once it is deleted.
        kyCommandInterface::interp = nullptr;
        Tcl_DeleteInterp(interp);
    }
    // The words start at the subcommand, with no command name before it. Clearing the result first
    // means that result() afterwards shows only what this call left.
    int tell(TellableInterface& t, std::vector<const char*> words)
    {
        Tcl_ResetResult(interp);
        return t.perform(static_cast<int>(words.size()), words.data(), interp);
    }
    std::string result() { return Tcl_GetStringResult(interp); }
    // Offers one fresh record with the code; answers the tentacle's result.
    int offer(InputTentacle& t, unsigned code)
    {
        InputInfo info(static_cast<int>(code), 0, 0);
        return t.HandleInput(code, &info);
    }

    Tcl_Interp* interp = nullptr;
};

TEST_F(TentacleTest, FilterIsABitSetAndCustomCodesMatchByIndex)
{
    Owner owner("tentacleOwner", 7);
    InputTentacle grabber("grabberA");
    EXPECT_EQ(offer(grabber, 0x201), 0) << "no owner: nothing is forwarded";
    grabber.setOwner(&owner);
    EXPECT_EQ(grabber.getAddress()->getParent(), owner.getAddress());

    // A basic filter matches when it shares an event bit with the code: 0x30 and 0x11 share 0x10,
    // and 0x1040 and 0x2041 share 0x40. The low value bits do not count, so 0x201 and 0x011, which
    // have only 0x001 in common, do not match. Custom codes must be the same event, and a basic
    // filter does not let them through.
    struct Case {
        unsigned filter;
        unsigned code;
        int expected;
    };
    EventType* custom = Interactor::newEventType("tentacleCustom", EventCode::IntValue);
    EventType* other = Interactor::newEventType("tentacleOther", EventCode::IntValue);
    const Case cases[] = {
        {0x200, 0x201, 7},
        {0x200, 0x601, 7},
        {0x200, 0xA01, 7},
        {0x200, 0x11, 0},
        {0x30, 0x11, 7},
        {0x30, 0x21, 7},
        {0x1040, 0x1041, 7},
        {0x1040, 0x2041, 7},
        {0x1040, 0x1081, 7} /* shares the press bit */,
        {0x201, 0x011, 0} /* value bits only */,
        {0x200, 0, 0} /* idle not forwarded */,
        {custom->code, custom->code, 7},
        {custom->code, other->code, 0},
        {0x200, custom->code, 0},
    };
    for (const Case& c : cases) {
        grabber.setFilter(c.filter, 0);
        EXPECT_EQ(offer(grabber, c.code), c.expected) << std::hex << c.filter << " / " << c.code;
    }
    // Idle has code 0 and so no bit to match; the second argument switches it on separately. With
    // an empty filter, idle is then the only one of these two events to pass.
    grabber.setFilter(0, 1);
    EXPECT_EQ(offer(grabber, 0), 7);
    EXPECT_EQ(offer(grabber, 0x201), 0);
    delete custom;
    delete other;
}

TEST_F(TentacleTest, RecordsTheOwnerHandledAreSkippedAndLeavingPropagates)
{
    Owner owner("tentacleOwner2", -1);
    InputTentacle grabber("grabberB");
    grabber.setOwner(&owner);
    grabber.setFilter(0x200, 0);
    InputInfo seen(0x201, 0, 0);
    InputInfo next(0x201, 0, 0);
    // The limit is inclusive: the record bearing this very serial number is skipped, while the one
    // made after it has a later number and is forwarded.
    grabber.ignoreBefore(seen.serialNumber);
    EXPECT_EQ(grabber.HandleInput(0x201, &seen), 0);
    EXPECT_EQ(grabber.HandleInput(0x201, &next), -1) << "the owner's answer comes back unchanged";

    // In a chain the owner's -1 removes the tentacle.
    InputMediator chain(0);
    chain.PushInteractor(&grabber, 0);
    InputInfo later(0x201, 0, 0);
    chain.HandleInput(0x201, &later);
    EXPECT_EQ(chain.findInteractor(&grabber, -1), nullptr);
}

TEST_F(TentacleTest, TclSubcommands)
{
    Owner owner("tentacleOwner3", 1);
    InputTentacle grabber("grabberC");
    const std::string usage =
        "usage:\nowner <interactor>\nfilter {set | add | remove} <basic-event>\nignore <serial-number>\n";

    // In turn: a missing interactor, a missing event, an unknown filter verb and a missing serial
    // number. All four must end in the same usage text.
    for (std::vector<const char*> words :
         {std::vector<const char*>{"owner"}, {"filter", "set"}, {"filter", "toggle", "keyDown"}, {"ignore"}}) {
        EXPECT_EQ(tell(grabber, words), TCL_ERROR);
        EXPECT_EQ(result(), usage) << words[0];
    }

    EXPECT_EQ(tell(grabber, {"owner", "tentacleOwner3"}), TCL_OK);
    EXPECT_EQ(grabber.getOwner(), &owner);
    EXPECT_EQ(tell(grabber, {"owner", "noSuchThing"}), TCL_ERROR);
    EXPECT_EQ(result(), "Invalid address: noSuchThing");
    EXPECT_EQ(grabber.getOwner(), &owner) << "a failed lookup leaves the tentacle unchanged";
    // This address does resolve, unlike the one before, so the command succeeds, but it clears the
    // owner instead of keeping the old one.
    EXPECT_EQ(tell(grabber, {"owner", ".EventMediator"}), TCL_OK);
    EXPECT_EQ(grabber.getOwner(), nullptr) << "something that is no interactor: no owner";
    tell(grabber, {"owner", "tentacleOwner3"});

    EXPECT_EQ(tell(grabber, {"filter", "set", "mouseMotion"}), TCL_OK);
    EXPECT_EQ(grabber.getFilter(), 0x200u);
    EXPECT_FALSE(grabber.forwardsIdle());
    tell(grabber, {"filter", "add", "keyDown"});
    tell(grabber, {"filter", "add", "idle"});
    // 0x200 for mouseMotion plus 0x10 for keyDown. Adding idle leaves the bits alone and shows
    // only in forwardsIdle().
    EXPECT_EQ(grabber.getFilter(), 0x210u);
    EXPECT_TRUE(grabber.forwardsIdle());
    tell(grabber, {"filter", "remove", "mouseMotion"});
    tell(grabber, {"filter", "remove", "idle"});
    EXPECT_EQ(grabber.getFilter(), 0x10u);
    EXPECT_FALSE(grabber.forwardsIdle());
    // "set" replaces both parts of the filter: the remaining 0x10 goes and the idle flag comes on.
    EXPECT_EQ(tell(grabber, {"filter", "set", "idle"}), TCL_OK);
    EXPECT_EQ(grabber.getFilter(), 0u);
    EXPECT_TRUE(grabber.forwardsIdle());
    EXPECT_EQ(tell(grabber, {"filter", "set", "bogus"}), TCL_ERROR);
    EXPECT_EQ(result(), "Invalid event: bogus");
    EXPECT_TRUE(grabber.forwardsIdle()) << "an unknown event leaves the filter";

    // The leading digits are taken as the number and the rest is dropped without an error.
    EXPECT_EQ(tell(grabber, {"ignore", "42abc"}), TCL_OK);
    EXPECT_EQ(grabber.getIgnoreBefore(), 42);

    // list() is called directly and not through tell(), so the old result has to be cleared here.
    Tcl_ResetResult(interp);
    grabber.list(interp);
    // Finding the text at position 0 is a test for a prefix; whatever follows these three words is
    // left open.
    EXPECT_EQ(result().rfind("owner filter ignore ", 0), 0u) << result();
}

// A tentacle whose owner hands its events back to it would forward each
// event without end: the owner word refuses itself and tentacles that lead
// back, and a loop made another way (a mediator that holds the tentacle)
// stops after a bounded number of nested forwards.
TEST_F(TentacleTest, OwnersThatHandTheEventsBackAreRefusedOrCutShort)
{
    Owner owner("tentacleOwner4", 1);
    InputTentacle first("grabberD"), second("grabberE");
    const std::string self = first.getAddress()->getAddress();
    EXPECT_EQ(tell(first, {"owner", self.c_str()}), TCL_ERROR);
    EXPECT_EQ(result(), "A tentacle cannot hand its events back to itself: " + self);
    EXPECT_EQ(first.getOwner(), nullptr);
    const std::string other = second.getAddress()->getAddress();
    // first now leads to second, so giving second the owner first would close a ring of two.
    EXPECT_EQ(tell(first, {"owner", other.c_str()}), TCL_OK);
    EXPECT_EQ(tell(second, {"owner", self.c_str()}), TCL_ERROR) << "through the other tentacle";
    EXPECT_EQ(second.getOwner(), nullptr);

    InputMediator chain(0);
    chain.PushInteractor(&second, 0);
    // Set directly, not through the "owner" subcommand. Each event now goes from second to the
    // chain and from the chain back to second, until the limit on nesting ends it with 0.
    second.setOwner(&chain);
    second.setFilter(0x200, 0);
    EXPECT_EQ(offer(second, 0x201), 0) << "the loop through the mediator ends";
    chain.RemoveInteractor(&second, 0);
}

// Collects the click events triggered on "internal" with their records.
class ClickLog : public Interactor {
public:
    ClickLog() : Interactor(0) {}
    int HandleInput(unsigned code, InputInfo* info) override
    {
        if (code == DoubleClickInteractor::clickEvent())
            events.emplace_back("click", info->value1.pointer);
        else if (code == DoubleClickInteractor::doubleClickEvent())
            events.emplace_back("doubleClick", info->value1.pointer);
        return 0;
    }
    std::vector<std::pair<std::string, void*>> events;
};

class DoubleClickTest : public ::testing::Test {
protected:
    void SetUp() override { globalInputMediator->PushInteractor(&log, 0); }
    // The mediator outlives the fixture, so the log must leave it before it is destroyed with the
    // test.
    void TearDown() override { globalInputMediator->RemoveInteractor(&log, -1); }

    // Offers a window event; answers the code the record ends with.
    unsigned send(unsigned code, int x, int y)
    {
        InputInfo info(static_cast<int>(code), 0, 0);
        info.x.intValue = x;
        info.y.intValue = y;
        last = &info;
        detector.HandleInput(code, &info);
        last = nullptr;
        // The detector marks a double click by changing the code inside the record, so the record
        // is read back, not the argument.
        return info.code;
    }
    std::vector<std::string> names()
    {
        std::vector<std::string> out;
        for (auto& e : log.events)
            out.push_back(e.first);
        return out;
    }

    DoubleClickInteractor detector;
    ClickLog log;
    InputInfo* last = nullptr;
    using Names = std::vector<std::string>;
};

// Each code is a sum of bits: 0x1000 for a press or 0x2000 for a release, 0x40 or 0x80 for the
// button, and 0x1 for the presence of window values. The detector adds 0x4000 to mark a double.
constexpr unsigned press1 = 0x1041, release1 = 0x2041, press2 = 0x1081, release2 = 0x2081;

TEST_F(DoubleClickTest, ClickThenDoubleClickInPlace)
{
    EXPECT_EQ(send(press1, 5, 5), press1);
    EXPECT_EQ(send(release1, 5, 5), release1);
    ASSERT_EQ(names(), Names{"click"});
    EXPECT_EQ(send(press1, 6, 4), press1 | 0x4000u) << "second press within a pixel is marked double";
    EXPECT_EQ(send(release1, 6, 4), release1 | 0x4000u);
    EXPECT_EQ(names(), (Names{"click", "doubleClick"}));
    // A third press starts over: no double.
    EXPECT_EQ(send(press1, 6, 4), press1);
}

TEST_F(DoubleClickTest, ClickEventsCarryTheReleaseRecord)
{
    void* release = nullptr;
    send(press1, 1, 1);
    // Built here and not through send(), whose record is gone on return: this one must still exist
    // when its address is compared with the logged pointer.
    InputInfo info(release1, 0, 0);
    info.x.intValue = info.y.intValue = 1;
    release = &info;
    detector.HandleInput(release1, &info);
    ASSERT_EQ(log.events.size(), 1u);
    EXPECT_EQ(log.events[0].second, release);
    EXPECT_EQ(DoubleClickInteractor::recordInFlight(), nullptr) << "only while the click is triggered";
}

TEST_F(DoubleClickTest, MovementRules)
{
    // Released two pixels away: no click, but the release is the first click.
    send(press1, 10, 10);
    send(release1, 12, 10);
    EXPECT_TRUE(names().empty());
    // The release at 12 was two pixels from the press at 10, too far for a click, but this press
    // is measured from that release, at distance 0, and so counts as the second.
    send(press1, 12, 10);
    send(release1, 12, 10);
    EXPECT_EQ(names(), Names{"doubleClick"});
    log.events.clear();

    // Moving away and back during the press forgets it.
    send(press1, 20, 20);
    send(0x201, 22, 20);
    // Back at the starting point, press and release agree again; only the motion to 22 in between
    // can have cancelled the click.
    send(0x201, 20, 20);
    send(release1, 20, 20);
    EXPECT_TRUE(names().empty());

    // Another button's release clears the click.
    send(press1, 30, 30);
    send(release2, 30, 30);
    EXPECT_TRUE(names().empty());
    EXPECT_EQ(detector.getClickButton(), 0);

    // A second press far from the click starts a fresh click.
    send(press2, 40, 40);
    send(release2, 40, 40);
    // Ten pixels from the last click in both directions, so the code comes back without the 0x4000
    // mark and the release logs a plain click.
    EXPECT_EQ(send(press2, 50, 50), press2);
    send(release2, 50, 50);
    EXPECT_EQ(names(), (Names{"click", "click"}));
}

TEST_F(DoubleClickTest, BreakWindowDoublesAndEventsWithoutWindowValues)
{
    send(press1, 1, 1);
    send(release1, 1, 1);
    // Break and Idle come without a record, so the detector must handle them before it looks at
    // one. Without this break, the second pair in the same place would log a doubleClick.
    detector.HandleInput(EventCode::Break, nullptr);
    send(press1, 1, 1);
    send(release1, 1, 1);
    EXPECT_EQ(names(), (Names{"click", "click"})) << "the break forgot the first click";

    log.events.clear();
    // Drops the click just made at the same spot; otherwise the next press would be its double.
    detector.reset();
    send(press1, 1, 1);
    send(0x4041, 1, 1); // the window system's own double click is ignored
    send(0x2040, 1, 1); // no window values: not counted
    // The button is still held as pressed, so neither of the two events before ended or restarted
    // the press.
    EXPECT_EQ(detector.getPressButton(), 0x40);
    detector.HandleInput(EventCode::Idle, nullptr);
    detector.HandleInput(EventCode::Idle, nullptr);
    EXPECT_EQ(detector.getIdleCount(), 2);
    // The idle events were counted without disturbing the press, so this release still completes a
    // click.
    send(release1, 1, 1);
    EXPECT_EQ(names(), Names{"click"});
}

} // namespace
