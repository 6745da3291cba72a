/*
 * Resolves a dotted address to an item and reports a miss as text in the Tcl result, so a caller
 * can return the code straight to Tcl.
 */
#include "utilities/AddressLookup.h"

#include "utilities/DottedAddress.h"
#include "utilities/EngineContext.h"

#include <tcl.h>

// Bound by reference to the context's field, so an InterpScope changes that field itself.
Tcl_Interp*& AddressLookup::interp = engineContext.addressInterp;

int AddressLookup::findAddressIn(std::string name, DottedAddress* where, Addressable*& found,
                                 DottedAddress* alsoWhere)
{
    if (name.empty()) {
        appendMessage("Invalid address: ", name);
        return TCL_ERROR;
    }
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
    // Written only on success; after an error the caller's pointer keeps its former value.
    found = item;
    return TCL_OK;
}

void AddressLookup::appendMessage(const std::string& a, const std::string& b)
{
    if (interp)
        Tcl_AppendResult(interp, a.c_str(), b.c_str(), (char*)nullptr);
}
