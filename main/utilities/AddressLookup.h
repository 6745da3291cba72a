#ifndef KYRX_UTILITIES_ADDRESSLOOKUP_H
#define KYRX_UTILITIES_ADDRESSLOOKUP_H

#include <string>

struct Tcl_Interp;
class Addressable;
class DottedAddress;

/// The look-up by dotted address that every command naming a thing shares,
/// and the interpreter whose result its messages are appended to (the one
/// the `ky` command answers in).
class AddressLookup {
public:
    /// A name beginning with "." is searched from the root, any other under
    /// `where` and then `alsoWhere`. 0 with found set, or 1 with "Invalid
    /// address: <name>" appended (an empty name names nothing).
    static int findAddressIn(std::string name, DottedAddress* where, Addressable*& found,
                             DottedAddress* alsoWhere);
    /// Appends the texts to the result of `interp`, when there is one.
    static void appendMessage(const std::string& a, const std::string& b);

    /// While it lives, `interp` is the given interpreter; then it is what it
    /// was.
    class InterpScope {
    public:
        explicit InterpScope(Tcl_Interp* in) : saved(interp) { interp = in; }
        ~InterpScope() { interp = saved; }
        InterpScope(const InterpScope&) = delete;
        InterpScope& operator=(const InterpScope&) = delete;

    private:
        Tcl_Interp* saved;
    };

    /// Where the messages go; null: nowhere.
    static Tcl_Interp*& interp;
};

#endif
