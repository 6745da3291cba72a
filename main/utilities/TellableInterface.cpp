#include "utilities/TellableInterface.h"

#include "utilities/DottedAddress.h"

#include <cstring>
#include <vector>

TellableInterface::~TellableInterface() = default;

std::string TellableInterface::fullAddress()
{
    DottedAddress* node = getAddress();
    return node ? node->getAddress() : std::string();
}

int TellableInterface::perform(int argc, const char** argv, Tcl_Interp* interp)
{
    if (argc < 1) {
        std::string address = fullAddress();
        Tcl_AppendResult(interp, "Empty command sent to ", address.c_str(), (char*)nullptr);
        return TCL_ERROR;
    }
    const char* word = argv[0];
    if (std::strcmp(word, "list") == 0) {
        Tcl_ResetResult(interp);
        return list(interp);
    }
    if (std::strcmp(word, "getName") == 0) {
        std::string address = fullAddress();
        Tcl_SetObjResult(interp, Tcl_NewStringObj(address.data(), (int)address.size()));
        return TCL_OK;
    }
    if (std::strcmp(word, ":") == 0) {
        // Commands separated by words that are exactly "&"; each runs through
        // this receiver's own perform, so derived words work in a batch.
        int start = 1;
        for (int i = 1; i < argc; ++i) {
            if (std::strcmp(argv[i], "&") == 0) {
                int code = perform(i - start, argv + start, interp);
                if (code != TCL_OK) return code;
                start = i + 1;
            }
        }
        return perform(argc - start, argv + start, interp);
    }
    std::string address = fullAddress();
    Tcl_AppendResult(interp, "Unrecognized command sent to ", address.c_str(), ": ", word,
                     "\nUse 'list' to list valid commands.", (char*)nullptr);
    return TCL_ERROR;
}

int TellableInterface::list(Tcl_Interp* interp)
{
    Tcl_AppendResult(interp, "getName list :<cmd>&<cmd>...", (char*)nullptr);
    return TCL_OK;
}
