/*
 * Keeps the program's interpreter in the shared engine context, and runs commands given as
 * ready-split words.
 */
#include "utilities/ProgramInterp.h"

#include "utilities/EngineContext.h"

namespace {
Tcl_Interp*& theInterp = engineContext.programInterp;
}

Tcl_Interp* programInterp()
{
    return theInterp;
}

void setProgramInterp(Tcl_Interp* interp)
{
    theInterp = interp;
}

int evalWords(Tcl_Interp* interp, const std::vector<std::string>& words)
{
    if (!interp || words.empty()) return TCL_ERROR;
    std::vector<Tcl_Obj*> objects;
    objects.reserve(words.size());
    for (const std::string& w : words) {
        Tcl_Obj* o = Tcl_NewStringObj(w.data(), static_cast<int>(w.size()));
        // Holds a reference to each word across the evaluation, so the command cannot free it
        // early; the last loop gives them back.
        Tcl_IncrRefCount(o);
        objects.push_back(o);
    }
    int code = Tcl_EvalObjv(interp, static_cast<int>(objects.size()), objects.data(),
                            TCL_EVAL_GLOBAL);
    for (Tcl_Obj* o : objects) Tcl_DecrRefCount(o);
    return code;
}
