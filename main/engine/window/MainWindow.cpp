/*
 * Sets up the program around its one main window and answers for it when the texture and scene
 * layers ask. The constructor puts the event handlers on the global input mediator; Init picks a
 * start-up script from the command line and, once the main view exists, adds the colour-table
 * windows, commands and object menus. Files named on the command line wait in filesToLoad until an
 * idle event reaches HandleInput. The two adapter objects are installed during static
 * initialisation and look up the main window or scene at each call, so neither need exist yet.
 */
#include "engine/window/MainWindow.h"
#include "engine/event/IdleDemand.h"

#include "engine/event/InputInfo.h"
#include "engine/event/InputMediator.h"
#include "engine/model/Object.h"
#include "engine/model/ObjectCollection.h"
#include "engine/model/ObjectRegistrationEntry.h"
#include "engine/pose/PosableStateBase.h"
#include "engine/scene/Scene3D.h"
#include "engine/scene/SceneTextures.h"
#include "engine/scene/SceneWindows.h"
#include "engine/texture/Clut.h"
#include "engine/texture/TextureScene.h"
#include "engine/window/ClutEditor.h"
#include "engine/window/SubWindow.h"
#include "engine/window/TimeControl.h"
#include "engine/window/ViewManager.h"
#include "engine/window/WindowNotes.h"
#include "engine/window/WindowCursor.h"
#include "engine/window/WindowInput.h"
#include "engine/window/WindowWidgets.h"
#include "utilities/DottedAddress.h"
#include "utilities/EngineContext.h"
#include "utilities/InterfaceInterp.h"
#include "utilities/Report.h"

#include <GL/gl.h>
#include <tcl.h>
#include <togl.h>

#include <boost/filesystem/path.hpp>
#include <cstring>

const char* KyronaVersion = "4.0.2862";

// An alias, not a copy: what parseCommandLine assigns here lands in engineContext.interfaceType,
// so both names read the same value.
int& MainWindow::interfaceType = engineContext.interfaceType;

