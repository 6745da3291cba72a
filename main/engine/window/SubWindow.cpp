/*
 * Runs a window attached to a parent: construct names it, has the interface's subtogl command make
 * the widget, and couples its view to the parent's. Making the widget calls Init from inside
 * construct, so name and scene are set before that call and the view coupling after it; Init
 * couples the lights. Later, script words reach SubCommand, which tries this class's table before
 * Window3D. View changes, reshaping, moves and continuous motion are passed on to the parent,
 * which draws this window's anchor. The lock flags, visible and proxyShown record the last state
 * requested, so they must change together with the view manager.
 */
#include "engine/window/SubWindow.h"

#include "engine/event/InputInfo.h"
#include "engine/pose/PosableStateBase.h"
#include "engine/pose/PosableStateInfo.h"
#include "engine/pose/PosableStateLock.h"
#include "engine/window/QPN_Light.h"
#include "engine/window/ViewManager.h"
#include "utilities/CLocale.h"
#include "utilities/CommandTable.h"
#include "utilities/CommandWords.h"
#include "utilities/DottedAddress.h"
#include "utilities/EngineContext.h"

#include <tcl.h>

#include <cstring>
#include <utility>

// References into the engine context, so the Tcl links that Init makes on their addresses let
// scripts write the context's own fields.
int& SubWindow::totalSubwindowCount = engineContext.subwindowCount;
int& SubWindow::subwindowsBehavior = engineContext.subwindowsBehavior;
int& SubWindow::subwindowToglInitialized = engineContext.lasting.subwindowToglInitialized;

namespace {

// The lights of a sub-window and its parent move together in x, y and z.
const long lightBits = 0x1500;

} // namespace

SubWindow::SubWindow(Window3D* parentWindow, bool isOverview, const std::string& requested)
    : Window3D("", parentWindow),
      visible(true),
      overview(isOverview),
      proxyShown(!isOverview),
      viewSetLock(false),
      rotateXLock(false),
      rotateYLock(false),
      scaleLock(false),
      positionLock(isOverview),
      x(0),
      y(0),
      outerWidth(0),
      outerHeight(0),
      lightLock(nullptr),
      created(false)
{
    construct(requested);
}

// The NUL byte put before the name makes the delegated constructor's construct return at once, and
// the second call below does the work. The parent's view is copied between the two, so Init, which
// the widget's creation runs, already finds that view in place.
SubWindow::SubWindow(Window3D* parentWindow, const kyrx::Point<double>& centre, double scale,
                     const std::string& requested)
    : SubWindow(parentWindow, false, std::string(1, '\0') + requested)
{
    // The delegated constructor left the widget to be made (the marker
    // byte): the view starts as the parent's first.
    if (parentWindow && parentWindow->getViewInfo())
        *viewManager = *parentWindow->getViewInfo();
    construct(requested);
    // An invalid centre, or a scale of 0 below, leaves what the view already has.
    if (centre.IsValid())
        viewPose->setPosition(centre, PoseMask::CurrentPosition);
    if (scale != 0)
        viewPose->setScale(scale, PoseMask::CurrentScale);
    // Home is taken last so that it includes the centre and scale just set; taken earlier, going
    // home would lose them.
    viewPose->setPoseInfoFromTo(PoseMask::AllCurrent, PoseMask::AllHome);
}

SubWindow::~SubWindow()
{
    // The coupling goes before the lights it holds.
    delete lightLock;
    lightLock = nullptr;
    if (!parent)
        return;
    // One that never joined the list (its widget could not be made) counts nowhere.
    bool listed = false;
    for (SubWindow* sub : parent->getSubwindows())
        listed = listed || sub == this;
    if (listed) {
        // A minimised sub-window was already reported hidden by SetVisible, so reporting it here
        // again would take it off twice.
        if (visible)
            parent->registerSubWindowVisibility(false);
        parent->RemoveSubwindow(this);
    }
    parent->triggerWindowChanged();
}

// Returns the reason for refusing the name, or an empty string when it will do. "inset.1" is
// refused for its dot; a name already held by another sub-window passes.
std::string SubWindow::nameRefusal(const std::string& wanted) const
{
    if (wanted.find('.') != std::string::npos)
        return "A sub-window's name cannot hold a dot: " + wanted;
    if (DottedAddress* windows = interactorWindowNeighborhood())
        for (int i = 0; i < windows->getNumChildren(); ++i) {
            DottedAddress* child = windows->getChild(i);
            Addressable* item = child->getItem();
            // The cast gives null for an entry that holds no item as well as for one holding
            // another kind of view, so both block the name. This window's own entry does not.
            if (child->getName() == wanted && item != this && !dynamic_cast<SubWindow*>(item))
                return wanted + " is the name of a view that is not a sub-window";
        }
    return std::string();
}

