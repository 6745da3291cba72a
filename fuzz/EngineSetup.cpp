/*
 * Builds, on the first call, the object tree root and the one restricted Tcl interpreter that
 * every later call shares.
 */
#include "EngineSetup.h"

#include "FuzzSupport.h"

#include "engine/event/Neighborhood.h"
#include "objects/ObjectTypes.h"
#include "utilities/Addressable.h"
#include "utilities/DottedAddress.h"
#include "utilities/ProgramInterp.h"

namespace fuzz {

Tcl_Interp* engine()
{
    static Tcl_Interp* interp = nullptr;
    if (interp) return interp;
    quiet();
    installObjectTypes();
    // Static because the neighbourhood is handed its address and outlives this call.
    static Addressable anchor;
    DottedAddress* neighbourhood = new DottedAddress(&anchor, "Objects");
    getRootAddress()->addChild(neighbourhood);
    ObjectNeighborhood = neighbourhood;
    interp = Tcl_CreateInterp();
    Tcl_MakeSafe(interp);
    // Left in, while could spin and vwait block for ever; catch absorbs the error for names
    // Tcl_MakeSafe has already hidden, such as exit.
    for (const char* command : {"while", "for", "foreach", "lmap", "after", "vwait", "update", "exit", "time",
                                "timerate", "coroutine", "interp", "load", "source", "try"})
        Tcl_Eval(interp, (std::string("catch {rename ") + command + " {}}").c_str());
    // Stubs that accept any arguments and return an empty result.
    Tcl_Eval(interp, "proc addobj args {}\nproc removeobj args {}\nproc addtexture args {}\n"
                     "proc appendObjectInfo args {}\nproc clearObjectInfo args {}\nproc ProgressDlg args {}\n");
    setProgramInterp(interp);
    return interp;
}

} // namespace fuzz
