/*
 * Carries the Tcl command ky: each call becomes an array of words, the second word picks a row of
 * one table, and that row does the work. Ky_Init registers the command, kyObjCmd converts Tcl's
 * objects to strings, and Ky_Cmd dispatches through subcommands() to a lambda or a member. Those
 * act on the scene or resolve addresses, and leave their answer as the interpreter's result beside
 * a Tcl return code. The static interp is shared state through which many members answer; some
 * rows first point it at the calling interpreter. Further rows come in through addSubcommand.
 */
#include "engine/command/kyCommandInterface.h"

#include "engine/command/PosableCommand.h"
#include "engine/event/EventType.h"
#include "engine/event/InputMediator.h"
#include "engine/event/Interactor.h"
#include "engine/event/Neighborhood.h"
#include "engine/model/InfoPanel.h"
#include "engine/model/Object.h"
#include "engine/model/ObjectCollection.h"
#include "engine/pose/PosableStateBase.h"
#include "engine/pose/PosableStateLock.h"
#include "engine/scene/Scene3D.h"
#include "engine/texture/TextureMap.h"
#include "engine/window/ClutEditor.h"
#include "engine/window/ToglWindow.h"
#include "engine/window/ViewManager.h"
#include "engine/window/Window3D.h"
#include "utilities/CLocale.h"
#include "utilities/CommandTable.h"
#include "utilities/DottedAddress.h"
#include "utilities/EngineContext.h"
#include "utilities/FirstReportedError.h"
#include "utilities/TclGuard.h"

#include <tcl.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

// Both names are references to fields of engineContext, so assigning to interp or ky changes the
// context itself and not a copy.
Tcl_Interp*& kyCommandInterface::interp = engineContext.addressInterp;
kyCommandInterface*& ky = engineContext.ky;

namespace {

int kyObjCmd(ClientData data, Tcl_Interp* in, int objc, Tcl_Obj* const objv[])
{
    // The extra element stays null, so the array ends as argv does in main. The strings belong to
    // the Tcl objects and are only borrowed for the length of this call.
    std::vector<const char*> argv(objc + 1, nullptr);
    for (int i = 0; i < objc; ++i)
        argv[i] = Tcl_GetString(objv[i]);
    return static_cast<kyCommandInterface*>(data)->Ky_Cmd(in, objc, argv.data());
}

// Integer and real words as atoi and atof read them.
int intWord(const char* word)
{
    return static_cast<int>(parseLong(word));
}

double realWord(const char* word)
{
    return parseDouble(word);
}

void setResult(Tcl_Interp* in, const std::string& text)
{
    // Tcl copies the bytes, so a temporary string will do as text. The length is passed along, so
    // the text is not cut at a null byte.
    Tcl_SetObjResult(in, Tcl_NewStringObj(text.data(), static_cast<int>(text.size())));
}

// The index word of a subcommand that names an object: a word that is no
// index is refused with a message naming it, in place of acting on index 0.
bool objectIndex(Tcl_Interp* in, const char* word, int& index)
{
    if (kyCommandInterface::indexWord(word, index)) return true;
    // Without an interpreter the message is dropped, but the word is refused all the same. A null
    // word is shown as empty text, since a null pointer cannot be appended to a string.
    if (in) setResult(in, std::string("No object with index ") + (word ? word : ""));
    return false;
}

void appendMessage(const std::string& a, const std::string& b)
{
    AddressLookup::appendMessage(a, b);
}

} // namespace

// There is no scene at first, which is why the methods below test scene3D for null before they use
// it.
kyCommandInterface::kyCommandInterface() : scene3D(nullptr) {}

// A word that is no whole integer (a label typed where the index goes)
// names no object; read as atoi reads it, it would name the scene's own
// collection, index 0, and so the whole scene.
bool kyCommandInterface::indexWord(const char* word, int& index)
{
    // With no interpreter given, Tcl_GetInt leaves no message of its own, and the caller words the
    // refusal. "12" gives 12 and a plain "0" gives 0, while "12a", "" and "-1" are refused; after
    // false, index must not be used.
    return word && Tcl_GetInt(nullptr, word, &index) == TCL_OK && index >= 0;
}

kyCommandInterface::~kyCommandInterface() = default;

long kyCommandInterface::getUniqueCount()
{
    return PosableStateLock::nextCouplingNumber();
}

