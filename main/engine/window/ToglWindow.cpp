#include "engine/window/ToglWindow.h"

#include "engine/event/InputInfo.h"
#include "engine/event/InputMediator.h"
#include "engine/event/Neighborhood.h"
#include "engine/pose/PosableStateBase.h"
#include "engine/pose/RelationshipManager.h"
#include "engine/pose/SessionRecording.h"
#include "engine/window/BitmapText.h"
#include "engine/window/IdleRest.h"
#include "engine/draw/DeviceCoordinates.h"
#include "engine/draw/TextPainter.h"
#include "engine/window/WindowInput.h"
#include "engine/window/WindowLasting.h"
#include "utilities/AddressLookup.h"
#include "utilities/BaseThread.h"
#include "utilities/BudgetSettings.h"
#include "utilities/ClassName.h"
#include "utilities/CommandTable.h"
#include "utilities/DottedAddress.h"
#include "utilities/EngineContext.h"
#include "utilities/InterfaceInterp.h"
#include "utilities/ProgramInterp.h"
#include "utilities/Report.h"
#include "utilities/ReportCommand.h"
#include "utilities/ShownText.h"
#include "utilities/TclGuard.h"

#include <GL/glew.h>
#include <GL/glut.h>
#include <GL/glx.h>
#include <tcl.h>
#include <tk.h>
#include <togl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <vector>

ToglWindow*& mainWindow = engineContext.mainWindow;

Tcl_Interp*& ToglWindow::interp = engineContext.interfaceInterp;

std::string ToglWindow::interfaceFolder() { return InterfaceInterp::folder(); }
int& ToglWindow::tkInitialized = engineContext.lasting.tkInitialized;
ToglWindow*& ToglWindow::creatingWindow = engineContext.creatingWindow;
bool& ToglWindow::toglIsValid = engineContext.windowContextValid;
ToglWindow*& ToglWindow::pointerForRetrieval = engineContext.windowForRetrieval;
WindowCursor*& ToglWindow::qpncursor = engineContext.lasting.windowCursor;
float (&ToglWindow::bgColor)[3] = engineContext.windowBackground;
bool& ToglWindow::mouseTracking = engineContext.mouseTracking;

int& ToglWindow::fishtankVR_flag = engineContext.fishtankFlag;
int& ToglWindow::headtracking_flag = engineContext.headtrackingFlag;
int& ToglWindow::stereo_flag = engineContext.stereoFlag;
int& ToglWindow::ssstereo_flag = engineContext.sideBySideStereoFlag;
int& ToglWindow::dominantEye = engineContext.dominantEye;
int& ToglWindow::oneEyedFlag = engineContext.oneEyedFlag;
char*& ToglWindow::datadir = engineContext.dataFolder;
char*& ToglWindow::appdir = engineContext.programFolder;
int& ToglWindow::masterPort = engineContext.masterPort;
char*& ToglWindow::masterAddress = engineContext.masterAddress;
int& ToglWindow::slavePort = engineContext.slavePort;
int& ToglWindow::ioPort = engineContext.ioPort;
char*& ToglWindow::ioBindAddress = engineContext.ioBindAddress;
char*& ToglWindow::masterSource = engineContext.masterSource;
int& ToglWindow::screenWidth_pix = engineContext.screenWidthPixels;
int& ToglWindow::screenHeight_pix = engineContext.screenHeightPixels;
double& ToglWindow::screenLeft = engineContext.screenLeft;
double& ToglWindow::screenRight = engineContext.screenRight;
double& ToglWindow::screenTop = engineContext.screenTop;
double& ToglWindow::screenBottom = engineContext.screenBottom;
double& ToglWindow::eyeX = engineContext.eyeX;
double& ToglWindow::eyeY = engineContext.eyeY;
double& ToglWindow::eyeZ = engineContext.eyeZ;
int& ToglWindow::mainRight = engineContext.mainRight;
int& ToglWindow::disableRTVideo = engineContext.disableRealTimeVideo;

namespace {

// Without an asker, events are named by the main window; the windows of
// event records are items of the address tree; pose changes draw in the
// main window's context.
const bool windowsInstalled =
    (Interactor::installMainInteractor([]() -> Interactor* { return mainWindow; }),
     InputInfo::installWindowItem([](ToglWindow* w) -> Addressable* { return w; }),
     RelationshipManager::installMainWindowContext([] { return mainWindow && mainWindow->establishValidContext(); }),
     true);

DottedAddress*& InteractorWindowNeighborhood = engineContext.lasting.interactorWindowNeighborhood;
Addressable*& InteractorWindowNeighborhoodAnchor = engineContext.lasting.interactorWindowNeighborhoodAnchor;
DottedAddress*& WindowNeighborhood = engineContext.lasting.windowNeighborhood;
Addressable*& WindowNeighborhoodAnchor = engineContext.lasting.windowNeighborhoodAnchor;

// The windows' state of their own types: the interface's setup script.
struct WindowValues {
    std::string setupScript;

    bool isFresh() const { return setupScript.empty(); }
};

EngineContextValues<WindowValues> windowValues;

} // namespace

std::string& ToglWindow::setupScript = windowValues.values.setupScript;

