#ifndef KYRX_UTILITIES_INTERFACEINTERP_H
#define KYRX_UTILITIES_INTERFACEINTERP_H

#include <string>

struct Tcl_Interp;

/// The interpreter of the interface scripts (the application's, set when
/// Tk starts) and the evaluation of scripts in it.
class InterfaceInterp {
public:
    /// Evaluates the script at global level; 0 with the result, or 1 with
    /// the error message after calling the interface's "bgerror".
    static int eval(const char* script, std::string& result);
    static int eval(const char* script);
    /// Shows a failure as the interface shows errors (its "bgerror", which
    /// also writes it to the error stream); on the error stream when the
    /// interface has no bgerror.
    static void backgroundError(const std::string& message);
    /// Adds the message to the interface's error window (its kyErrorWindow),
    /// for failures already written to the error stream that a user who has
    /// no view of that stream must learn of; nothing without the window.
    static void showInErrorWindow(const std::string& message);

    /// The folder of the interface scripts: the program's folder, else the
    /// interpreter's kyScriptDir; empty when neither is known.
    static std::string folder();

    /// Null before Tk starts (and in programs without an interface).
    static Tcl_Interp*& interp;
};

#endif
