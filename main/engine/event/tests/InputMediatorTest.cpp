#include "engine/event/InputMediator.h"
#include "engine/command/kyCommandInterface.h"
#include "engine/event/EventHandler.h"
#include "engine/event/EventType.h"
#include "engine/event/InputTentacle.h"
#include "engine/event/InputInfo.h"
#include "engine/input/WindowMediator.h"
#include "engine/window/ToglWindow.h"
#include "utilities/DottedAddress.h"

#include <gtest/gtest.h>
#include <tcl.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Hangs the neighbourhoods under the root as the program's start-up does.
void placeNeighborhoods()
{
    for (DottedAddress* node : {Interactor::interactorNeighborhood(), InputMediator::eventMediatorNeighborhood(),
                                Interactor::eventNeighborhood()})
        if (!node->getParent())
            getRootAddress()->addChild(node);
}

// An interactor that answers a fixed result and writes down what it saw.
class Probe : public Interactor {
public:
    Probe(std::string name, int answer, std::vector<std::string>* log = nullptr)
        : Interactor(name, 0), answer(answer), log(log), label(name)
    {
    }
    int HandleInput(unsigned code, InputInfo* info) override
    {
        codes.push_back(code);
        if (info)
            records.push_back(*info);
        if (log)
            log->push_back(label);
        return answer;
    }
    void RemovalNotify(InputMediator* mediator) override { removedFrom.push_back(mediator); }

    struct Seen {
        Seen(const InputInfo& i) : window(i.window), value1(i.value1), value2(i.value2) {}
        ToglWindow* window;
        InputInfo::polyInfo value1, value2;
    };
    int answer;
    std::vector<std::string>* log;
    std::string label;
    std::vector<unsigned> codes;
    std::vector<Seen> records;
    std::vector<InputMediator*> removedFrom;
};

// A probe that takes no custom event.
class Deaf : public Probe {
public:
    using Probe::Probe;
    bool takesEvent(unsigned) override { return false; }
};

// Whether any node of the chain holds the interactor that had this address.
bool holds(InputMediator& chain, std::uintptr_t key)
{
    for (InputMediator::InteractorList* node = chain.getHead(); node; node = node->next)
        if (reinterpret_cast<std::uintptr_t>(node->interactor) == key)
            return true;
    return false;
}

class MediatorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        placeNeighborhoods();
        interp = Tcl_CreateInterp();
        kyCommandInterface::interp = interp;
    }
    void TearDown() override
    {
        kyCommandInterface::interp = nullptr;
        Tcl_DeleteInterp(interp);
    }
    // Tells the mediator one command; answers the code, leaves the result.
    int tell(InputMediator& m, std::vector<const char*> words)
    {
        Tcl_ResetResult(interp);
        return m.perform(static_cast<int>(words.size()), words.data(), interp);
    }
    std::string result() { return Tcl_GetStringResult(interp); }

    Tcl_Interp* interp = nullptr;
};

TEST_F(MediatorTest, ChainsAskNewestFirstAndListThemselves)
{
    InputMediator chain("chainA", 1);
    EXPECT_EQ(chain.getAddress()->getAddress(), ".EventMediator.chainA");
    EXPECT_EQ(tell(chain, {"listOrder"}), TCL_OK);
    EXPECT_EQ(result(), "{}");

    std::vector<std::string> log;
    Probe zoom("zoomA", 0, &log), pick("pickA", 0, &log);
    EXPECT_EQ(tell(chain, {"push", "zoomA"}), TCL_OK);
    EXPECT_EQ(tell(chain, {"listOrder"}), TCL_OK);
    EXPECT_EQ(result(), ".Interactor.zoomA {}");
    tell(chain, {"push", ".Interactor.pickA"});
    EXPECT_EQ(chain.HandleInput(0x11, nullptr), 1); // the consume-all terminal decides
    EXPECT_EQ(log, (std::vector<std::string>{"pickA", "zoomA"}));

    // The priority mediator is asked first and may change the code.
    class Marker : public Interactor {
    public:
        Marker() : Interactor(0) {}
        int HandleInput(unsigned, InputInfo* info) override
        {
            info->code |= 0x4000;
            return 0;
        }
    } marker;
    chain.getPriorityMediator()->PushInteractor(&marker, -1);
    EXPECT_EQ(chain.getPriorityMediator()->getAddress()->getAddress(), ".EventMediator.chainA.priority");
    InputInfo click(0x1041, 0, 0);
    chain.HandleInput(0x1041, &click);
    EXPECT_EQ(zoom.codes.back(), 0x5041u);

    EXPECT_EQ(tell(chain, {"list"}), TCL_OK);
    EXPECT_EQ(result().rfind("push pop moveToTop remove trigger listOrder getName list", 0), 0u);
    EXPECT_EQ(tell(chain, {"push"}), TCL_ERROR); // too few words: the base answers
}

