// The ky subcommands address and event: the tree of dotted addresses, and
// named event types, script handlers, sinks, mediators and tentacles.
#include "engine/command/kyCommandInterface.h"
#include "engine/event/EventHandler.h"
#include "engine/event/EventType.h"
#include "engine/event/InputMediator.h"
#include "engine/event/InputTentacle.h"
#include "engine/event/Interactor.h"
#include "utilities/ClassName.h"
#include "utilities/CommandTable.h"
#include "utilities/DottedAddress.h"

#include <tcl.h>

#include <set>
#include <sstream>
#include <string>

namespace {

// Last step of the create words for events, handlers, sinks, mediators and tentacles: the script
// gets back the address under which the new item can be named. An item without an address is still
// a success and answers an empty string.
int answerAddress(Addressable* item)
{
    DottedAddress* address = item->getAddress();
    return kyCommandInterface::answer(address ? address->getAddress() : std::string(), TCL_OK);
}

// Items that scripts made and so may destroy; everything else in the tree
// belongs to the program, which still points to it.
std::set<Addressable*>& madeByScripts()
{
    // Holds the nodes of "ky address create" and the tentacles of "ky event tentacle create"
    // alike. An entry must leave the set before its item is destroyed, or a stale pointer would
    // stay behind; the delete words ensure this by using erase both as the permission test and as
    // the removal.
    static std::set<Addressable*> items;
    return items;
}

// Turns a word of a script into a node, or null when there is none. "toplevel" stands for the root
// only where the caller allows it; otherwise it is looked up like any other name. An empty word is
// no address and is not searched for.
DottedAddress* resolve(const std::string& word, bool toplevelIsRoot)
{
    if (toplevelIsRoot && word == "toplevel") return getRootAddress();
    if (word.empty()) return nullptr;
    return getRootAddress()->find(word);
}

// Climbs from the node through its parents, so a node counts as within itself. A null node, or an
// ancestor not met on the way up, gives false. The climb ends only because the parent links form
// no loop, which adopt has to preserve.
bool isWithin(DottedAddress* node, DottedAddress* ancestor)
{
    for (DottedAddress* n = node; n; n = n->getParent())
        if (n == ancestor) return true;
    return false;
}

} // namespace

