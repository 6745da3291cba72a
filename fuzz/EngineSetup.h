#ifndef KYRONAX_FUZZ_ENGINESETUP_H
#define KYRONAX_FUZZ_ENGINESETUP_H

#include <tcl.h>

/// The engine as the object and scene readers expect it, without windows:
/// the object types registered, a neighbourhood for their addresses and a
/// program interpreter. The interpreter is a safe one, without loops or
/// waits, since scene files carry scripts: what it is asked to run can
/// neither reach the machine nor stop the fuzzing. Made once.
namespace fuzz {

Tcl_Interp* engine();

} // namespace fuzz

#endif
