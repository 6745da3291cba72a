#ifndef KYRX_UTILITIES_COMMANDWORDS_H
#define KYRX_UTILITIES_COMMANDWORDS_H

#include <string>

#include <tcl.h>

/// The words of one Tcl subcommand as its handler sees them: argv[first] is
/// the subcommand's own word, the words after it are its arguments
/// (numbered from 1), and the interpreter takes the answer.
struct CommandWords {
    int argc;
    const char** argv;
    int first;
    Tcl_Interp* interp;

    /// The number of arguments after the subcommand's word.
    int count() const { return argc - first - 1; }
    /// Word i: 0 is the subcommand, 1.. its arguments; "" past the end.
    const char* operator[](int i) const { return first + i < argc ? argv[first + i] : ""; }
    /// The argument words from the subcommand's word on.
    const char** words() const { return argv + first; }
    int wordCount() const { return argc - first; }
    /// Argument i read as atof and atoi read it ("C" locale; 0 when it is no number).
    double real(int i) const;
    int integer(int i) const;
    /// Argument i read as a true or false word ("1", "true", "yes", "on" …).
    bool flag(int i) const;

    /// Sets the result to the text and answers TCL_OK.
    int answer(const std::string& text) const;
    /// Sets the result to the text and answers TCL_ERROR.
    int error(const std::string& text) const;
};

#endif
