#ifndef KYRX_UTILITIES_TELLABLEINTERFACE_H
#define KYRX_UTILITIES_TELLABLEINTERFACE_H

#include <string>

#include <tcl.h>

template <class Owner>
class CommandTable;
class DottedAddress;

/// The receiver side of the tell protocol: a command word with arguments,
/// answered through the Tcl interpreter's result and a completion code.
///
/// A derived class's perform handles its own words and returns what its
/// base class's perform returns for every other word, so that the chain ends
/// here; its list appends its own words, each followed by one blank, and then
/// returns its base's list.
class TellableInterface {
public:
    /// The words every receiver answers.
    /// (CommandTables lists them.)
    static const CommandTable<TellableInterface>& baseWords();

    virtual ~TellableInterface();

    /// argv[0] is the command word. Answers TCL_OK or TCL_ERROR (or the code
    /// of the last command of a ":" batch).
    virtual int perform(int argc, const char** argv, Tcl_Interp* interp);

    /// Appends the words this receiver understands to the result.
    virtual int list(Tcl_Interp* interp);

    /// The receiver's node in the address tree, or null.
    virtual DottedAddress* getAddress() = 0;

protected:
    /// The receiver's full dotted address, or the empty text without a node.
    std::string fullAddress();
};

#endif
