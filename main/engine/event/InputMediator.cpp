#include "engine/event/InputMediator.h"

#include "engine/event/EventType.h"
#include "engine/event/InputInfo.h"
#include "engine/event/Neighborhood.h"
#include "utilities/AddressLookup.h"
#include "utilities/CLocale.h"
#include "utilities/CommandTable.h"
#include "utilities/DottedAddress.h"
#include "utilities/EngineContext.h"

#include <tcl.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

InputMediator*& interactorEventMediator = engineContext.lasting.interactorEventMediator;
InputMediator*& globalInputMediator = engineContext.lasting.globalInputMediator;
InputMediator*& highLevelEventMediator = engineContext.lasting.highLevelEventMediator;
DottedAddress*& EventMediatorNeighborhood = engineContext.lasting.eventMediatorNeighborhood;
Addressable*& EventMediatorNeighborhoodAnchor = engineContext.lasting.eventMediatorNeighborhoodAnchor;
Interactor*& passThroughSentinel = engineContext.lasting.passThroughSentinel;

namespace {

bool& makingGlobals = engineContext.lasting.makingGlobalMediators;

// The process-wide mediators live until the process ends; they are never
// destroyed, so nothing that outlives a static object can reach a dead one.
void makeGlobalMediators()
{
    if (interactorEventMediator || makingGlobals)
        return;
    makingGlobals = true;
    InputMediator::eventMediatorNeighborhood();
    interactorEventMediator = new InputMediator("interactor", 1);
    globalInputMediator = new InputMediator("internal", 1);
    highLevelEventMediator = new InputMediator("user", 1);
    InputMediator::passThrough();
    makingGlobals = false;
}

struct GlobalMediators {
    GlobalMediators() { makeGlobalMediators(); }
} globalMediators;

// Gives a member back the value it had when the guard was made, however
// the scope ends: an exception that passes through an interactor must not
// leave the mediator in the state of a walk or a question under way.
template <class T>
struct Restore {
    T& at;
    T was;
    ~Restore() { at = was; }
};

} // namespace

DottedAddress* InputMediator::eventMediatorNeighborhood()
{
    if (!EventMediatorNeighborhood)
        EventMediatorNeighborhood = makeNeighborhood(EventMediatorNeighborhoodAnchor, "EventMediator");
    return EventMediatorNeighborhood;
}

Interactor* InputMediator::passThrough()
{
    if (!passThroughSentinel)
        passThroughSentinel = new Interactor(0);
    return passThroughSentinel;
}

InputMediator::InputMediator(int mode)
    : Interactor(0), isSystem(true), head(nullptr), terminal(nullptr), priority(nullptr), walks(nullptr), asking(false)
{
    init(mode);
}

InputMediator::InputMediator(std::string name, int mode)
    : Interactor(name, 0), isSystem(true), head(nullptr), terminal(nullptr), priority(nullptr), walks(nullptr),
      asking(false)
{
    if (getAddress() && !name.empty())
        getAddress()->reparent(eventMediatorNeighborhood());
    init(mode);
}

void InputMediator::init(int mode)
{
    isSystem = true;
    Interactor* terminal;
    if (mode == 1) {
        if (!defaultInteractor)
            defaultInteractor = new Interactor(1);
        terminal = defaultInteractor;
    } else {
        terminal = passThrough();
    }
    head = this->terminal = new InteractorList{terminal, -1, nullptr, nullptr};
    priority = nullptr;
    if (!makingGlobals)
        makeGlobalMediators();
    if (interactorEventMediator && interactorEventMediator != this)
        interactorEventMediator->PushInteractor(this, -1);
}

InputMediator::~InputMediator()
{
    if (interactorEventMediator == this)
        interactorEventMediator = nullptr;
    if (globalInputMediator == this)
        globalInputMediator = nullptr;
    if (highLevelEventMediator == this)
        highLevelEventMediator = nullptr;
    delete priority;
    priority = nullptr;
    for (Walk* w = walks; w; w = w->outer) {
        w->current = nullptr;
        w->currentRemoved = true;
        w->resume = nullptr;
    }
    while (head) {
        InteractorList* next = head->next;
        delete head;
        head = next;
    }
    members.clear();
    terminal = nullptr;
    interestsChanged();
    if (interactorEventMediator)
        interactorEventMediator->RemoveInteractor(this, -1);
}

InputMediator::SteadyWalk::SteadyWalk(InputMediator& mediator, InteractorList* from)
    : mediator(mediator), walk{from, false, nullptr, mediator.walks}
{
    mediator.walks = &walk;
}

