#ifndef KYRX_ENGINE_INTERACTOR_H
#define KYRX_ENGINE_INTERACTOR_H

#include "utilities/Addressable.h"

#include <string>

class DottedAddress;
class EventType;
class InputInfo;
class InputMediator;

/// Event type codes: the low three bits give the type of an event's two
/// values; the other bits name the event.
namespace EventCode {
constexpr unsigned ValueTypeMask = 0x7;
constexpr unsigned NoValue = 0, IntValue = 1, LongValue = 2, DoubleValue = 3,
                   AddressValue = 4, StringValue = 5, PointerValue = 6;
/// Answer of a name lookup that found no event.
constexpr unsigned Unknown = 0x7;
constexpr unsigned Idle = 0x0;
constexpr unsigned KeyDown = 0x10;
constexpr unsigned KeyUp = 0x20;
constexpr unsigned Button1 = 0x40, Button2 = 0x80, Button3 = 0x100, AnyButton = 0x1c0;
constexpr unsigned Motion = 0x200, Enter = 0x400, Leave = 0x800;
constexpr unsigned ButtonDown = 0x1000, ButtonUp = 0x2000, ButtonDouble = 0x4000;
constexpr unsigned Custom = 0x8000;
constexpr unsigned CustomIndexMask = 0x7ff0;
constexpr unsigned BeginIdle = 0x8010, EndIdle = 0x8026, Break = 0x8030;
constexpr unsigned EscapeKey = 0xff1b;
/// Codes that differ only in their low four bits (value type and bit 0x8)
/// name the same event.
constexpr bool sameEvent(unsigned a, unsigned b) { return (a & ~0xfu) == (b & ~0xfu); }
} // namespace EventCode

/// The receiver of events. HandleInput answers 0 to pass an event on,
/// 1 (or any other non-zero value) when it consumed it, and -1 when it
/// consumed it and wants to leave the chain that offered it.
class Interactor : public Addressable {
public:
    explicit Interactor(int defaultResult);
    /// A non-empty name files the interactor under "Interactor".
    Interactor(std::string name, int defaultResult);
    /// Drops the interactor from every mediator's chain (through the
    /// "interactorDestroyed" event on the mediator "interactor"), so that no
    /// chain is left pointing to it.
    ~Interactor() override;

    virtual int HandleInput(unsigned code, InputInfo* info);
    virtual void RemovalNotify(InputMediator* mediator);
    virtual std::string nameOfEventType(unsigned code);
    virtual unsigned valueOfSpecificEventType(std::string name);
    virtual bool IsCancelAction(int code, InputInfo* info);
    /// The chain of its own that the interactor hands events on to (a
    /// window's); null here.
    virtual InputMediator* ownChain() const;
    /// Whether HandleInput may act on or consume events of this custom
    /// code. False promises that it passes every such event on untouched
    /// (answers 0, changes nothing), whatever its state, so that a
    /// mediator need not offer it. The answer is the same for all codes of
    /// one custom event (EventCode::sameEvent); an interactor whose answer
    /// changes calls interestsChanged(). Asked for custom codes only; the
    /// base answers true.
    virtual bool takesEvent(unsigned code);

    /// Tells the mediators that what some interactor takes has changed
    /// (they keep the answers of their chains).
    static void interestsChanged();
    /// Changes with every interestsChanged(); never 0.
    static unsigned interestsGeneration() { return interests; }

    static bool isMouseButton1Pressed(int code);
    static bool isMouseButton2Pressed(int code);
    static bool isMouseButton3Pressed(int code);
    static bool isMouseButton1Released(int code);
    static bool isMouseButton2Released(int code);
    static bool isMouseButton3Released(int code);

    /// Registers a named event type; the caller keeps the pointer and reads
    /// its code. Throws kyrx::Exception when the table (2048 slots) is full.
    static EventType* newEventType(const char* name, unsigned valueType);
    /// The same for an event whose second value is of another kind than
    /// the value type (a number beside an address).
    static EventType* newEventType(const char* name, unsigned valueType, unsigned secondValueType);
    /// The registered type for a custom code, or null.
    static EventType* eventTypeForCode(unsigned code);
    /// Number of registered slots, reserved ones included.
    static int numRegisteredEvents();

    /// The neighbourhood nodes, made on first use.
    static DottedAddress* interactorNeighborhood();
    static DottedAddress* userHandlerNeighborhood();
    static DottedAddress* eventNeighborhood();

    /// The "interactorDestroyed" event type (value type address).
    static EventType* interactorDestroyedType();

    /// The code of an event name: the fixed names as `asker` knows them
    /// (without an asker, the main interactor, else the default one), then
    /// the named types under "Event" (with bit 0x8000). 7 with "Invalid
    /// event: <name>" appended to the look-up messages when unknown.
    static unsigned eventCodeOf(std::string name, Interactor* asker);
    /// The main interactor is what the function answers; the window layer
    /// installs its main window. None before.
    static void installMainInteractor(Interactor* (*mainInteractor)());

    int defaultResult;

    static EventType**& globalEvents;
    static int& numGlobalEventsAllocated;
    static unsigned& nextEnumeratedAction;
    static EventType*& interactorDestroyedInputType;

private:
    friend class EventType;
    static void forgetEventType(EventType* type);

    static unsigned& interests;
};

/// The unnamed interactor that consumes everything (terminal of mode-1 chains).
extern Interactor*& defaultInteractor;

/// Neighbourhood nodes "Interactor", its child "Handler", and "Event".
/// Null until first needed; use the accessors of Interactor to make them.
extern DottedAddress*& InteractorNeighborhood;
extern DottedAddress*& UserHandlerNeighborhood;
extern DottedAddress*& EventNeighborhood;
extern Addressable*& InteractorNeighborhoodAnchor;
extern Addressable*& UserHandlerNeighborhoodAnchor;
extern Addressable*& EventNeighborhoodAnchor;

#endif