std::string kyCommandInterface::optionsList()
{
    // The listed subcommands flow into lines of four cells of 16 characters
    // after two blanks; a name longer than its cell takes the next one too,
    // and each line is filled with blanks to its cells' width.
    const size_t cell = 16, cells = 4;
    std::string text, line;
    size_t used = 0;
    auto endLine = [&] {
        // The comparison has to come first because the sizes are unsigned: a line may run up to
        // two characters past its cells, and the subtraction would then wrap to a huge count.
        if (line.size() < used * cell) line.append(used * cell - line.size(), ' ');
        text += line + "\n";
        line.clear();
        used = 0;
    };
    for (const auto& row : subcommands().all()) {
        if (!row.listed) continue;
        // Rounds up to whole cells: the 28 characters of setTransparentBlendThreshold give (28 +
        // 15) / 16 = 2, and the 7 of posable give 1.
        const size_t wide = (std::strlen(row.word) + cell - 1) / cell;
        if (used + wide > cells) endLine();
        // Pads to the start of the next free cell, so words of one cell begin at columns 2, 18, 34
        // and 50. A word never outgrows the cells counted for it, so this difference cannot go
        // below zero.
        line.append(2 + used * cell - line.size(), ' ');
        line += row.word;
        used += wide;
    }
    // The loop ends a line only when the next word does not fit, so the last line, full or not, is
    // still waiting here.
    if (used) endLine();
    return text;
}

int kyCommandInterface::Ky_Init(Tcl_Interp* in)
{
    if (!in)
        return TCL_ERROR;
    // Set before the command is created, so that the first call of ky already finds an interpreter
    // to answer in.
    interp = in;
    if (Tcl_PkgProvide(in, "Ky", "1.0") != TCL_OK)
        return TCL_ERROR;
    // Tcl keeps this object as the command's client data and hands it back to kyObjCmd on each
    // call. The object must therefore outlive the command; with no delete procedure given, Tcl
    // does not free it.
    Tcl_CreateObjCommand(in, "ky", kyObjCmd, this, nullptr);
    return TCL_OK;
}

Scene3D* kyCommandInterface::mainScene() const
{
    // The scene shown in the main window comes first. scene3D is the fallback when there is no
    // such window or it has no scene, and it may be null too, so callers must test the result.
    if (Window3D* window = Window3D::cast(mainWindow))
        if (Scene3D* scene = window->getScene3D())
            return scene;
    return scene3D;
}

int kyCommandInterface::emptyAnswer()
{
    // What the scene evaluated on the way (interface procedures, event
    // handlers) is not the command's answer.
    if (interp)
        Tcl_ResetResult(interp);
    return TCL_OK;
}

namespace {

using KyEntry = CommandEntry<kyCommandInterface>;

int kyPing(kyCommandInterface&, const CommandWords& w) { return w.answer("pong"); }

// The main view's next idle cycle ends the program. Without a main view
// (its widget destroyed) no cycle runs, and a check every little while
// ends the program instead.
constexpr int mainViewCheckMs = 500;

void exitWithoutMainView(ClientData)
{
    if (!mainWindow) Window3D::exitNow();
    // A Tcl timer handler fires once, so the check has to arm itself again to look at mainWindow
    // after another 500 ms.
    Tcl_CreateTimerHandler(mainViewCheckMs, exitWithoutMainView, nullptr);
}

int kyExit(kyCommandInterface&, const CommandWords&)
{
    Window3D::exitNextIdle();
    static bool checking = false;
    // The handler re-arms itself, so one start is enough. Without the flag, each further ky exit
    // would add another chain of timers running beside the first.
    if (!checking) Tcl_CreateTimerHandler(mainViewCheckMs, exitWithoutMainView, nullptr);
    checking = true;
    return TCL_OK;
}

// A subcommand that takes the words counted from "ky" and answers in the
// interpreter it was called from.
template <int (kyCommandInterface::*member)(int, const char**)>
int kyWords(kyCommandInterface& k, const CommandWords& w)
{
    // The members answer through the static interp and not through w, so the scope has to last
    // until the member has returned.
    kyCommandInterface::InterpScope scope(w.interp);
    return (k.*member)(w.argc, w.argv);
}

// Shared by the subcommand's table row and by SetTransparentBlendThreshold, so both give the same
// wording.
const char* const blendThresholdRange = "Argument expected between 0.0 and 1.0";

// The terrain family's subcommands, until it is installed.
int noTerrain(kyCommandInterface&, const CommandWords& w) { return notAvailable(w, "Terrain subcommands"); }

} // namespace

// Used by the table row and again by NewObject, because the row checks only how many words there
// are and not whether they make sense together.
const char* const kyCommandInterface::newObjectUsage =
    "Usage: newobject type label [posSelfInit| x y z]\n"
    "  When position is not supplied, it will default to 0,0,0 unless posSelfInit flag "
    "is found, indicating the object will take care of initializing its position.";
const char* const kyCommandInterface::tarnBaseColorUsage = "usage: ky tarnBaseColor [<red> [<green> [<blue> [<alpha>]]]]";
const char* const kyCommandInterface::defaultTidesUsage = "usage: ky defaultTides [<object>]";
const char* const kyCommandInterface::htmlInfoUsage = "usage: ky htmlInfo object <index>";