namespace {

using Words = const CommandWords&;

// The addresses that a form names: the first word after the form, and the
// second when there is one (for a form that takes two names). A name that
// is no address answers "Invalid address: <name>".
struct Named {
    // Both stay null until resolveNames fills them. The second remains null when the script gave
    // one name, so only forms whose table entry demands two words may use it.
    DottedAddress* first = nullptr;
    DottedAddress* second = nullptr;
};

// On failure the message has already been answered, so callers just return TCL_ERROR and must not
// use the pointers: first may be set although second was refused. A second word is checked
// whenever it is present, even for a form that needs one name; "delete a nosuch" therefore fails
// before anything is deleted.
int resolveNames(Words w, bool secondIsToplevel, Named& named)
{
    named.first = resolve(w[1], true);
    if (!named.first) return kyCommandInterface::answer(std::string("Invalid address: ") + w[1], TCL_ERROR);
    if (w.count() >= 2) {
        named.second = resolve(w[2], secondIsToplevel);
        if (!named.second) return kyCommandInterface::answer(std::string("Invalid address: ") + w[2], TCL_ERROR);
    }
    return TCL_OK;
}

// list and minlist: the children of the root or of the named address.
template <unsigned char full>
int listWord(kyCommandInterface&, Words w)
{
    // Without a name the root is listed, and resolveNames must not be called because it reads w[1]
    // unconditionally.
    if (w.count() == 0) return kyCommandInterface::listChildrenOf(getRootAddress(), full);
    Named named;
    if (resolveNames(w, false, named) != TCL_OK) return TCL_ERROR;
    return kyCommandInterface::listChildrenOf(named.first, full);
}

// type and htmlInfo: the item at the named address.
template <bool html>
int itemWord(kyCommandInterface&, Words w)
{
    Named named;
    if (resolveNames(w, false, named) != TCL_OK) return TCL_ERROR;
    // A node of the tree can exist without an item, so a valid address alone is not enough here.
    Addressable* item = named.first->getItem();
    if (!item) return kyCommandInterface::answer(std::string("No item at ") + w[1], TCL_ERROR);
    if (!html) return kyCommandInterface::answer(classNameOf(*item), TCL_OK);
    std::stringstream text;
    item->getHtmlInfo(text, 1);
    return kyCommandInterface::answer(text.str(), TCL_OK);
}

// Creates a plain node that scripts may later delete. For example "create a.b c" resolves a.b as
// the parent and hangs the new node c under it; "create toplevel c" puts it directly under the
// root.
int createAddress(kyCommandInterface&, Words w)
{
    DottedAddress* parent = resolve(w[1], true);
    if (!parent) return kyCommandInterface::answer(std::string("Invalid address: ") + w[1], TCL_ERROR);
    const std::string newName = w[2];
    // A dot separates the levels of an address, so a name holding one could not be told from a
    // path. The test comes before the allocation, so a refused name leaves nothing behind.
    if (newName.find('.') != std::string::npos || newName.empty())
        return kyCommandInterface::answer("Invalid name " + newName + ".  Name cannot contain dots.", TCL_ERROR);
    auto* made = new Addressable(newName);
    madeByScripts().insert(made);
    parent->addChild(made->getAddress());
    return kyCommandInterface::answer("", TCL_OK);
}

int deleteAddress(kyCommandInterface&, Words w)
{
    Named named;
    if (resolveNames(w, false, named) != TCL_OK) return TCL_ERROR;
    const std::string name = w[1];
    Addressable* item = named.first->getItem();
    // These tests run before the erase below, so a refused deletion leaves the item recorded as
    // made by a script and it can still be deleted once its children are gone.
    if (named.first->getNumChildren() > 0)
        return kyCommandInterface::answer("Cannot delete " + name + ".  Delete its children first.", TCL_ERROR);
    if (!item) return kyCommandInterface::answer("No item at " + name, TCL_ERROR);
    // erase answers the number of entries removed: 0 means the program owns the item, 1 means a
    // script made it and the record is now gone, just ahead of the delete.
    if (!madeByScripts().erase(item))
        return kyCommandInterface::answer(
            "Cannot delete " + name + ".  Only addresses made by ky address create can be deleted.", TCL_ERROR);
    delete item;
    return kyCommandInterface::answer("", TCL_OK);
}

// addchild <parent> <child> and reparent <child> <parent>.
template <bool childFirst>
int adopt(kyCommandInterface&, Words w)
{
    Named named;
    // Only reparent accepts "toplevel" as its second word, since there the second word is the
    // parent; for addchild the parent comes first, where "toplevel" is accepted in any case.
    if (resolveNames(w, childFirst, named) != TCL_OK) return TCL_ERROR;
    DottedAddress* parent = childFirst ? named.second : named.first;
    DottedAddress* child = childFirst ? named.first : named.second;
    // Keeps the tree free of loops. With "reparent a a.b" the climb from a.b reaches a, so the
    // move is refused; otherwise a and b would be each other's ancestors and isWithin would never
    // end. Naming the same node twice is refused too, as a node is within itself.
    if (isWithin(parent, child))
        return kyCommandInterface::answer(
            "Cannot make " + child->getAddress() + " a child of itself or of its descendants.", TCL_ERROR);
    if (childFirst)
        child->reparent(parent);
    else
        parent->addChild(child);
    return kyCommandInterface::answer("", TCL_OK);
}

const CommandTable<kyCommandInterface>& addressForms()
{
    // The first number of an entry is the least count of words after the form. It must cover the
    // highest word a function reads without looking at count(): create reads w[2] and needs 2,
    // while list tests count() itself and can take 0.
    static const CommandTable<kyCommandInterface> table{
        "Incorrect use of address subcommand.  Usage options:\n",
        {
            {"create", 2, -1, "ky address create <parent> <newname>", createAddress},
            {"delete", 1, -1, "ky address delete <name>", deleteAddress},
            {"exists", 1, -1, "ky address exists <name>",
             [](kyCommandInterface&, Words w) { return kyCommandInterface::answer(resolve(w[1], true) ? "1" : "0", TCL_OK); }},
            {"list", 0, -1, "ky address list [<name>]", listWord<1>},
            {"minlist", 0, -1, "ky address minlist [<name>]", listWord<0>},
            {"numchildren", 1, -1, "ky address numchildren <name>",
             [](kyCommandInterface&, Words w) {
                 Named named;
                 if (resolveNames(w, false, named) != TCL_OK) return TCL_ERROR;
                 return kyCommandInterface::answer(std::to_string(named.first->getNumChildren()), TCL_OK);
             }},
            {"type", 1, -1, "ky address type <name>", itemWord<false>},
            {"addchild", 2, -1, "ky address addchild <parent-name> <child-name>", adopt<false>},
            {"removechild", 2, -1, "ky address removechild <parent-name> <child-name>",
             [](kyCommandInterface&, Words w) {
                 Named named;
                 if (resolveNames(w, false, named) != TCL_OK) return TCL_ERROR;
                 named.first->removeChild(named.second);
                 return kyCommandInterface::answer("", TCL_OK);
             }},
            {"reparent", 2, -1, "ky address reparent <child-name> <parent-name>", adopt<true>},
            {"htmlInfo", 1, -1, "ky address htmlInfo", itemWord<true>},
        }};
    return table;
}

// The flag is never read. It exists so that enrolWords runs during static initialization; it is
// handed the function rather than the table.
[[maybe_unused]] const bool addressFormsListed = enrolWords("ky address", &addressForms);

} // namespace