TEST_F(MediatorTest, PushPopMoveAndRemoveFollowTheirRules)
{
    InputMediator chain(0); // pass-through terminal
    Probe a("probeA", 0), b("probeB", 0);
    chain.PushInteractor(&a, 7);
    chain.PushInteractor(&b, -1);
    chain.PushInteractor(&a, 7);
    EXPECT_EQ(chain.HandleInput(0x11, nullptr), 0);
    EXPECT_EQ(a.codes.size(), 2u);

    EXPECT_EQ(chain.RemoveInteractor(&a, -1), 1); // the newer one only
    EXPECT_EQ(a.removedFrom.size(), 1u);
    EXPECT_EQ(chain.getHead()->interactor, &b);
    EXPECT_EQ(chain.PopInteractor(&a, -1), 0);        // not at the head
    EXPECT_EQ(chain.BringInteractorToTop(&b, -1), 1); // already there
    EXPECT_EQ(chain.BringInteractorToTop(&a, 3), 0);  // tag does not match
    EXPECT_EQ(chain.BringInteractorToTop(&a, 7), 1);
    EXPECT_EQ(chain.getHead()->interactor, &a);
    EXPECT_EQ(chain.PopInteractor(nullptr, -1), 1);
    EXPECT_EQ(chain.PopInteractor(&b, -1), 1);
    EXPECT_EQ(a.removedFrom.size(), 1u);            // pops never notify
    EXPECT_EQ(chain.PopInteractor(nullptr, -1), 0); // the terminal stays
    EXPECT_EQ(chain.RemoveInteractor(InputMediator::passThrough(), -1), 0);
    EXPECT_EQ(chain.BringInteractorToTop(InputMediator::passThrough(), -1), 0);
    EXPECT_NE(chain.findInteractor(InputMediator::passThrough(), -1), nullptr);

    InputMediator named("chainB", 1);
    EXPECT_EQ(tell(named, {"pop", "probeA"}), TCL_ERROR);
    EXPECT_EQ(result(), "Unable to pop probeA!");
    EXPECT_EQ(tell(named, {"moveToTop", "probeB"}), TCL_ERROR);
    EXPECT_EQ(result(), "Unable to moveToTop probeB!");
    EXPECT_EQ(tell(named, {"push", "nowhere"}), TCL_ERROR);
    EXPECT_EQ(result(), "Invalid address: nowhere");
    EXPECT_EQ(tell(named, {"push", ".Event.beginIdle"}), TCL_ERROR);
    EXPECT_EQ(result(), "Invalid interactor: .Event.beginIdle");
    // A chain that would hand events back to itself is refused.
    EXPECT_EQ(tell(named, {"push", ".EventMediator.chainB"}), TCL_ERROR);
    InputMediator outer("chainC", 1);
    tell(outer, {"push", ".EventMediator.chainB"});
    EXPECT_EQ(tell(named, {"push", ".EventMediator.chainC"}), TCL_ERROR);
    EXPECT_EQ(result(), "Unable to push .EventMediator.chainC!");
}

TEST_F(MediatorTest, AnInteractorAskingToLeaveIsRemovedAndTold)
{
    InputMediator chain(0);
    Probe stays("stays", 0), leaves("leaves", -1);
    chain.PushInteractor(&stays, -1);
    chain.PushInteractor(&leaves, -1);
    EXPECT_EQ(chain.HandleInput(0x11, nullptr), 1);
    EXPECT_TRUE(stays.codes.empty());
    EXPECT_EQ(leaves.removedFrom, std::vector<InputMediator*>{&chain});
    EXPECT_EQ(chain.findInteractor(&leaves, -1), nullptr);
    EXPECT_EQ(chain.HandleInput(0x11, nullptr), 0);
    EXPECT_EQ(stays.codes.size(), 1u);
}

// Fills the stack below the caller's frame with a pattern, where the
// frames of the calls it made before lay.
__attribute__((noinline)) int scribbleOnTheStack()
{
    volatile unsigned char area[16384];
    for (std::size_t i = 0; i < sizeof area; ++i) area[i] = 0xa5;
    return area[sizeof area / 2];
}