namespace {

// The widget subcommands handed to the windows; every other word goes to
// Togl's own widget command.
std::set<std::string>& subCommandNames()
{
    static std::set<std::string> names;
    return names;
}

// Paths of the widgets whose commands we replaced, so that the destroy
// handler finds them even when Tk has already let go of the window.
std::map<Togl*, std::string>& widgetPaths()
{
    static std::map<Togl*, std::string> paths;
    return paths;
}

// Global, because Togl hands its callbacks the command name without its
// namespace.
std::string hiddenName(const std::string& path) { return "::kyToglWidget" + path; }

Tcl_Interp* anyInterp(Togl* togl)
{
    if (togl)
        if (Tcl_Interp* in = Togl_Interp(togl))
            return in;
    return ToglWindow::interp;
}

// The subcommands of the Togl widget itself.
bool isToglOwnSubCommand(const char* word)
{
    static const char* const own[] = {
        "cget",
        "configure",
        "extensions",
        "postredisplay",
        "render",
        "swapbuffers",
        "makecurrent",
        "takephoto",
        "loadbitmapfont",
        "unloadbitmapfont",
        "write",
        "uselayer",
        "showoverlay",
        "hideoverlay",
        "postredisplayoverlay",
        "renderoverlay",
        "existsoverlay",
        "ismappedoverlay",
        "getoverlaytransparentvalue",
        "drawbuffer",
        "clear",
        "frustum",
        "ortho",
        "numeyes",
        "contexttag",
    };
    for (const char* name : own)
        if (std::strcmp(word, name) == 0)
            return true;
    return false;
}

// Our command at the widget's path: registered subcommands go to the bound
// window, the widget's own to the renamed Togl command, and anything else is
// refused.
int widgetCommand(ClientData data, Tcl_Interp* in, int objc, Tcl_Obj* const objv[])
{
    Togl* togl = static_cast<Togl*>(data);
    if (objc >= 2 && ToglWindow::isRegisteredSubCommand(Tcl_GetString(objv[1]))) {
        std::vector<const char*> argv(objc + 1, nullptr);
        for (int i = 0; i < objc; ++i)
            argv[i] = Tcl_GetString(objv[i]);
        return ToglWindow::SubCommandCallBack(togl, objc, argv.data());
    }
    if (objc >= 2 && !isToglOwnSubCommand(Tcl_GetString(objv[1]))) {
        // Neither ours nor the widget's own: refused as Togl refuses names
        // that were never registered.
        Tcl_ResetResult(in);
        Tcl_AppendResult(in, "Togl: Unknown option: ", Tcl_GetString(objv[1]), (char*)nullptr);
        return TCL_ERROR;
    }
    std::vector<Tcl_Obj*> words(objv, objv + objc);
    auto it = widgetPaths().find(togl);
    std::string target = hiddenName(it != widgetPaths().end() ? it->second : Tcl_GetString(objv[0]));
    Tcl_Obj* name = Tcl_NewStringObj(target.c_str(), -1);
    Tcl_IncrRefCount(name);
    words[0] = name;
    int code = Tcl_EvalObjv(in, objc, words.data(), TCL_EVAL_GLOBAL);
    Tcl_DecrRefCount(name);
    return code;
}

void installWidgetCommand(Tcl_Interp* in, Togl* togl)
{
    std::string path = ToglWindow::pathOf(togl);
    std::string hidden = hiddenName(path);
    if (Tcl_Eval(in, "namespace eval ::ky {}") != TCL_OK)
        return;
    Tcl_Obj* words[3] = {Tcl_NewStringObj("rename", -1), Tcl_NewStringObj(path.c_str(), -1),
                         Tcl_NewStringObj(hidden.c_str(), -1)};
    for (Tcl_Obj* w : words)
        Tcl_IncrRefCount(w);
    int code = Tcl_EvalObjv(in, 3, words, TCL_EVAL_GLOBAL);
    for (Tcl_Obj* w : words)
        Tcl_DecrRefCount(w);
    if (code != TCL_OK)
        return;
    widgetPaths()[togl] = path;
    Tcl_CreateObjCommand(in, path.c_str(), widgetCommand, togl, nullptr);
    Tcl_ResetResult(in);
}

void removeWidgetCommand(Tcl_Interp* in, Togl* togl)
{
    auto it = widgetPaths().find(togl);
    if (it == widgetPaths().end())
        return;
    Tcl_CmdInfo info;
    if (Tcl_GetCommandInfo(in, it->second.c_str(), &info) && info.objProc == widgetCommand &&
        info.objClientData == togl)
        Tcl_DeleteCommand(in, it->second.c_str());
    widgetPaths().erase(it);
}

// The widget a callback names: Togl's own command, or ours at the path.
Togl* toglFromArgs(Tcl_Interp* in, int objc, Tcl_Obj* const objv[])
{
    if (objc < 2)
        return nullptr;
    Tcl_CmdInfo info;
    if (Tcl_GetCommandInfo(in, Tcl_GetString(objv[objc - 1]), &info) && info.objProc == widgetCommand)
        return static_cast<Togl*>(info.objClientData);
    Togl* togl = nullptr;
    if (Togl_GetToglFromObj(in, objv[objc - 1], &togl) != TCL_OK) {
        Tcl_ResetResult(in);
        return nullptr;
    }
    return togl;
}

int refuse(Tcl_Interp* in, const std::string& text)
{
    Tcl_SetObjResult(in, Tcl_NewStringObj(text.c_str(), -1));
    return TCL_ERROR;
}

// The widget a callback of the given word names. A call without a name
// answers the word's usage, a name that is no Togl widget says so; both are
// TCL_ERROR and leave togl as it was.
int namedTogl(Tcl_Interp* in, int objc, Tcl_Obj* const objv[], const char* word, Togl*& togl)
{
    if (objc < 2)
        return refuse(in, std::string("usage: ::ky::") + word + " <togl>");
    Togl* found = toglFromArgs(in, objc, objv);
    if (!found)
        return refuse(in, std::string(Tcl_GetString(objv[objc - 1])) + " is not a Togl widget.");
    togl = found;
    return TCL_OK;
}

// The widget callbacks; what they throw is answered as a Tcl error. The
// widget calls toglCreate once, when it is made: a view that has its
// command already is left as it is.
int toglCreateCmd(ClientData, Tcl_Interp* in, int objc, Tcl_Obj* const objv[])
{
    Togl* togl = nullptr;
    if (namedTogl(in, objc, objv, "toglCreate", togl) != TCL_OK)
        return TCL_ERROR;
    if (widgetPaths().count(togl))
        return refuse(in, "The view " + std::string(Tcl_GetString(objv[objc - 1])) + " is made already.");
    installWidgetCommand(in, togl);
    return guardTcl(in, [&] {
        ToglWindow::InitToglCallBack(togl);
        return TCL_OK;
    });
}

int toglDisplayCmd(ClientData, Tcl_Interp* in, int objc, Tcl_Obj* const objv[])
{
    Togl* togl = nullptr;
    if (namedTogl(in, objc, objv, "toglDisplay", togl) != TCL_OK)
        return TCL_ERROR;
    return guardTcl(in, [&] {
        ToglWindow::DisplayCallBack(togl);
        return TCL_OK;
    });
}

int toglReshapeCmd(ClientData, Tcl_Interp* in, int objc, Tcl_Obj* const objv[])
{
    Togl* togl = nullptr;
    if (namedTogl(in, objc, objv, "toglReshape", togl) != TCL_OK)
        return TCL_ERROR;
    return guardTcl(in, [&] {
        ToglWindow::ReshapeCallBack(togl);
        return TCL_OK;
    });
}

// The widget calls toglDestroy while Tk destroys it; a widget that lives on
// keeps its view (destroying the widget is what closes a view).
bool beingDestroyed(Togl* togl)
{
    Tk_Window tkwin = Togl_TkWin(togl);
    return !tkwin || (reinterpret_cast<Tk_FakeWin*>(tkwin)->flags & TK_ALREADY_DEAD) != 0;
}

int toglDestroyCmd(ClientData, Tcl_Interp* in, int objc, Tcl_Obj* const objv[])
{
    Togl* togl = nullptr;
    if (namedTogl(in, objc, objv, "toglDestroy", togl) != TCL_OK)
        return TCL_ERROR;
    if (!beingDestroyed(togl))
        return refuse(in, "The view " + std::string(Tcl_GetString(objv[objc - 1])) +
                              " is not being destroyed: destroy its widget to close it.");
    int code = guardTcl(in, [&] {
        ToglWindow::ZapCallBack(togl);
        return TCL_OK;
    });
    removeWidgetCommand(in, togl);
    return code;
}

// debugMessages: a boolean setting that turns the debug traces of the
// program's messages on and off.
char* debugMessagesWritten(ClientData, Tcl_Interp* in, const char* name, const char*, int)
{
    const char* value = Tcl_GetVar(in, name, TCL_GLOBAL_ONLY);
    int on = 0;
    if (!value || Tcl_GetBoolean(nullptr, value, &on) != TCL_OK) {
        static char refused[] = "debugMessages takes a boolean";
        Tcl_SetVar(in, name, reportDebugEnabled() ? "1" : "0", TCL_GLOBAL_ONLY);
        return refused;
    }
    setReportDebug(on != 0);
    return nullptr;
}

void linkDebugMessages(Tcl_Interp* in)
{
    Tcl_SetVar(in, "debugMessages", reportDebugEnabled() ? "1" : "0", TCL_GLOBAL_ONLY);
    Tcl_TraceVar(in, "debugMessages", TCL_GLOBAL_ONLY | TCL_TRACE_WRITES, debugMessagesWritten, nullptr);
    Tcl_SetVar(in, "globalVariables", "debugMessages", TCL_GLOBAL_ONLY | TCL_APPEND_VALUE | TCL_LIST_ELEMENT);
}

int parseInt(const char* text)
{
    return text ? static_cast<int>(std::strtol(text, nullptr, 10)) : 0;
}

// A pointer coordinate, read as strtol reads it and held to the range of
// the X protocol's window coordinates, so that the interactors' sums of
// pixel positions cannot overflow.
int pointerCoordinate(const char* text)
{
    const long value = text ? std::strtol(text, nullptr, 10) : 0;
    return static_cast<int>(std::clamp(value, -32768L, 32767L));
}

int usage(Tcl_Interp* in, const char* path, const char* words)
{
    if (in) {
        Tcl_ResetResult(in);
        Tcl_AppendResult(in, "usage: ", path, " ", words, (char*)nullptr);
    }
    return TCL_ERROR;
}

// The settings the start-up script and the configuration files set.
struct LinkedSetting {
    const char* name;
    void* address;
    int type;
};

const LinkedSetting linkedSettings[] = {
    {"fishtankVRflag", &ToglWindow::fishtankVR_flag, TCL_LINK_INT},
    {"headtrackingflag", &ToglWindow::headtracking_flag, TCL_LINK_INT},
    {"stereoflag", &ToglWindow::stereo_flag, TCL_LINK_INT},
    {"ssstereoflag", &ToglWindow::ssstereo_flag, TCL_LINK_INT},
    {"dominantEye", &ToglWindow::dominantEye, TCL_LINK_INT},
    {"oneEyedFlag", &ToglWindow::oneEyedFlag, TCL_LINK_INT},
    {"datadir", &ToglWindow::datadir, TCL_LINK_STRING},
    {"appdir", &ToglWindow::appdir, TCL_LINK_STRING},
    {"masterPort", &ToglWindow::masterPort, TCL_LINK_INT},
    {"masterAddress", &ToglWindow::masterAddress, TCL_LINK_STRING},
    {"slavePort", &ToglWindow::slavePort, TCL_LINK_INT},
    {"masterSource", &ToglWindow::masterSource, TCL_LINK_STRING},
    {"ioPort", &ToglWindow::ioPort, TCL_LINK_INT},
    {"ioBindAddress", &ToglWindow::ioBindAddress, TCL_LINK_STRING},
    {"screenWidth_pix", &ToglWindow::screenWidth_pix, TCL_LINK_INT},
    {"screenHeight_pix", &ToglWindow::screenHeight_pix, TCL_LINK_INT},
    {"screenLeft", &ToglWindow::screenLeft, TCL_LINK_DOUBLE},
    {"screenRight", &ToglWindow::screenRight, TCL_LINK_DOUBLE},
    {"screenTop", &ToglWindow::screenTop, TCL_LINK_DOUBLE},
    {"screenBottom", &ToglWindow::screenBottom, TCL_LINK_DOUBLE},
    {"eyeX", &ToglWindow::eyeX, TCL_LINK_DOUBLE},
    {"eyeY", &ToglWindow::eyeY, TCL_LINK_DOUBLE},
    {"eyeZ", &ToglWindow::eyeZ, TCL_LINK_DOUBLE},
    {"mainRight", &ToglWindow::mainRight, TCL_LINK_INT},
    {"disableRTVideo", &ToglWindow::disableRTVideo, TCL_LINK_INT},
    // The most AIS targets the receivers keep.
    {"aisTargetLimit", &engineContext.aisTargetLimit, TCL_LINK_INT},
};

} // namespace