// Runs the whole set-up in a fixed order: name, addresses, widget, view coupling, then the
// overview's own view. A refused name stops it before anything is published, leaving created false
// and the reason in problem; a widget that fails leaves its reason there too, but the steps after
// it still run.
void SubWindow::construct(const std::string& requested)
{
    // Called with a leading NUL by the centred constructor, which sets the
    // view up before the widget exists.
    if (!requested.empty() && requested[0] == '\0')
        return;
    visible = true;
    proxyShown = !overview;
    if (parent)
        setScene3D(parent->getScene3D());

    // With a count of 3 an empty name gives "sub3", for an overview too; "map" gives "mapOverview"
    // for an overview and stays "map" otherwise.
    if (requested.empty())
        name = "sub" + std::to_string(totalSubwindowCount);
    else
        name = requested + (overview ? "Overview" : "");
    // The name is the window's address, its widget's path and the
    // interface's name for the view: a dot would file it elsewhere and the
    // interface would take its last part for the view's name, and the name
    // of a view that is no sub-window would take that view's place.
    problem = nameRefusal(name);
    if (!problem.empty()) {
        // The next widget made binds to the pending window, so a refused one must not stay
        // pending.
        if (creatingWindow == this)
            creatingWindow = nullptr;
        return;
    }

    publishName(name);
    if (getAddress())
        getAddress()->reparent(interactorWindowNeighborhood());
    // The view's pose carries the same name as the window but is filed under a different
    // neighbourhood, so the two addresses do not clash.
    if (viewPose) {
        viewPose->publishName(name);
        if (viewPose->getAddress())
            viewPose->getAddress()->reparent(windowNeighborhood());
    }

    // The widget's creation binds it to this window (the pending one) and
    // runs Init inside the call, so everything Init reads is set by now.
    const std::string ident = parent ? parent->toglIdent() : std::string("main");
    std::vector<std::string> words;
    // With behaviour 3 the widget is nested in the parent's: if toglPath(main) holds ".f.view",
    // the sub-window "sub1" becomes ".f.view.sub1". A missing entry leaves the parent path empty
    // and gives ".sub1".
    if (subwindowsBehavior == 3) {
        std::string parentPath;
        if (interp)
            if (const char* p = Tcl_GetVar2(interp, "toglPath", ident.c_str(), TCL_GLOBAL_ONLY))
                parentPath = p;
        words = {"subtogl", parentPath + "." + name};
        if (overview)
            words.insert(words.end(), {"-overview", "1"});
        words.insert(words.end(), {"-parent", ident, "-double", "true", "-depth", "true"});
    } else {
        // Otherwise the widget sits directly under the root, as ".sub1", and needs a starting size
        // of its own.
        words = {"subtogl", "." + name};
        if (overview)
            words.insert(words.end(), {"-overview", "1"});
        words.insert(words.end(), {"-parent", ident, "-width", "380", "-height", "285", "-double", "true", "-depth", "true"});
    }
    created = evalList(words) == TCL_OK;
    // The reason is the interpreter's result, which the next command would replace, so it is
    // copied now.
    if (!created)
        problem = interp ? Tcl_GetStringResult(interp) : "";
    // Still pending here means that no widget took this window; clearing it keeps a later widget
    // from binding to it.
    if (creatingWindow == this)
        creatingWindow = nullptr;

    // The flags restart with the coupling made below, whatever the constructor set; the overview
    // turns its position flag on again once it has locked its position.
    viewSetLock = rotateXLock = rotateYLock = scaleLock = positionLock = false;
    if (parent && parent->getViewInfo())
        viewManager->lockTo(parent->getViewInfo());
    // Acts for the overview, whose anchor starts hidden in the parent.
    if (!proxyShown)
        viewManager->setVisible(false);
    if (overview && parent && parent->getPoseInfo()) {
        // The overview follows its parent's position while keeping its own direction and scale: it
        // looks straight down at a fifth of the parent's scale, so a parent at 0.5 gives 0.1. The
        // result is then stored as home.
        viewManager->lock(PoseMask::Position & 0x1500);
        positionLock = true;
        viewPose->setOrientation(90, 0, PoseMask::CurrentOrientation);
        viewPose->setScale(0.2 * parent->getPoseInfo()->getScale(PoseMask::CurrentScale), PoseMask::CurrentScale);
        viewPose->setPoseInfoFromTo(PoseMask::AllCurrent, PoseMask::AllHome);
    }
    // The script that asked for the sub-window gets its name as the answer. After a failure the
    // interpreter keeps the error text instead.
    if (created && interp)
        Tcl_SetObjResult(interp, Tcl_NewStringObj(name.c_str(), -1));
}