// An exception from an interactor passes through the chain, which stays
// whole: the walk it was in leaves no trace that later changes of the
// chain would touch once its frame is gone.
TEST_F(MediatorTest, AnExceptionThroughAnInteractorLeavesTheChainWhole)
{
    class Thrower : public Interactor {
    public:
        Thrower() : Interactor(0) {}
        int HandleInput(unsigned, InputInfo*) override { throw std::runtime_error("from an interactor"); }
    } thrower;
    InputMediator chain(0);
    Probe stays("staysThrown", 0);
    chain.PushInteractor(&stays, -1);
    chain.PushInteractor(&thrower, -1);
    EXPECT_THROW(chain.HandleInput(0x11, nullptr), std::runtime_error);
    EXPECT_EQ(0xa5, scribbleOnTheStack());
    EXPECT_EQ(chain.RemoveInteractor(&thrower, -1), 1);
    EXPECT_EQ(chain.HandleInput(0x11, nullptr), 0);
    EXPECT_EQ(stays.codes.size(), 1u);
    EXPECT_EQ(chain.RemoveInteractor(&stays, -1), 1);
}

// An exception from an interactor asked whether it takes a custom event
// passes through the question: the chain is asked again the next time,
// rather than answering for good that it takes everything, as a chain that
// reaches itself does.
TEST_F(MediatorTest, AnExceptionWhileTheChainIsAskedLeavesItAskable)
{
    class ThrowsOnce : public Probe {
    public:
        using Probe::Probe;
        bool takesEvent(unsigned) override
        {
            ++asked;
            if (asked == 1) throw std::runtime_error("from an interactor asked");
            return false;
        }
        int asked = 0;
    } asked("askedThrown", 0);
    InputMediator chain(0);
    chain.PushInteractor(&asked, -1);
    const unsigned code = Interactor::newEventType("askedThrownEvent", 0)->code;
    EXPECT_THROW(chain.takesEvent(code), std::runtime_error);
    EXPECT_FALSE(chain.takesEvent(code));
    EXPECT_EQ(asked.asked, 2);
    chain.Trigger(code, nullptr, nullptr);
    EXPECT_TRUE(asked.codes.empty());
    EXPECT_EQ(chain.RemoveInteractor(&asked, -1), 1);
}

// A break goes on past the interactors that end with it, so that every one
// of them leaves (a drag and the tools armed before it); one that takes
// the break otherwise stops it there.
TEST_F(MediatorTest, ABreakEndsEveryInteractorThatEndsWithIt)
{
    InputMediator chain(0);
    Probe keeps("keeps", 0), takes("takes", 1), tool("tool", -1), drag("drag", -1);
    chain.PushInteractor(&keeps, -1);
    chain.PushInteractor(&takes, -1);
    chain.PushInteractor(&tool, -1);
    chain.PushInteractor(&drag, -1);
    EXPECT_EQ(chain.HandleInput(EventCode::Break, nullptr), 1);
    EXPECT_EQ(drag.removedFrom, std::vector<InputMediator*>{&chain});
    EXPECT_EQ(tool.removedFrom, std::vector<InputMediator*>{&chain});
    EXPECT_EQ(takes.codes.size(), 1u);
    EXPECT_TRUE(keeps.codes.empty()) << "the interactor that took it stopped the break";
    EXPECT_NE(chain.findInteractor(&takes, -1), nullptr);
    // Other events still stop at the first interactor that leaves.
    Probe leaves("leaves", -1), under("under", 0);
    InputMediator other(0);
    other.PushInteractor(&under, -1);
    other.PushInteractor(&leaves, -1);
    EXPECT_EQ(other.HandleInput(0x11, nullptr), 1);
    EXPECT_TRUE(under.codes.empty());
}

// Destroys itself (or a neighbour) in the middle of the walk.
class Destroyer : public Interactor {
public:
    explicit Destroyer(Interactor* victim) : Interactor(0), victim(victim) {}
    int HandleInput(unsigned, InputInfo*) override
    {
        Interactor* v = victim ? victim : this;
        victim = nullptr;
        delete v;
        return 0;
    }
    Interactor* victim;
};