// ---------------------------------------------------------------- instances

ToglWindow::ToglWindow(std::string name)
    : Interactor(name, 1), mediator(new InputMediator(name, 1)), width(400), height(300),
      viewportX(0), viewportY(0), togl(nullptr)
{
    creatingWindow = this;
    mediator->PushInteractor(this, -1);
    if (!name.empty() && getAddress())
        getAddress()->reparent(interactorWindowNeighborhood());
}

ToglWindow::~ToglWindow()
{
    WindowInput::removeWindow(this);
    if (mainWindow == this)
        mainWindow = nullptr;
    if (creatingWindow == this)
        creatingWindow = nullptr;
    if (pointerForRetrieval == this)
        pointerForRetrieval = nullptr;
    // A movie composing this window goes on without it.
    if (engineContext.otherMovieWindow == this)
        engineContext.otherMovieWindow = nullptr;
    if (togl && Togl_GetClientData(togl) == this)
        Togl_SetClientData(togl, nullptr);
    InputMediator* own = mediator;
    mediator = nullptr;
    delete own;
}

std::string ToglWindow::getWidgetPath() const
{
    return togl ? pathOf(togl) : std::string();
}

Tcl_Interp* ToglWindow::widgetInterp() const
{
    return anyInterp(togl);
}

void ToglWindow::setResult(const std::string& text) const
{
    if (Tcl_Interp* in = widgetInterp())
        Tcl_SetObjResult(in, Tcl_NewStringObj(text.c_str(), -1));
}

int ToglWindow::Init(int argc, char** argv)
{
    if (!tkInitialized) {
        tkInitialized = 1;
        Tcl_FindExecutable(argc > 0 && argv ? argv[0] : nullptr);
        Tcl_Interp* created = Tcl_CreateInterp();
        char* programOnly[2] = {argc > 0 && argv ? argv[0] : const_cast<char*>("kyronax"), nullptr};
        Tk_MainEx(1, programOnly, &ToglWindow::InitTkCallBack, created);
        return 0;
    }
    if (togl)
        interp = Togl_Interp(togl);
    return 0;
}

void ToglWindow::startPickingRound(unsigned char) {}

void ToglWindow::Zap()
{
    if (togl && Togl_GetClientData(togl) == this)
        Togl_SetClientData(togl, nullptr);
    togl = nullptr;
    delete this;
}

void ToglWindow::Reshape(int x, int y, int w, int h)
{
    if (w != 0 && h != 0) {
        width = w;
        height = h;
    } else if (togl) {
        Togl_MakeCurrent(togl);
        width = Togl_Width(togl);
        height = Togl_Height(togl);
    }
    viewportX = x;
    viewportY = y;
    if (glXGetCurrentContext())
        glViewport(viewportX, viewportY, width, height);
}

void ToglWindow::Display() {}

int ToglWindow::initTkCallBack(Tcl_Interp*) { return TCL_OK; }

