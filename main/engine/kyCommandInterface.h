#ifndef KYRX_ENGINE_KYCOMMANDINTERFACE_H
#define KYRX_ENGINE_KYCOMMANDINTERFACE_H

#include <string>

struct Tcl_Interp;
class Addressable;
class DottedAddress;
class Interactor;
class PosableStateBase;
class Scene3D;

/// The program's command interface: address and event look-ups shared by
/// every command that names a thing by address. Messages go to the
/// command interpreter `interp`.
class kyCommandInterface {
public:
    kyCommandInterface();

    /// The scene the commands work on.
    void setScene3D(Scene3D* scene) { scene3D = scene; }
    Scene3D* getScene3D() const { return scene3D; }

    /// Provides the Tcl package "Ky" 1.0 and creates the command `ky` bound
    /// to this object. Answers the Tcl status.
    int Ky_Init(Tcl_Interp* interp);
    /// The `ky` command: argv[0] is "ky", argv[1] the subcommand.
    int Ky_Cmd(Tcl_Interp* interp, int argc, const char** argv);

    /// A process-wide counter: answers it, then increases it by 1.
    static long getUniqueCount();

    /// The subcommand list shown by the usage and unknown-option answers.
    static std::string optionsList();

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

    /// Asks the program to end at the next idle cycle (the `ky exit`
    /// subcommand); the windows' idle work ends the process when it is set.
    static void (*exitRequest)();

private:
    Scene3D* scene3D;
};

/// The object behind the Tcl command `ky`; made by main.
extern kyCommandInterface* ky;

#endif
