#ifndef KYRX_UTILITIES_TCLGUARD_H
#define KYRX_UTILITIES_TCLGUARD_H

#include <exception>
#include <string>

#include <tcl.h>

/// Runs the body of a Tcl command, subcommand or callback and answers its
/// completion code. A library exception (kyrx::Exception) or any other
/// standard exception that escapes it never crosses Tcl's C frames: it is
/// answered as TCL_ERROR with its message as the result, and the program
/// goes on.
template <class Body>
int guardTcl(Tcl_Interp* interp, Body&& body)
{
    try {
        return body();
    } catch (const std::exception& e) {
        if (interp) {
            const std::string text = e.what();
            Tcl_SetObjResult(interp, Tcl_NewStringObj(text.data(), static_cast<int>(text.size())));
        }
        return TCL_ERROR;
    }
}

#endif