TEST_F(MediatorTest, DestroyedInteractorsLeaveEveryChain)
{
    InputMediator chain(1);
    InputMediator other("chainD", 0);
    ToglWindow window("winD");
    WindowMediator windows("WindowsD");
    windows.PushWindow(&window, -1);
    auto* gone = new Probe("goneD", 0);
    chain.PushInteractor(gone, -1);
    chain.PushInteractor(gone, -1);
    other.getPriorityMediator()->PushInteractor(gone, -1);
    window.getMediator()->PushInteractor(gone, -1);
    const std::uintptr_t goneKey = reinterpret_cast<std::uintptr_t>(gone);
    delete gone;
    EXPECT_FALSE(holds(chain, goneKey));
    EXPECT_FALSE(holds(*other.getPriorityMediator(), goneKey));
    EXPECT_FALSE(holds(*window.getMediator(), goneKey));
    EXPECT_EQ(chain.HandleInput(0x11, nullptr), 1);

    // From a script: the interactor stays alive but leaves every chain.
    Probe kept("keptD", 0);
    chain.PushInteractor(&kept, -1);
    other.PushInteractor(&kept, -1);
    EXPECT_EQ(tell(*interactorEventMediator, {"trigger", "interactorDestroyed", "-a", ".Interactor.keptD"}), TCL_OK);
    EXPECT_EQ(chain.findInteractor(&kept, -1), nullptr);
    EXPECT_EQ(other.findInteractor(&kept, -1), nullptr);
    EXPECT_TRUE(kept.removedFrom.empty());

    // Destroyed during the walk: the walk goes on with the rest.
    Probe last("lastD", 0);
    chain.PushInteractor(&last, -1);
    auto* victim = new Probe("victimD", 0);
    const std::uintptr_t victimKey = reinterpret_cast<std::uintptr_t>(victim);
    chain.PushInteractor(victim, -1);
    auto* killer = new Destroyer(victim);
    chain.PushInteractor(killer, -1);
    auto* suicidal = new Destroyer(nullptr);
    const std::uintptr_t suicidalKey = reinterpret_cast<std::uintptr_t>(suicidal);
    chain.PushInteractor(suicidal, -1);
    EXPECT_EQ(chain.HandleInput(0x11, nullptr), 1);
    EXPECT_EQ(last.codes.size(), 1u);
    EXPECT_FALSE(holds(chain, victimKey));
    EXPECT_FALSE(holds(chain, suicidalKey));
    EXPECT_EQ(chain.getHead()->interactor, killer);
    delete killer;
    EXPECT_EQ(chain.getHead()->interactor, &last);

    // A destroyed mediator leaves the chains it was pushed on.
    auto* inner = new InputMediator("innerD", 0);
    const std::uintptr_t innerKey = reinterpret_cast<std::uintptr_t>(static_cast<Interactor*>(inner));
    other.PushInteractor(inner, -1);
    EXPECT_TRUE(holds(*interactorEventMediator, innerKey));
    delete inner;
    EXPECT_FALSE(holds(other, innerKey));
    EXPECT_FALSE(holds(*interactorEventMediator, innerKey));
}

// Two chains follow a plain model of them through a long run of pushes
// (with tags, the same interactor more than once, on both chains), pops,
// moves to the top, removals and destructions (told from a script, and
// real ones with new interactors made in their place): after every step
// each chain holds what the model holds, newest first.
TEST_F(MediatorTest, ChainsFollowTheirModelThroughMixedChanges)
{
    struct Entry {
        Interactor* interactor;
        int tag;
        bool operator==(const Entry& other) const { return interactor == other.interactor && tag == other.tag; }
    };
    InputMediator first(1), second(0);
    InputMediator* chains[2] = {&first, &second};
    std::vector<Entry> model[2];
    std::vector<Probe*> probes;
    int made = 0;
    auto make = [&] { return new Probe("mixed" + std::to_string(made++), 0); };
    for (int i = 0; i < 5; ++i) probes.push_back(make());
    auto matches = [](const Entry& e, Interactor* interactor, int tag) {
        return e.interactor == interactor && (tag == -1 || e.tag == tag);
    };
    auto firstMatch = [&](std::vector<Entry>& m, Interactor* interactor, int tag) {
        return std::find_if(m.begin(), m.end(), [&](const Entry& e) { return matches(e, interactor, tag); });
    };
    auto forget = [&](Interactor* gone) {
        for (auto& m : model)
            m.erase(std::remove_if(m.begin(), m.end(), [&](const Entry& e) { return e.interactor == gone; }), m.end());
    };
    std::mt19937 random(5);
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    for (int step = 0; step < 800; ++step) {
        const int c = pick(2), kind = pick(7);
        Probe* probe = probes[pick(static_cast<int>(probes.size()))];
        const int tag = pick(3) - 1;
        SCOPED_TRACE("step " + std::to_string(step) + " kind " + std::to_string(kind));
        std::vector<Entry>& m = model[c];
        InputMediator& chain = *chains[c];
        if (kind <= 1) {
            chain.PushInteractor(probe, tag);
            m.insert(m.begin(), Entry{probe, tag});
        } else if (kind == 2) {
            Interactor* asked = pick(2) ? nullptr : probe;
            const bool pops = !m.empty() && (!asked || matches(m.front(), asked, tag));
            EXPECT_EQ(chain.PopInteractor(asked, tag), pops ? 1 : 0);
            if (pops) m.erase(m.begin());
        } else if (kind == 3) {
            auto it = firstMatch(m, probe, tag);
            EXPECT_EQ(chain.BringInteractorToTop(probe, tag), it == m.end() ? 0 : 1);
            if (it != m.end()) std::rotate(m.begin(), it, it + 1);
        } else if (kind == 4) {
            auto it = firstMatch(m, probe, tag);
            EXPECT_EQ(chain.RemoveInteractor(probe, tag), it == m.end() ? 0 : 1);
            if (it != m.end()) m.erase(it);
        } else if (kind == 5) {
            interactorEventMediator->Trigger(Interactor::interactorDestroyedType()->code, static_cast<Addressable*>(probe), nullptr);
            forget(probe);
        } else {
            forget(probe);
            probes.erase(std::find(probes.begin(), probes.end(), probe));
            delete probe;
            probes.push_back(make());
        }
        for (int k = 0; k < 2; ++k) {
            std::vector<Entry> held;
            for (InputMediator::InteractorList* node = chains[k]->getHead(); node && node->next; node = node->next)
                held.push_back(Entry{node->interactor, node->tag});
            ASSERT_TRUE(held == model[k]) << "chain " << k << ": " << chains[k]->listOrder();
        }
    }
    for (Probe* probe : probes) delete probe;
    EXPECT_EQ(first.getHead()->next, nullptr);
    EXPECT_EQ(second.getHead()->next, nullptr);
}

