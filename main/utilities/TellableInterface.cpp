/*
 * Gives every receiver of text commands a basic set of words and the error answers for the rest. A
 * command enters through perform, which looks its first word up in a shared table and runs the
 * matching entry on this receiver. The batch entry calls perform again for each of its parts, so
 * control can pass through here several times for one command.
 */
#include "utilities/TellableInterface.h"

#include "utilities/CommandTable.h"
#include "utilities/DottedAddress.h"

#include <cstring>
#include <vector>

TellableInterface::~TellableInterface() = default;

std::string TellableInterface::fullAddress()
{
    DottedAddress* node = getAddress();
    return node ? node->getAddress() : std::string();
}

const CommandTable<TellableInterface>& TellableInterface::baseWords()
{
    // Built on the first call and then shared by all receivers, which is why each entry is handed
    // its receiver as t.
    static const CommandTable<TellableInterface> table{
        {"list", 0, -1, "list",
         [](TellableInterface& t, const CommandWords& w) {
             Tcl_ResetResult(w.interp);
             return t.list(w.interp);
         }},
        {"getName", 0, -1, "getName",
         [](TellableInterface& t, const CommandWords& w) { return w.answer(t.fullAddress()); }},
        {":", 0, -1, ": <command> [& <command>...]",
         [](TellableInterface& t, const CommandWords& w) {
             // Commands separated by words that are exactly "&"; each runs
             // through this receiver's own perform, so derived words work in
             // a batch.
             const char** argv = w.words();
             const int argc = w.wordCount();
             // Skips the ":" itself. For ": a b & c" the loop performs "a b", start moves to 4,
             // and the final call performs "c".
             int start = 1;
             for (int i = 1; i < argc; ++i) {
                 if (std::strcmp(argv[i], "&") == 0) {
                     int code = t.perform(i - start, argv + start, w.interp);
                     // The first command that fails ends the batch; those before it have already
                     // taken effect.
                     if (code != TCL_OK) return code;
                     start = i + 1;
                 }
             }
             // A lone ":" or a trailing "&" leaves zero words here, which the perform below
             // answers as an empty command.
             return t.perform(argc - start, argv + start, w.interp);
         }},
    };
    return table;
}

[[maybe_unused]] const bool baseWordsListed = enrolWords("TellableInterface", &TellableInterface::baseWords);

int TellableInterface::perform(int argc, const char** argv, Tcl_Interp* interp)
{
    // Must precede the lookup and the message below, since both rely on a first word.
    if (argc < 1) {
        std::string address = fullAddress();
        Tcl_AppendResult(interp, "Empty command sent to ", address.c_str(), (char*)nullptr);
        return TCL_ERROR;
    }
    int code = TCL_OK;
    if (baseWords().run(*this, argc, argv, 0, interp, code)) return code;
    std::string address = fullAddress();
    Tcl_AppendResult(interp, "Unrecognized command sent to ", address.c_str(), ": ", argv[0],
                     "\nUse 'list' to list valid commands.", (char*)nullptr);
    return TCL_ERROR;
}

int TellableInterface::list(Tcl_Interp* interp)
{
    Tcl_AppendResult(interp, "getName list :<cmd>&<cmd>...", (char*)nullptr);
    return TCL_OK;
}
