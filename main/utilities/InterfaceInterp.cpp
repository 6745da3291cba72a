#include "utilities/InterfaceInterp.h"

#include "utilities/EngineContext.h"
#include "utilities/Report.h"

#include <tcl.h>

Tcl_Interp*& InterfaceInterp::interp = engineContext.interfaceInterp;

std::string InterfaceInterp::folder()
{
    std::string folder = engineContext.programFolder ? engineContext.programFolder : "";
    if (folder.empty() && interp)
        if (const char* scripts = Tcl_GetVar(interp, "kyScriptDir", TCL_GLOBAL_ONLY))
            folder = scripts;
    return folder;
}

int InterfaceInterp::eval(const char* script, std::string& result)
{
    Tcl_Interp* in = interp;
    if (!in) {
        result = "no interpreter";
        return 1;
    }
    // A script that ends with return answers its value.
    const int code = Tcl_EvalEx(in, script, -1, TCL_EVAL_GLOBAL);
    if (code == TCL_OK || code == TCL_RETURN) {
        result = Tcl_GetStringResult(in);
        return 0;
    }
    result = Tcl_GetStringResult(in);
    backgroundError(result);
    Tcl_SetObjResult(in, Tcl_NewStringObj(result.c_str(), -1));
    return 1;
}

int InterfaceInterp::eval(const char* script)
{
    std::string ignored;
    return eval(script, ignored);
}

void InterfaceInterp::backgroundError(const std::string& message)
{
    Tcl_Interp* in = interp;
    int code = TCL_ERROR;
    if (in) {
        Tcl_Obj* call[2] = {Tcl_NewStringObj("bgerror", -1), Tcl_NewStringObj(message.c_str(), -1)};
        for (Tcl_Obj* w : call)
            Tcl_IncrRefCount(w);
        code = Tcl_EvalObjv(in, 2, call, TCL_EVAL_GLOBAL);
        for (Tcl_Obj* w : call)
            Tcl_DecrRefCount(w);
    }
    // Without an interface to show it, the message still reaches the
    // error stream.
    if (code != TCL_OK)
        reportError(message);
}

void InterfaceInterp::showInErrorWindow(const std::string& message)
{
    Tcl_Interp* in = interp;
    if (!in)
        return;
    const char* words[2] = {"kyErrorWindow", message.c_str()};
    char* call = Tcl_Merge(2, words);
    const std::string script = std::string("if {[llength [info commands kyErrorWindow]]} {") + call + "}";
    Tcl_Free(call);
    eval(script.c_str());
}
