/*
 * Converts argument words to values and puts a handler's text into the interpreter as its result,
 * paired with the Tcl return code.
 */
#include "utilities/CommandWords.h"

#include "utilities/CLocale.h"
#include "utilities/SmallMaths.h"

double CommandWords::real(int i) const { return parseDouble((*this)[i]); }

int CommandWords::integer(int i) const { return static_cast<int>(parseLong((*this)[i])); }

bool CommandWords::flag(int i) const { return isTrue((*this)[i]); }

int CommandWords::answer(const std::string& text) const
{
    // Without an interpreter the text is dropped and only the code is returned.
    if (interp) Tcl_SetObjResult(interp, Tcl_NewStringObj(text.data(), static_cast<int>(text.size())));
    return TCL_OK;
}

int CommandWords::error(const std::string& text) const
{
    if (interp) Tcl_SetObjResult(interp, Tcl_NewStringObj(text.data(), static_cast<int>(text.size())));
    return TCL_ERROR;
}