// The table is a local static, built on the first call. Code that runs during static
// initialisation can therefore ask for it without depending on the order in which source files are
// initialised. The reference is not const because addSubcommand changes the table.
CommandTable<kyCommandInterface>& kyCommandInterface::subcommands()
{
    // The subcommands in the order of the options list, then those it does
    // not show; names are compared exactly. Argument counts are of the
    // words after the subcommand. The object families replace the rows of
    // their own subcommands (tarnBaseColor, defaultTides) when they are
    // installed.
    static CommandTable<kyCommandInterface> table{
        {"posable", 0, -1, "usage: ky posable <form> [<argument>...]",
         [](kyCommandInterface&, const CommandWords& w) {
             kyCommandInterface::InterpScope scope(w.interp);
             return PosableCommand::run(w);
         }},
        {"animator", 0, -1, "usage: ky animator <form> [<argument>...]",
         kyWords<&kyCommandInterface::AnimatorCommand>},
        {"address", 0, -1, "usage: ky address <form> [<argument>...]", kyWords<&kyCommandInterface::AddressCommand>},
        {"htmlInfo", 2, 2, htmlInfoUsage, kyWords<&kyCommandInterface::htmlInfo>},
        {"newobject", 2, 5, newObjectUsage,
         [](kyCommandInterface& k, const CommandWords& w) { return k.NewObject(w.argc, w.argv); }},
        {"loadobject", 1, -1, "usage: ky loadobject <file>",
         [](kyCommandInterface& k, const CommandWords& w) { return k.LoadObject(w.argc, w.argv); }},
        {"saveobject", 2, -1, "usage: ky saveobject <index> <file>",
         [](kyCommandInterface& k, const CommandWords& w) { return k.SaveObject(w.argc, w.argv); }},
        {"saveEdited", 0, -1, "usage: ky saveEdited",
         [](kyCommandInterface& k, const CommandWords& w) { return k.SaveEditedObjects(w.argc, w.argv); }},
        {"hideobject", 1, -1, "usage: ky hideobject <index>",
         [](kyCommandInterface& k, const CommandWords& w) { return k.HideObject(w.argc, w.argv); }},
        {"showobject", 1, -1, "usage: ky showobject <index>",
         [](kyCommandInterface& k, const CommandWords& w) { return k.ShowObject(w.argc, w.argv); }},
        {"deleteobject", 1, -1, "usage: ky deleteobject <index>",
         [](kyCommandInterface& k, const CommandWords& w) { return k.DeleteObject(w.argc, w.argv); }},
        {"reloadobject", 1, -1, "usage: ky reloadobject <index>",
         [](kyCommandInterface& k, const CommandWords& w) { return k.ReloadObject(w.argc, w.argv); }},
        {"tellObject", 1, -1, "usage: ky tellObject <object> [<word>...]",
         [](kyCommandInterface& k, const CommandWords& w) { return k.TellObject(w.interp, w.argc, w.argv); },
         "Invalid object: "},
        {"tellSelectedObject", 0, -1, "usage: ky tellSelectedObject [<word>...]",
         [](kyCommandInterface&, const CommandWords& w) {
             // Steps over ky and tellSelectedObject, and lowers the count by the same two, so the
             // object sees only the words meant for it.
             return Object::tellSelectedObject(w.argc - 2, w.argv + 2, w.interp);
         }},
        {"explainobject", 1, -1, "usage: ky explainobject <index>",
         [](kyCommandInterface& k, const CommandWords& w) { return k.ExplainObject(w.argc, w.argv); }},
        {"tellObjects", 2, -1, "usage: ky tellObjects <address-pattern> <command> [<argument>]*",
         [](kyCommandInterface& k, const CommandWords& w) { return k.TellObjects(w.interp, w.argc, w.argv); }},
        {"buildscene", 1, -1, "usage: ky buildscene <directory>",
         [](kyCommandInterface& k, const CommandWords& w) { return k.BuildScene(w.argc, w.argv); }},
        {"clearScene", 0, -1, "usage: ky clearScene", [](kyCommandInterface& k, const CommandWords&) { return k.ClearScene(); }},
        {"getobjext", 1, -1, "usage: ky getobjext <index>",
         [](kyCommandInterface& k, const CommandWords& w) {
             int index = 0;
             // w counts from the subcommand, so w[1] is the word that the members taking argc and
             // argv read as argv[2].
             if (!objectIndex(w.interp, w[1], index)) return TCL_ERROR;
             return w.answer(k.GetExtension(index));
         }},
        {"projection", 0, -1, "usage: ky projection <form> [<argument>...]",
         kyWords<&kyCommandInterface::ProjectionCommand>},
        {"time", 0, -1, "usage: ky time <form> [<argument>...]", kyWords<&kyCommandInterface::TimeCommand>},
        {"event", 0, -1, "usage: ky event <form> [<argument>...]", kyWords<&kyCommandInterface::EventCommand>},
        {"widgets", 0, 1, "Usage: ky widgets [on/off]\n", kyWords<&kyCommandInterface::Widgets>},
        {"defaultTides", 0, -1, defaultTidesUsage, noTerrain},
        {"getObjectTypes", 0, -1, "usage: ky getObjectTypes",
         [](kyCommandInterface& k, const CommandWords& w) { return w.answer(k.GetObjectTypes()); }},
        {"getObjectExtensions", 0, -1, "usage: ky getObjectExtensions",
         [](kyCommandInterface& k, const CommandWords& w) { return w.answer(k.GetObjectExtensions()); }},
        {"setTransparentBlendThreshold", 1, -1, "usage: ky setTransparentBlendThreshold <value>",
         [](kyCommandInterface& k, const CommandWords& w) {
             return k.SetTransparentBlendThreshold(w.interp, w.argc, w.argv);
         },
         blendThresholdRange},
        {"maxTransparencyLevel", 0, -1, "usage: ky maxTransparencyLevel [<level>]",
         [](kyCommandInterface& k, const CommandWords& w) { return k.MaxTransparencyLevelCommand(w.argc, w.argv); }},
        {"setGlobalWindowContext", 0, -1, "usage: ky setGlobalWindowContext [<window>]",
         [](kyCommandInterface& k, const CommandWords& w) {
             return k.SetGlobalWindowContext(w.interp, w.argc, w.argv);
         }},
        {"tarnBaseColor", 0, -1, tarnBaseColorUsage, noTerrain},
        {"clutEditorFont", 0, -1, "usage: ky clutEditorFont [<number>]",
         [](kyCommandInterface& k, const CommandWords& w) { return k.ClutEditorFont(w.interp, w.argc, w.argv); }},
        {"ping", 0, -1, "usage: ky ping", kyPing},
        {"exit", 0, -1, "usage: ky exit", kyExit},
        {"savescene", 2, -1, "usage: ky savescene <file> <directory>",
         [](kyCommandInterface& k, const CommandWords& w) { return k.SaveScene(w.argc, w.argv); }, nullptr, false},
        {"postobjectmenu", 1, -1, "usage: ky postobjectmenu <index>",
         [](kyCommandInterface& k, const CommandWords& w) {
             int index = 0;
             if (!objectIndex(w.interp, w[1], index)) return TCL_ERROR;
             return w.answer(k.PostObjectMenu(index));
         },
         nullptr, false},
        {"sendkey", 1, -1, "usage: sendkey [Release:] <key>* [:Hold]", kyWords<&kyCommandInterface::SendKey>,
         nullptr, false},
        {"saveClipboard", 0, -1, "usage: ky saveClipboard",
         [](kyCommandInterface&, const CommandWords& w) { return w.error("saveClipboard command disabled"); },
         nullptr, false},
    };
    return table;
}