namespace {

// Tcl replaces a linked string it is allowed to write, so the version lives
// in Tcl-owned storage.
char* versionText = nullptr;

// A local static is made on the first call, so a tools layer may install itself during static
// initialisation, whatever order the source files are initialised in. Its three pointers stay null
// until installTools.
MainWindow::Tools& installedTools()
{
    static MainWindow::Tools tools;
    return tools;
}

// Sends an event that carries no input details. Without a global mediator the event is dropped, so
// callers need no check of their own.
void triggerGlobal(unsigned code)
{
    if (globalInputMediator)
        globalInputMediator->Trigger(code, nullptr, nullptr);
}

// What the textures ask of the main scene and the main window.
struct SceneOfTextures : TextureScene {
    Cache* imageCache() override { return Scene3D::imageCache; }
    void sceneChanged() override { triggerGlobal(Scene3D::sceneChangedEvent()); }
    void objectChanged() override { triggerGlobal(Scene3D::objectChangedEvent()); }
    // Passes both ends of the interval to the root collection, one after the other. Without a main
    // scene or a root collection the times are dropped.
    void takeInTimes(double first, double last) override
    {
        if (Scene3D::mainScene)
            if (Object* root = Scene3D::mainScene->getRootCollection()) {
                root->expandBBoxTime(first);
                root->expandBBoxTime(last);
            }
    }
    // The hb interface leaves them out.
    bool informational() override { return MainWindow::getInterfaceType() != 2; }
    // Answers false without a main window, so a texture must take false as "no context to work in"
    // and hold back its OpenGL calls.
    bool mainWindowContext() override { return mainWindow && mainWindow->establishValidContext(); }
};

// The comma expression calls install for its effect and yields true merely to initialise the
// constant, which makes the call run during static initialisation. The adapter is not deleted
// here, since it has to serve for as long as textures may ask.
const bool texturesInstalled = (TextureScene::install(new SceneOfTextures), true);

// Casts the present main window afresh for each request instead of keeping a pointer. The result
// can be null, which every caller below tests before using it.
Window3D* mainWindow3D()
{
    return Window3D::cast(mainWindow);
}

// What the scene asks of the main window and the other windows.
struct WindowsOfScene : SceneWindows {
    PosableStateBase* mainView() override
    {
        Window3D* main = mainWindow3D();
        return main ? main->getPoseInfo() : nullptr;
    }
    double mainViewExaggeration() override
    {
        Window3D* main = mainWindow3D();
        // Without a main window or its view information the answer is 1, the factor that leaves
        // heights as they are, so callers can multiply by it unchecked.
        return main && main->getViewInfo() ? main->getViewInfo()->getHeightExaggeration() : 1;
    }
    void setMainViewExaggeration(float exaggeration) override
    {
        Window3D* main = mainWindow3D();
        if (main && main->getViewInfo())
            main->getViewInfo()->setHeightExaggeration(exaggeration);
    }
    void unlockMainView() override
    {
        Window3D* main = mainWindow3D();
        if (main && main->getViewInfo())
            main->getViewInfo()->unlockFromObject();
    }
    void setMainBackground(double r, double g, double b) override
    {
        if (mainWindow)
            mainWindow->BackgroundColor(r, g, b);
    }
    // The return value says only whether there was a notes object to load into. How the loading
    // itself went is in problem, which stays untouched when the answer is false; a caller has to
    // look at both.
    bool loadNotes(const std::string& path, std::string& problem) override
    {
        Window3D* main = mainWindow3D();
        WindowNotes* notes = main ? main->GetNotes() : nullptr;
        if (notes)
            problem = notes->Load(path);
        return notes != nullptr;
    }
    // Opens a subwindow of the given window, which must not be null, and answers its pose. Null
    // means that the subwindow could not be created, with the reason in problem.
    PosableStateBase* openSubwindow(Window3D* window, std::string& problem) override
    {
        SubWindow* sub = new SubWindow(window, false, "");
        if (!sub->isCreated()) {
            // The reason is copied out before the delete, because it is asked of the object that
            // is about to go.
            problem = sub->getProblem();
            delete sub;
            return nullptr;
        }
        // Only a subwindow that was really created is handed to the parent window; a failed one
        // has been deleted above and must not reach its list.
        window->AddSubwindow(sub);
        return sub->getPoseInfo();
    }
    bool mainWindowRecording() override
    {
        Window3D* window = mainWindow3D();
        return window && window->isRecording();
    }
    Scene3D* mainWindowScene() override
    {
        Window3D* window = mainWindow3D();
        return window ? window->getScene3D() : nullptr;
    }
    void finishDrawing() override
    {
        // glFinish blocks until the OpenGL commands issued so far are complete. It acts on the
        // current context, so it is skipped while there is no main window.
        if (mainWindow)
            glFinish();
    }
    void linkVariable(const char* name, void* address, int type) override
    {
        ToglWindow::Tcl_LinkVar_Root(name, address, type);
    }
    void unlinkVariable(const char* name) override { ToglWindow::Tcl_UnlinkVar_Root(name); }
    Network network() override
    {
        Network settings;
        settings.masterPort = ToglWindow::getMasterPort();
        const char* host = ToglWindow::getMasterAddress();
        // The host may be null, and a std::string must not be built from a null pointer, so null
        // becomes an empty address.
        settings.masterAddress = host ? host : "";
        settings.slavePort = ToglWindow::getSlavePort();
        settings.masterSource = ToglWindow::getMasterSource();
        settings.ioPort = ToglWindow::getIOPort();
        settings.ioBindAddress = ToglWindow::getIOBindAddress();
        return settings;
    }
    TimeControl* makeTimeControl() override { return new TimeControl; }
    // The conversion to the base class needs the full TimeControl type, which is included here;
    // the scene can then work with the clock alone.
    SceneClock* clockOf(TimeControl* control) override { return control; }
    void showTimeControl(TimeControl* control) override
    {
        if (!control)
            return;
        control->RegisterWithTcl();
        control->openStrip();
    }
};

const bool sceneWindowsInstalled = (SceneWindows::install(new WindowsOfScene), true);

} // namespace

