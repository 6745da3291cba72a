/*
 * Creates the Tcl command ky and offers the static look-ups that turn names into addressables,
 * poses and event codes. Ky_Init binds the command to the object, and Tcl then calls kyObjCmd,
 * which hands the words as C strings to Ky_Cmd. The look-ups answer a Tcl status or a code and
 * append their message to the shared interp, while Ky_Cmd writes to the interpreter that called
 * it.
 */
#include "engine/kyCommandInterface.h"

#include "engine/EventType.h"
#include "engine/Interactor.h"
#include "engine/PosableStateBase.h"
#include "engine/ToglWindow.h"
#include "utilities/DottedAddress.h"

#include <tcl.h>

#include <initializer_list>
#include <utility>
#include <vector>

Tcl_Interp* kyCommandInterface::interp = nullptr;
void (*kyCommandInterface::exitRequest)() = nullptr;
kyCommandInterface* ky = nullptr;

namespace {

long uniqueCount = 0;

int kyObjCmd(ClientData data, Tcl_Interp* in, int objc, Tcl_Obj* const objv[])
{
    // One slot more than the words, so that argv[argc] is null as in main. The strings belong to
    // the Tcl objects and are only borrowed for the call.
    std::vector<const char*> argv(objc + 1, nullptr);
    for (int i = 0; i < objc; ++i)
        argv[i] = Tcl_GetString(objv[i]);
    return static_cast<kyCommandInterface*>(data)->Ky_Cmd(in, objc, argv.data());
}

// One line of the options list: names starting at the given columns
// (counted from 1), a name too long for its cell pushing the next one on.
std::string optionsLine(std::initializer_list<std::pair<const char*, int>> names, size_t fill)
{
    std::string line;
    for (const auto& name : names) {
        size_t column = static_cast<size_t>(name.second - 1);
        // Pads only a line that is still short of the column: "setTransparentBlendThreshold" from
        // column 3 ends at 30 characters, so four blanks bring the next name to column 35. A line
        // already past the column gets no blank at all.
        if (line.size() < column)
            line.append(column - line.size(), ' ');
        line += name.first;
    }
    if (line.size() < fill)
        line.append(fill - line.size(), ' ');
    return line + "\n";
}

} // namespace

kyCommandInterface::kyCommandInterface() : scene3D(nullptr) {}

long kyCommandInterface::getUniqueCount()
{
    return uniqueCount++;
}

std::string kyCommandInterface::optionsList()
{
    std::string text;
    text += optionsLine({{"posable", 3}, {"animator", 19}, {"address", 35}, {"htmlInfo", 51}}, 64);
    text += optionsLine({{"newobject", 3}, {"loadobject", 19}, {"saveobject", 35}, {"saveEdited", 51}}, 64);
    text += optionsLine({{"hideobject", 3}, {"showobject", 19}, {"deleteobject", 35}, {"reloadobject", 51}}, 64);
    text += optionsLine({{"tellObject", 3}, {"tellSelectedObject", 19}, {"explainobject", 51}}, 64);
    text += optionsLine({{"tellObjects", 3}, {"buildscene", 19}, {"clearScene", 35}, {"getobjext", 51}}, 64);
    text += optionsLine({{"projection", 3}, {"time", 19}, {"event", 35}, {"widgets", 51}}, 64);
    text += optionsLine({{"defaultTides", 3}, {"getObjectTypes", 19}, {"getObjectExtensions", 35}}, 64);
    text += optionsLine({{"setTransparentBlendThreshold", 3}, {"maxTransparencyLevel", 35}}, 64);
    text += optionsLine({{"setGlobalWindowContext", 3}, {"tarnBaseColor", 35}, {"clutEditorFont", 51}}, 64);
    text += optionsLine({{"ping", 3}, {"exit", 19}}, 32);
    return text;
}

