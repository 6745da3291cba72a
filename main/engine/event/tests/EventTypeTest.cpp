/*
 * Checks the numbering and naming of events, the process-wide table of registered event types,
 * input records, and interactor naming. The table is static state that the tests share, so
 * expectations about new registrations are computed from its current count and capacity instead of
 * fixed numbers. Nodes for events and interactors must hang under the root address before full
 * names such as ".Event.beginIdle" can be expected. The test that fills the table does so in a
 * child process, which leaves the parent's table as it was.
 */
#include "engine/event/EventType.h"
#include "kyrx/Exception.h"
#include "engine/event/InputInfo.h"
#include "engine/event/Interactor.h"
#include "utilities/DottedAddress.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <string>

namespace {

void placeEventNeighborhood()
{
    DottedAddress* events = Interactor::eventNeighborhood();
    // The node outlives a single test, so it is attached only when no earlier caller has done so.
    if (!events->getParent())
        getRootAddress()->addChild(events);
}

TEST(EventType, FixedNamesAndCodes)
{
    Interactor asker(0);
    // Button and action are separate bits: mouse2Double is 0x4000 | 0x80 = 0x4080. The answer 7
    // marks a name that is not recognised; matching is case-sensitive and the button must be 1 to
    // 3.
    const std::pair<const char*, unsigned> names[] = {
        {"idle", 0x0},
        {"keyDown", 0x10},
        {"keyUp", 0x20},
        {"mouse1Down", 0x1040},
        {"mouse2Down", 0x1080},
        {"mouse3Down", 0x1100},
        {"mouse1Up", 0x2040},
        {"mouse3Up", 0x2100},
        {"mouse2Double", 0x4080},
        {"mouseMotion", 0x200},
        {"mouseEnter", 0x600},
        {"mouseLeave", 0xA00},
        {"mouse4Down", 7},
        {"mouse0Up", 7},
        {"mouse1Click", 7},
        {"mouse", 7},
        {"Idle", 7},
        {"", 7},
    };
    for (auto& n : names)
        EXPECT_EQ(asker.valueOfSpecificEventType(n.first), n.second) << n.first;

    // Here the low bits also carry a value type, so keyDown arrives as 0x10 | 1 = 0x11. Double
    // clicks have no name in this direction, although the lookup by name knows them.
    const std::pair<unsigned, const char*> codes[] = {
        {0x0, "idle"},
        {0x11, "keyDown"},
        {0x21, "keyUp"},
        {0x1041, "mouse1Down"},
        {0x2101, "mouse3Up"},
        {0x4041, "unknown"},
        {0xA01, "mouseLeave"},
        {0x601, "mouseEnter"},
        {0x201, "mouseMotion"},
        {0x1, "unknown"},
        {0x8000 | (2040 << 4), "unknown"},
    };
    for (auto& c : codes)
        EXPECT_EQ(asker.nameOfEventType(c.first), c.second) << std::hex << c.first;
}

TEST(EventType, TableHoldsReservedTypesAndNumbersNewOnes)
{
    placeEventNeighborhood();
    Interactor asker(0);
    ASSERT_NE(Interactor::globalEvents, nullptr);
    const char* reserved[] = {"idle", "beginIdle", "endIdle", "break"};
    for (unsigned i = 0; i < 4; ++i) {
        ASSERT_NE(Interactor::globalEvents[i], nullptr);
        // Reserved codes lack the 0x8000 bit, so beginIdle is stored as 0x10, the same number as
        // keyDown; looking it up by name needs 0x8010.
        EXPECT_EQ(Interactor::globalEvents[i]->code, i << 4);
        EXPECT_EQ(Interactor::globalEvents[i]->getAddress()->getName(), reserved[i]);
    }
    EXPECT_EQ(asker.nameOfEventType(0x8010), ".Event.beginIdle");
    EXPECT_EQ(Interactor::interactorDestroyedType()->code & 7u, 4u);

    // Registrations across a growth step keep every earlier entry.
    int before = Interactor::numRegisteredEvents();
    int capacity = Interactor::numGlobalEventsAllocated;
    // Fills the free slots and goes two past them, forcing exactly one growth: with capacity 50
    // and 6 registered, 46 are made and 52 result.
    int needed = capacity - before + 2;
    std::vector<EventType*> made;
    for (int i = 0; i < needed; ++i) {
        // Must be read before registering, which advances the counter; the value type 5 goes into
        // the low three bits.
        unsigned expected = Interactor::nextEnumeratedAction | 5;
        made.push_back(Interactor::newEventType(("grow" + std::to_string(i)).c_str(), 5));
        EXPECT_EQ(made.back()->code, expected);
    }
    EXPECT_EQ(Interactor::numGlobalEventsAllocated, capacity + 50);
    for (int i = 0; i < needed; ++i)
        EXPECT_EQ(Interactor::eventTypeForCode(made[i]->code), made[i]);
    EXPECT_EQ(Interactor::globalEvents[1]->code, 0x10u);
    EXPECT_EQ(asker.nameOfEventType(made[0]->code), ".Event.grow0");

    // The same name twice makes two types; deleting one empties its slot.
    EventType* again = Interactor::newEventType("grow0", 0);
    // The value types differ (0 and 5), so they are masked off to compare the table indices alone.
    EXPECT_NE(again->code & ~7u, made[0]->code & ~7u);
    unsigned code = again->code;
    delete again;
    EXPECT_EQ(Interactor::eventTypeForCode(code), nullptr);
    EXPECT_EQ(asker.nameOfEventType(code), "unknown");
    // The emptied slot is not reused: numbering moves on by one index, which is 0x10 in the code.
    EXPECT_EQ(Interactor::newEventType("next", 0)->code, code + 0x10);
}

TEST(EventType, RegistrationStopsBeforeTheIndexWraps)
{
    EXPECT_EXIT(
        {
            int last = 0;
            try {
                while (Interactor::numRegisteredEvents() <= 2047)
                    last = static_cast<int>(Interactor::newEventType("filler", 0)->code);
                // Index 2047 gives 0xFFF0, the last code that fits; one more would carry out of
                // the index bits. This call has to throw, otherwise the child exits with 1; an
                // exception at any other count exits with 2.
                Interactor::newEventType("oneTooMany", 0);
            } catch (const kyrx::Exception&) {
                // _exit: the forked child must not run the process's exit
                // handlers, which would close the X connection it shares
                // with the parent's OpenGL tests.
                _exit(last == (0x8000 | (2047 << 4)) && Interactor::globalEvents[0]->code == 0 ? 0 : 2);
            }
            _exit(1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(InputInfo, SerialNumbersAndValues)
{
    InputInfo first(0x11, 0, 0);
    InputInfo second(nullptr, 0x8040, 3, 1);
    EXPECT_EQ(second.serialNumber, first.serialNumber + 1);
    EXPECT_EQ(InputInfo::serialNumberGenerator, second.serialNumber + 1);
    EXPECT_EQ(first.values, nullptr);
    EXPECT_EQ(first.numValues, 0);
    ASSERT_NE(second.values, nullptr);
    // The last of the three values, showing that the array starts out cleared.
    EXPECT_EQ(second.values[2].pointer, nullptr);
    EXPECT_EQ(second.source, nullptr);
    EXPECT_EQ(second.synthetic, 1);

    Interactor interactor(0);
    first.value1.intValue = 0xff1b;
    EXPECT_TRUE(interactor.IsCancelAction(0x11, &first));
    // The same key value does not cancel on release: both the key-down code and the value have to
    // match.
    EXPECT_FALSE(interactor.IsCancelAction(0x21, &first));
    first.value1.intValue = 'q';
    EXPECT_FALSE(interactor.IsCancelAction(0x11, &first));

    EXPECT_TRUE(Interactor::isMouseButton2Pressed(0x1081));
    EXPECT_FALSE(Interactor::isMouseButton2Pressed(0x1041));
    EXPECT_TRUE(Interactor::isMouseButton3Released(0x2101));
    EXPECT_FALSE(Interactor::isMouseButton1Released(0x1041));
}

TEST(Interactor, NamedInteractorsLiveUnderInteractor)
{
    DottedAddress* interactors = Interactor::interactorNeighborhood();
    if (!interactors->getParent())
        getRootAddress()->addChild(interactors);
    Interactor zoom("zoomer", 1);
    EXPECT_EQ(zoom.getAddress()->getAddress(), ".Interactor.zoomer");
    EXPECT_EQ(Interactor::userHandlerNeighborhood()->getAddress(), ".Interactor.Handler");
    Interactor unnamed(0);
    EXPECT_EQ(unnamed.getAddress(), nullptr);
    // The base class answers with the number given to its constructor, here 1 for zoom and 0 for
    // the unnamed one.
    EXPECT_EQ(zoom.HandleInput(0x11, nullptr), 1);
    EXPECT_EQ(unnamed.HandleInput(0x11, nullptr), 0);
}

} // namespace