void kyCommandInterface::addSubcommand(const CommandEntry<kyCommandInterface>& entry)
{
    // Ky_Cmd and optionsList read the table afresh on each call, so an entry added here takes
    // effect from the next command on.
    subcommands().add(entry);
}

// The variable exists for its initialiser: enrolWords is called during static initialisation, and
// is given the function that returns the table, not the table.
[[maybe_unused]] const bool subcommandsListed = enrolWords("ky", &kyCommandInterface::subcommands);


int kyCommandInterface::Ky_Cmd(Tcl_Interp* in, int argc, const char** argv)
{
    // Clears what an earlier command left, so that a subcommand which sets no result answers with
    // empty text and not with stale words.
    Tcl_ResetResult(in);
    if (argc < 2) {
        setResult(in, "valid options are as follows:\n" + optionsList());
        return TCL_ERROR;
    }
    // A subcommand that throws is known and answers its message.
    bool known = true;
    const int code = guardTcl(in, [&] {
        int answer = TCL_OK;
        // The 1 is the place of the subcommand in argv. run() gives false when it has no row for
        // that word, while the subcommand's own return code comes back separately in answer; the
        // two must not be confused.
        known = subcommands().run(*this, argc, argv, 1, in, answer);
        return answer;
    });
    if (known) return code;
    setResult(in, std::string("ky: Unknown option: ") + argv[1] + ".\nvalid options are as follows:\n" + optionsList());
    return TCL_ERROR;
}