// Runs inside the widget's creation, before construct has coupled the views. The first sub-window
// also links the shared variables and registers the subcommand words; the flag in the engine
// context keeps later ones from repeating that.
int SubWindow::Init(int argc, char** argv)
{
    Window3D::Init(argc, argv);
    if (!subwindowToglInitialized) {
        subwindowToglInitialized = 1;
        // Values the interface set before the link hold.
        for (auto link : {std::make_pair("subwindowsBehavior", &subwindowsBehavior),
                          std::make_pair("subWindowCount", &totalSubwindowCount)}) {
            int value;
            const char* text = interp ? Tcl_GetVar(interp, link.first, TCL_GLOBAL_ONLY) : nullptr;
            // Read before linking, because a Tcl link overwrites the script's variable with the
            // C++ value. Text that is no integer leaves the C++ value alone, and the null
            // interpreter keeps the failed parse from leaving an error message.
            if (text && Tcl_GetInt(nullptr, text, &value) == TCL_OK)
                *link.second = value;
        }
        Tcl_LinkVar_Root("subwindowsBehavior", &subwindowsBehavior, TCL_LINK_INT);
        Tcl_LinkVar_Root("subWindowCount", &totalSubwindowCount, TCL_LINK_INT);
        for (const auto& entry : subwindowWords().all())
            registerSubCommand(entry.word);
    }
    // The light and the parent's light move together (each follows the
    // other in x, y and z); the sub-window takes the parent's at once.
    // The coupling is the sub-window's own: it outlives either light
    // going and goes with the sub-window.
    if (!lightLock && light && parent && parent->getLight()) {
        lightLock = new PosableStateLock(this, light->getPosable(), parent->getLight()->getPosable(),
                                         PosableStateLock::OwnerFollowsTarget | PosableStateLock::TargetFollowsOwner |
                                             lightBits);
        lightLock->setDeleteThreshold(0);
    }
    return 0;
}

// True while at least one of the three directions is coupled, and false before Init has made the
// coupling.
bool SubWindow::isLightLocked() const
{
    return lightLock && (lightLock->getType(0x3000000, nullptr) & lightBits) != 0;
}

// Answers from the flags that construct and lockWord keep, without asking the view's lock itself;
// an index outside 0 to 4 gives false.
bool SubWindow::getViewLock(int which) const
{
    switch (which) {
    case 0:
        return viewSetLock;
    case 1:
        return scaleLock;
    case 2:
        return positionLock;
    case 3:
        return rotateXLock;
    case 4:
        return rotateYLock;
    default:
        return false;
    }
}

// Sets the flag that DrawIn tests along with the view manager's visibility; changing one alone
// would leave them disagreeing about the anchor.
void SubWindow::enableProxy(unsigned char shown)
{
    proxyShown = shown != 0;
    viewManager->setVisible(proxyShown);
}

// The stored x is relative to the parent when the lowest bit of the behaviour is set, and absolute
// otherwise. With behaviour 3, x 30 and a parent at 100, the absolute answer is 130 and the
// relative one 30. With behaviour 0, x 130 and a parent answering 100, they are 130 and 30. Nested
// sub-windows add up through the parent's own getX(1).
int SubWindow::getX(unsigned char absolute)
{
    if (!parent)
        return x;
    if (subwindowsBehavior & 1)
        return absolute ? x + parent->getX(1) : x;
    return absolute ? x : x - parent->getX(0);
}

// Follows getX's rule for the vertical offset; both must read the behaviour bit alike, or a window
// would mix relative and absolute coordinates.
int SubWindow::getY(unsigned char absolute)
{
    if (!parent)
        return y;
    if (subwindowsBehavior & 1)
        return absolute ? y + parent->getY(1) : y;
    return absolute ? y : y - parent->getY(0);
}

// The words count from the widget's path, so ".sub1 positionUpdated 10 20" has an argc of 4, the
// least accepted. Without size words the outer size stays as it was; a fifth word alone changes
// just the width.
int SubWindow::PositionUpdated(int argc, const char** argv)
{
    if (argc < 4)
        return TCL_ERROR;
    x = static_cast<int>(parseLong(argv[2]));
    y = static_cast<int>(parseLong(argv[3]));
    if (argc >= 5)
        outerWidth = static_cast<int>(parseLong(argv[4]));
    if (argc >= 6)
        outerHeight = static_cast<int>(parseLong(argv[5]));
    if (parent)
        parent->triggerWindowChanged();
    // The perspective follows the window's place on the screen.
    if (ViewManager::viewMovesWithWindow && argc <= 4)
        Display();
    return TCL_OK;
}

