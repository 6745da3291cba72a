/*
 * Lets scripts report through the program's channel: the command checks its words, turns the
 * severity name into a value and passes the text on to the function that C++ code can also call.
 */
#include "utilities/ReportCommand.h"

namespace {

int reportCmd(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[])
{
    // Runs parallel to the severities below, as the index found in one is used in the other; the
    // null ends the list for Tcl.
    static const char* const words[] = {"notice", "warning", "error", nullptr};
    static const Severity severities[] = {Severity::Notice, Severity::Warning, Severity::Error};
    if (objc != 3) {
        Tcl_WrongNumArgs(interp, 1, objv, "severity text");
        return TCL_ERROR;
    }
    int which = 0;
    // Unique abbreviations such as "warn" are accepted; on failure Tcl leaves the message in the
    // interpreter.
    if (Tcl_GetIndexFromObj(interp, objv[1], words, "severity", 0, &which) != TCL_OK)
        return TCL_ERROR;
    int length = 0;
    const char* text = Tcl_GetStringFromObj(objv[2], &length);
    reportFromScript(severities[which], text, length);
    return TCL_OK;
}

} // namespace

void reportFromScript(Severity severity, const char* text, int length)
{
    for (int stream : {TCL_STDOUT, TCL_STDERR})
        if (Tcl_Channel channel = Tcl_GetStdChannel(stream))
            Tcl_Flush(channel);
    // In the system's encoding, as Tcl's standard channels would write it.
    Tcl_DString external;
    Tcl_UtfToExternalDString(nullptr, text, length, &external);
    report(severity, std::string(Tcl_DStringValue(&external), static_cast<size_t>(Tcl_DStringLength(&external))));
    Tcl_DStringFree(&external);
}

void registerReportCommand(Tcl_Interp* interp)
{
    // Makes the namespace before the command that lives in it; an existing one keeps its contents.
    Tcl_Eval(interp, "namespace eval ::ky {}");
    Tcl_CreateObjCommand(interp, "::ky::report", reportCmd, nullptr, nullptr);
}
