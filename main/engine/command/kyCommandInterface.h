#ifndef KYRX_ENGINE_KYCOMMANDINTERFACE_H
#define KYRX_ENGINE_KYCOMMANDINTERFACE_H

#include "utilities/AddressLookup.h"
#include "utilities/CommandTable.h"

#include <string>

struct Tcl_Interp;
class Addressable;
class DottedAddress;
class Interactor;
class Object;
class PosableStateBase;
class Scene3D;
class Window3D;

/// The owner of the Tcl command `ky`, the one door through which the
/// interface scripts, the command console, replayed sessions and the links
/// of the information pages reach the scene; and the look-ups by dotted
/// address that every command naming a thing shares. Messages go to the
/// command interpreter `interp`.
///
/// Numeric words are read the way atoi and atof read them: the leading
/// number, 0 for a word without one, never an error.
class kyCommandInterface {
public:
    kyCommandInterface();
    ~kyCommandInterface();

    /// The scene the object and scene subcommands work on.
    void setScene3D(Scene3D* scene) { scene3D = scene; }
    Scene3D* getScene3D() const { return scene3D; }

    /// Provides the Tcl package "Ky" 1.0 and creates the command `ky` bound
    /// to this object. Answers the Tcl status.
    int Ky_Init(Tcl_Interp* interp);
    /// The `ky` command: argv[0] is "ky", argv[1] the subcommand. A library
    /// exception thrown on the way is answered as an error with its message.
    int Ky_Cmd(Tcl_Interp* interp, int argc, const char** argv);

    /// The subcommands of `ky`, in the order in which they are tried.
    static CommandTable<kyCommandInterface>& subcommands();
    /// Adds a subcommand of an object family (or replaces one of that name).
    static void addSubcommand(const CommandEntry<kyCommandInterface>& entry);

    /// The process-wide count of couplings named by number
    /// (PosableStateLock::nextCouplingNumber): answers it, then increases it by 1.
    static long getUniqueCount();

    /// The subcommand list shown by the usage and unknown-option answers,
    /// made from the table's listed rows.
    static std::string optionsList();

    /// An object's index word: a whole integer, not negative (no object has
    /// a negative index, and -1 would reach the collection asked, the whole
    /// scene). A word that is not one names no object: false.
    static bool indexWord(const char* word, int& index);

    /// The usages of newobject, htmlInfo and of the terrain family's subcommands.
    static const char* const newObjectUsage;
    static const char* const tarnBaseColorUsage;
    static const char* const defaultTidesUsage;
    static const char* const htmlInfoUsage;

    // ---- look-ups by address ----

    /// Empty name: 1, no message. A name beginning with "." is searched from
    /// the root, any other under `where` and then `alsoWhere`. 0 with found
    /// set, or 1 with "Invalid address: <name>" appended.
    static int findAddressIn(std::string name, DottedAddress* where, Addressable*& found,
                             DottedAddress* alsoWhere);
    /// As findAddressIn from `base`; pose is the found item when it is a pose.
    /// With report set, a found item that is no pose is an error.
    static int findPosable(std::string name, Addressable*& found, PosableStateBase*& pose,
                           unsigned char report, DottedAddress* base);
    /// Searches below the object neighbourhood, then the posable one; the
    /// object is the owner of the pose found, when that owner is an object.
    static int findObject(std::string name, Addressable*& found, Object*& object, unsigned char report);
    /// Searches below the window neighbourhood; the window is the one whose
    /// view owns the pose found.
    static int findWindow(std::string name, Addressable*& found, Window3D*& window, unsigned char report);
    /// Puts the children of the address into the result of `interp`, as a
    /// list in their order: each child's full address (full set), or that
    /// address less the given address's own. Answers 0.
    static int listChildrenOf(DottedAddress* address, unsigned char full);
    /// The code of an event name: the fixed names (as `asker` knows them),
    /// then the named types under "Event" (with bit 0x8000). 7 with
    /// "Invalid event: <name>" appended when unknown.
    static unsigned convertEvent(std::string name, Interactor* asker);

    /// While it lives, `interp` is the given interpreter (look-ups and
    /// subcommands answer there); then it is what it was.
    using InterpScope = AddressLookup::InterpScope;

    /// `ky posable` (argv counted from "ky"); answers in `interp`.
    int PosableCommand(int argc, const char** argv);
    /// The lock mask of a coupling type, or -1 with the coupling-type
    /// usage text appended to the result of `interp`; flag is not used.
    static long parseCouplingType(std::string type, unsigned char flag);

    // ---- address, event, animator, time, projection, widgets and
    // htmlInfo subcommands; argv counted from "ky", answers in `interp` ----

    int AddressCommand(int argc, const char** argv);
    int EventCommand(int argc, const char** argv);
    int AnimatorCommand(int argc, const char** argv);
    int TimeCommand(int argc, const char** argv);
    int ProjectionCommand(int argc, const char** argv);
    int Widgets(int argc, const char** argv);
    int htmlInfo(int argc, const char** argv);
    /// `ky sendkey`: types the named keys into the window with the focus.
    int SendKey(int argc, const char** argv);
    /// Sets the result of `interp` to the text and answers the code.
    static int answer(const std::string& text, int code);

    // ---- object and scene subcommands; argv counted from "ky" ----

    int LoadObject(int argc, const char** argv);
    int NewObject(int argc, const char** argv);
    int SaveObject(int argc, const char** argv);
    int SaveEditedObjects(int argc, const char** argv);
    int HideObject(int argc, const char** argv);
    int ShowObject(int argc, const char** argv);
    int DeleteObject(int argc, const char** argv);
    int ReloadObject(int argc, const char** argv);
    int ExplainObject(int argc, const char** argv);
    int BuildScene(int argc, const char** argv);
    int SaveScene(int argc, const char** argv);
    int ClearScene();
    std::string GetObjectTypes();
    std::string GetObjectExtensions();
    std::string GetExtension(int index);
    std::string PostObjectMenu(int index);
    int MaxTransparencyLevelCommand(int argc, const char** argv);
    /// Adds the object to the scene; the number is not used.
    int addObject(Object* object, int unused);

    /// Where look-ups and subcommands answer (the look-ups' interpreter,
    /// AddressLookup::interp).
    static Tcl_Interp*& interp;


    // Subcommands reached through the table; argv counted from "ky".
    int TellObject(Tcl_Interp* interp, int argc, const char** argv);
    int TellObjects(Tcl_Interp* interp, int argc, const char** argv);
    int SetTransparentBlendThreshold(Tcl_Interp* interp, int argc, const char** argv);
    int SetGlobalWindowContext(Tcl_Interp* interp, int argc, const char** argv);
    int ClutEditorFont(Tcl_Interp* interp, int argc, const char** argv);

    /// The scene of the main window, else the one set here.
    Scene3D* mainScene() const;

private:
    /// Clears the result and answers TCL_OK.
    int emptyAnswer();

    Scene3D* scene3D;
};

/// The object behind the Tcl command `ky`; made by main.
extern kyCommandInterface*& ky;

#endif