TEST_F(MediatorTest, TriggerPacksTypedValues)
{
    EventType* untyped = Interactor::newEventType("plainE", 0);
    EventType* longType = Interactor::newEventType("longE", 2);
    EventType* addressType = Interactor::newEventType("addressE", 4);
    EventType* pointerType = Interactor::newEventType("pointerE", 6);
    InputMediator chain("chainE", 1);
    Probe probe("probeE", 0);
    chain.PushInteractor(&probe, -1);

    struct Case {
        std::vector<const char*> words;
        int code;
        unsigned expectCode;
        long value1, value2;
        const char* message;
    };
    const unsigned plain = untyped->code | 0x8000, longC = longType->code | 0x8000;
    const std::vector<Case> cases = {
        {{"trigger", "longE", "-l", "5"}, TCL_OK, longC, 5, 0, ""},
        {{"trigger", "plainE", "-l", "5", "-i", "9"}, TCL_OK, plain | 2, 5, 9, ""},
        {{"trigger", "plainE", "-c", "A"}, TCL_OK, plain | 1, 'A', 0, ""},
        {{"trigger", "plainE"}, TCL_OK, plain, 0, 0, ""},
        {{"trigger", "plainE", "x", "3"}, TCL_OK, plain, 0, 0, ""},
        {{"trigger", "plainE", "-x", "1"}, TCL_ERROR, 0, 0, 0, "Bad flag.  Must be -i, -l, -a, -s, or -p"},
        {{"trigger", "plainE", "-i"}, TCL_ERROR, 0, 0, 0, "Missing flag or value"},
        {{"trigger", "plainE", "-i", "1", "-l"}, TCL_ERROR, 0, 0, 0, "Missing flag or value"},
        {{"trigger", "nosuch"}, TCL_ERROR, 0, 0, 0, "Invalid event: nosuch"},
        {{"trigger", "plainE", "-a", "nowhere"}, TCL_ERROR, 0, 0, 0, "Invalid address: nowhere"},
        {{"trigger", "plainE", "-p", "@1234"}, TCL_ERROR, 0, 0, 0, "Pointer values cannot be given from a script"},
        {{"trigger", "addressE", "-i", "5"}, TCL_ERROR, 0, 0, 0, "Wrong value type for event addressE"},
        {{"trigger", "pointerE"}, TCL_ERROR, 0, 0, 0, "Event pointerE cannot be triggered from a script"},
        {{"trigger", "mouse1Down"}, TCL_OK, 0x1040, 0, 0, ""},
    };
    for (const Case& c : cases) {
        size_t before = probe.codes.size();
        EXPECT_EQ(tell(chain, c.words), c.code) << c.words[1];
        EXPECT_EQ(result(), c.message) << c.words[1];
        if (c.code == TCL_OK) {
            ASSERT_EQ(probe.codes.size(), before + 1) << c.words[1];
            EXPECT_EQ(probe.codes.back(), c.expectCode) << c.words[1];
            EXPECT_EQ(probe.records.back().value1.longValue, c.value1) << c.words[1];
            EXPECT_EQ(probe.records.back().value2.longValue, c.value2) << c.words[1];
        } else {
            EXPECT_EQ(probe.codes.size(), before) << c.words[1];
        }
    }
    EXPECT_EQ(tell(chain, {"trigger", "addressE", "-a", ".Interactor.probeE", "-a", ".EventMediator.chainE"}),
              TCL_OK);
    EXPECT_EQ(probe.records.back().value1.address, &probe);
    EXPECT_EQ(probe.records.back().value2.address, &chain);
    EXPECT_EQ(tell(chain, {"trigger", "addressE", "-a", ".Interactor.probeE", "-s", "text"}), TCL_ERROR);
    EXPECT_EQ(tell(chain, {"trigger", "plainE", "-s", "words", "-i", "2"}), TCL_OK);
    EXPECT_EQ(probe.codes.back(), plain | 5);
    EXPECT_STREQ(probe.records.back().value1.string, "words");

    // Nothing pushed on "user": the terminal consumes.
    InputInfo record(static_cast<int>(plain), 0, 1);
    EXPECT_EQ(highLevelEventMediator->HandleInput(plain, &record), 1);
    (void)pointerType;
    (void)addressType;
}