// The program's own file, through any symbolic links to it (normalising a
// name below it resolves the link that the name itself is).
#define KY_PROGRAM_FILE "[file dirname [file normalize [file join [info nameofexecutable] _]]]"

// What every start-up script does after its own settings: source the
// configuration files from $KYRONAX, ~/.KyronaX/ and the working directory,
// in that order, then derive the remaining settings. A failing file is
// reported on the error stream and the start-up goes on without the rest of
// it, so that the interface still comes up; its message and line are kept
// in kyConfigurationErrors for the interface to show. The variables the
// files made are kept in kyConfigured, so that a setting the program links
// only later takes the files' value (ToglWindow::Tcl_LinkVar). An empty appdir (the
// -nav script's) takes the interface from the working folder when there is
// one there, else the program's own; an interface that cannot be found is
// reported.
#define KY_CONFIGURATION_STEPS                                                                \
    "proc kySourceConfiguration {file} {\n"                                                   \
    "  if {[catch {uplevel #0 [list source $file]} message]} {\n"                             \
    "    ::ky::report error \"Error in $file: $::errorInfo\"\n"                               \
    "    set where {}\n"                                                                      \
    "    set lines [regexp -all -inline {\\(file \"[^\"]*\" line ([0-9]+)\\)} $::errorInfo]\n" \
    "    if {[llength $lines]} { set where \", line [lindex $lines end]\" }\n"                \
    "    lappend ::kyConfigurationErrors \\\n"                                                \
    "      \"Error in $file$where: $message (the rest of that file was not read)\"\n"         \
    "  }\n"                                                                                   \
    "}\n"                                                                                     \
    "set cfpath {}\n"                                                                         \
    "set kyGlobalsBefore [info globals]\n"                                                    \
    "if {[info exists env(KYRONAX)]} {\n"                                                     \
    "  set configfilepath $env(KYRONAX)\n"                                                    \
    "  if {[file exists [file join $configfilepath $configfilename]]} {\n"                    \
    "    kySourceConfiguration [file join $configfilepath $configfilename]\n"                 \
    "    ::ky::report notice \"$configfilename found in $configfilepath \"\n"                 \
    "    set cfpath $configfilepath\n"                                                        \
    "  }\n"                                                                                   \
    "}\n"                                                                                     \
    "set configfilepath ~/.KyronaX/\n"                                                        \
    "if {[file exists [file join $configfilepath $configfilename]]} {\n"                      \
    "  kySourceConfiguration [file join $configfilepath $configfilename]\n"                   \
    "  ::ky::report notice \"$configfilename found in $configfilepath \"\n"                   \
    "  set cfpath $configfilepath\n"                                                          \
    "}\n"                                                                                     \
    "set configfilepath {}\n"                                                                 \
    "if {[file exists $configfilename]} {\n"                                                  \
    "  kySourceConfiguration $configfilename\n"                                               \
    "  ::ky::report notice \"$configfilename found in working directory $configfilepath\"\n"  \
    "  set cfpath [pwd]\n"                                                                    \
    "}\n"                                                                                     \
    "foreach kyName [info globals] {\n"                                                      \
    "  if {$kyName ni $kyGlobalsBefore && [info exists ::$kyName] && ![array exists ::$kyName]} {\n" \
    "    set ::kyConfigured($kyName) [set ::$kyName]\n"                                        \
    "  }\n"                                                                                   \
    "}\n"                                                                                     \
    "unset -nocomplain kyGlobalsBefore kyName kyConfigured(kyGlobalsBefore) kyConfigured(kyName)\n" \
    "set configfilepath $cfpath\n"                                                            \
    "set appdir [file nativename $appdir]\n"                                                  \
    "set bindir [file dirname " KY_PROGRAM_FILE "]\n"                                      \
    "set mainRight [expr {$mainScreen eq {right} ? 1 : 0}]\n"                                 \
    "set tcl_rcFileName [file join $appdir ./visualizer.tcl]\n"                               \
    "if {$appdir eq {} && ![file exists $tcl_rcFileName]} {\n"                                \
    "  set tcl_rcFileName [file join " KY_PROGRAM_APPDIR " visualizer.tcl]\n"                 \
    "}\n"                                                                                     \
    "if {![file exists $tcl_rcFileName]} {\n"                                                 \
    "  ::ky::report error \"The interface script [file normalize $tcl_rcFileName] was not found\"\n" \
    "}\n"

