#ifndef KYRX_UTILITIES_REPORTCOMMAND_H
#define KYRX_UTILITIES_REPORTCOMMAND_H

#include "utilities/Report.h"

#include <tcl.h>

/// Gives the scripts of the interpreter the program's channel:
///     ::ky::report notice|warning|error text
/// reports the text with that severity (utilities/Report.h). What the
/// scripts wrote on Tcl's own standard channels before is flushed first,
/// so that the streams keep the order in which things were said.
void registerReportCommand(Tcl_Interp* interp);

/// What the command does with its text (Tcl's own UTF-8), for the program's
/// code that reports on a script's behalf.
void reportFromScript(Severity severity, const char* text, int length = -1);

#endif
