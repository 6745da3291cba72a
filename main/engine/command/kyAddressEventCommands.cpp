// The ky subcommands address and event: the tree of dotted addresses, and
// named event types, script handlers, sinks, mediators and tentacles.
#include "engine/command/kyCommandInterface.h"
#include "engine/event/EventHandler.h"
#include "engine/event/EventType.h"
#include "engine/event/InputMediator.h"
#include "engine/event/InputTentacle.h"
#include "engine/event/Interactor.h"
#include "utilities/ClassName.h"
#include "utilities/DottedAddress.h"

#include <tcl.h>

#include <set>
#include <sstream>
#include <string>

namespace {

const char* const addressUsage = "Incorrect use of address subcommand.  Usage options:\n"
                                 "ky address create <parent> <newname>\n"
                                 "ky address delete <name>\n"
                                 "ky address exists <name>\n"
                                 "ky address list [<name>]\n"
                                 "ky address minlist [<name>]\n"
                                 "ky address numchildren <name>\n"
                                 "ky address type <name>\n"
                                 "ky address addchild <parent-name> <child-name>\n"
                                 "ky address removechild <parent-name> <child-name>\n"
                                 "ky address reparent <child-name> <parent-name>\n"
                                 "ky address htmlInfo\n";

const char* const eventUsage = "Incorrect use of event subcommand.  Usage options:\n"
                               "ky event {create | delete} <name>\n"
                               "ky event handler create <name> [for <event>] <script>\n"
                               "ky event handler delete <name>\n"
                               "ky event mediator {create | delete} <name>\n"
                               "ky event sink create <name> for <event>\n"
                               "ky event tentacle {create | delete} <name>\n";

int answerAddress(Addressable* item)
{
    DottedAddress* address = item->getAddress();
    return kyCommandInterface::answer(address ? address->getAddress() : std::string(), TCL_OK);
}

// Items that scripts made and so may destroy; everything else in the tree
// belongs to the program, which still points to it.
std::set<Addressable*>& madeByScripts()
{
    static std::set<Addressable*> items;
    return items;
}

DottedAddress* resolve(const std::string& word, bool toplevelIsRoot)
{
    if (toplevelIsRoot && word == "toplevel") return getRootAddress();
    if (word.empty()) return nullptr;
    return getRootAddress()->find(word);
}

bool isWithin(DottedAddress* node, DottedAddress* ancestor)
{
    for (DottedAddress* n = node; n; n = n->getParent())
        if (n == ancestor) return true;
    return false;
}

} // namespace

int kyCommandInterface::AddressCommand(int argc, const char** argv)
{
    const std::string word = argc >= 3 ? argv[2] : "";
    if (argc == 3) {
        if (word == "list") return listChildrenOf(getRootAddress(), 1);
        if (word == "minlist") return listChildrenOf(getRootAddress(), 0);
        return answer(addressUsage, TCL_ERROR);
    }
    static const std::set<std::string> forms = {"create", "list", "minlist", "type",
                                                "delete", "exists", "addchild", "reparent",
                                                "removechild", "numchildren", "htmlInfo"};
    if (argc < 4 || !forms.count(word) || (word == "create" && argc < 5)) return answer(addressUsage, TCL_ERROR);

    DottedAddress* first = resolve(argv[3], true);
    if (word == "exists") return answer(first ? "1" : "0", TCL_OK);
    if (!first) return answer(std::string("Invalid address: ") + argv[3], TCL_ERROR);
    DottedAddress* second = nullptr;
    if (argc >= 5 && word != "create") {
        second = resolve(argv[4], word == "reparent");
        if (!second) return answer(std::string("Invalid address: ") + argv[4], TCL_ERROR);
    }
    const std::string name = argv[3];
    Addressable* item = first->getItem();

    if (word == "list") return listChildrenOf(first, 1);
    if (word == "minlist") return listChildrenOf(first, 0);
    if (word == "numchildren") return answer(std::to_string(first->getNumChildren()), TCL_OK);
    if (word == "type" || word == "htmlInfo") {
        if (!item) return answer("No item at " + name, TCL_ERROR);
        if (word == "type") return answer(classNameOf(*item), TCL_OK);
        std::stringstream html;
        item->getHtmlInfo(html, 1);
        return answer(html.str(), TCL_OK);
    }
    if (word == "create") {
        const std::string newName = argv[4];
        if (newName.find('.') != std::string::npos || newName.empty())
            return answer("Invalid name " + newName + ".  Name cannot contain dots.", TCL_ERROR);
        auto* made = new Addressable(newName);
        madeByScripts().insert(made);
        first->addChild(made->getAddress());
        return answer("", TCL_OK);
    }
    if (word == "delete") {
        if (first->getNumChildren() > 0)
            return answer("Cannot delete " + name + ".  Delete its children first.", TCL_ERROR);
        if (!item) return answer("No item at " + name, TCL_ERROR);
        if (!madeByScripts().erase(item))
            return answer("Cannot delete " + name + ".  Only addresses made by ky address create can be deleted.",
                          TCL_ERROR);
        delete item;
        return answer("", TCL_OK);
    }
    if (!second) return answer(addressUsage, TCL_ERROR);
    if (word == "addchild" || word == "reparent") {
        DottedAddress* parent = word == "addchild" ? first : second;
        DottedAddress* child = word == "addchild" ? second : first;
        if (isWithin(parent, child))
            return answer("Cannot make " + child->getAddress() + " a child of itself or of its descendants.",
                          TCL_ERROR);
        if (word == "addchild")
            parent->addChild(child);
        else
            child->reparent(parent);
        return answer("", TCL_OK);
    }
    // removechild
    first->removeChild(second);
    return answer("", TCL_OK);
}

