#ifndef KYRX_UTILITIES_PROGRAMINTERP_H
#define KYRX_UTILITIES_PROGRAMINTERP_H

#include <string>
#include <vector>

#include <tcl.h>

/// The program's one Tcl interpreter, made at start-up by the main window,
/// or null before that (and in programs without an interface).
Tcl_Interp* programInterp();
void setProgramInterp(Tcl_Interp* interp);

/// Evaluates the words as one Tcl command at global level, each word taken
/// literally (never substituted). Answers the Tcl completion code.
int evalWords(Tcl_Interp* interp, const std::vector<std::string>& words);

#endif