int SubWindow::SetVisible(bool show)
{
    // Asking for the present state does nothing, so the parent hears of each change once and its
    // count stays right.
    if (show == visible)
        return TCL_OK;
    // The interface acts first: if its command fails, neither the flag nor the parent's count has
    // moved.
    if (evalList({show ? "subwindowRestore" : "subwindowMinimize", name}) != TCL_OK)
        return TCL_ERROR;
    visible = show;
    if (parent) {
        parent->registerSubWindowVisibility(show);
        parent->triggerWindowChanged();
    }
    // A minimised sub-window still shows its anchor, drawn as minimised.
    viewManager->setVisible(true);
    viewManager->setMinimized(!show);
    return TCL_OK;
}

void SubWindow::DrawIn(Window3D* window)
{
    if (proxyShown)
        Window3D::DrawIn(window);
}

void SubWindow::PerformDrawIns()
{
    Window3D::PerformDrawIns();
    // An overview free to move shows where its parent looks.
    if (overview && !positionLock && parent)
        parent->DrawIn(this);
}

// Uses the same condition as PerformDrawIns, so the parent can be picked in the overview just when
// it is drawn there. Change the two together.
void SubWindow::startPickingRound(unsigned char kind)
{
    Window3D::startPickingRound(kind);
    if (kind == 2 && overview && !positionLock && parent)
        parent->enablePicking();
}

// Window3D handles the input first. A changed view or a plain h key then alters what the parent
// shows for this window, so the parent is told and the input counts as handled, whatever Window3D
// answered. Without info no key can be recognised.
int SubWindow::HandleInput(unsigned code, InputInfo* info)
{
    const int result = Window3D::HandleInput(code, info);
    const bool homeKey = (code & EventCode::KeyDown) && !(code & EventCode::Custom) && info &&
        info->value1.intValue == 'h';
    if (code == ViewManager::viewChangedEvent() || homeKey) {
        if (parent)
            parent->triggerWindowChanged();
        return 1;
    }
    return result;
}

// A view in continuous motion keeps moving without input, so the parent is told on each idle call
// for as long as it lasts.
void SubWindow::Idle()
{
    Window3D::Idle();
    if (viewPose && viewPose->isInContinuousChange() && parent)
        parent->triggerWindowChanged();
}

void SubWindow::Reshape(int rx, int ry, int w, int h)
{
    Window3D::Reshape(rx, ry, w, h);
    if (parent)
        parent->triggerWindowChanged();
}

// Sends the menu's entry states as ready-made commands. Restore is active when some sub-windows
// are hidden, as with 2 visible out of 3. The two lighting entries take opposite states, so one of
// them can be chosen at a time.
void SubWindow::PostOptionMenu(int px, int py)
{
    const bool some = !subwindows.empty() && numVisibleSubwindows != numSubwindows;
    const bool locked = isLightLocked();
    evalList({"postSubToglMenu", toglIdent(), formatC("%d", px), formatC("%d", py),
              std::string("entryconfigure {Restore Subwindows} -state ") + (some ? "active" : "disabled"),
              std::string("entryconfigure {Lock Lighting} -state ") + (locked ? "disabled" : "active"),
              std::string("entryconfigure {Unlock Lighting} -state ") + (locked ? "active" : "disabled")});
}

// The flag and the mask must belong together, as the table's rows pair them. Being cut to a byte,
// 2 and -1 turn the lock on, while 256 becomes 0 and turns it off.
int SubWindow::lockWord(const CommandWords& w, bool& stored, long mask)
{
    // The value is read as an integer and kept as a byte.
    const bool on = static_cast<unsigned char>(parseLong(w[1])) != 0;
    // An unchanged value does not reach the view manager, so repeating a word has no effect.
    if (on == stored)
        return TCL_OK;
    if (on)
        viewManager->lock(mask);
    else
        viewManager->unlock(mask);
    stored = on;
    return TCL_OK;
}