// GLEW's entry points (framebuffer objects and the like), once the first
// context is current; on X they hold for every context of the process.
static void initGlew()
{
    bool& ready = engineContext.lasting.glewReady;
    if (ready)
        return;
    glewExperimental = GL_TRUE;
    const GLenum status = glewInit();
    // glewInit may leave an error behind on some drivers.
    glGetError();
    if (status == GLEW_OK)
        ready = true;
    else
        reportError(std::string("OpenGL extensions unavailable: ") +
                    reinterpret_cast<const char*>(glewGetErrorString(status)));
}

void ToglWindow::InitTogl(Togl* widget)
{
    Togl_MakeCurrent(widget);
    initGlew();
    togl = widget;
    Togl_SetClientData(widget, this);
    Init(0, nullptr);
}

bool ToglWindow::establishValidContext()
{
    if (!isBaseThread() || !togl)
        return false;
    SetTogl(togl);
    return contextIsValid();
}

int ToglWindow::HandleInput(unsigned code, InputInfo* info)
{
    if ((code & EventCode::Custom) || !(code & EventCode::KeyDown))
        return 0;
    if (info && info->value1.intValue == 's') {
        stereo_flag = -stereo_flag;
        if (togl)
            Togl_PostRedisplay(togl);
    }
    return 1;
}

// ---------------------------------------------------------------- input

int ToglWindow::InputCallback(unsigned code, InputInfo* info)
{
    return globalInputMediator ? globalInputMediator->HandleInput(code, info) : 0;
}

int ToglWindow::Keyboard(int argc, const char** argv)
{
    if (togl)
        Togl_MakeCurrent(togl);
    unsigned code = (parseInt(argv[6]) == 1 ? EventCode::KeyUp : EventCode::KeyDown) + EventCode::IntValue;
    InputInfo info(this, static_cast<int>(code), 0, 0);
    info.x.intValue = pointerCoordinate(argv[2]);
    info.y.intValue = pointerCoordinate(argv[3]);
    int keynum = parseInt(argv[7]);
    info.value1.intValue = keynum > 256 ? keynum : static_cast<unsigned char>(argv[5][0]);
    info.value2.intValue = parseInt(argv[4]);
    InputCallback(code, &info);
    return TCL_OK;
}

int ToglWindow::Mouse(int argc, const char** argv)
{
    int button = parseInt(argv[5]);
    int action = parseInt(argv[6]);
    // Only press, release and double click exist; a larger shift would reach
    // the bit of the named events.
    if (action < 0 || action > 2)
        return usage(widgetInterp(), argv[0], "mouse <x> <y> <state> <button> <0|1|2>");
    unsigned code = ((button >= 1 && button <= 3) ? (0x20u << button) : 0u) +
        (static_cast<unsigned>(EventCode::ButtonDown) << action) + EventCode::IntValue;
    InputInfo info(this, static_cast<int>(code), 0, 0);
    info.x.intValue = pointerCoordinate(argv[2]);
    info.y.intValue = pointerCoordinate(argv[3]);
    info.value1.intValue = button;
    info.value2.intValue = parseInt(argv[4]);
    InputCallback(code, &info);
    return TCL_OK;
}

int ToglWindow::Motion(int argc, const char** argv)
{
    int mode = parseInt(argv[5]);
    unsigned code = mode == 1 ? 0x601u : (mode == -1 ? 0xA01u : 0x201u);
    InputInfo info(this, static_cast<int>(code), 0, 0);
    info.x.intValue = pointerCoordinate(argv[2]);
    info.y.intValue = pointerCoordinate(argv[3]);
    info.value2.intValue = parseInt(argv[4]);
    InputCallback(code, &info);
    return TCL_OK;
}

int ToglWindow::Idle(int, const char**)
{
    InputInfo* record = new InputInfo(this, EventCode::Idle, 0, 0);
    if (globalInputMediator)
        globalInputMediator->Trigger(EventCode::BeginIdle, nullptr, nullptr);
    if (relationshipManager)
        relationshipManager->flush();
    InputCallback(EventCode::Idle, record);
    delete record;
    if (globalInputMediator)
        globalInputMediator->Trigger(EventCode::EndIdle, widgetInterp(), nullptr);
    IdleRest::cycleEnded();
    return TCL_OK;
}

// ---------------------------------------------------------------- subcommands

const CommandTable<ToglWindow>& ToglWindow::widgetWords()
{
    // Argument counts are of the words after the subcommand (argv[0] is the
    // widget's path); a count that is off answers the usage after the path.
    using Words = const CommandWords&;
    static const CommandTable<ToglWindow> table{
        usageAfterPath,
        {
            {"keyboard", 6, -1, "keyboard <x> <y> <state> <char> <up> <keynum>",
             [](ToglWindow& t, Words w) { return t.Keyboard(w.argc, w.argv); }},
            {"mouse", 5, -1, "mouse <x> <y> <state> <button> <action>",
             [](ToglWindow& t, Words w) { return t.Mouse(w.argc, w.argv); }},
            {"motion", 4, -1, "motion <x> <y> <state> <mode>", [](ToglWindow& t, Words w) { return t.Motion(w.argc, w.argv); }},
            {"idleCallBack", 0, -1, "idleCallBack", [](ToglWindow& t, Words w) { return t.Idle(w.argc, w.argv); }},
            // The idle loop's: when the last cycle left nothing to do, the
            // script runs after the next event instead (IdleRest); 1 then,
            // else 0.
            {"idleRest", 1, 1, "idleRest <script>",
             [](ToglWindow& t, Words w) { return w.answer(IdleRest::rest(t.widgetInterp(), w[1]) ? "1" : "0"); }},
            {"bgcolor", 1, -1, "bgcolor #rrggbb", [](ToglWindow& t, Words w) { return t.BgColor(w.argc, w.argv); }},
            {"setPointerForRetrieval", 0, -1, "setPointerForRetrieval",
             [](ToglWindow& t, Words) {
                 pointerForRetrieval = &t;
                 return TCL_OK;
             }},
            {"recordCommand", 1, -1, "recordCommand <command>",
             [](ToglWindow&, Words w) {
                 return SessionRecording::current() && SessionRecording::current()->recordCommand(w[1]) == 0 ? TCL_OK : TCL_ERROR;
             }},
            {"recordTimestamp", 0, -1, "recordTimestamp [<time>]",
             [](ToglWindow&, Words w) {
                 return SessionRecording::current() && SessionRecording::current()->recordTimestamp(w.count() >= 1 ? w[1] : nullptr) == 0
                     ? TCL_OK
                     : TCL_ERROR;
             }},
            {"recorder", 0, -1, "recorder {file | record | play | pause | stop | time} [<name>]",
             [](ToglWindow& t, Words w) { return t.Recorder(w.argc, w.argv); }},
            {"recordBookmark", 1, -1, "recordBookmark <path> [<level>]",
             [](ToglWindow&, Words w) {
                 const int level = w.count() >= 2 ? parseInt(w[2]) : 0;
                 return SessionRecording::current() && SessionRecording::current()->recordBookmark(w[1], level) == 0 ? TCL_OK : TCL_ERROR;
             }},
            // Registered with the others, but no window answers it: the
            // unknown-option message.
            {"caption", 0, -1, "caption", [](ToglWindow&, Words) { return passOnWord; }},
        }};
    return table;
}