// The interface scripts installed beside the program.
#define KY_PROGRAM_APPDIR "[file normalize [file join [file dirname " KY_PROGRAM_FILE "] ../lib/KyronaX]]"

// The path is a Tcl command that is evaluated when the script runs, not a fixed string: a program
// at /opt/k/bin/x gives /opt/k/lib/KyronaX. KY_CONFIGURATION_STEPS may name KY_PROGRAM_APPDIR
// ahead of its definition because macros are expanded only where they are used, as in the scripts
// below.
#define KY_DEFAULT_APPDIR "set appdir " KY_PROGRAM_APPDIR "\n"

// The settings stand before the common steps for two reasons: the steps read appdir, mainScreen
// and configfilename, so each script must set these three, and the configuration files sourced by
// the steps can then overrule the defaults. A variable set here exists before the files are read,
// so kyConfigured does not list it even when a file changes it.
const char* const MainWindow::KyronaScript =
    "set useStereo false\n" KY_DEFAULT_APPDIR
    "set datadir {}\n"
    "set masterAddress 255.255.255.255\n"
    "set mainScreen {}\n"
    "set configfilename KyronaX.conf\n"
    "set guiMode rona\n" KY_CONFIGURATION_STEPS;

// Goes with -nav and interfaceType 1. As appdir is empty unless a configuration file sets it, the
// steps first look for visualizer.tcl in the working folder and fall back on the installed one.
const char* const MainWindow::SornetScript =
    "set useStereo true\n"
    "set appdir {}\n"
    "set datadir {}\n"
    "set iorFilename {}\n"
    "set mainScreen {}\n"
    "set configfilename KyronaX.conf\n"
    "set guiMode nav\n" KY_CONFIGURATION_STEPS;

// Goes with -wall, which changes the script but not interfaceType: the interface sees guiMode
// wall, while C++ code that tests the interface type sees no difference from the default.
const char* const MainWindow::BrevanScript =
    "set useStereo true\n" KY_DEFAULT_APPDIR
    "set datadir {}\n"
    "set mainScreen {}\n"
    "set configfilename KyronaX.conf\n"
    "set guiMode wall\n" KY_CONFIGURATION_STEPS;

// Goes with -hb and interfaceType 2, for which the textures' informational() answers false. It
// sets ioPort to 0 ahead of the configuration files, so one of them can still choose another port.
const char* const MainWindow::QuilmarScript =
    "set useStereo true\n" KY_DEFAULT_APPDIR
    "set datadir {}\n"
    "set mainScreen {}\n"
    "set configfilename KyronaX.conf\n"
    "set ioPort 0\n"
    "set guiMode hb\n" KY_CONFIGURATION_STEPS;

