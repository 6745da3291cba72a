/*
 * Implements the receiving end of event dispatch, the process-wide table of custom event types,
 * and the translation between event names and codes. A custom code holds a slot number:
 * newEventType files a type under the next code, and eventTypeForCode computes the same slot from
 * the code's bits. eventCodeOf asks an interactor for the fixed names first, then searches the
 * types filed under "Event". Table, counters and neighbourhood nodes live in
 * engineContext.lasting, and static initialisation makes the default interactor and registers the
 * destroyed event that the destructor announces.
 */
#include "engine/event/Interactor.h"

#include "kyrx/Exception.h"
#include "engine/event/EventType.h"
#include "engine/event/InputInfo.h"
#include "engine/event/InputMediator.h"
#include "engine/event/Neighborhood.h"
#include "utilities/AddressLookup.h"
#include "utilities/DottedAddress.h"
#include "utilities/EngineContext.h"

#include <cstring>

// These names are references into engineContext.lasting, so an assignment through one of them
// changes the shared context and there is no second copy to keep in step.
EventType**& Interactor::globalEvents = engineContext.lasting.eventTypes;
int& Interactor::numGlobalEventsAllocated = engineContext.lasting.eventTypesAllocated;
unsigned& Interactor::nextEnumeratedAction = engineContext.lasting.nextEventCode;
EventType*& Interactor::interactorDestroyedInputType = engineContext.lasting.interactorDestroyedType;
unsigned& Interactor::interests = engineContext.lasting.interactorInterests;

Interactor*& defaultInteractor = engineContext.lasting.defaultInteractor;
DottedAddress*& InteractorNeighborhood = engineContext.lasting.interactorNeighborhood;
DottedAddress*& UserHandlerNeighborhood = engineContext.lasting.userHandlerNeighborhood;
DottedAddress*& EventNeighborhood = engineContext.lasting.eventNeighborhood;
Addressable*& InteractorNeighborhoodAnchor = engineContext.lasting.interactorNeighborhoodAnchor;
Addressable*& UserHandlerNeighborhoodAnchor = engineContext.lasting.userHandlerNeighborhoodAnchor;
Addressable*& EventNeighborhoodAnchor = engineContext.lasting.eventNeighborhoodAnchor;

namespace {

constexpr int TableStep = 50;
constexpr int MaxCustomIndex = 2047;

// The consume-all interactor lives for the whole process, so that chains
// holding it as their terminal never outlive it, whatever the order in
// which static objects are destroyed at exit.
struct DefaultInteractorMaker {
    DefaultInteractorMaker()
    {
        if (!defaultInteractor)
            defaultInteractor = new Interactor(1);
    }
};

// False until the first table exists. newEventType uses it to tell building the table with its
// reserved slots from merely growing it.
bool& runBefore = engineContext.lasting.eventTableMade;

Interactor* (*mainInteractorOf)() = nullptr;

// Registered at start-up.
struct StartupEvents {
    // Static objects of one source file are initialised from top to bottom, so this must stay
    // below the references it works through. Asking for the destroyed type registers it, which
    // also builds the table if there is none yet.
    StartupEvents()
    {
        DefaultInteractorMaker make;
        (void)make;
        Interactor::interactorDestroyedType();
    }
} startupEvents;

} // namespace

Interactor::Interactor(int result)
    : Addressable(static_cast<DottedAddress*>(nullptr)), defaultResult(result)
{
}

Interactor::Interactor(std::string name, int result)
    : Addressable(static_cast<DottedAddress*>(nullptr)), defaultResult(result)
{
    if (!name.empty()) {
        publishName(name);
        // Only an interactor that has an address node is filed; one with an empty name stays out
        // of the tree.
        if (getAddress())
            interactorNeighborhood()->addChild(getAddress());
    }
}

// By now the derived parts are gone, so receivers of this event may use the pointer as an identity
// but must not expect overridden behaviour. The cast to Addressable fixes which base pointer
// travels as the untyped value. Without a mediator or a registered type, nothing is announced.
Interactor::~Interactor()
{
    if (interactorEventMediator && interactorDestroyedInputType)
        interactorEventMediator->Trigger(interactorDestroyedInputType->code,
                                         static_cast<Addressable*>(this), nullptr);
}

int Interactor::HandleInput(unsigned, InputInfo*)
{
    return defaultResult;
}

void Interactor::RemovalNotify(InputMediator*) {}

bool Interactor::takesEvent(unsigned)
{
    return true;
}

void Interactor::interestsChanged()
{
    // When the unsigned counter wraps round to 0 it moves on to 1, which keeps 0 free as a value
    // no generation has.
    if (++interests == 0)
        interests = 1;
}

bool Interactor::IsCancelAction(int code, InputInfo* info)
{
    return (code & EventCode::KeyDown) && info &&
        static_cast<unsigned>(info->value1.intValue) == EventCode::EscapeKey;
}