[[maybe_unused]] const bool widgetWordsListed = enrolWords("ToglWindow", &ToglWindow::widgetWords);

int ToglWindow::SubCommand(int argc, const char** argv)
{
    Tcl_Interp* in = widgetInterp();
    int code = TCL_OK;
    if (widgetWords().run(*this, argc, argv, 1, in, code)) return code;
    if (in) {
        Tcl_ResetResult(in);
        std::string cls = classNameOf(*this);
        Tcl_AppendResult(in, "Togl: Unknown option: ", argc >= 2 ? argv[1] : "", "\n", argv[0], " (an instance of ",
                         cls.c_str(), ") does not support this option.", (char*)nullptr);
    }
    return TCL_ERROR;
}

int ToglWindow::BgColor(int argc, const char** argv)
{
    if (argc < 3 || argv[2][0] == '\0')
        return usage(widgetInterp(), argv[0], "bgcolor #rrggbb");
    if (togl)
        Togl_MakeCurrent(togl);
    unsigned long rgb = std::strtoul(argv[2] + 1, nullptr, 16);
    BackgroundColor(((rgb >> 16) & 0xff) / 255.0, ((rgb >> 8) & 0xff) / 255.0, (rgb & 0xff) / 255.0);
    return TCL_OK;
}

void ToglWindow::BackgroundColor(double r, double g, double b)
{
    bgColor[0] = static_cast<float>(r);
    bgColor[1] = static_cast<float>(g);
    bgColor[2] = static_cast<float>(b);
    if (glXGetCurrentContext())
        glClearColor(bgColor[0], bgColor[1], bgColor[2], 0.0f);
}

const CommandTable<ToglWindow>& ToglWindow::recorderWords()
{
    // The words after recorder, for the session recorder; the name after
    // file, record and play is optional.
    using Words = const CommandWords&;
    static const CommandTable<ToglWindow> table{
        {"file", 0, -1, "recorder file [<name>]",
         [](ToglWindow&, Words w) { return SessionRecording::current()->setSessionFile(w.count() >= 1 ? w[1] : nullptr); }},
        {"record", 0, -1, "recorder record [<name>]",
         [](ToglWindow&, Words w) { return SessionRecording::current()->record(w.count() >= 1 ? w[1] : nullptr); }},
        {"play", 0, -1, "recorder play [<name>]",
         [](ToglWindow&, Words w) {
             int code = SessionRecording::current()->play(w.count() >= 1 ? w[1] : nullptr);
             if (code == 0 && globalInputMediator) globalInputMediator->Trigger(EventCode::Break, nullptr, nullptr);
             return code;
         }},
        {"pause", 0, -1, "recorder pause",
         [](ToglWindow&, Words w) {
             if (SessionRecording::current()->pause() == 0) return TCL_OK;
             return w.error("recorder pause: nothing is being recorded.");
         }},
        {"stop", 0, -1, "recorder stop",
         [](ToglWindow&, Words w) {
             if (SessionRecording::current()->stop() == 0) return TCL_OK;
             return w.error("recorder stop: nothing is being recorded or played.");
         }},
        {"time", 0, -1, "recorder time",
         [](ToglWindow& t, Words) {
             char text[64];
             std::snprintf(text, sizeof text, "%f", SessionRecording::current()->getSessionTime());
             t.setResult(text);
             return TCL_OK;
         }},
    };
    return table;
}

[[maybe_unused]] const bool recorderWordsListed = enrolWords("ToglWindow recorder", &ToglWindow::recorderWords);

int ToglWindow::Recorder(int argc, const char** argv)
{
    SessionRecording* recorder = SessionRecording::current();
    if (argc < 3 || !recorder)
        return TCL_ERROR;
    int code = TCL_OK;
    if (recorderWords().run(*this, argc, argv, 2, widgetInterp(), code)) return code;
    return TCL_OK;
}

// ---------------------------------------------------------------- process-wide

void ToglWindow::registerSubCommand(const char* name)
{
    if (name && *name)
        subCommandNames().insert(name);
}

bool ToglWindow::isRegisteredSubCommand(const char* name)
{
    return name && subCommandNames().count(name) != 0;
}

ToglWindow* ToglWindow::windowOf(Togl* togl)
{
    return togl ? static_cast<ToglWindow*>(Togl_GetClientData(togl)) : nullptr;
}

std::string ToglWindow::pathOf(Togl* togl)
{
    if (!togl)
        return std::string();
    if (Tk_Window win = Togl_TkWin(togl))
        if (const char* path = Tk_PathName(win))
            return path;
    auto it = widgetPaths().find(togl);
    return it != widgetPaths().end() ? it->second : std::string();
}

namespace {

ToglWindow::Commands& commandsOf()
{
    static ToglWindow::Commands commands;
    return commands;
}

} // namespace

void ToglWindow::installCommands(const Commands& commands)
{
    commandsOf() = commands;
}

const ToglWindow::Commands& ToglWindow::installedCommands()
{
    return commandsOf();
}

int ToglWindow::InitTkCallBack(Tcl_Interp* in)
{
    interp = in;
    setProgramInterp(in);
    AddressLookup::interp = in;
    if (::Tcl_Init(in) == TCL_ERROR)
        return TCL_ERROR;
    if (Tk_Init(in) == TCL_ERROR)
        return TCL_ERROR;
    if (!Tcl_PkgRequire(in, "Togl", "2.0", 0))
        return TCL_ERROR;
    if (installedCommands().initInterp && installedCommands().initInterp(in) == TCL_ERROR)
        return TCL_ERROR;

    ::Tcl_Eval(in, "namespace eval ::ky {}");
    registerReportCommand(in);
    Tcl_CreateObjCommand(in, "::ky::toglCreate", toglCreateCmd, nullptr, nullptr);
    Tcl_CreateObjCommand(in, "::ky::toglDestroy", toglDestroyCmd, nullptr, nullptr);
    Tcl_CreateObjCommand(in, "::ky::toglDisplay", toglDisplayCmd, nullptr, nullptr);
    Tcl_CreateObjCommand(in, "::ky::toglReshape", toglReshapeCmd, nullptr, nullptr);

    for (const auto& entry : widgetWords().all())
        registerSubCommand(entry.word);

    // A setting that cannot be linked has been reported; the others and
    // the start-up still go on.
    // The console's bind address reads as its default until a script sets
    // it; Tcl owns the text from here on.
    if (!ioBindAddress) {
        ioBindAddress = Tcl_Alloc(sizeof "LOOPBACK");
        std::strcpy(ioBindAddress, "LOOPBACK");
    }
    // A slave takes view states and file names from these senders only.
    if (!masterSource) {
        masterSource = Tcl_Alloc(sizeof "LOOPBACK");
        std::strcpy(masterSource, "LOOPBACK");
    }
    for (const LinkedSetting& s : linkedSettings)
        Tcl_LinkVar_Root(s.name, s.address, s.type);
    linkDebugMessages(in);
    linkBudgetSettings(in);

    Tcl_SetVar(in, "tcl_rcFileName", "./visualizer.tcl", TCL_GLOBAL_ONLY);

    // The script's result is not acted on, but a failing configuration file
    // stops the rest of the script, so say why.
    if (!setupScript.empty() &&
        Tcl_EvalEx(in, setupScript.c_str(), -1, TCL_EVAL_GLOBAL) != TCL_OK) {
        const char* info = Tcl_GetVar(in, "errorInfo", TCL_GLOBAL_ONLY);
        reportError(info ? info : Tcl_GetStringResult(in));
    }
    Tcl_ResetResult(in);

    if (creatingWindow)
        creatingWindow->initTkCallBack(in);
    return TCL_OK;
}

