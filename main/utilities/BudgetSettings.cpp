/*
 * Shows size limits as global Tcl variables and carries writes to them back through one shared
 * write trace. The limit is the master copy: the variable is filled from it when linked and again
 * after a refused write.
 */
#include "utilities/BudgetSettings.h"

#include "kyrx/Budget.h"

#include <string>

namespace {

struct Setting {
    const char* name;
    kyrx::SizeLimit& (*limit)();
    const char* refusal;
};

const Setting settings[] = {
    {"dataBudget", &kyrx::Budget::ProcessBytes, "dataBudget takes a whole number of bytes"},
    {"loadBudget", &kyrx::Budget::LoadBytes, "loadBudget takes a whole number of bytes"},
    {"loadVertexBudget", &kyrx::Budget::LoadVertices, "loadVertexBudget takes a whole number of vertices"},
};

void show(Tcl_Interp* in, const Setting& s)
{
    Tcl_SetVar2Ex(in, s.name, nullptr, Tcl_NewWideIntObj(static_cast<Tcl_WideInt>(s.limit().Get())),
                  TCL_GLOBAL_ONLY);
}

char* written(ClientData data, Tcl_Interp* in, const char* name, const char*, int)
{
    const Setting& s = *static_cast<const Setting*>(data);
    Tcl_Obj* value = Tcl_GetVar2Ex(in, name, nullptr, TCL_GLOBAL_ONLY);
    Tcl_WideInt wide = -1;
    if (!value || Tcl_GetWideIntFromObj(nullptr, value, &wide) != TCL_OK || wide < 0) {
        // Tcl has already stored the new value when a write trace runs, so the limit in force is
        // put back; the returned text then makes the write fail with that message.
        show(in, s);
        return const_cast<char*>(s.refusal);
    }
    s.limit().Set(static_cast<std::uint64_t>(wide));
    return nullptr;
}

} // namespace

void linkBudgetSettings(Tcl_Interp* in)
{
    for (const Setting& s : settings) {
        show(in, s);
        // The trace keeps the row's address, which stays valid because the table has static
        // storage.
        Tcl_TraceVar2(in, s.name, nullptr, TCL_GLOBAL_ONLY | TCL_TRACE_WRITES, written,
                      const_cast<Setting*>(&s));
        Tcl_SetVar(in, "globalVariables", s.name, TCL_GLOBAL_ONLY | TCL_APPEND_VALUE | TCL_LIST_ELEMENT);
    }
}