// Both the button bit and the action bit must be set: 0x1041 (Button1, ButtonDown, int value) is a
// press of button 1. Custom codes use the same bits for their slot number, so the answer means
// something only for codes without bit 0x8000.
static bool pressed(int code, unsigned button)
{
    return (code & button) && (code & EventCode::ButtonDown);
}

static bool released(int code, unsigned button)
{
    return (code & button) && (code & EventCode::ButtonUp);
}

bool Interactor::isMouseButton1Pressed(int code) { return pressed(code, EventCode::Button1); }
bool Interactor::isMouseButton2Pressed(int code) { return pressed(code, EventCode::Button2); }
bool Interactor::isMouseButton3Pressed(int code) { return pressed(code, EventCode::Button3); }
bool Interactor::isMouseButton1Released(int code) { return released(code, EventCode::Button1); }
bool Interactor::isMouseButton2Released(int code) { return released(code, EventCode::Button2); }
bool Interactor::isMouseButton3Released(int code) { return released(code, EventCode::Button3); }

int Interactor::numRegisteredEvents()
{
    // Counted from the code base, so that the last slot (2047) does not read
    // as an empty table once the base has passed it.
    return static_cast<int>((nextEnumeratedAction - EventCode::Custom) >> 4);
}

// Null stands for a code without bit 0x8000, a slot not handed out yet, or one emptied by
// forgetEventType, so callers have to check the answer.
EventType* Interactor::eventTypeForCode(unsigned code)
{
    if (!(code & EventCode::Custom) || !globalEvents)
        return nullptr;
    // The mask drops bit 0x8000 and the low four bits: 0x8026 gives 0x20, and the shift makes that
    // slot 2, "endIdle".
    int index = static_cast<int>((code & EventCode::CustomIndexMask) >> 4);
    if (index >= numRegisteredEvents() || index >= numGlobalEventsAllocated)
        return nullptr;
    return globalEvents[index];
}

std::string Interactor::nameOfEventType(unsigned code)
{
    if (code == 0)
        return "idle";
    // Custom codes are settled first because their slot number occupies the bits that mean keys,
    // buttons and motion in the other codes.
    if (code & EventCode::Custom) {
        EventType* type = eventTypeForCode(code);
        if (type && type->getAddress())
            return type->getAddress()->getAddress();
        return "unknown";
    }
    if (code & EventCode::KeyDown)
        return "keyDown";
    if (code & EventCode::KeyUp)
        return "keyUp";
    if (code & EventCode::AnyButton) {
        // The three arrays run in parallel, so 0x1080 matches buttons[1] and answers "mouse2Down".
        // With several button bits set, the lowest button wins.
        static const char* downs[] = {"mouse1Down", "mouse2Down", "mouse3Down"};
        static const char* ups[] = {"mouse1Up", "mouse2Up", "mouse3Up"};
        static const unsigned buttons[] = {EventCode::Button1, EventCode::Button2, EventCode::Button3};
        if (code & EventCode::ButtonDown)
            for (int i = 0; i < 3; ++i)
                if (code & buttons[i])
                    return downs[i];
        if (code & EventCode::ButtonUp)
            for (int i = 0; i < 3; ++i)
                if (code & buttons[i])
                    return ups[i];
    }
    // Enter and Leave are tested before Motion because valueOfSpecificEventType sets the Motion
    // bit in both; testing Motion first would name them "mouseMotion".
    if (code & EventCode::Enter)
        return "mouseEnter";
    if (code & EventCode::Leave)
        return "mouseLeave";
    if (code & EventCode::Motion)
        return "mouseMotion";
    return "unknown";
}

unsigned Interactor::valueOfSpecificEventType(std::string name)
{
    if (name == "idle")
        return EventCode::Idle;
    if (name == "keyUp")
        return EventCode::KeyUp;
    if (name == "keyDown")
        return EventCode::KeyDown;
    if (name.compare(0, 5, "mouse") == 0 && name.size() >= 5) {
        if (name == "mouseMotion")
            return EventCode::Motion;
        if (name == "mouseEnter")
            return EventCode::Motion | EventCode::Enter;
        if (name == "mouseLeave")
            return EventCode::Motion | EventCode::Leave;
        if (name.size() > 5 && name[5] >= '1' && name[5] <= '3') {
            // The digit selects the button bit by shifting: '1' gives 0x40, '2' gives 0x80 and '3'
            // gives 0x100. The size check above guarantees that substr(6) starts within the string
            // or at its end.
            unsigned code = 0x20u << (name[5] - '0');
            std::string rest = name.substr(6);
            if (rest == "Double")
                return code | EventCode::ButtonDouble;
            if (rest == "Down")
                return code | EventCode::ButtonDown;
            if (rest == "Up")
                return code | EventCode::ButtonUp;
        }
    }
    return EventCode::Unknown;
}

InputMediator* Interactor::ownChain() const
{
    return nullptr;
}