void ToglWindow::InitToglCallBack(Togl* togl)
{
    if (!creatingWindow)
        return;
    ToglWindow* window = creatingWindow;
    creatingWindow = nullptr;
    window->InitTogl(togl);
}

void ToglWindow::ZapCallBack(Togl* togl)
{
    if (ToglWindow* window = windowOf(togl))
        window->Zap();
}

void ToglWindow::ReshapeCallBack(Togl* togl)
{
    if (ToglWindow* window = windowOf(togl))
        window->Reshape(0, 0, 0, 0);
}

void ToglWindow::DisplayCallBack(Togl* togl)
{
    if (ToglWindow* window = windowOf(togl))
        window->Display();
}

int ToglWindow::SubCommandCallBack(Togl* togl, int argc, const char** argv)
{
    Tcl_Interp* in = anyInterp(togl);
    ToglWindow* window = windowOf(togl);
    if (!window) {
        if (in) {
            Tcl_ResetResult(in);
            Tcl_AppendResult(in, "Togl: Non-C++ widget ", pathOf(togl).c_str(), " used with\n",
                             "a C++-only subcommand", (char*)nullptr);
        }
        return TCL_ERROR;
    }
    if (SessionRecording::recording() && argc >= 2) {
        const char* word = argv[1];
        bool skip = std::strncmp(word, "record", 6) == 0 || std::strncmp(word, "idle", 4) == 0 ||
            std::strncmp(word, "plot", 4) == 0 || std::strncmp(word, "get", 3) == 0 ||
            std::strcmp(word, "posable") == 0 ||
            (std::strcmp(word, "mouse") == 0 && argc >= 6 && argv[5][0] == '2');
        if (!skip)
            SessionRecording::current()->recordCommand(argc, argv);
    }
    return guardTcl(in, [&] { return window->SubCommand(argc, argv); });
}

void ToglWindow::SetTogl(Togl* togl)
{
    if (!togl) {
        toglIsValid = false;
        return;
    }
    Togl_MakeCurrent(togl);
    Tk_Window win = Togl_TkWin(togl);
    toglIsValid = glXGetCurrentContext() != nullptr && win &&
        glXGetCurrentDrawable() == static_cast<GLXDrawable>(Tk_WindowId(win));
    if (ToglWindow* window = windowOf(togl))
        if (toglIsValid)
            glViewport(window->viewportX, window->viewportY, window->width, window->height);
}

void ToglWindow::recordBaseThread()
{
    BaseThread::record();
}

bool ToglWindow::isBaseThread()
{
    return BaseThread::isCurrent();
}

bool& ToglWindow::hbInterface = engineContext.hbInterface;

// ---------------------------------------------------------------- Tcl helpers

int ToglWindow::Tcl_Eval(const char* script, std::string& result)
{
    return InterfaceInterp::eval(script, result);
}

void ToglWindow::backgroundError(const std::string& message)
{
    InterfaceInterp::backgroundError(message);
}

void ToglWindow::showResultAsError()
{
    Tcl_Interp* in = interp;
    if (!in)
        return;
    const std::string message = Tcl_GetStringResult(in);
    if (message.empty())
        return;
    // The interface shows errorInfo, the trace of the last Tcl error: here
    // that is the message itself.
    Tcl_SetVar2(in, "errorInfo", nullptr, message.c_str(), TCL_GLOBAL_ONLY);
    backgroundError(message);
    Tcl_SetObjResult(in, Tcl_NewStringObj(message.c_str(), -1));
}

int ToglWindow::Tcl_Eval(const char* script)
{
    return InterfaceInterp::eval(script);
}

// A setting that the configuration files set before the program linked it
// (their variables are kept in the array kyConfigured) takes their value
// once linked; one it does not take is refused with a message and the
// setting keeps the program's value.
static void takeConfiguredValue(Tcl_Interp* in, const char* name, int type)
{
    if (type & TCL_LINK_READ_ONLY)
        return;
    Tcl_Obj* value = Tcl_GetVar2Ex(in, "kyConfigured", name, TCL_GLOBAL_ONLY);
    if (!value)
        return;
    Tcl_IncrRefCount(value);
    Tcl_UnsetVar2(in, "kyConfigured", name, TCL_GLOBAL_ONLY);
    if (!Tcl_SetVar2Ex(in, name, nullptr, value, TCL_GLOBAL_ONLY | TCL_LEAVE_ERR_MSG))
        ReportLine(Severity::Warning) << "The configuration's " << name << " " << Tcl_GetString(value)
                                      << " is not taken: " << Tcl_GetStringResult(in);
    Tcl_DecrRefCount(value);
}

static int linkIn(Tcl_Interp* in, const char* name, void* address, int type, bool publish)
{
    if (!in)
        return 1;
    if (::Tcl_LinkVar(in, name, static_cast<char*>(address), type) != TCL_OK) {
        if (const char* trace = Tcl_GetVar(in, "errorInfo", TCL_GLOBAL_ONLY))
            reportFromScript(Severity::Notice, trace);
        return 1;
    }
    // Linking set the variable to the program's value.
    takeConfiguredValue(in, name, type);
    if (publish)
        Tcl_SetVar(in, "globalVariables", name,
                   TCL_GLOBAL_ONLY | TCL_APPEND_VALUE | TCL_LIST_ELEMENT);
    return 0;
}

static int unlinkIn(Tcl_Interp* in, const char* name)
{
    if (!in)
        return 0;
    ::Tcl_UnlinkVar(in, name);
    Tcl_Obj* list = Tcl_GetVar2Ex(in, "globalVariables", nullptr, TCL_GLOBAL_ONLY);
    if (!list)
        return 0;
    int count = 0;
    Tcl_Obj** items = nullptr;
    if (Tcl_ListObjGetElements(in, list, &count, &items) != TCL_OK)
        return 0;
    Tcl_Obj* kept = Tcl_NewListObj(0, nullptr);
    bool removed = false;
    for (int i = 0; i < count; ++i) {
        if (!removed && std::strcmp(Tcl_GetString(items[i]), name) == 0) {
            removed = true;
            continue;
        }
        Tcl_ListObjAppendElement(in, kept, items[i]);
    }
    Tcl_SetVar2Ex(in, "globalVariables", nullptr, kept, TCL_GLOBAL_ONLY);
    return 0;
}

int ToglWindow::Tcl_LinkVar(const char* name, void* address, int type, bool publish)
{
    return linkIn(widgetInterp(), name, address, type, publish);
}