// Handlers are pushed in the reverse of the order in which they see events: windows, then palette,
// then picker, so that the picker comes first and the windows last. Each is pushed only if the
// mediator does not hold it yet, and a flag records the push so that the destructor takes out just
// what this window put in.
MainWindow::MainWindow() : Window3D("main", nullptr), clutEditor(nullptr), colorKey(nullptr)
{
    InputMediator* windows = WindowInput::windowMediator();
    if (globalInputMediator && windows && !globalInputMediator->findInteractor(windows, -1)) {
        globalInputMediator->PushInteractor(windows, -1);
        pushedWindows = true;
    }
    // The tool palette sees the keys after the picks and before the windows.
    if (globalInputMediator && installedTools().palette) {
        // This call makes the palette if there is none yet, so it is reached only when a tools
        // layer has been installed and there is a mediator to put the palette on.
        Interactor* palette = installedTools().palette();
        if (!globalInputMediator->findInteractor(palette, -1)) {
            globalInputMediator->PushInteractor(palette, -1);
            pushedPalette = true;
        }
    }
    // Picks come before the windows; the click detector sees every event first.
    Interactor* picker = WindowInput::picker();
    if (globalInputMediator && picker && !globalInputMediator->findInteractor(picker, -1)) {
        globalInputMediator->PushInteractor(picker, -1);
        pushedPicker = true;
    }
    // The answer is kept because the destructor ends the detector only when it was true here.
    madeDetector = WindowInput::startClickDetector();
    // The cursor is a static of ToglWindow, so it is made once and the destructor leaves it alone.
    // It receives the address of the stereo flag rather than its value and can therefore follow
    // later changes.
    if (!ToglWindow::qpncursor)
        ToglWindow::qpncursor = WindowInput::makeCursor(&ToglWindow::stereo_flag);

    // The main view is the posable Window.main, and where it starts is home.
    if (viewPose) {
        // HandleInput passes the same two masks the other way round on a scene reset. The two
        // calls must stay mirror images, or a reset would no longer return to the pose stored
        // here.
        viewPose->setPoseInfoFromTo(0xBF3F3F, 0x7F3F3F);
        viewPose->publishName("main");
        // The address is asked for after the name has been published, and may be null; the pose
        // then simply stays outside the windows' neighbourhood.
        if (viewPose->getAddress())
            viewPose->getAddress()->reparent(ToglWindow::windowNeighborhood());
    }
}

// Takes the scene and the handlers pushed by the constructor off the mediator, which would
// otherwise go on sending them events after the window is gone. The base class still holds scene
// at this point, because its own destructor runs after this body.
MainWindow::~MainWindow()
{
    if (scene && globalInputMediator)
        globalInputMediator->RemoveInteractor(scene, -1);
    if (globalInputMediator) {
        if (pushedPicker)
            globalInputMediator->RemoveInteractor(WindowInput::picker(), -1);
        // Asks existing() rather than palette(), since palette() would make a new palette just to
        // have it removed. Null means it has already gone and nothing is left to take out.
        if (Interactor* palette = pushedPalette && installedTools().existing ? installedTools().existing() : nullptr)
            globalInputMediator->RemoveInteractor(palette, -1);
        if (pushedWindows)
            globalInputMediator->RemoveInteractor(WindowInput::windowMediator(), -1);
    }
    if (madeDetector)
        WindowInput::endClickDetector();
}

// With the arguments "-nav a.dat" this selects SornetScript, sets interfaceType to 1 and queues
// a.dat. When several switches are given, the last one decides the script. Files are appended to
// the queue, and a call with argc 0 or a null argv leaves both the queue and interfaceType as they
// were.
void MainWindow::parseCommandLine(int argc, char** argv)
{
    for (int i = 1; i < argc && argv; ++i) {
        const char* arg = argv[i];
        if (!arg)
            continue;
        if (std::strcmp(arg, "-nav") == 0) {
            setupScript = SornetScript;
            interfaceType = 1;
        } else if (std::strcmp(arg, "-hb") == 0) {
            setupScript = QuilmarScript;
            interfaceType = 2;
        } else if (std::strcmp(arg, "-wall") == 0) {
            setupScript = BrevanScript;
        } else {
            // Any other word counts as a file, even one that begins with a dash; such words are
            // sorted out beforehand by commandLineRefusal.
            filesToLoad.push_back(arg);
        }
    }
    // Derived after the loop, and also when there were no arguments, so that the flag agrees with
    // interfaceType whoever set it.
    hbInterface = interfaceType == 2;
}

