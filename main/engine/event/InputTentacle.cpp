/*
 * Hands chosen events on to an owner interactor and answers with whatever the owner answers, or 0
 * when nothing is handed on. An event passes the serial check, the owner check and the filter
 * match in HandleInput before forward calls the owner under a nesting limit shared by all
 * tentacles. Owner, filter and serial limit are set from C++ or by the script words of the table.
 * A change of owner or filter must be followed by interestsChanged, because mediators keep the
 * answers of takesEvent.
 */
#include "engine/event/InputTentacle.h"

#include "engine/event/InputInfo.h"
#include "utilities/AddressLookup.h"
#include "utilities/CLocale.h"
#include "utilities/CommandTable.h"
#include "utilities/DottedAddress.h"

#include <tcl.h>

#include <utility>

namespace {

const char* const tentacleUsage = "usage:\nowner <interactor>\nfilter {set | add | remove} <basic-event>\n"
                                  "ignore <serial-number>\n";

// Forwards in progress, of all tentacles: an owner that hands an event
// back (a tentacle that forwards to this one, a mediator that holds it)
// would recurse without end, so past this depth nothing is handed on.
int nestedForwards = 0;
// Counts forwards that stand inside one another, not forwards in total: with 64 still running, the
// next one answers 0 without calling its owner.
const int maxNestedForwards = 64;

// Whether the candidate owner is the tentacle or forwards to it through a
// chain of tentacles.
bool leadsBackTo(const InputTentacle& tentacle, Interactor* candidate)
{
    // With A as the tentacle and B, owned by A, as candidate, the first step moves from B to A and
    // the second finds the match. A null candidate, or a chain ending in an interactor that is no
    // tentacle, gives false. The step limit ends the walk on a ring that does not include this
    // tentacle, and a chain still unfinished then counts as leading back.
    for (int steps = 0; candidate && steps < 1000; ++steps) {
        if (candidate == &tentacle) return true;
        auto* next = dynamic_cast<InputTentacle*>(candidate);
        candidate = next ? next->getOwner() : nullptr;
    }
    return candidate != nullptr;
}

} // namespace

InputTentacle::InputTentacle(std::string name)
    : Interactor(std::move(name), 1), owner(nullptr), filter(0), forwardIdle(false), ignoreBeforeSerial(0)
{
}

int InputTentacle::HandleInput(unsigned code, InputInfo* info)
{
    // An event without a record has no serial number, so it skips this check.
    if (info && info->serialNumber <= ignoreBeforeSerial)
        return 0;
    if (!owner)
        return 0;
    // Idle has to be settled here, since it has no bits that the filter test below could match.
    if (code == EventCode::Idle)
        return forwardIdle ? forward(code, info) : 0;
    if (code & EventCode::Custom) {
        // Custom events compare the whole index for equality; a mere overlap of bits would let one
        // custom event pass for another.
        if ((filter & EventCode::Custom) &&
            (filter & EventCode::CustomIndexMask) == (code & EventCode::CustomIndexMask))
            return forward(code, info);
        return 0;
    }
    // Sharing only value-type bits is no match.
    if ((filter & code) > EventCode::ValueTypeMask)
        return forward(code, info);
    return 0;
}

int InputTentacle::forward(unsigned code, InputInfo* info)
{
    if (nestedForwards >= maxNestedForwards)
        return 0;
    // The owner may delete this tentacle: nothing of it is touched after.
    ++nestedForwards;
    const int answer = owner->HandleInput(code, info);
    --nestedForwards;
    return answer;
}

bool InputTentacle::takesEvent(unsigned code)
{
    // The same test as the custom branch of HandleInput. The two must agree, or a mediator would
    // pass over this tentacle for an event it forwards.
    return owner && (filter & EventCode::Custom) &&
        (filter & EventCode::CustomIndexMask) == (code & EventCode::CustomIndexMask);
}

void InputTentacle::setOwner(Interactor* newOwner)
{
    owner = newOwner;
    // Starts a new generation of interests, so that mediators drop the answers and routes they
    // kept while the old owner was set.
    interestsChanged();
    if (owner && getAddress() && owner->getAddress())
        getAddress()->reparent(owner->getAddress());
}

void InputTentacle::setFilter(unsigned code, unsigned char idle)
{
    filter = code;
    forwardIdle = idle != 0;
    interestsChanged();
}

const CommandTable<InputTentacle>& InputTentacle::tentacleWords()
{
    static const CommandTable<InputTentacle> table{
        {"owner", 1, -1, tentacleUsage,
         [](InputTentacle& t, const CommandWords& w) {
             Addressable* found = nullptr;
             int code =
                 AddressLookup::findAddressIn(w[1], Interactor::interactorNeighborhood(), found, nullptr);
             if (code != TCL_OK) return code;
             // Anything but an interactor leaves the tentacle without an
             // owner; its address stays where it is.
             Interactor* candidate = dynamic_cast<Interactor*>(found);
             // Checked before the assignment, so a refused owner leaves the current one in place.
             if (leadsBackTo(t, candidate))
                 return w.error("A tentacle cannot hand its events back to itself: " + std::string(w[1]));
             t.owner = candidate;
             interestsChanged();
             return TCL_OK;
         }},
        {"filter", 2, -1, tentacleUsage,
         [](InputTentacle& t, const CommandWords& w) {
             const std::string action = w[1];
             if (action != "set" && action != "add" && action != "remove") return w.error(tentacleUsage);
             unsigned code = Interactor::eventCodeOf(w[2], &t);
             if (code == EventCode::Unknown) return TCL_ERROR;
             if (action == "set") {
                 t.setFilter(code, code == EventCode::Idle);
             } else if (action == "add") {
                 // A zero code is idle and would change nothing in the filter bits, so it is kept
                 // in forwardIdle instead.
                 if (code)
                     t.filter |= code;
                 else
                     t.forwardIdle = true;
             } else {
                 if (code)
                     t.filter &= ~code;
                 else
                     t.forwardIdle = false;
             }
             interestsChanged();
             return TCL_OK;
         }},
        {"ignore", 1, -1, tentacleUsage,
         [](InputTentacle& t, const CommandWords& w) {
             t.ignoreBeforeSerial = parseLong(w[1]);
             return TCL_OK;
         }},
    };
    return table;
}

// Its initializer enrols the table during static initialization; nothing needs to read the
// constant itself.
[[maybe_unused]] const bool tentacleWordsListed = enrolWords("InputTentacle", &InputTentacle::tentacleWords);

int InputTentacle::perform(int argc, const char** argv, Tcl_Interp* interp)
{
    int code = TCL_OK;
    // Words of this table come first; a word it does not take goes on to Interactor.
    if (tentacleWords().run(*this, argc, argv, 0, interp, code)) return code;
    return Interactor::perform(argc, argv, interp);
}

int InputTentacle::list(Tcl_Interp* interp)
{
    // The trailing space separates these words from the ones Interactor appends after them.
    Tcl_AppendResult(interp, "owner filter ignore ", (char*)nullptr);
    return Interactor::list(interp);
}
