#ifndef KYRX_UTILITIES_BUDGETSETTINGS_H
#define KYRX_UTILITIES_BUDGETSETTINGS_H

#include <tcl.h>

/// The budgets of loaded data as settings of the program's interpreter:
/// dataBudget (the bytes all loaded data may hold), loadBudget (the bytes
/// one load may take) and loadVertexBudget (the vertices one load may
/// draw), kyrx::Budget's limits. Each reads as the limit in force, and a
/// whole number of 0 or more written to it is the limit from then on; any
/// other value is refused and the setting keeps its value.
void linkBudgetSettings(Tcl_Interp* interp);

#endif