InputMediator::SteadyWalk::~SteadyWalk()
{
    mediator.walks = walk.outer;
}

void InputMediator::SteadyWalk::moveOn()
{
    if (walk.currentRemoved) {
        walk.currentRemoved = false;
        walk.current = walk.resume;
    } else if (walk.current) {
        walk.current = walk.current->next;
    }
}

void InputMediator::unlink(InteractorList* node)
{
    interestsChanged();
    for (Walk* w = walks; w; w = w->outer) {
        if (w->current == node && !w->currentRemoved) {
            w->currentRemoved = true;
            w->resume = node->next;
        } else if (w->currentRemoved && w->resume == node) {
            w->resume = node->next;
        }
    }
    if (node->previous)
        node->previous->next = node->next;
    else
        head = node->next;
    if (node->next)
        node->next->previous = node->previous;
    node->previous = node->next = nullptr;
}

void InputMediator::linkAtHead(InteractorList* node)
{
    interestsChanged();
    node->previous = nullptr;
    node->next = head;
    head->previous = node;
    head = node;
}

int InputMediator::PushInteractor(Interactor* interactor, int tag)
{
    if (!interactor)
        return 0;
    auto* node = new InteractorList{interactor, tag, nullptr, nullptr};
    members[interactor].push_back(node);
    linkAtHead(node);
    return 1;
}

int InputMediator::PopInteractor(Interactor* interactor, int tag)
{
    if (isTerminal(head))
        return 0;
    if (interactor && (head->interactor != interactor || (tag != -1 && head->tag != tag)))
        return 0;
    return removeListMember(head, false);
}

int InputMediator::BringInteractorToTop(Interactor* interactor, int tag)
{
    InteractorList* node = findInteractor(interactor, tag);
    if (!node || isTerminal(node))
        return 0;
    if (node == head)
        return 1;
    unlink(node);
    linkAtHead(node);
    return 1;
}

int InputMediator::RemoveInteractor(Interactor* interactor, int tag)
{
    InteractorList* node = findInteractor(interactor, tag);
    if (!node || isTerminal(node))
        return 0;
    return removeListMember(node, true);
}

InputMediator::InteractorList* InputMediator::findInteractor(Interactor* interactor, int tag)
{
    if (!interactor)
        return nullptr;
    for (InteractorList* node = head; node; node = node->next)
        if (node->interactor == interactor && (tag == -1 || node->tag == tag))
            return node;
    return nullptr;
}

int InputMediator::removeListMember(InteractorList* node, bool notify)
{
    if (!node || isTerminal(node))
        return 0;
    unlink(node);
    Interactor* interactor = node->interactor;
    auto held = members.find(interactor);
    if (held != members.end()) {
        std::vector<InteractorList*>& nodes = held->second;
        nodes.erase(std::remove(nodes.begin(), nodes.end(), node), nodes.end());
        if (nodes.empty()) members.erase(held);
    }
    delete node;
    if (notify)
        interactor->RemovalNotify(this);
    return 1;
}

DottedAddress* InputMediator::getClientAddress(Interactor* interactor)
{
    return interactor ? interactor->getAddress() : nullptr;
}

InputMediator* InputMediator::getPriorityMediator()
{
    if (!priority) {
        priority = new InputMediator("priority", 0);
        if (getAddress() && priority->getAddress())
            priority->getAddress()->reparent(getAddress());
        interestsChanged();
    }
    return priority;
}

int InputMediator::HandleInput(unsigned code, InputInfo* info)
{
    if (info && info->source && info->source == interactorEventMediator &&
        interactorDestroyedInputType && code == interactorDestroyedInputType->code) {
        Addressable* gone = info->value1.address;
        // Every node holding the destroyed interactor goes, not just the
        // newest: a second push would otherwise be left dangling. The
        // record of members finds them without a walk of the chain.
        auto held = members.find(gone);
        if (held != members.end()) {
            const std::vector<InteractorList*> nodes = std::move(held->second);
            members.erase(held);
            for (auto node = nodes.rbegin(); node != nodes.rend(); ++node) removeListMember(*node, false);
        }
        if (priority && static_cast<Addressable*>(priority) == gone) {
            priority = nullptr;
            interestsChanged();
        }
        if (this != interactorEventMediator)
            return 0;
    }
    // An event that nothing in the chain takes is answered by the
    // terminal node alone, as the walk would end.
    if (!takes(code))
        return terminal->interactor->HandleInput(code, info);
    return offer(code, info);
}

