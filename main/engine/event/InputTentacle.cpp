#include "engine/event/InputTentacle.h"

#include "engine/command/kyCommandInterface.h"
#include "engine/event/InputInfo.h"
#include "utilities/CLocale.h"
#include "utilities/DottedAddress.h"

#include <tcl.h>

#include <utility>

namespace {

const char* const tentacleUsage = "usage:\nowner <interactor>\nfilter {set | add | remove} <basic-event>\n"
                                  "ignore <serial-number>\n";

int usage(Tcl_Interp* interp)
{
    Tcl_AppendResult(interp, tentacleUsage, (char*)nullptr);
    return TCL_ERROR;
}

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

void InputTentacle::setOwner(Interactor* newOwner)
{
    owner = newOwner;
    if (owner && getAddress() && owner->getAddress())
        getAddress()->reparent(owner->getAddress());
}

void InputTentacle::setFilter(unsigned code, unsigned char idle)
{
    filter = code;
    forwardIdle = idle != 0;
}

int InputTentacle::perform(int argc, const char** argv, Tcl_Interp* interp)
{
    if (argc < 1)
        return Interactor::perform(argc, argv, interp);
    const std::string word = argv[0];
    if (word == "owner") {
        if (argc < 2)
            return usage(interp);
        Addressable* found = nullptr;
        int code = kyCommandInterface::findAddressIn(argv[1], Interactor::interactorNeighborhood(), found, nullptr);
        if (code != TCL_OK)
            return code;
        // Anything but an interactor leaves the tentacle without an owner;
        // its address stays where it is.
        owner = dynamic_cast<Interactor*>(found);
        return TCL_OK;
    }
    if (word == "filter") {
        if (argc < 3)
            return usage(interp);
        const std::string action = argv[1];
        if (action != "set" && action != "add" && action != "remove")
            return usage(interp);
        unsigned code = kyCommandInterface::convertEvent(argv[2], this);
        if (code == EventCode::Unknown)
            return TCL_ERROR;
        if (action == "set") {
            setFilter(code, code == EventCode::Idle);
        } else if (action == "add") {
            if (code)
                filter |= code;
            else
                forwardIdle = true;
        } else {
            if (code)
                filter &= ~code;
            else
                forwardIdle = false;
        }
        return TCL_OK;
    }
    if (word == "ignore") {
        if (argc < 2)
            return usage(interp);
        ignoreBeforeSerial = parseLong(argv[1]);
        return TCL_OK;
    }
    return Interactor::perform(argc, argv, interp);
}

int InputTentacle::list(Tcl_Interp* interp)
{
    Tcl_AppendResult(interp, "owner filter ignore ", (char*)nullptr);
    return Interactor::list(interp);
}
