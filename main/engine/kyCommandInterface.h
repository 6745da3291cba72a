#ifndef KYRX_ENGINE_KYCOMMANDINTERFACE_H
#define KYRX_ENGINE_KYCOMMANDINTERFACE_H

#include <string>

struct Tcl_Interp;
class Addressable;
class DottedAddress;
class Interactor;
class PosableStateBase;

/// The program's command interface: address and event look-ups shared by
/// every command that names a thing by address. Messages go to the
/// command interpreter `interp`.
class kyCommandInterface {
public:
    /// Empty name: 1, no message. A name beginning with "." is searched from
    /// the root, any other under `where` and then `alsoWhere`. 0 with found
    /// set, or 1 with "Invalid address: <name>" appended.
    static int findAddressIn(std::string name, DottedAddress* where, Addressable*& found,
                             DottedAddress* alsoWhere);
    /// As findAddressIn from `base`; pose is the found item when it is a pose.
    /// With report set, a found item that is no pose is an error.
    static int findPosable(std::string name, Addressable*& found, PosableStateBase*& pose,
                           unsigned char report, DottedAddress* base);
    /// The code of an event name: the fixed names (as `asker` knows them),
    /// then the named types under "Event" (with bit 0x8000). 7 with
    /// "Invalid event: <name>" appended when unknown.
    static unsigned convertEvent(std::string name, Interactor* asker);

    static Tcl_Interp* interp;
};

#endif
