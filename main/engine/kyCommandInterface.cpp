#include "engine/kyCommandInterface.h"

#include "engine/EventType.h"
#include "engine/Interactor.h"
#include "engine/PosableStateBase.h"
#include "engine/ToglWindow.h"
#include "utilities/DottedAddress.h"

#include <tcl.h>

Tcl_Interp* kyCommandInterface::interp = nullptr;

static void appendMessage(const std::string& a, const std::string& b)
{
    if (kyCommandInterface::interp)
        Tcl_AppendResult(kyCommandInterface::interp, a.c_str(), b.c_str(), (char*)nullptr);
}

int kyCommandInterface::findAddressIn(std::string name, DottedAddress* where, Addressable*& found,
                                      DottedAddress* alsoWhere)
{
    if (name.empty())
        return TCL_ERROR;
    Addressable* item = nullptr;
    if (name[0] == '.') {
        item = getRootAddress()->findItem(name, false);
    } else {
        if (where)
            item = where->findItem(name, false);
        if (!item && alsoWhere)
            item = alsoWhere->findItem(name, false);
    }
    if (!item) {
        appendMessage("Invalid address: ", name);
        return TCL_ERROR;
    }
    found = item;
    return TCL_OK;
}

int kyCommandInterface::findPosable(std::string name, Addressable*& found, PosableStateBase*& pose,
                                    unsigned char report, DottedAddress* base)
{
    pose = nullptr;
    int code = findAddressIn(name, base, found, nullptr);
    if (code != TCL_OK)
        return code;
    pose = dynamic_cast<PosableStateBase*>(found);
    if (!pose && report) {
        appendMessage("Invalid posable: ", name);
        return TCL_ERROR;
    }
    return TCL_OK;
}

unsigned kyCommandInterface::convertEvent(std::string name, Interactor* asker)
{
    Interactor* naming = asker ? asker : (mainWindow ? mainWindow : defaultInteractor);
    unsigned code = naming ? naming->valueOfSpecificEventType(name) : EventCode::Unknown;
    if (code != EventCode::Unknown)
        return code;
    if (!name.empty())
        if (EventType* type = dynamic_cast<EventType*>(Interactor::eventNeighborhood()->findItem(name, false)))
            return type->code | EventCode::Custom;
    appendMessage("Invalid event: ", name);
    return EventCode::Unknown;
}