int ToglWindow::Tcl_LinkVar_Root(const char* name, void* address, int type)
{
    return linkIn(interp, name, address, type, true);
}

int ToglWindow::Tcl_UnlinkVar(const char* name) { return unlinkIn(widgetInterp(), name); }

int ToglWindow::Tcl_UnlinkVar_Root(const char* name) { return unlinkIn(interp, name); }

int ToglWindow::Tcl_UpdateLinkedVar(const char* name)
{
    if (Tcl_Interp* in = widgetInterp())
        ::Tcl_UpdateLinkedVar(in, name);
    return 0;
}

int ToglWindow::Tcl_UpdateLinkedVar_Root(const char* name)
{
    if (interp)
        ::Tcl_UpdateLinkedVar(interp, name);
    return 0;
}

int ToglWindow::MoveMouse(int x, int y)
{
    if (!togl)
        return 1;
    Tcl_Interp* in = widgetInterp();
    const char* path = Tcl_GetVar2(in, "toglPath", Togl_Ident(togl), TCL_GLOBAL_ONLY);
    if (!path)
        return 1;
    std::vector<std::string> words = {"event", "generate", path, "<Motion>", "-warp", "1",
                                      "-x", std::to_string(x), "-y", std::to_string(y)};
    return evalWords(in, words) == TCL_OK ? 0 : 1;
}

ToglWindow* ToglWindow::GetToglWindow(Tcl_Interp* in, const char* ident)
{
    pointerForRetrieval = nullptr;
    if (!in || !ident)
        return nullptr;
    const char* path = Tcl_GetVar2(in, "toglPath", ident, TCL_GLOBAL_ONLY);
    if (!path)
        return nullptr;
    evalWords(in, {path, "setPointerForRetrieval"});
    Tcl_ResetResult(in);
    return pointerForRetrieval;
}

int ToglWindow::toggleMouseTracking()
{
    mouseTracking = !mouseTracking;
    return mouseTracking ? 1 : 0;
}

int ToglWindow::getMouseTracking() { return mouseTracking ? 1 : 0; }

DottedAddress* ToglWindow::interactorWindowNeighborhood()
{
    if (!InteractorWindowNeighborhood) {
        InteractorWindowNeighborhood = makeNeighborhood(InteractorWindowNeighborhoodAnchor, "Window");
        Interactor::interactorNeighborhood()->addChild(InteractorWindowNeighborhood);
    }
    return InteractorWindowNeighborhood;
}

DottedAddress* ToglWindow::windowNeighborhood()
{
    if (!WindowNeighborhood) {
        WindowNeighborhood = makeNeighborhood(WindowNeighborhoodAnchor, "Window");
        PosableStateBase::posableNeighborhood()->addChild(WindowNeighborhood);
    }
    return WindowNeighborhood;
}

// ---------------------------------------------------------------- text

bool ToglWindow::beginRaster2D(double& x, double& y, double& z) { return DeviceCoordinates::pushAtRaster(x, y, z); }

bool ToglWindow::beginRaster2D(double x, double y)
{
    DeviceCoordinates::push();
    glRasterPos3d(x, y, -1.0);
    GLboolean valid = GL_FALSE;
    glGetBooleanv(GL_CURRENT_RASTER_POSITION_VALID, &valid);
    return valid == GL_TRUE;
}

void ToglWindow::endRaster2D() { DeviceCoordinates::pop(); }

namespace {

// The width of bytes as the font draws them.
int drawnWidth(const char* bytes, void* font)
{
    int sum = 0;
    for (const char* c = bytes; c && *c; ++c)
        sum += glutBitmapWidth(font, static_cast<unsigned char>(*c));
    return sum;
}

} // namespace

int ToglWindow::printingWidth(const char* text, void* font)
{
    return TextPainter::width(text, font);
}

namespace {

void drawText(const char* text, void* font)
{
    for (const char* c = text; *c; ++c)
        glutBitmapCharacter(font, static_cast<unsigned char>(*c));
}

int fontHeight(void* font)
{
    if (font == GLUT_BITMAP_9_BY_15)
        return 19;
    if (font == GLUT_BITMAP_TIMES_ROMAN_10 || font == GLUT_BITMAP_HELVETICA_10)
        return 14;
    if (font == GLUT_BITMAP_TIMES_ROMAN_24)
        return 28;
    if (font == GLUT_BITMAP_HELVETICA_12)
        return 16;
    if (font == GLUT_BITMAP_HELVETICA_18)
        return 22;
    return 17;
}

bool rasterValid()
{
    GLboolean valid = GL_FALSE;
    glGetBooleanv(GL_CURRENT_RASTER_POSITION_VALID, &valid);
    return valid == GL_TRUE;
}

// Moves the raster position by an offset in pixels without changing it otherwise.
void nudgeRaster(double dx, double dy)
{
    glBitmap(0, 0, 0, 0, static_cast<GLfloat>(dx), static_cast<GLfloat>(dy), nullptr);
}

struct RasterPoint {
    double x, y, z;
};

RasterPoint rasterPoint()
{
    GLdouble pos[4];
    glGetDoublev(GL_CURRENT_RASTER_POSITION, pos);
    return {pos[0], pos[1], pos[2]};
}

// Places the raster position at window points, which also takes the
// current colour for the bitmaps drawn from there. A point outside the
// window is reached from the nearest point inside it, so that the raster
// position stays valid and what lies inside is still drawn. While it lives
// the projection and model-view matrices are the identity (they come back
// when it goes), so that the placements of one text share one change of
// the matrices; what is drawn meanwhile must not depend on them.
class WindowRaster {
public:
    WindowRaster()
    {
        glGetIntegerv(GL_VIEWPORT, viewport);
        if (viewport[2] <= 0 || viewport[3] <= 0)
            return;
        glGetDoublev(GL_DEPTH_RANGE, depthRange);
        glGetIntegerv(GL_MATRIX_MODE, &mode);
        DeviceCoordinates::push();
        pushed = true;
    }
    ~WindowRaster()
    {
        if (!pushed)
            return;
        DeviceCoordinates::pop();
        glMatrixMode(static_cast<GLenum>(mode));
    }
    WindowRaster(const WindowRaster&) = delete;
    WindowRaster& operator=(const WindowRaster&) = delete;