InputMediator::Route& InputMediator::findOwnRoute(unsigned code)
{
    return routes.of(code, [&](Route& found) {
        found.priorityTakes = priority && priority->takesEvent(code);
        for (InteractorList* node = head; node; node = node->next)
            if (node->interactor->takesEvent(code))
                found.nodes.push_back(node);
    });
}

int InputMediator::offer(unsigned code, InputInfo* info)
{
    const unsigned generation = interestsGeneration();
    Route* route = (code & EventCode::Custom) ? ownRoute(code) : nullptr;
    int result = 0;
    if (priority) {
        // A priority mediator that takes nothing of the custom event would
        // have the pass-through node that ends its chain answer 0.
        if (!route || route->priorityTakes)
            result = priority->HandleInput(code, info);
        if (info && info->code != code) {
            code = info->code;
            route = (code & EventCode::Custom) ? ownRoute(code) : nullptr;
        }
    }

    Walk walk{head, false, nullptr, walks};
    // The walk leaves the list however it ends, so that the list never
    // points into this frame, where later removals would write.
    Restore<Walk*> leave{walks, walks};
    walks = &walk;
    const bool custom = (code & EventCode::Custom) != 0;
    // A break goes on past the interactors that end with it (answering
    // -1), so that it ends every one of them, and counts as taken.
    const bool isBreak = EventCode::sameEvent(code, EventCode::Break);
    bool ended = false;
    // Offers the event to the node the walk is at and moves the walk on.
    auto visit = [&](InteractorList* node) {
        int answer = node->interactor->HandleInput(code, info);
        if (walk.currentRemoved) {
            // The node left the chain while its interactor was busy.
            walk.currentRemoved = false;
            walk.current = walk.resume;
            if (answer == -1 && isBreak) ended = true;
            else result = answer == -1 ? 1 : answer;
            return;
        }
        if (answer == -1) {
            walk.current = node->next;
            removeListMember(node, true);
            if (isBreak) ended = true;
            else result = 1;
        } else {
            result = answer;
            walk.current = node->next;
        }
    };
    if (route) {
        // The nodes that take the event, while the chain and its interests
        // stay as they are; after a change, the walk goes on node by node.
        for (std::size_t next = 0; result == 0 && walk.current;) {
            if (interestsGeneration() != generation || route->generation != generation)
                break;
            if (next == route->nodes.size()) {
                walk.current = nullptr;
                break;
            }
            walk.current = route->nodes[next++];
            visit(walk.current);
        }
    }
    while (result == 0 && walk.current) {
        InteractorList* node = walk.current;
        // An interactor that does not take the event would pass it on.
        if (custom && !node->interactor->takesEvent(code)) {
            walk.current = node->next;
            continue;
        }
        visit(node);
    }
    return result == 0 && ended ? 1 : result;
}

bool InputMediator::askChain(unsigned code)
{
    // A chain that reaches itself again (which pushes from scripts refuse)
    // takes everything rather than asking forever.
    if (asking)
        return true;
    bool answer = true;
    if (!interactorDestroyedInputType || !EventCode::sameEvent(code, interactorDestroyedInputType->code)) {
        Restore<bool> done{asking, false};
        asking = true;
        answer = chainTakes(code);
    }
    if (taken.empty())
        taken.assign((EventCode::CustomIndexMask >> 4) + 1, 0);
    // Asking changes no interest; the entry is good for this generation.
    taken[(code & EventCode::CustomIndexMask) >> 4] = (interestsGeneration() << 1) | (answer ? 1u : 0u);
    return answer;
}

bool InputMediator::chainTakes(unsigned code)
{
    if (priority && priority->takesEvent(code))
        return true;
    for (InteractorList* node = head; node && node != terminal; node = node->next)
        if (node->interactor->takesEvent(code))
            return true;
    return false;
}

void InputMediator::Trigger(unsigned code, void* value1, void* value2)
{
    // The answer is not wanted: an event that no interactor takes needs
    // no record.
    if (!takes(code))
        return;
    unsigned own = code & EventCode::ValueTypeMask;
    unsigned types[2] = {own, own};
    // The reserved types (endIdle) are registered without a value type;
    // only a type registered with the code's own says more about it. A
    // code without values carries none.
    if (EventType* type = own ? Interactor::eventTypeForCode(code) : nullptr)
        if ((type->code & EventCode::ValueTypeMask) == own) {
            types[0] = type->valueTypes[0];
            types[1] = type->valueTypes[1];
        }
    fire(code, value1, types[0], value2, types[1]);
}