TEST_F(MediatorTest, EventsNobodyTakesAreAnsweredByTheTerminal)
{
    const unsigned quiet = Interactor::newEventType("quietG", 0)->code;
    InputMediator inner("innerG", 0), outer("outerG", 1);
    Deaf deaf("deafG", 0);
    inner.PushInteractor(&deaf, -1);
    outer.PushInteractor(&inner, -1);

    // Offered, the event gets the terminal's answer; triggered, no record
    // is built; window input still reaches everyone.
    InputInfo record(static_cast<int>(quiet), 0, 1);
    EXPECT_EQ(inner.HandleInput(quiet, &record), 0);
    EXPECT_EQ(outer.HandleInput(quiet, &record), 1);
    const int serial = InputInfo::serialNumberGenerator;
    outer.Trigger(quiet, nullptr, nullptr);
    EXPECT_EQ(InputInfo::serialNumberGenerator, serial);
    EXPECT_TRUE(deaf.codes.empty());
    InputInfo key(0x11, 0, 0);
    outer.HandleInput(0x11, &key);
    EXPECT_EQ(deaf.codes, std::vector<unsigned>{0x11u});

    // Whatever comes to take it later is offered it, however deep, in the
    // same order as ever, and still not what does not take it; once it
    // leaves, the event goes quiet again.
    std::vector<std::string> log;
    Probe hearing("hearingG", 0, &log), early("earlyG", 0, &log);
    inner.PushInteractor(&hearing, -1);
    outer.PushInteractor(&early, -1);
    outer.Trigger(quiet, nullptr, nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"earlyG", "hearingG"}));
    EXPECT_EQ(deaf.codes.size(), 1u);
    outer.RemoveInteractor(&early, -1);
    inner.RemoveInteractor(&hearing, -1);
    outer.Trigger(quiet, nullptr, nullptr);
    EXPECT_EQ(log.size(), 2u);
    EXPECT_EQ(InputInfo::serialNumberGenerator, serial + 2);

    // A handler, a priority interactor and a tentacle take the event once
    // they are set up for it, also after they were pushed.
    EventHandler handler("handlerG");
    inner.PushInteractor(&handler, -1);
    EXPECT_EQ(inner.HandleInput(quiet, &record), 0);
    handler.setSink(quiet | EventCode::IntValue);
    EXPECT_EQ(inner.HandleInput(quiet, &record), 1);
    inner.RemoveInteractor(&handler, -1);
    Probe first("firstG", 0, &log);
    inner.getPriorityMediator()->PushInteractor(&first, -1);
    outer.Trigger(quiet, nullptr, nullptr);
    EXPECT_EQ(log.back(), "firstG");
    inner.getPriorityMediator()->RemoveInteractor(&first, -1);
    Probe owner("ownerG", 1, &log);
    InputTentacle tentacle("tentacleG");
    tentacle.setOwner(&owner);
    inner.PushInteractor(&tentacle, -1);
    EXPECT_EQ(inner.HandleInput(quiet, &record), 0);
    tentacle.setFilter(quiet, 0);
    InputInfo later(static_cast<int>(quiet), 0, 1); // a tentacle skips records as old as its mark (0)
    EXPECT_EQ(inner.HandleInput(quiet, &later), 1);
    EXPECT_EQ(log.back(), "ownerG");
    inner.RemoveInteractor(&tentacle, -1);
}

// A window that takes no custom event itself.
class QuietWindow : public ToglWindow {
public:
    using ToglWindow::ToglWindow;
    bool takesEvent(unsigned) override { return false; }
};

// A probe whose interest in custom events can be switched; whoever
// switches it tells the mediators, as the contract of takesEvent asks.
class Switchable : public Probe {
public:
    using Probe::Probe;
    bool takesEvent(unsigned) override { return hearing; }
    void hear(bool on)
    {
        hearing = on;
        interestsChanged();
    }
    bool hearing = true;
};

// A probe that does something the first time it is offered an event.
class Actor : public Probe {
public:
    using Probe::Probe;
    int HandleInput(unsigned code, InputInfo* info) override
    {
        const int answer = Probe::HandleInput(code, info);
        if (act) std::exchange(act, nullptr)();
        return answer;
    }
    std::function<void()> act;
};