// Walks the arguments in order and answers for the first one it cannot accept: "-x" given to
// kyronax yields "kyronax: unknown option -x; " and then the usage line. A lone "-" is refused as
// well. The switches accepted here must match those of parseCommandLine, so a new one has to be
// added in both places and in the usage text.
std::string MainWindow::commandLineRefusal(int argc, char** argv)
{
    // Only the last part of the path is shown, so a program started as /opt/k/bin/kyronax calls
    // itself kyronax. The fixed name steps in when argv gives none.
    std::string program = argc > 0 && argv && argv[0] ? boost::filesystem::path(argv[0]).filename().string() : "";
    if (program.empty())
        program = "kyronax";
    const std::string usage = "usage: " + program + " [-nav | -hb | -wall] [file ...]";
    for (int i = 1; i < argc && argv; ++i) {
        const char* arg = argv[i];
        if (!arg || arg[0] != '-' || std::strcmp(arg, "-nav") == 0 || std::strcmp(arg, "-hb") == 0 ||
            std::strcmp(arg, "-wall") == 0)
            continue;
        if (std::strcmp(arg, "-h") == 0 || std::strcmp(arg, "--help") == 0)
            return usage;
        return program + ": unknown option " + arg + "; " + usage;
    }
    return std::string();
}

int MainWindow::Init(int argc, char** argv)
{
    // The default is set first because parseCommandLine assigns a script only when it meets a
    // switch.
    setupScript = KyronaScript;
    parseCommandLine(argc, argv);
    Window3D::Init(argc, argv);

    // The second pass: the interface has created the main view.
    if (!versionText) {
        // One byte more than strlen for the closing zero: "4.0.2862" has 8 characters and takes 9
        // bytes. The null test above keeps a repeated Init from allocating again.
        versionText = Tcl_Alloc(std::strlen(KyronaVersion) + 1);
        std::strcpy(versionText, KyronaVersion);
    }
    Tcl_LinkVar(
        "KyronaVersion", &versionText, TCL_LINK_STRING | TCL_LINK_READ_ONLY, true);
    // The scene's textures with the default colour table; the colour
    // tables' windows work on the scene's first texture when it is one.
    boost::shared_ptr<Clut> table;
    if (scene) {
        scene->InitTexture(interp);
        // InitTexture has to run first, as it sets up the texture that is fetched here. The cast
        // yields an empty pointer when that texture is not a colour table, and table also stays
        // empty without a scene; both editors below are then built with an empty table.
        table = boost::dynamic_pointer_cast<Clut>(SceneTextures::main().GetTexturePtr(0));
    }
    clutEditor = new ClutEditor("ClutEditor", interp, table, false);
    clutEditor->setScene3D(scene);
    clutEditor->SetTargetToglPtr(togl);
    if (installedCommands().registerWithTcl)
        installedCommands().registerWithTcl(this);
    if (scene) {
        scene->InitSockets();
        scene->RegisterWithTcl(this);
    }
    WindowWidgets::registerWithTcl(this);
    if (installedTools().announce)
        installedTools().announce(this);
    // Shares its table with the editor above, so both windows show the same colours; the name and
    // the last argument set the two apart.
    colorKey = new ClutEditor("ColorKey", interp, table, true);
    colorKey->setScene3D(scene);
    colorKey->SetTargetToglPtr(togl);
    createObjectMenus();
    return 0;
}

// Copies the three pointers, so the caller's struct may go away afterwards. The palette gets its
// place on the mediator in the constructor, so the tools must be installed before the main window
// is made; Init alone would announce them without that place.
void MainWindow::installTools(const Tools& tools)
{
    installedTools() = tools;
}

bool MainWindow::toolsInstalled()
{
    return installedTools().palette != nullptr;
}

// Puts the shared cursor on both mediators. The findInteractor test makes a repeated call harmless
// and also covers the case that both pointers name the same mediator. Having no cursor is not an
// error.
int MainWindow::initTkCallBack(Tcl_Interp*)
{
    if (WindowCursor* cursor = ToglWindow::qpncursor) {
        for (InputMediator* mediator : {globalInputMediator, highLevelEventMediator})
            if (mediator && !mediator->findInteractor(cursor, -1))
                mediator->PushInteractor(cursor, -1);
        // Passing the address lets the cursor see every later change of the flag without being
        // told.
        cursor->SetOneEyedFlagPtr(&ToglWindow::oneEyedFlag);
    }
    return TCL_OK;
}