// Index 2 is the form word, after "ky" and "address". When the table finds a form that fits, code
// holds that form's result; otherwise the usage text is answered as an error.
int kyCommandInterface::AddressCommand(int argc, const char** argv)
{
    int code = TCL_OK;
    if (addressForms().run(*this, argc, argv, 2, interp, code)) return code;
    return answer(addressForms().usage(), TCL_ERROR);
}

namespace {

// Declared ahead because the references form a circle: the part tables below quote this text, the
// text is made from eventForms, and eventForms refers to the part tables through partWord.
const std::string& eventUsage();

// handler create <name> [for <event>] <script> and sink create <name> for
// <event>: a handler runs the script for its event (for every event without
// one); a sink takes its event (7 without one) and does nothing.
template <bool sink>
int createHandler(kyCommandInterface&, Words w)
{
    Tcl_Interp* interp = kyCommandInterface::interp;
    unsigned code = EventCode::Unknown;
    // next is the index of the script word. In "ky event handler create h for e s" the words after
    // create are h, for, e, s: count() is 4, the event is w[3] and the script w[4]. Without "for"
    // the script is w[2].
    int next = 2;
    // The word "for" is always taken as the keyword here, so a script consisting of just that word
    // cannot be given in this place.
    if (std::string(w[2]) == "for") {
        if (w.count() < 3) return kyCommandInterface::answer("Missing event and script after keyword 'for'", TCL_ERROR);
        // Clears the result first, because a failed conversion returns below without an answer of
        // its own and nothing older should show as its message.
        Tcl_ResetResult(interp);
        code = kyCommandInterface::convertEvent(w[3], nullptr);
        if (code == EventCode::Unknown) return TCL_ERROR;
        next = 4;
    }
    // Only reachable for a handler with "for" and an event but no script: next is then 4 and
    // count() 3. A sink has no script and passes.
    if (!sink && next > w.count()) return kyCommandInterface::answer("Missing script for event handler creation", TCL_ERROR);
    auto* handler = new EventHandler(w[1]);
    if (sink)
        handler->setSink(code);
    else if (code == EventCode::Unknown)
        handler->setScript(w[next]);
    else
        handler->setScript(w[next], code);
    // Moved under the neighborhood in which deleteHandler searches, and before the answer, so that
    // the script is told the final address. Sinks land there as well, which lets "ky event handler
    // delete" remove them although sink has no delete word.
    if (handler->getAddress()) handler->getAddress()->reparent(Interactor::userHandlerNeighborhood());
    return answerAddress(handler);
}

int deleteHandler(kyCommandInterface&, Words w)
{
    Addressable* found = nullptr;
    if (kyCommandInterface::findAddressIn(w[1], Interactor::userHandlerNeighborhood(), found, nullptr) != TCL_OK)
        return TCL_ERROR;
    // The search answers any Addressable, so the cast decides whether it is a handler; a null
    // result of the search also ends up refused here.
    EventHandler* handler = dynamic_cast<EventHandler*>(found);
    if (!handler) return kyCommandInterface::answer(std::string("Invalid Handler: ") + w[1], TCL_ERROR);
    delete handler;
    return kyCommandInterface::answer("", TCL_OK);
}

int createMediator(kyCommandInterface&, Words w)
{
    auto* mediator = new InputMediator(w[1], 0);
    // This mark is what later lets deleteMediator destroy it; mediators are told apart by the
    // flag, not by the set of madeByScripts.
    mediator->isSystem = false;
    return answerAddress(mediator);
}

int deleteMediator(kyCommandInterface&, Words w)
{
    const std::string item = w[1];
    Addressable* found = nullptr;
    if (kyCommandInterface::findAddressIn(item, InputMediator::eventMediatorNeighborhood(), found, nullptr) != TCL_OK)
        return TCL_ERROR;
    InputMediator* mediator = dynamic_cast<InputMediator*>(found);
    if (!mediator) return kyCommandInterface::answer("Invalid event mediator: " + item, TCL_ERROR);
    if (mediator->isSystem)
        return kyCommandInterface::answer("System event mediator " + item + " cannot be deleted.", TCL_ERROR);
    delete mediator;
    return kyCommandInterface::answer("", TCL_OK);
}

// A tentacle is recorded in madeByScripts, and deleteTentacle accepts only recorded ones. Without
// the entry it would be refused as the program's own.
int createTentacle(kyCommandInterface&, Words w)
{
    auto* tentacle = new InputTentacle(w[1]);
    madeByScripts().insert(tentacle);
    return answerAddress(tentacle);
}

int deleteTentacle(kyCommandInterface&, Words w)
{
    const std::string item = w[1];
    Addressable* found = nullptr;
    if (kyCommandInterface::findAddressIn(item, Interactor::interactorNeighborhood(), found, nullptr) != TCL_OK)
        return TCL_ERROR;
    // The type is tested before the erase that follows, so naming an item of another type does not
    // strike it from the set.
    InputTentacle* tentacle = dynamic_cast<InputTentacle*>(found);
    if (!tentacle) return kyCommandInterface::answer("Invalid event tentacle: " + item, TCL_ERROR);
    // The program's own tentacles (a window's motion grabber, the point
    // handle's key grabber) stay with their owners.
    if (!madeByScripts().erase(tentacle))
        return kyCommandInterface::answer("System event tentacle " + item + " cannot be deleted.", TCL_ERROR);
    delete tentacle;
    return kyCommandInterface::answer("", TCL_OK);
}

// The create and delete words of handlers, sinks, mediators and tentacles
// (counted after create or delete); a word or count they do not take
// answers the event usage.
using Parts = CommandTable<kyCommandInterface>;

const Parts& handlerWords()
{
    // The tables keep a bare pointer to the usage text. It stays valid because eventUsage holds a
    // static string, whose construction is complete before this table's and which is therefore
    // destroyed after it.
    static const Parts table{
        {"create", 2, -1, "ky event handler create <name> [for <event>] <script>", createHandler<false>,
         eventUsage().c_str()},
        {"delete", 1, -1, "ky event handler delete <name>", deleteHandler, eventUsage().c_str()},
    };
    return table;
}

const Parts& sinkWords()
{
    static const Parts table{
        {"create", 2, -1, "ky event sink create <name> for <event>", createHandler<true>, eventUsage().c_str()},
    };
    return table;
}

const Parts& mediatorWords()
{
    static const Parts table{
        {"create", 1, -1, "ky event mediator create <name>", createMediator, eventUsage().c_str()},
        {"delete", 1, -1, "ky event mediator delete <name>", deleteMediator, eventUsage().c_str()},
    };
    return table;
}

const Parts& tentacleWords()
{
    static const Parts table{
        {"create", 1, -1, "ky event tentacle create <name>", createTentacle, eventUsage().c_str()},
        {"delete", 1, -1, "ky event tentacle delete <name>", deleteTentacle, eventUsage().c_str()},
    };
    return table;
}

// Second stage of the dispatch: eventForms has matched the part, such as "handler" at index 2, so
// w.first + 1 is the create or delete word at index 3. In the function run from there, w[1] is the
// name at index 4.
template <const Parts& (*parts)()>
int partWord(kyCommandInterface& k, Words w)
{
    int code = TCL_OK;
    if (parts().run(k, w.argc, w.argv, w.first + 1, w.interp, code)) return code;
    return kyCommandInterface::answer(eventUsage(), TCL_ERROR);
}

const CommandTable<kyCommandInterface>& eventForms()
{
    // The part tables are passed as template arguments and not called while this table is built.
    // Calling one here would re-enter its unfinished static initialization, since building a part
    // table itself leads here through eventUsage.
    static const CommandTable<kyCommandInterface> table{
        "Incorrect use of event subcommand.  Usage options:\n",
        {
            {"create", 1, -1, "ky event {create | delete} <name>",
             [](kyCommandInterface&, Words w) {
                 EventType* type = Interactor::newEventType(w[1], 0);
                 // Allows the delete form below to remove the type; one still marked as system is
                 // refused there.
                 type->isSystem = false;
                 return answerAddress(type);
             }},
            {"delete", 1, -1, "ky event {create | delete} <name>",
             [](kyCommandInterface&, Words w) {
                 const std::string name = w[1];
                 Addressable* found = nullptr;
                 if (kyCommandInterface::findAddressIn(name, Interactor::eventNeighborhood(), found, nullptr) != TCL_OK)
                     return TCL_ERROR;
                 EventType* type = dynamic_cast<EventType*>(found);
                 if (!type) return kyCommandInterface::answer("Invalid event: " + name, TCL_ERROR);
                 if (type->isSystem)
                     return kyCommandInterface::answer("System event " + name + " cannot be deleted.", TCL_ERROR);
                 delete type;
                 return kyCommandInterface::answer("", TCL_OK);
             }},
            {"handler", 2, -1,
             "ky event handler create <name> [for <event>] <script>\nky event handler delete <name>",
             partWord<handlerWords>},
            {"mediator", 2, -1, "ky event mediator {create | delete} <name>", partWord<mediatorWords>},
            {"sink", 2, -1, "ky event sink create <name> for <event>", partWord<sinkWords>},
            {"tentacle", 2, -1, "ky event tentacle {create | delete} <name>", partWord<tentacleWords>},
        }};
    return table;
}

const std::string& eventUsage()
{
    // A lasting copy, made once on first use, since the part tables store its c_str().
    static const std::string text = eventForms().usage();
    return text;
}

[[maybe_unused]] const bool eventFormsListed = enrolWords("ky event", &eventForms);
[[maybe_unused]] const bool handlerWordsListed = enrolWords("ky event handler", &handlerWords);
[[maybe_unused]] const bool sinkWordsListed = enrolWords("ky event sink", &sinkWords);
[[maybe_unused]] const bool mediatorWordsListed = enrolWords("ky event mediator", &mediatorWords);
[[maybe_unused]] const bool tentacleWordsListed = enrolWords("ky event tentacle", &tentacleWords);

} // namespace

// Unlike AddressCommand, a word without a matching form is not always an error: "ky event foo" has
// argc 3 and answers the usage, while "ky event foo bar" has argc 4 and succeeds with an empty
// answer.
int kyCommandInterface::EventCommand(int argc, const char** argv)
{
    int code = TCL_OK;
    if (eventForms().run(*this, argc, argv, 2, interp, code)) return code;
    // Any other word with a name does nothing.
    if (argc < 4) return answer(eventUsage(), TCL_ERROR);
    return answer("", TCL_OK);
}