void InputMediator::Trigger(unsigned code, void* value1, unsigned value1Type, void* value2, unsigned value2Type)
{
    if (takes(code))
        fire(code, value1, value1Type, value2, value2Type);
}

void InputMediator::fire(unsigned code, void* value1, unsigned value1Type, void* value2, unsigned value2Type)
{
    InputInfo record(static_cast<int>(code), 0, 1);
    if (code & EventCode::ValueTypeMask) {
        record.value1.pointer = value1;
        record.value2.pointer = value2;
        record.value1Type = value1Type;
        record.value2Type = value2Type;
    }
    record.source = this;
    HandleInput(code, &record);
}

std::string InputMediator::listOrder()
{
    Tcl_Obj* list = Tcl_NewListObj(0, nullptr);
    Tcl_IncrRefCount(list);
    for (InteractorList* node = head; node; node = node->next) {
        DottedAddress* address = getClientAddress(node->interactor);
        std::string text = address ? address->getAddress() : std::string();
        Tcl_ListObjAppendElement(nullptr, list, Tcl_NewStringObj(text.c_str(), -1));
    }
    std::string answer = Tcl_GetString(list);
    Tcl_DecrRefCount(list);
    return answer;
}

int InputMediator::packArgument(void*& value, const char* flag, const char* text, Tcl_Interp* interp,
                                unsigned* valueType)
{
    value = nullptr;
    if (valueType)
        *valueType = 0;
    if (!flag || !text) {
        Tcl_AppendResult(interp, "Missing flag or value", (char*)nullptr);
        return TCL_ERROR;
    }
    if (flag[0] != '-')
        return TCL_OK;
    unsigned type = 0;
    switch (flag[1]) {
    case 'i':
        value = reinterpret_cast<void*>(static_cast<intptr_t>(static_cast<int>(parseLong(text))));
        type = EventCode::IntValue;
        break;
    case 'c':
        value = reinterpret_cast<void*>(static_cast<intptr_t>(static_cast<unsigned char>(text[0])));
        type = EventCode::IntValue;
        break;
    case 'l':
        value = reinterpret_cast<void*>(static_cast<intptr_t>(parseLong(text)));
        type = EventCode::LongValue;
        break;
    case 's':
        value = const_cast<char*>(text);
        type = EventCode::StringValue;
        break;
    case 'a': {
        Addressable* found = nullptr;
        if (AddressLookup::findAddressIn(text, getRootAddress(), found, nullptr) != TCL_OK)
            return TCL_ERROR;
        value = found;
        type = EventCode::AddressValue;
        break;
    }
    case 'p':
        // A raw address typed by a script would be dereferenced by whoever
        // receives the event; pointer values only come from the program.
        Tcl_AppendResult(interp, "Pointer values cannot be given from a script", (char*)nullptr);
        return TCL_ERROR;
    default:
        Tcl_AppendResult(interp, "Bad flag.  Must be -i, -l, -a, -s, or -p", (char*)nullptr);
        return TCL_ERROR;
    }
    if (valueType)
        *valueType = type;
    return TCL_OK;
}

namespace {

// Whether an event can reach `target` from `from`, through chains,
// priority mediators and window chains.
bool reaches(Interactor* from, InputMediator* target, std::vector<Interactor*>& seen)
{
    if (!from)
        return false;
    if (from == target)
        return true;
    if (std::find(seen.begin(), seen.end(), from) != seen.end())
        return false;
    seen.push_back(from);
    if (InputMediator* own = from->ownChain())
        return reaches(own, target, seen);
    InputMediator* mediator = dynamic_cast<InputMediator*>(from);
    if (!mediator)
        return false;
    for (InputMediator::InteractorList* node = mediator->getHead(); node; node = node->next)
        if (reaches(node->interactor, target, seen))
            return true;
    return false;
}

} // namespace

namespace {

// push, pop, moveToTop and remove: the interactor named by the word after
// the command, found among the script handlers and then all interactors.
int chainWord(InputMediator& m, const CommandWords& w, int (InputMediator::*change)(Interactor*, int))
{
    Addressable* found = nullptr;
    if (AddressLookup::findAddressIn(w[1], Interactor::userHandlerNeighborhood(), found,
                                          Interactor::interactorNeighborhood()) != TCL_OK)
        return TCL_ERROR;
    Interactor* interactor = dynamic_cast<Interactor*>(found);
    if (!interactor) {
        Tcl_AppendResult(w.interp, "Invalid interactor: ", w[1], (char*)nullptr);
        return TCL_ERROR;
    }
    if (!(m.*change)(interactor, -1)) {
        Tcl_AppendResult(w.interp, "Unable to ", w[0], " ", w[1], "!", (char*)nullptr);
        return TCL_ERROR;
    }
    return TCL_OK;
}

} // namespace