// What an interactor changes while a custom event walks the chain (the
// chain itself, or what a later interactor takes) is what the rest of that
// walk goes by, and the next walk too.
TEST_F(MediatorTest, ACustomEventsWalkFollowsWhatChangesDuringIt)
{
    const unsigned code = Interactor::newEventType("changingH", 0)->code;
    struct Case {
        const char* name;
        bool laterHears;
        std::function<void(InputMediator& chain, Switchable& later, Probe& pushed)> change;
        std::vector<std::string> first, second;
        bool destroysLater = false;
    };
    const std::vector<std::string> all{"actorH", "laterH", "tailH"}, withoutLater{"actorH", "tailH"};
    const std::vector<Case> cases = {
        {"nothing changes", true, [](InputMediator&, Switchable&, Probe&) {}, all, all},
        {"the later one is removed", true,
         [](InputMediator& chain, Switchable& later, Probe&) { chain.RemoveInteractor(&later, -1); }, withoutLater,
         withoutLater},
        {"the later one is destroyed", true, [](InputMediator&, Switchable& later, Probe&) { delete &later; },
         withoutLater, withoutLater, true},
        {"the later one stops taking it", true,
         [](InputMediator&, Switchable& later, Probe&) { later.hear(false); }, withoutLater, withoutLater},
        {"the later one starts taking it", false,
         [](InputMediator&, Switchable& later, Probe&) { later.hear(true); }, all, all},
        {"another one is pushed", true,
         [](InputMediator& chain, Switchable&, Probe& pushed) { chain.PushInteractor(&pushed, -1); }, all,
         {"pushedH", "actorH", "laterH", "tailH"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> log;
        InputMediator chain(0);
        Probe tail("tailH", 0, &log), pushed("pushedH", 0, &log);
        auto* later = new Switchable("laterH", 0, &log);
        later->hearing = c.laterHears;
        Actor actor("actorH", 0, &log);
        chain.PushInteractor(&tail, -1);
        chain.PushInteractor(later, -1);
        chain.PushInteractor(&actor, -1);
        actor.act = [&] { c.change(chain, *later, pushed); };
        chain.Trigger(code, nullptr, nullptr);
        EXPECT_EQ(log, c.first);
        log.clear();
        chain.Trigger(code, nullptr, nullptr);
        EXPECT_EQ(log, c.second);
        chain.RemoveInteractor(&pushed, -1);
        chain.RemoveInteractor(&actor, -1);
        chain.RemoveInteractor(&tail, -1);
        if (!c.destroysLater) delete later;
    }
}

// The same for the windows: a window whose chain comes to take the event
// while an earlier window handles it is handed it, and the record ends
// naming the last window either way.
TEST_F(MediatorTest, WindowsWhoseChainComesToTakeAnEventGetIt)
{
    const unsigned code = Interactor::newEventType("changingW", 0)->code;
    // Neither window takes custom events itself; only what their chains hold.
    WindowMediator windows("WindowW");
    QuietWindow first("firstW"), last("lastW");
    windows.PushWindow(&last, -1);
    windows.PushWindow(&first, -1);
    std::vector<std::string> log;
    Actor actor("actorW", 0, &log);
    Switchable hearing("hearingW", 0, &log);
    hearing.hearing = false;
    first.getMediator()->PushInteractor(&actor, -1);
    last.getMediator()->PushInteractor(&hearing, -1);
    for (bool switched : {false, true}) {
        SCOPED_TRACE(switched ? "switched on by the first window's chain" : "nothing switched");
        log.clear();
        actor.act = switched ? std::function<void()>([&] { hearing.hear(true); }) : nullptr;
        InputInfo record(static_cast<int>(code), 0, 1);
        EXPECT_EQ(windows.HandleInput(code, &record), 1);
        EXPECT_EQ(log, switched ? (std::vector<std::string>{"actorW", "hearingW"}) : std::vector<std::string>{"actorW"});
        EXPECT_EQ(record.window, &last);
        if (switched) ASSERT_EQ(hearing.records.size(), 1u);
        if (switched) EXPECT_EQ(hearing.records[0].window, &last);
    }
    first.getMediator()->RemoveInteractor(&actor, -1);
    last.getMediator()->RemoveInteractor(&hearing, -1);
}

// A window's chain may take a window out of the mediator while an event is
// offered to the windows (its own, or one still to come): the windows left
// are offered the event, the one taken out no more, whether the event is
// handed to every window or only to those whose chains take it.
TEST_F(MediatorTest, AWindowTakenOutWhileTheWindowsAreOfferedAnEventIsSteppedOver)
{
    const unsigned custom = Interactor::newEventType("closingX", 0)->code;
    struct Case {
        const char* name;
        bool takesOwn;
        std::vector<std::string> heard;
    };
    const std::vector<Case> cases = {
        {"the next window", false, {"actorX", "lastX"}},
        {"its own window", true, {"actorX", "middleX", "lastX"}},
    };
    for (unsigned code : {0u, custom})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (code ? ", a custom event" : ", the idle event"));
            WindowMediator windows("WindowX");
            QuietWindow first("firstX"), middle("middleX"), last("lastX");
            windows.PushWindow(&last, -1);
            windows.PushWindow(&middle, -1);
            windows.PushWindow(&first, -1);
            std::vector<std::string> log;
            Actor actor("actorX", 0, &log);
            Probe inMiddle("middleX", 0, &log), inLast("lastX", 0, &log);
            first.getMediator()->PushInteractor(&actor, -1);
            middle.getMediator()->PushInteractor(&inMiddle, -1);
            last.getMediator()->PushInteractor(&inLast, -1);
            actor.act = [&] { windows.RemoveWindow(c.takesOwn ? &first : &middle, -1); };
            InputInfo record(static_cast<int>(code), 0, 1);
            EXPECT_EQ(windows.HandleInput(code, &record), 1);
            EXPECT_EQ(log, c.heard);
            EXPECT_EQ(record.window, &last);
            first.getMediator()->RemoveInteractor(&actor, -1);
            middle.getMediator()->RemoveInteractor(&inMiddle, -1);
            last.getMediator()->RemoveInteractor(&inLast, -1);
        }
}