int kyCommandInterface::answer(const std::string& text, int code)
{
    // Returns the code it was given, so that a caller can set the message and leave in one return
    // statement. Without an interpreter the text is lost but the code still counts.
    if (interp) setResult(interp, text);
    return code;
}

// ---------------------------------------------------------------- telling

int kyCommandInterface::TellObject(Tcl_Interp* in, int argc, const char** argv)
{
    const char* name = argv[2];
    // The word is first tried as an index, read as atoi reads it. A result of 0, as for a label,
    // skips this branch, so the scene's own collection cannot be told anything by its index here.
    if (int index = intWord(name))
        if (Scene3D* scene = mainScene())
            if (Object* object = scene->GetObjectPtr(index)) {
                // The pose's own words (its attributes among them) answer by
                // index as they do by the object's address.
                PosableStateBase* pose = object->getPosable();
                // Three words are dropped: ky, tellObject and the object. The test argc > 3 must
                // come before argv[3] is read, since the table lets the object stand without any
                // further word.
                if (pose && argc > 3 && PosableStateBase::ownWord(argv[3])) return pose->perform(argc - 3, argv + 3, in);
                // Called before the words are performed, and only on this path: neither the pose's
                // own words above nor the look-up by address below come through here.
                object->wordsTold();
                return object->perform(argc - 3, argv + 3, in);
            }
    // Reached when the word reads as 0, when there is no scene, or when no object has that index.
    // The word is then looked up as an address, first among the objects and then among the
    // posables.
    Addressable* found = nullptr;
    int code = findAddressIn(name, ObjectNeighborhood, found, PosableStateBase::posableNeighborhood());
    if (code != TCL_OK)
        return code;
    return found->perform(argc - 3, argv + 3, in);
}

int kyCommandInterface::TellObjects(Tcl_Interp* in, int argc, const char** argv)
{
    const std::string pattern = argv[2];
    // A pattern with a leading dot is searched from the root of all addresses, any other from the
    // objects. An empty pattern is no problem for the test, as the first character then reads as
    // the null character.
    DottedAddress* start = pattern[0] == '.' ? getRootAddress() : ObjectNeighborhood;
    std::unique_ptr<std::vector<Addressable*>> matches;
    if (start)
        matches = start->findItems(pattern, true);
    if (!matches || matches->empty()) {
        setResult(in, "No object found that match the pattern " + pattern);
        return TCL_ERROR;
    }
    std::string joined;
    for (Addressable* item : *matches) {
        // Each item starts with an empty result, so what is read back after perform() is that
        // item's answer alone.
        Tcl_ResetResult(in);
        // The first failure ends the command with that item's message as the result. Items before
        // it have already carried out the command, and their collected answers are dropped.
        int code = item->perform(argc - 3, argv + 3, in);
        if (code != TCL_OK)
            return code;
        std::string answer = Tcl_GetStringResult(in);
        // Answers are joined as a Tcl list, with braces round those that are empty or hold a
        // blank. The answers ok, a b and an empty one become ok {a b} {}.
        if (answer.find(' ') == std::string::npos) {
            if (!joined.empty())
                joined += ' ';
            joined += answer.empty() ? "{}" : answer;
        } else {
            joined += " {" + answer + "}";
        }
    }
    setResult(in, joined);
    return TCL_OK;
}

// ---------------------------------------------------------------- settings

int kyCommandInterface::SetTransparentBlendThreshold(Tcl_Interp* in, int argc, const char** argv)
{
    float value = static_cast<float>(realWord(argv[2]));
    // Written as a test for the good range, so that a value which is not a number fails both
    // comparisons and is refused with the rest.
    if (value >= 0.0f && value <= 1.0f) {
        TextureMap::setTransparentBlendThreshold(value);
        return TCL_OK;
    }
    setResult(in, blendThresholdRange);
    return TCL_ERROR;
}

int kyCommandInterface::SetGlobalWindowContext(Tcl_Interp*, int argc, const char** argv)
{
    Window3D* window = nullptr;
    if (argc >= 3) {
        Addressable* found = nullptr;
        // A window that cannot be found ends the command here, before the scene's present context
        // is touched.
        int code = findWindow(argv[2], found, window, 1);
        if (code != TCL_OK)
            return code;
    }
    // Without a window word, window is still null at this point, and null is what the scene is
    // given.
    if (scene3D)
        scene3D->setGlobalWindowContext(window);
    return TCL_OK;
}

int kyCommandInterface::ClutEditorFont(Tcl_Interp* in, int argc, const char** argv)
{
    if (argc >= 3)
        ClutEditor::displayFont = intWord(argv[2]);
    // Runs after a change as well as for a plain query, so the command answers with the number now
    // in force in both cases.
    setResult(in, formatC("%li", ClutEditor::displayFont));
    return TCL_OK;
}

// ---------------------------------------------------------------- objects and scene