// Both prefixes, view_set_ and view_get_, are 9 characters long, so the attribute starts at word +
// 9. The direction is a single added bit: view_get_rotate_x passes 0x10000 and view_set_rotate_x
// passes 0x2010000. The rotation and scale masks differ from those of the view_lock words, so they
// cannot be exchanged.
int SubWindow::viewWord(const char* word)
{
    const bool set = std::strncmp(word, "view_set_", 9) == 0;
    const std::string attribute = word + 9;
    long mask;
    if (attribute == "scale")
        mask = PoseMask::ScaleAbsolute;
    else if (attribute == "position")
        mask = 0x1500;
    else if (attribute == "rotate_x")
        mask = 0x10000;
    else if (attribute == "rotate_y")
        mask = 0x40000;
    else
        return TCL_ERROR;
    viewManager->setView(mask | (set ? 0x2000000 : 0));
    return TCL_OK;
}

// The table is built on the first call and shared by all sub-windows, so its rows take the window
// as an argument. A maximum of -1 sets no upper limit. The view_set_ and view_get_ rows share one
// function, which passes on the word itself for viewWord to take apart.
const CommandTable<SubWindow>& SubWindow::subwindowWords()
{
    // Argument counts are of the words after the subcommand; a count that is
    // off answers the usage after the widget's path.
    int (*view)(SubWindow&, const CommandWords&) = [](SubWindow& s, const CommandWords& w) { return s.viewWord(w[0]); };
    static const CommandTable<SubWindow> table{
        usageAfterPath,
        {
            {"minimize", 0, -1, "minimize", [](SubWindow& s, const CommandWords&) { return s.SetVisible(false); }},
            {"positionUpdated", 2, -1, "positionUpdated x y [width height]",
             [](SubWindow& s, const CommandWords& w) {
                 // PositionUpdated indexes from the widget's path, so the words are handed on
                 // whole.
                 return s.PositionUpdated(w.argc, w.argv);
             }},
            {"restore", 0, -1, "restore", [](SubWindow& s, const CommandWords&) { return s.SetVisible(true); }},
            {"view_set", 1, -1, "view_set 0|1", [](SubWindow& s, const CommandWords& w) { return s.lockWord(w, s.viewSetLock, 0x6000000); }},
            {"view_lock_scale", 1, -1, "view_lock_scale 0|1", [](SubWindow& s, const CommandWords& w) { return s.lockWord(w, s.scaleLock, PoseMask::ScaleRelative); }},
            {"view_lock_position", 1, -1, "view_lock_position 0|1", [](SubWindow& s, const CommandWords& w) { return s.lockWord(w, s.positionLock, 0x1500); }},
            {"view_lock_rotate_x", 1, -1, "view_lock_rotate_x 0|1", [](SubWindow& s, const CommandWords& w) { return s.lockWord(w, s.rotateXLock, 0x20000); }},
            {"view_lock_rotate_y", 1, -1, "view_lock_rotate_y 0|1", [](SubWindow& s, const CommandWords& w) { return s.lockWord(w, s.rotateYLock, 0x80000); }},
            {"view_set_scale", 0, -1, "view_set_scale", view},
            {"view_get_scale", 0, -1, "view_get_scale", view},
            {"view_set_position", 0, -1, "view_set_position", view},
            {"view_get_position", 0, -1, "view_get_position", view},
            {"view_set_rotate_x", 0, -1, "view_set_rotate_x", view},
            {"view_get_rotate_x", 0, -1, "view_get_rotate_x", view},
            {"view_set_rotate_y", 0, -1, "view_set_rotate_y", view},
            {"view_get_rotate_y", 0, -1, "view_get_rotate_y", view},
            {"lighting", 1, -1, "lighting lock|unlock",
             [](SubWindow& s, const CommandWords& w) {
                 // Without a coupling, as when there is no parent light, the word is accepted and
                 // does nothing.
                 if (!s.lightLock)
                     return TCL_OK;
                 // A word other than "unlock" locks, so a misspelt one locks as well.
                 if (std::strcmp(w[1], "unlock") == 0)
                     s.lightLock->unlock(lightBits, nullptr);
                 else
                     s.lightLock->lock(lightBits, nullptr);
                 return TCL_OK;
             }},
        }};
    return table;
}

// The constant exists for its initialiser, which lists the table while the program starts, before
// a sub-window is made.
[[maybe_unused]] const bool subwindowWordsListed = enrolWords("SubWindow", &SubWindow::subwindowWords);

// This class's words come first, so a row here hides a Window3D subcommand of the same name; words
// not in the table go on to Window3D.
int SubWindow::SubCommand(int argc, const char** argv)
{
    int code = TCL_OK;
    if (subwindowWords().run(*this, argc, argv, 1, widgetInterp(), code))
        return code;
    return Window3D::SubCommand(argc, argv);
}
