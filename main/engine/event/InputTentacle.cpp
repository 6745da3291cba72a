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

} // namespace

InputTentacle::InputTentacle(std::string name)
    : Interactor(std::move(name), 1), owner(nullptr), filter(0), forwardIdle(false), ignoreBeforeSerial(0)
{
}

int InputTentacle::HandleInput(unsigned code, InputInfo* info)
{
    if (info && info->serialNumber <= ignoreBeforeSerial)
        return 0;
    if (!owner)
        return 0;
    if (code == EventCode::Idle)
        return forwardIdle ? owner->HandleInput(code, info) : 0;
    if (code & EventCode::Custom) {
        if ((filter & EventCode::Custom) &&
            (filter & EventCode::CustomIndexMask) == (code & EventCode::CustomIndexMask))
            return owner->HandleInput(code, info);
        return 0;
    }
    // Sharing only value-type bits is no match.
    if ((filter & code) > EventCode::ValueTypeMask)
        return owner->HandleInput(code, info);
    return 0;
}

bool InputTentacle::takesEvent(unsigned code)
{
    return owner && (filter & EventCode::Custom) &&
        (filter & EventCode::CustomIndexMask) == (code & EventCode::CustomIndexMask);
}

void InputTentacle::setOwner(Interactor* newOwner)
{
    owner = newOwner;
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
             t.owner = dynamic_cast<Interactor*>(found);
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

[[maybe_unused]] const bool tentacleWordsListed = enrolWords("InputTentacle", &InputTentacle::tentacleWords);

int InputTentacle::perform(int argc, const char** argv, Tcl_Interp* interp)
{
    int code = TCL_OK;
    if (tentacleWords().run(*this, argc, argv, 0, interp, code)) return code;
    return Interactor::perform(argc, argv, interp);
}

int InputTentacle::list(Tcl_Interp* interp)
{
    Tcl_AppendResult(interp, "owner filter ignore ", (char*)nullptr);
    return Interactor::list(interp);
}