    void moveTo(RasterPoint target, double dx = 0, double dy = 0)
    {
        if (!pushed)
            return;
        // Half a pixel in, so that rounding keeps the intended pixel.
        const double x = target.x + dx + 0.5, y = target.y + dy + 0.5;
        // The point's depth is a window depth, inside the depth range: the
        // same depth there, not a nearer one, where the range is narrowed.
        const double span = depthRange[1] - depthRange[0];
        const double z = span != 0 ? 2.0 * (target.z - depthRange[0]) / span - 1.0 : -1.0;
        auto place = [&](double px, double py) {
            glRasterPos3d(2.0 * (px - viewport[0]) / viewport[2] - 1.0, 2.0 * (py - viewport[1]) / viewport[3] - 1.0, z);
        };
        place(x, y);
        if (!rasterValid()) {
            const double inX = std::min(std::max(x, viewport[0] + 0.5), viewport[0] + viewport[2] - 0.5);
            const double inY = std::min(std::max(y, viewport[1] + 0.5), viewport[1] + viewport[3] - 0.5);
            place(inX, inY);
            if (rasterValid())
                nudgeRaster(x - inX, y - inY);
        }
    }

private:
    GLint viewport[4];
    GLdouble depthRange[2] = {0, 1};
    GLint mode = GL_MODELVIEW;
    bool pushed = false;
};

unsigned char* boxBitmap()
{
    static unsigned char bits[16384];
    static bool filled = false;
    if (!filled) {
        std::memset(bits, 0xff, sizeof bits);
        filled = true;
    }
    return bits;
}

// Writes one text, in one font, at the raster positions the printing steps
// reach: from the string's bitmap, made once, or a character at a time
// where no bitmap could be made. For a text whose layers can be drawn as
// one image, the steps are first run only to note where each layer falls.
class GlyphPainter {
public:
    GlyphPainter(const char* text, void* font) : text_(text), font_(font), run_(BitmapText::find(font, text)) {}

    void text()
    {
        if (noting_)
            layers_.push_back(BitmapText::layerHere());
        else if (run_)
            BitmapText::draw(*run_);
        else
            drawText(text_, font_);
    }
    const char* string() const { return text_; }
    void* font() const { return font_; }
    /// Whether the steps only note where the layers fall, and how many are
    /// noted.
    bool noting() const { return noting_; }
    std::size_t noted() const { return layers_.size(); }
    /// Notes a layer whole pixels from one noted before: where moving the
    /// raster position there from that layer's would put it.
    void noteMoved(std::size_t from, int dx, int dy)
    {
        BitmapText::Layer moved = layers_[from];
        moved.x += static_cast<GLfloat>(dx);
        moved.y += static_cast<GLfloat>(dy);
        layers_.push_back(moved);
    }

    // Runs the steps (which place the raster position themselves), as one
    // image where that lights the same pixels, else drawing each layer.
    template <class Steps>
    void print(Steps steps, bool asOne)
    {
        if (run_ && asOne) {
            noting_ = true;
            steps();
            noting_ = false;
            if (BitmapText::drawAsOne(*run_, layers_))
                return;
        }
        steps();
    }

private:
    const char* text_;
    void* font_;
    const BitmapText::Run* run_;
    bool noting_ = false;
    std::vector<BitmapText::Layer> layers_;
};

// The box or outline behind a text at the point; the raster position is
// then at the point, or at `then` when given.
void drawBackdrop(RasterPoint point, GlyphPainter& painter, int style, int xoff, int yoff,
                  const RasterPoint* then = nullptr)
{
    GLfloat colour[4];
    glGetFloatv(GL_CURRENT_COLOR, colour);
    WindowRaster raster;
    if (style == 2) {
        int w = drawnWidth(painter.string(), painter.font()) + 1;
        int h = fontHeight(painter.font());
        // The bitmap holds 16384 bytes; keep the box inside it.
        int rowBytes = (w + 7) / 8;
        if (rowBytes * h > 16384)
            h = 16384 / rowBytes;
        glColor4f(0, 0, 0, 0.5f);
        raster.moveTo(point, xoff, yoff);
        glBitmap(w, h, 0, 0, 0, 0, boxBitmap());
    } else {
        glColor4f(0, 0, 0, colour[3]);
        // While the layers are only noted, the first corner is placed and
        // the others lie whole pixels from it: the same pixels, depth and
        // colour as placing each.
        const std::size_t first = painter.noted();
        for (int i = 0; i <= 2; i += 2)
            for (int j = 0; j <= 2; j += 2) {
                if (painter.noting() && (i != 0 || j != 0)) {
                    painter.noteMoved(first, i, j);
                    continue;
                }
                raster.moveTo(point, xoff + i, yoff + j);
                painter.text();
            }
    }
    glColor4fv(colour);
    raster.moveTo(then ? *then : point);
}

// The bytes the font draws for the text (as fontText gives them): the text
// itself where it is all ASCII, else its bytes kept in `converted`.
const char* fontBytes(const char* text, std::string& converted)
{
    for (const char* c = text; *c; ++c)
        if (static_cast<unsigned char>(*c) >= 0x80) {
            converted = fontText(text);
            return converted.c_str();
        }
    return text;
}

} // namespace

bool ToglWindow::printAt(double x, double y, double z, const char* text, int style, void* font,
                         int xoff, int yoff, bool use2D)
{
    if (!text || !*text)
        return false;
    if (use2D) {
        if (!beginRaster2D(x, y, z))
            return false;
    } else {
        glRasterPos3d(x, y, z);
        if (!rasterValid())
            return false;
    }
    // beginRaster2D has turned the point into the one it placed.
    std::string converted;
    GlyphPainter painter(fontBytes(text, converted), font);
    const bool depth = glIsEnabled(GL_DEPTH_TEST) == GL_TRUE;
    bool first = true;
    painter.print(
        [&] {
            if (!first)
                glRasterPos3d(x, y, z);
            first = false;
            RasterPoint point = rasterPoint();
            if (style != 0)
                nudgeRaster(xoff + 1, yoff + 1);
            else if (xoff != 0 || yoff != 0)
                nudgeRaster(xoff, yoff);
            RasterPoint textStart = rasterPoint();
            if (depth)
                painter.text();
            if (style != 0) {
                drawBackdrop(point, painter, style, xoff, yoff, &textStart);
            }
            if (!depth)
                painter.text();
        },
        style != 2);
    if (use2D)
        endRaster2D();
    return true;
}

bool ToglWindow::printAt(double x, double y, const char* text, int style, void* font)
{
    if (!text || !*text)
        return false;
    if (!beginRaster2D(x, y)) {
        endRaster2D();
        return false;
    }
    std::string converted;
    GlyphPainter painter(fontBytes(text, converted), font);
    bool first = true;
    painter.print(
        [&] {
            if (!first)
                glRasterPos3d(x, y, -1.0);
            first = false;
            RasterPoint point = rasterPoint();
            if (style != 0)
                nudgeRaster(1, 1);
            painter.text();
            if (style != 0)
                drawBackdrop(point, painter, style, 0, 0);
        },
        style != 2);
    endRaster2D();
    return true;
}

bool ToglWindow::printOver(double x, double y, double z, const char* text, int style, void* font,
                           int xoff, int yoff)
{
    return printAt(x, y, z, text, style, font, xoff, yoff, true);
}

void ToglWindow::printFtvrAt(double x, double y, double z, const char* text, int, double angle)
{
    if (!text)
        return;
    glPushMatrix();
    glScaled(0.15, 0.15, -0.15);
    glDisable(GL_LINE_SMOOTH);
    glLineWidth(1.0f);
    glTranslated(x / 0.15, y / 0.15, z / 0.15);
    glRotated(-angle, 1.0, 0.0, 0.0);
    for (const char* c = text; *c; ++c)
        glutStrokeCharacter(GLUT_STROKE_ROMAN, static_cast<unsigned char>(*c));
    glPopMatrix();
}