int kyCommandInterface::EventCommand(int argc, const char** argv)
{
    if (argc < 4) return answer(eventUsage, TCL_ERROR);
    const std::string word = argv[2];
    const std::string name = argv[3];
    if (word == "create") {
        EventType* type = Interactor::newEventType(name.c_str(), 0);
        type->isSystem = false;
        return answerAddress(type);
    }
    if (word == "delete") {
        Addressable* found = nullptr;
        if (findAddressIn(name, Interactor::eventNeighborhood(), found, nullptr) != TCL_OK) return TCL_ERROR;
        EventType* type = dynamic_cast<EventType*>(found);
        if (!type) return answer("Invalid event: " + name, TCL_ERROR);
        if (type->isSystem) return answer("System event " + name + " cannot be deleted.", TCL_ERROR);
        delete type;
        return answer("", TCL_OK);
    }
    if (word != "handler" && word != "sink" && word != "mediator" && word != "tentacle") return answer("", TCL_OK);

    const bool create = name == "create";
    const bool twoWordsMore = word == "handler" || word == "sink";
    if ((!create && name != "delete") || argc < (create && twoWordsMore ? 6 : 5)) return answer(eventUsage, TCL_ERROR);
    const std::string item = argv[4];
    Addressable* found = nullptr;

    if (word == "handler" || word == "sink") {
        if (!create) {
            if (word == "sink") return answer(eventUsage, TCL_ERROR);
            if (findAddressIn(item, Interactor::userHandlerNeighborhood(), found, nullptr) != TCL_OK)
                return TCL_ERROR;
            EventHandler* handler = dynamic_cast<EventHandler*>(found);
            if (!handler) return answer("Invalid Handler: " + item, TCL_ERROR);
            delete handler;
            return answer("", TCL_OK);
        }
        unsigned code = EventCode::Unknown;
        int next = 5;
        if (std::string(argv[5]) == "for") {
            if (argc < 7) return answer("Missing event and script after keyword 'for'", TCL_ERROR);
            Tcl_ResetResult(interp);
            code = convertEvent(argv[6], nullptr);
            if (code == EventCode::Unknown) return TCL_ERROR;
            next = 7;
        }
        if (word == "handler" && next >= argc) return answer("Missing script for event handler creation", TCL_ERROR);
        auto* handler = new EventHandler(item);
        if (word == "sink")
            handler->setSink(code);
        else if (code == EventCode::Unknown)
            handler->setScript(argv[next]);
        else
            handler->setScript(argv[next], code);
        if (handler->getAddress()) handler->getAddress()->reparent(Interactor::userHandlerNeighborhood());
        return answerAddress(handler);
    }

    if (word == "mediator") {
        if (create) {
            auto* mediator = new InputMediator(item, 0);
            mediator->isSystem = false;
            return answerAddress(mediator);
        }
        if (findAddressIn(item, InputMediator::eventMediatorNeighborhood(), found, nullptr) != TCL_OK)
            return TCL_ERROR;
        InputMediator* mediator = dynamic_cast<InputMediator*>(found);
        if (!mediator) return answer("Invalid event mediator: " + item, TCL_ERROR);
        if (mediator->isSystem) return answer("System event mediator " + item + " cannot be deleted.", TCL_ERROR);
        delete mediator;
        return answer("", TCL_OK);
    }

    // tentacle
    if (create) {
        auto* tentacle = new InputTentacle(item);
        madeByScripts().insert(tentacle);
        return answerAddress(tentacle);
    }
    if (findAddressIn(item, Interactor::interactorNeighborhood(), found, nullptr) != TCL_OK) return TCL_ERROR;
    InputTentacle* tentacle = dynamic_cast<InputTentacle*>(found);
    if (!tentacle) return answer("Invalid event tentacle: " + item, TCL_ERROR);
    // The program's own tentacles (a window's motion grabber, the point
    // handle's key grabber) stay with their owners.
    if (!madeByScripts().erase(tentacle))
        return answer("System event tentacle " + item + " cannot be deleted.", TCL_ERROR);
    delete tentacle;
    return answer("", TCL_OK);
}