int kyCommandInterface::LoadObject(int argc, const char** argv)
{
    if (!scene3D)
        return TCL_OK;
    // Loading and adding are two steps: LoadObject makes the object, and AddObject puts it in the
    // scene. A null object with no problem recorded is not an error and ends in an empty answer.
    if (Object* object = scene3D->LoadObject(boost::filesystem::path(argv[2]), interp, nullptr, true, nullptr)) {
        scene3D->AddObject(object, interp);
    } else if (!scene3D->lastLoadProblem().empty()) {
        // A file that loads nothing is an error of the command, so that a
        // program driving the viewer can tell.
        setResult(interp, scene3D->lastLoadProblem());
        return TCL_ERROR;
    }
    return emptyAnswer();
}

int kyCommandInterface::NewObject(int argc, const char** argv)
{
    double x = 0, y = 0, z = 0;
    bool positionSelf = false;
    bool understood = true;
    // Nothing to do for type and label alone: the position stays 0,0,0. The branch keeps this case
    // from falling into the last one, which refuses the words.
    if (argc == 4) {
    } else if (argc == 5 && std::strcmp(argv[4], "posSelfInit") == 0) {
        positionSelf = true;
    } else if (argc == 7) {
        // All three words must be finite numbers. The table lets two to five words through, so
        // three coordinates cut to two, which make argc 6, are refused by the last branch.
        understood = finiteNumberWord(argv[4], x) && finiteNumberWord(argv[5], y) && finiteNumberWord(argv[6], z);
    } else {
        understood = false;
    }
    if (!understood) {
        setResult(interp, newObjectUsage);
        return TCL_ERROR;
    }
    // A type that makes no object is an error of the command, so that a
    // program driving the viewer can tell.
    if (scene3D && !scene3D->NewObject(argv[2], interp, argv[3], x, y, z, positionSelf)) {
        setResult(interp, "No object created! " + Scene3D::unknownTypeReason(argv[2]));
        return TCL_ERROR;
    }
    return emptyAnswer();
}

int kyCommandInterface::SaveObject(int argc, const char** argv)
{
    if (!scene3D)
        return TCL_OK;
    // The object of that index anywhere in the scene saves itself; a save
    // that does not happen is reported, and so is an index that names no
    // object.
    int index = 0;
    // One test below covers both failures: a word that is no index and an index without an object
    // each leave the pointer null. An object already marked as garbage is refused like a missing
    // one.
    Object* object = indexWord(argv[2], index) ? scene3D->GetObjectPtr(index) : nullptr;
    if (!object || object->IsGarbage()) {
        setResult(interp, std::string("No object with index ") + argv[2]);
        return TCL_ERROR;
    }
    // Has to exist before SaveAs runs, since its text is read afterwards to learn why the save
    // failed.
    const FirstReportedError problem;
    if (object->SaveAs(boost::filesystem::path(argv[3])) != 0) {
        std::string refusal = object->saveRefusal();
        if (refusal.empty()) {
            // The reason the save reported follows the name of the file.
            std::string reason = problem.text();
            const std::string lead = "Can't save, ";
            // Takes off the reported lead so that it does not appear twice: "Can't save, disk
            // full" for the file a.obj becomes "Can't save a.obj: disk full".
            if (reason.compare(0, lead.size(), lead) == 0) reason.erase(0, lead.size());
            refusal = std::string("Can't save ") + argv[3] + (reason.empty() ? "" : ": " + reason);
        }
        setResult(interp, refusal);
        return TCL_ERROR;
    }
    return emptyAnswer();
}

int kyCommandInterface::SaveEditedObjects(int, const char**)
{
    if (!scene3D)
        return TCL_OK;
    std::string failed;
    // The scene keeps the place of the walk itself, so it must be reset before the first object is
    // asked for, and nothing in the loop may start another walk.
    scene3D->ResetIterator();
    for (Object* object = scene3D->GetObjectPtr(); object; object = scene3D->Next())
        if (object->wasEdited() && object->save(boost::filesystem::path()) != 0)
            failed += (failed.empty() ? "" : " ") + object->GetLabel();
    // A failed save does not stop the loop. The remaining edited objects are still saved, and the
    // message then lists the labels of those that failed, with a blank between them.
    if (!failed.empty()) {
        setResult(interp, "Can't save " + failed);
        return TCL_ERROR;
    }
    return emptyAnswer();
}

int kyCommandInterface::HideObject(int argc, const char** argv)
{
    int index = 0;
    if (!objectIndex(interp, argv[2], index))
        return TCL_ERROR;
    if (scene3D)
        scene3D->SetInvisible(index);
    return emptyAnswer();
}