int InputMediator::pushWithoutLoop(Interactor* interactor, int position)
{
    std::vector<Interactor*> seen;
    // A chain that would offer events back to itself never ends.
    return reaches(interactor, this, seen) ? 0 : PushInteractor(interactor, position);
}

int InputMediator::triggerWord(const CommandWords& w)
{
    unsigned code = Interactor::eventCodeOf(w[1], this);
    if (code == EventCode::Unknown) return TCL_ERROR;
    unsigned own = code & EventCode::ValueTypeMask;
    if (own == EventCode::PointerValue || own == EventCode::DoubleValue) {
        // Such values (records, interpreters) are made by the program only.
        Tcl_AppendResult(w.interp, "Event ", w[1], " cannot be triggered from a script", (char*)nullptr);
        return TCL_ERROR;
    }
    // What the event's receivers take each value for.
    unsigned expected[2] = {own, own};
    if (EventType* type = Interactor::eventTypeForCode(code))
        if (own != 0 && (type->code & EventCode::ValueTypeMask) == own) {
            expected[0] = type->valueTypes[0];
            expected[1] = type->valueTypes[1];
        }
    void* values[2] = {nullptr, nullptr};
    unsigned types[2] = {EventCode::NoValue, EventCode::NoValue};
    for (int v = 0; v < 2; ++v) {
        const int at = 2 + 2 * v;
        if (w.count() < at) break;
        unsigned type = 0;
        if (packArgument(values[v], w[at], w.count() > at ? w[at + 1] : nullptr, w.interp, &type) != TCL_OK)
            return TCL_ERROR;
        const unsigned want = expected[v];
        bool numeric = (want == EventCode::IntValue || want == EventCode::LongValue) &&
            (type == EventCode::IntValue || type == EventCode::LongValue);
        if (own != 0 && type != 0 && type != want && !numeric) {
            // A receiver would read the value as an address or a text.
            Tcl_AppendResult(w.interp, "Wrong value type for event ", w[1], (char*)nullptr);
            return TCL_ERROR;
        }
        types[v] = type;
        if (v == 0 && own == 0) code |= type;
    }
    Trigger(code, values[0], types[0], values[1], types[1]);
    return TCL_OK;
}

const CommandTable<InputMediator>& InputMediator::mediatorWords()
{
    // Words with too few arguments go on to the interactor's own words.
    static const CommandTable<InputMediator> table{
        {"listOrder", 0, -1, "listOrder",
         [](InputMediator& m, const CommandWords& w) {
             Tcl_ResetResult(w.interp);
             Tcl_AppendResult(w.interp, m.listOrder().c_str(), (char*)nullptr);
             return TCL_OK;
         }},
        {"trigger", 1, -1, "trigger <event> [<value> [<value>]]", [](InputMediator& m, const CommandWords& w) { return m.triggerWord(w); }, passOn},
        {"push", 1, -1, "push <interactor>",
         [](InputMediator& m, const CommandWords& w) { return chainWord(m, w, &InputMediator::pushWithoutLoop); }, passOn},
        {"pop", 1, -1, "pop <interactor>",
         [](InputMediator& m, const CommandWords& w) { return chainWord(m, w, &InputMediator::PopInteractor); }, passOn},
        {"moveToTop", 1, -1, "moveToTop <interactor>",
         [](InputMediator& m, const CommandWords& w) {
             return chainWord(m, w, &InputMediator::BringInteractorToTop);
         }, passOn},
        {"remove", 1, -1, "remove <interactor>",
         [](InputMediator& m, const CommandWords& w) { return chainWord(m, w, &InputMediator::RemoveInteractor); }, passOn},
    };
    return table;
}

[[maybe_unused]] const bool mediatorWordsListed = enrolWords("InputMediator", &InputMediator::mediatorWords);

int InputMediator::perform(int argc, const char** argv, Tcl_Interp* interp)
{
    int code = TCL_OK;
    if (mediatorWords().run(*this, argc, argv, 0, interp, code)) return code;
    return Interactor::perform(argc, argv, interp);
}

int InputMediator::list(Tcl_Interp* interp)
{
    Tcl_AppendResult(interp, "push pop moveToTop remove trigger listOrder ", (char*)nullptr);
    return Interactor::list(interp);
}