unsigned Interactor::eventCodeOf(std::string name, Interactor* asker)
{
    // The main interactor is looked up only when there is no asker, and the default interactor
    // steps in when that finds none.
    Interactor* main = asker || !mainInteractorOf ? nullptr : mainInteractorOf();
    Interactor* naming = asker ? asker : (main ? main : defaultInteractor);
    unsigned code = naming ? naming->valueOfSpecificEventType(name) : EventCode::Unknown;
    // Compared with Unknown rather than zero, because 0 is the valid code of "idle".
    if (code != EventCode::Unknown)
        return code;
    // The reserved types are constructed from 0x00 to 0x30 without bit 0x8000, so adding it turns
    // "break" from 0x30 into 0x8030.
    if (!name.empty())
        if (EventType* type = dynamic_cast<EventType*>(eventNeighborhood()->findItem(name, false)))
            return type->code | EventCode::Custom;
    AddressLookup::appendMessage("Invalid event: ", name);
    return EventCode::Unknown;
}

void Interactor::installMainInteractor(Interactor* (*mainInteractor)())
{
    // Keeps the function, not its answer, so each lookup sees the main interactor of that moment.
    // Installing null returns lookups to the default interactor.
    mainInteractorOf = mainInteractor;
}

// The two nodes are made together, so testing the first is enough. "Handler" hangs below
// "Interactor".
static void ensureNeighborhoods()
{
    if (!InteractorNeighborhood) {
        InteractorNeighborhood = makeNeighborhood(InteractorNeighborhoodAnchor, "Interactor");
        UserHandlerNeighborhood = makeNeighborhood(UserHandlerNeighborhoodAnchor, "Handler");
        InteractorNeighborhood->addChild(UserHandlerNeighborhood);
    }
}

DottedAddress* Interactor::interactorNeighborhood()
{
    ensureNeighborhoods();
    return InteractorNeighborhood;
}

DottedAddress* Interactor::userHandlerNeighborhood()
{
    ensureNeighborhoods();
    return UserHandlerNeighborhood;
}

DottedAddress* Interactor::eventNeighborhood()
{
    if (!EventNeighborhood)
        EventNeighborhood = makeNeighborhood(EventNeighborhoodAnchor, "Event");
    return EventNeighborhood;
}

EventType* Interactor::interactorDestroyedType()
{
    if (!interactorDestroyedInputType)
        interactorDestroyedInputType = newEventType("interactorDestroyed", EventCode::AddressValue);
    return interactorDestroyedInputType;
}

// Registers a type in the next free slot, growing the table when that slot lies beyond it. Slots
// are handed out in sequence and not reused.
EventType* Interactor::newEventType(const char* name, unsigned valueType)
{
    int index = numRegisteredEvents();
    // Slot 2047 has code 0xfff0; one more step would give 0x10000, which no longer carries bit
    // 0x8000.
    if (index > MaxCustomIndex)
        throw kyrx::Exception(std::string("Too many event types: cannot register ") +
                              (name ? name : "") + ".");
    // Masking keeps the value type out of the slot bits: 0x8040 with AddressValue becomes 0x8044.
    EventType* type = new EventType(name ? name : "", nextEnumeratedAction | (valueType & EventCode::ValueTypeMask));
    if (index >= numGlobalEventsAllocated) {
        // One step suffices because the slot number rises by one per registration. A table of 50
        // is full when slot 50 is asked for, and becomes 100.
        int capacity = numGlobalEventsAllocated + TableStep;
        EventType** table = new EventType*[capacity];
        for (int i = 0; i < capacity; ++i)
            table[i] = nullptr;
        if (runBefore) {
            for (int i = 0; i < numGlobalEventsAllocated; ++i)
                table[i] = globalEvents[i];
            delete[] globalEvents;
        } else {
            static const char* reserved[] = {"idle", "beginIdle", "endIdle", "break"};
            // Install the table before the reserved types exist, so that
            // each of them finds its own slot when it is filed.
            globalEvents = table;
            numGlobalEventsAllocated = capacity;
            // These fill slots 0 to 3, so the first code handed out has to be 0x8040 or higher, or
            // its type would overwrite one of them.
            for (unsigned i = 0; i < 4; ++i)
                table[i] = new EventType(reserved[i], i << 4);
            runBefore = true;
        }
        globalEvents = table;
        numGlobalEventsAllocated = capacity;
    }
    globalEvents[index] = type;
    // Advancing by 0x10 moves to the next slot and leaves the low four bits clear for the next
    // value type.
    nextEnumeratedAction += 0x10;
    return type;
}

EventType* Interactor::newEventType(const char* name, unsigned valueType, unsigned secondValueType)
{
    EventType* type = newEventType(name, valueType);
    // The code has room for the first value's type only, so the second is kept in the type itself.
    type->valueTypes[1] = secondValueType;
    return type;
}

// Empties the slot but leaves the count alone: the position is the code, so closing the gap would
// give later types the wrong code.
void Interactor::forgetEventType(EventType* type)
{
    if (!globalEvents || !type)
        return;
    int used = numRegisteredEvents();
    for (int i = 0; i < used && i < numGlobalEventsAllocated; ++i)
        if (globalEvents[i] == type)
            globalEvents[i] = nullptr;
}