int kyCommandInterface::ShowObject(int argc, const char** argv)
{
    int index = 0;
    if (!objectIndex(interp, argv[2], index))
        return TCL_ERROR;
    if (scene3D)
        scene3D->SetVisible(index);
    return emptyAnswer();
}

int kyCommandInterface::DeleteObject(int argc, const char** argv)
{
    int index = 0;
    if (!objectIndex(interp, argv[2], index))
        return TCL_ERROR;
    // An index without an object passes quietly and gives an empty answer, where SaveObject and
    // ReloadObject report an error.
    if (scene3D)
        if (Object* object = scene3D->GetObjectPtr(index))
            object->Unload();
    return emptyAnswer();
}

int kyCommandInterface::ReloadObject(int argc, const char** argv)
{
    // An index that names no object is refused: the scene, given no
    // object, reloads every object and loses what was changed since.
    int index = 0;
    if (!objectIndex(interp, argv[2], index))
        return TCL_ERROR;
    if (!scene3D)
        return emptyAnswer();
    Object* object = scene3D->GetObjectPtr(index);
    if (!object)
        return answer(std::string("No object with index ") + argv[2], TCL_ERROR);
    // A reload that fails leaves the object as it was; the collection says
    // what failed, and the answer adds the reason reported first when that
    // is another one (the object's own).
    const FirstReportedError problem;
    // Filled by the collection when the reload fails; left empty, it means success. It is the only
    // sign looked at here, so the reported errors alone never make the command fail.
    std::string failure;
    scene3D->ReloadObject(object, &failure);
    if (failure.empty())
        return emptyAnswer();
    // Line ends at the back are cut off before the comparison: a reason of "no file" with a line
    // end would otherwise differ from a failure of "no file", and the same words would be answered
    // twice.
    std::string reason = problem.text();
    while (!reason.empty() && reason.back() == '\n') reason.pop_back();
    if (reason.empty() || reason == failure)
        return answer(failure, TCL_ERROR);
    return answer(failure + " " + reason, TCL_ERROR);
}

int kyCommandInterface::ExplainObject(int argc, const char** argv)
{
    int index = 0;
    if (!objectIndex(interp, argv[2], index))
        return TCL_ERROR;
    // The explanation goes to the InfoPanel and not to the result, so the command itself answers
    // with empty text.
    if (scene3D)
        if (Object* object = scene3D->GetObjectPtr(index))
            InfoPanel::explain(*object, nullptr, 0);
    return emptyAnswer();
}

int kyCommandInterface::BuildScene(int argc, const char** argv)
{
    // The scene goes line by line to the channel named in outfile: without
    // one open for writing nothing would be written.
    const std::string lead = "ky buildscene writes to the channel in the variable outfile";
    // Only the global variable is read, so a local outfile in a procedure that calls ky has no
    // effect.
    const char* channelName = Tcl_GetVar(interp, "outfile", TCL_GLOBAL_ONLY);
    if (!channelName) {
        setResult(interp, lead + ", which is not set");
        return TCL_ERROR;
    }
    int mode = 0;
    if (!Tcl_GetChannel(interp, channelName, &mode)) {
        // The message Tcl_GetChannel left is copied into the new text before setResult replaces
        // it, so the reason survives behind the lead.
        setResult(interp, lead + ": " + Tcl_GetStringResult(interp));
        return TCL_ERROR;
    }
    // The mode holds the directions the channel is open for. One opened for reading only exists
    // and passes the look-up above, but lacks this bit.
    if (!(mode & TCL_WRITABLE)) {
        setResult(interp, lead + ": channel \"" + channelName + "\" is not open for writing");
        return TCL_ERROR;
    }
    if (scene3D)
        scene3D->BuildScene(interp, argv[2]);
    Tcl_ResetResult(interp);
    return TCL_OK;
}

int kyCommandInterface::SaveScene(int argc, const char** argv)
{
    std::string problem;
    // The scene fills problem when it knows the reason. Otherwise the general message with the
    // file's name stands in, so a failure is not left without words.
    if (scene3D && !scene3D->SaveScene(interp, boost::filesystem::path(argv[2]), boost::filesystem::path(argv[3]), &problem)) {
        setResult(interp, problem.empty() ? std::string("Could not write scene file ") + argv[2] : problem);
        return TCL_ERROR;
    }
    Tcl_ResetResult(interp);
    return TCL_OK;
}

int kyCommandInterface::ClearScene()
{
    if (!scene3D)
        return TCL_OK;
    scene3D->ResetIterator();
    // Next() is called after the present object was unloaded, so this loop relies on Unload()
    // leaving the scene's walk in a usable state.
    for (Object* object = scene3D->GetObjectPtr(); object; object = scene3D->Next())
        object->Unload();
    // The scene gets a default-constructed reference once the objects have been told to unload, so
    // the one it had does not carry over to what is loaded next.
    scene3D->setSpatialReference(kyrx::ogr::SpatialReference(), true);
    return emptyAnswer();
}