int kyCommandInterface::Ky_Init(Tcl_Interp* in)
{
    if (!in)
        return TCL_ERROR;
    // The first interpreter stays the one that receives the look-ups' messages; a later call still
    // creates the command in its own interpreter.
    if (!interp)
        interp = in;
    if (Tcl_PkgProvide(in, "Ky", "1.0") != TCL_OK)
        return TCL_ERROR;
    Tcl_CreateObjCommand(in, "ky", kyObjCmd, this, nullptr);
    return TCL_OK;
}

int kyCommandInterface::Ky_Cmd(Tcl_Interp* in, int argc, const char** argv)
{
    Tcl_ResetResult(in);
    if (argc < 2) {
        std::string text = "valid options are as follows:\n" + optionsList();
        Tcl_SetObjResult(in, Tcl_NewStringObj(text.c_str(), -1));
        return TCL_ERROR;
    }
    const std::string word = argv[1];
    if (word == "ping") {
        Tcl_SetObjResult(in, Tcl_NewStringObj("pong", -1));
        return TCL_OK;
    }
    if (word == "exit") {
        // With a request installed the command returns and the calling script goes on, so the end
        // comes later. Without one Tcl_Exit ends the process on the spot.
        if (exitRequest)
            exitRequest();
        else
            Tcl_Exit(0);
        return TCL_OK;
    }
    std::string text = "ky: Unknown option: " + word + ".\nvalid options are as follows:\n" + optionsList();
    Tcl_SetObjResult(in, Tcl_NewStringObj(text.c_str(), -1));
    return TCL_ERROR;
}

static void appendMessage(const std::string& a, const std::string& b)
{
    if (kyCommandInterface::interp)
        Tcl_AppendResult(kyCommandInterface::interp, a.c_str(), b.c_str(), (char*)nullptr);
}

int kyCommandInterface::findAddressIn(std::string name, DottedAddress* where, Addressable*& found,
                                      DottedAddress* alsoWhere)
{
    // An empty name fails without a message, so a caller that wants one has to give it itself. The
    // test also guards name[0] below.
    if (name.empty())
        return TCL_ERROR;
    Addressable* item = nullptr;
    if (name[0] == '.') {
        item = getRootAddress()->findItem(name, false);
    } else {
        if (where)
            item = where->findItem(name, false);
        // The second place is searched only when the first is null or has no such item, so an item
        // under where hides one of the same name under alsoWhere.
        if (!item && alsoWhere)
            item = alsoWhere->findItem(name, false);
    }
    if (!item) {
        appendMessage("Invalid address: ", name);
        return TCL_ERROR;
    }
    // Written only on success; after a failure the caller's found keeps its old value.
    found = item;
    return TCL_OK;
}

int kyCommandInterface::findPosable(std::string name, Addressable*& found, PosableStateBase*& pose,
                                    unsigned char report, DottedAddress* base)
{
    pose = nullptr;
    int code = findAddressIn(name, base, found, nullptr);
    if (code != TCL_OK)
        return code;
    pose = dynamic_cast<PosableStateBase*>(found);
    // Without report an item that is no pose still answers TCL_OK, with found set and pose null,
    // so such callers must test pose and not just the status.
    if (!pose && report) {
        appendMessage("Invalid posable: ", name);
        return TCL_ERROR;
    }
    return TCL_OK;
}

unsigned kyCommandInterface::convertEvent(std::string name, Interactor* asker)
{
    // Without an asker the main window names the events, and the default interactor does so when
    // there is no main window. If all three are null, only the custom types are left to search.
    Interactor* naming = asker ? asker : (mainWindow ? mainWindow : defaultInteractor);
    unsigned code = naming ? naming->valueOfSpecificEventType(name) : EventCode::Unknown;
    if (code != EventCode::Unknown)
        return code;
    // Fixed names win over custom types of the same name. The cast drops a missing item as well as
    // one that is no event type, and the added bit marks the code as custom.
    if (!name.empty())
        if (EventType* type = dynamic_cast<EventType*>(Interactor::eventNeighborhood()->findItem(name, false)))
            return type->code | EventCode::Custom;
    appendMessage("Invalid event: ", name);
    return EventCode::Unknown;
}