TEST_F(MediatorTest, WindowMediatorDispatchesByWindow)
{
    WindowMediator windows("WindowF");
    EXPECT_EQ(windows.getAddress()->getAddress(), ".EventMediator.WindowF");
    ToglWindow one("oneF"), two("twoF");
    windows.PushWindow(&one, -1);
    windows.PushWindow(&two, -1);
    EXPECT_EQ(one.getMediator()->getAddress()->getAddress(), ".EventMediator.WindowF.oneF");
    Probe inOne("inOneF", 0), inTwo("inTwoF", 0);
    one.getMediator()->PushInteractor(&inOne, -1);
    two.getMediator()->PushInteractor(&inTwo, -1);

    InputInfo idle(nullptr, 0, 0, 0);
    EXPECT_EQ(windows.HandleInput(0, &idle), 1);
    ASSERT_EQ(inOne.records.size(), 1u);
    ASSERT_EQ(inTwo.records.size(), 1u);
    EXPECT_EQ(inOne.records[0].window, &one);
    EXPECT_EQ(inTwo.records[0].window, &two);

    InputInfo key(&one, 0x11, 0, 0);
    EXPECT_EQ(windows.HandleInput(0x11, &key), 1);
    EXPECT_EQ(inOne.records.size(), 2u);
    EXPECT_EQ(inTwo.records.size(), 1u);

    EXPECT_EQ(tell(windows, {"listOrder"}), TCL_OK);
    EXPECT_EQ(result(), ".EventMediator.WindowF.twoF .EventMediator.WindowF.oneF {}");
    for (const char* word : {"push", "pop", "moveToTop", "remove"}) {
        EXPECT_EQ(tell(windows, {word, "inOneF"}), TCL_ERROR);
        EXPECT_EQ(result(), std::string("Unable to ") + word + " inOneF!");
    }
    // A custom event that no window and no window's chain takes reaches
    // none of them and leaves the record naming the last window, as
    // offering it would.
    WindowMediator quietWindows("WindowQ");
    QuietWindow first("firstQ"), last("lastQ");
    quietWindows.PushWindow(&last, -1);
    quietWindows.PushWindow(&first, -1);
    Deaf deaf("deafQ", 0);
    last.getMediator()->PushInteractor(&deaf, -1);
    const unsigned quiet = Interactor::newEventType("quietQ", 0)->code;
    InputInfo custom(static_cast<int>(quiet), 0, 1);
    EXPECT_EQ(quietWindows.HandleInput(quiet, &custom), 1);
    EXPECT_EQ(custom.window, &last);
    EXPECT_TRUE(deaf.codes.empty());
    Probe inFirst("inFirstQ", 0);
    first.getMediator()->PushInteractor(&inFirst, -1);
    custom.window = nullptr;
    EXPECT_EQ(quietWindows.HandleInput(quiet, &custom), 1);
    EXPECT_EQ(custom.window, &last);
    EXPECT_EQ(inFirst.codes, std::vector<unsigned>{quiet});
    EXPECT_TRUE(deaf.codes.empty());

    EXPECT_EQ(windows.RemoveWindow(&two, -1), 1);
    EXPECT_EQ(tell(windows, {"listOrder"}), TCL_OK);
    EXPECT_EQ(result(), ".EventMediator.WindowF.oneF {}");
}

} // namespace