std::string kyCommandInterface::GetObjectTypes()
{
    return scene3D ? scene3D->GetObjectTypes() : std::string();
}

std::string kyCommandInterface::GetObjectExtensions()
{
    return scene3D ? scene3D->GetObjectExtensions() : std::string();
}

std::string kyCommandInterface::GetExtension(int index)
{
    return scene3D ? scene3D->GetExtension(index) : std::string();
}

std::string kyCommandInterface::PostObjectMenu(int index)
{
    // The text returned is empty whether or not there is a scene; the row in the table still
    // passes it on as the command's answer.
    if (scene3D)
        scene3D->PostObjectMenu(index);
    return std::string();
}

int kyCommandInterface::MaxTransparencyLevelCommand(int argc, const char** argv)
{
    if (!scene3D)
        return TCL_OK;
    if (argc >= 3) {
        // The level is the low 16 bits of the word, as a signed number; a
        // negative one is refused and the level kept.
        const short level = static_cast<short>(intWord(argv[2]) & 0xffff);
        // The cut to 16 bits happens before this check: 65540 arrives as 4 and is judged as 4,
        // while 40000 arrives as -25536 and is refused. The message names the value after the cut.
        if (scene3D->setMaxTransparencyLevel(level) == 0) return TCL_OK;
        setResult(interp, formatC("Transparency level %d is negative; the level stays %d.", level,
                                  scene3D->getMaxTransparencyLevel()));
        return TCL_ERROR;
    }
    setResult(interp, formatC("%d", scene3D->getMaxTransparencyLevel()));
    return TCL_OK;
}

int kyCommandInterface::addObject(Object* object, int)
{
    // The second argument is not used. Without a scene the answer is -1, and the object is left
    // untouched with the caller.
    return scene3D ? scene3D->AddObject(object, interp) : -1;
}

// ---------------------------------------------------------------- look-ups

int kyCommandInterface::findAddressIn(std::string name, DottedAddress* where, Addressable*& found,
                                      DottedAddress* alsoWhere)
{
    return AddressLookup::findAddressIn(name, where, found, alsoWhere);
}

int kyCommandInterface::findPosable(std::string name, Addressable*& found, PosableStateBase*& pose,
                                    unsigned char report, DottedAddress* base)
{
    return PosableStateBase::findPosable(name, found, pose, report, base);
}

int kyCommandInterface::findObject(std::string name, Addressable*& found, Object*& object, unsigned char report)
{
    // Cleared first, so that a caller does not find an old pointer there when the look-up fails.
    object = nullptr;
    int code = findAddressIn(name, ObjectNeighborhood, found, PosableStateBase::posableNeighborhood());
    if (code != TCL_OK)
        return code;
    // An address leads to a pose, and the object is the pose's user. If the item is no pose, or
    // its user is no Object, object stays null.
    if (PosableStateBase* pose = dynamic_cast<PosableStateBase*>(found))
        object = dynamic_cast<Object*>(pose->getUser());
    // With report zero the function gives TCL_OK even when object is null, so such a caller must
    // test the pointer and not only the code.
    if (!object && report) {
        appendMessage("Invalid object: ", name);
        return TCL_ERROR;
    }
    return TCL_OK;
}

int kyCommandInterface::findWindow(std::string name, Addressable*& found, Window3D*& window, unsigned char report)
{
    return Window3D::findWindow(name, found, window, report);
}

int kyCommandInterface::listChildrenOf(DottedAddress* address, unsigned char full)
{
    if (!interp)
        return TCL_OK;
    Tcl_Obj* list = Tcl_NewListObj(0, nullptr);
    const std::string own = address ? address->getAddress() : std::string();
    // The test for null sits in the loop's condition, so a missing address gives an empty list and
    // not an error.
    for (int i = 0; address && i < address->getNumChildren(); ++i) {
        std::string child = address->getChild(i)->getAddress();
        // Unless full is set, a child's address loses its parent's text at the front: below .a,
        // the child .a.b is listed as .b. A child that does not begin with that text is listed
        // whole.
        if (!full && child.compare(0, own.size(), own) == 0)
            child = child.substr(own.size());
        Tcl_ListObjAppendElement(interp, list, Tcl_NewStringObj(child.data(), static_cast<int>(child.size())));
    }
    // The new list has no owner until now; the interpreter takes it as its result, so it must not
    // be freed here.
    Tcl_SetObjResult(interp, list);
    return TCL_OK;
}

unsigned kyCommandInterface::convertEvent(std::string name, Interactor* asker)
{
    return Interactor::eventCodeOf(name, asker);
}