// The old scene must leave the mediator before the base class overwrites scene, because afterwards
// its pointer is no longer at hand. Null is accepted: the old scene is taken out and nothing is
// pushed.
void MainWindow::setScene3D(Scene3D* newScene)
{
    if (scene && globalInputMediator)
        globalInputMediator->RemoveInteractor(scene, -1);
    Window3D::setScene3D(newScene);
    if (scene && globalInputMediator)
        globalInputMediator->PushInteractor(scene, -1);
    if (clutEditor)
        clutEditor->setScene3D(scene);
}

// Clears the pointer but deletes nothing, as the editor is already on its way out. Without this,
// setScene3D would later call into a destroyed editor.
void MainWindow::forgetEditor(ClutEditor* editor)
{
    if (clutEditor == editor)
        clutEditor = nullptr;
    if (colorKey == editor)
        colorKey = nullptr;
}

// The previous editor is neither deleted nor told, so it remains the business of its owner. Null
// leaves the window without an editor.
void MainWindow::setClutEditor(ClutEditor* editor)
{
    clutEditor = editor;
    if (clutEditor)
        clutEditor->setScene3D(scene);
}

// Calls the interface's Tcl procedure createObjectMenu once for each registered type, so the
// interface has to be loaded first. Entries with an alias target are skipped, as they are just
// further names for another type.
void MainWindow::createObjectMenus()
{
    ObjectRegistrationEntry** registry = Object::getObjectRegistry();
    const int count = Object::getObjectRegistrySize();
    for (int i = 0; i < count && registry; ++i) {
        const ObjectRegistrationEntry* entry = registry[i];
        if (!entry || !entry->aliasTarget.empty())
            continue;
        // The class name is one word; the description is a Tcl list in
        // braces and reaches the procedure as its own argument.
        const char* words[2] = {"createObjectMenu", entry->className.c_str()};
        // Tcl_Merge quotes the name where needed, so that "Poly Line" would become
        // createObjectMenu {Poly Line} and still be one argument. Its result belongs to the caller
        // and has to go back through Tcl_Free.
        char* head = Tcl_Merge(2, words);
        std::string script = std::string(head) + " " + entry->contextMenu;
        Tcl_Free(head);
        // The result is not examined, so one type whose menu fails does not keep the others from
        // getting theirs.
        Tcl_Eval(script.c_str());
    }
}

void MainWindow::loadCommandLineFiles()
{
    std::vector<std::string> files;
    // The queue is emptied before the first file is loaded: should loading let another idle event
    // through, HandleInput finds nothing there and no file is loaded twice.
    files.swap(filesToLoad);
    for (const std::string& file : files) {
        if (!scene) {
            reportError(file + ": no scene to load into");
            continue;
        }
        // A file that yields no object is reported by the loader; the
        // scene ignores the missing object and the next file follows. Its
        // reason is shown in the interface's error window as well, since a
        // program started from a desktop has no error stream to read.
        Object* object = scene->LoadObject(file, interp, nullptr, true, nullptr);
        if (!object && !scene->lastLoadProblem().empty())
            InterfaceInterp::showInErrorWindow(scene->lastLoadProblem());
        scene->AddObject(object, interp);
    }
}


// Adds its own reactions and then passes every event on to Window3D, so nothing is swallowed here.
// The queue is empty after the first loading, which makes that branch run once per batch of files.
int MainWindow::HandleInput(unsigned code, InputInfo* info)
{
    if (code == EventCode::Idle && !filesToLoad.empty()) {
        loadCommandLineFiles();
        // Asks for another cycle at once; the idle loop could otherwise rest for up to
        // IdleRest::restLimit, 0.1 seconds, before it goes on with the new objects.
        IdleDemand::more();
    }
    // A reset scene takes the view back to its home pose.
    if ((code & EventCode::Custom) && code == Scene3D::sceneResetEvent() && viewPose)
        viewPose->setPoseInfoFromTo(0x7F3F3F, 0xBF3F3F);
    return Window3D::HandleInput(code, info);
}
