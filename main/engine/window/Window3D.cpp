/*
 * Runs one 3-D view: draws the scene in two stages, answers input and Tcl subcommands, and looks
 * after the sub-windows opened from it. Events and commands mostly change a setting and call
 * requestUpdate; the idle event then runs Idle, which calls Display for a quick low-resolution
 * frame and, once things settle, refines that picture in the front buffer. refinementState,
 * refinementDone, updateRequested and transparencyLevel carry the progress between cycles. Scene
 * drawing stands between PushTransform and PopTransform, with matrices from the ViewManager.
 * Overlay pictures, the linkage cursor and the priority totals are shared by the windows.
 */
#include "engine/window/Window3D.h"

#include "engine/event/EventType.h"
#include "engine/event/InputInfo.h"
#include "engine/event/InputMediator.h"
#include "engine/event/InputTentacle.h"
#include "engine/event/Neighborhood.h"
#include "engine/model/Object.h"
#include "engine/model/ObjectViews.h"
#include "engine/pose/PosableStateBase.h"
#include "engine/pose/PosableStateLock.h"
#include "engine/pose/RelationshipManager.h"
#include "engine/pose/RelationshipQueryResult.h"
#include "engine/pose/WindowLock.h"
#include "engine/pose/WindowPoseState.h"
#include "engine/scene/Scene3D.h"
#include "engine/texture/TextureMap.h"
#include "engine/draw/DeviceCoordinates.h"
#include "engine/window/LinkageCursor.h"
#include "engine/window/MainWindow.h"
#include "engine/window/QPN_Light.h"
#include "engine/window/SubWindow.h"
#include "engine/window/VideoRecorder.h"
#include "engine/window/ViewManager.h"
#include "engine/window/WindowAnchor.h"
#include "engine/window/WindowCursor.h"
#include "engine/window/WindowInput.h"
#include "engine/window/WindowLasting.h"
#include "engine/window/WindowNotes.h"
#include "engine/window/WindowOverlays.h"
#include "engine/window/WindowWidgets.h"
#include "kyrx/geo/Projection.h"
#include "kyrx/ogr/SpatialReference.h"
#include "utilities/AddressLookup.h"
#include "utilities/CLocale.h"
#include "utilities/CommandTable.h"
#include "utilities/DecimalDegrees.h"
#include "utilities/DottedAddress.h"
#include "utilities/EngineContext.h"
#include "utilities/Report.h"
#include "utilities/SmallMaths.h"

#include <GL/glew.h>
#include <GL/glx.h>
// Xlib names a geometry flag NoValue; the event value types use that name.
#undef NoValue
#include <tcl.h>
#include <togl.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

// These static members are references bound to storage in engineContext or WindowLasting. Windows
// therefore share one value of each, and an assignment through the name changes the shared value,
// not a copy.
int& Window3D::windowToglInitialized = engineContext.lasting.windowToglInitialized;
EventType*& Window3D::windowChangedInputType = engineContext.lasting.windowChangedType;
int& Window3D::usePriorities = engineContext.usePriorities;
unsigned long& Window3D::sceneChanges = engineContext.lasting.sceneChanges;
float& Window3D::currentPriorityTotal = engineContext.currentPriorityTotal;
int& Window3D::priorityParticipants = engineContext.priorityParticipants;
bool& Window3D::exitFlag = engineContext.exitNextIdle;
bool& Window3D::bridgeView = engineContext.bridgeView;
boost::shared_ptr<TextureMap>& Window3D::watermark = WindowLasting::one().watermark;
boost::shared_ptr<TextureMap>& Window3D::compass = WindowLasting::one().compass;
boost::shared_ptr<TextureMap>& Window3D::compassPoints = WindowLasting::one().compassPoints;
float (&Window3D::innerCompassX)[16] = WindowLasting::one().innerCompassX;
float (&Window3D::innerCompassY)[16] = WindowLasting::one().innerCompassY;
float (&Window3D::outerCompassX)[16] = WindowLasting::one().outerCompassX;
float (&Window3D::outerCompassY)[16] = WindowLasting::one().outerCompassY;
float& Window3D::compassAlpha = engineContext.compassAlpha;

namespace {

// Registers the windowChanged event type while the program's static objects are being built,
// before a window exists. It has to stand below the definition of windowChangedInputType, because
// objects in one source file are initialised in the order in which they are defined.
struct StartupWindowEvents {
    StartupWindowEvents() { Window3D::windowChangedEvent(); }
} startupWindowEvents;

int& idleCallTime = engineContext.idleCalls;

// The widgets draw in the nearest part of the depth range, in front of the
// scene.
constexpr double widgetDepthLimit = 0.01;

// The passes of one frame: the colour buffers drawn, with the eye index
// handed to the objects when they refine.
struct Pass {
    GLenum buffer;
    // In Idle this is 0 for the left eye, 1 for the right and 2 for the single picture of a mono
    // window. Display fills in 0, since the low-resolution pass goes by the buffer and the pass
    // number instead.
    int eyeIndex;
};

// What objects ask of the windows.
struct WindowsForObjects : ObjectViews {
    Window3D* window3D(ToglWindow* window) override { return Window3D::cast(window); }
    PosableStateBase* viewPose(Window3D* window) override { return window ? window->getPoseInfo() : nullptr; }
    bool lockViewTo(Window3D* window, Object* object) override
    {
        // A null window, or one whose view is already gone, answers false and nothing is coupled.
        ViewManager* locked = window ? window->getViewInfo() : nullptr;
        if (!locked) return false;
        locked->lockTo(object, -1);
        return true;
    }
    int findWindow(const std::string& name, Window3D*& window) override
    {
        Addressable* found = nullptr;
        return Window3D::findWindow(name, found, window, 1);
    }
    std::string widgetPath(ToglWindow* window) override { return window ? window->getWidgetPath() : std::string(); }
    int interfaceType() override { return MainWindow::getInterfaceType(); }
    void setBridgeView(bool bridge) override { Window3D::setBridgeView(bridge); }
    // Gives two points on the line that runs from the viewer through a window pixel: one at depth
    // 0, the front of the view volume, and one at depth 0.5. Both depths lie in 0..1, so the depth
    // buffer is not read and the answer does not depend on what is drawn there. The output arrays
    // are written only when both conversions succeed.
    bool lineOfSight(ToglWindow* window, double x, double y, double nearPoint[3], double farPoint[3]) override
    {
        Window3D* view3D = Window3D::cast(window);
        ViewManager* view = view3D ? view3D->getViewInfo() : nullptr;
        if (!view) return false;
        // The view's matrices are read in the window's own context.
        if (view3D->GetTogl()) view3D->SetTogl(view3D->GetTogl());
        // With side-by-side stereo, x is moved by half the viewport's width before it is
        // converted: in a viewport 800 wide, x = 100 is looked up at 500.
        if (view->get_ssstereo_flag() == 1)
            if (const int* viewport = view->getViewport(true)) x += viewport[2] / 2.0;
        kyrx::Point<double> nearWorld, farWorld;
        if (!view->getWorldPoint(kyrx::Point<double>(x, y, 0), nearWorld) ||
            !view->getWorldPoint(kyrx::Point<double>(x, y, 0.5), farWorld))
            return false;
        for (int i = 0; i < 3; ++i) {
            nearPoint[i] = nearWorld[i];
            farPoint[i] = farWorld[i];
        }
        return true;
    }
};

// The comma expression installs the adapter for its side effect and yields true, so that the call
// runs during static initialisation. The installed object is not deleted here, as objects may ask
// for windows as long as the program runs.
const bool objectViewsInstalled = (ObjectViews::install(new WindowsForObjects), true);

} // namespace

// Evaluates a Tcl command whose words are already separated. Since the words go in as objects and
// not as one script, Tcl does not parse them again: a path or text with spaces, brackets or dollar
// signs stays a single argument. The command runs at global level and its result or error message
// stays in the interpreter for the caller to use or reset.
int Window3D::evalList(const std::vector<std::string>& words)
{
    if (!ToglWindow::interp)
        return TCL_ERROR;
    std::vector<Tcl_Obj*> objs;
    for (const std::string& w : words) {
        objs.push_back(Tcl_NewStringObj(w.c_str(), -1));
        // The reference held here keeps the word alive throughout the call, whatever the command
        // does with its arguments. It is given back in the loop after the evaluation.
        Tcl_IncrRefCount(objs.back());
    }
    const int code = Tcl_EvalObjv(ToglWindow::interp, static_cast<int>(objs.size()), objs.data(), TCL_EVAL_GLOBAL);
    for (Tcl_Obj* o : objs)
        Tcl_DecrRefCount(o);
    return code;
}

// The type is made on the first call and its code is reused afterwards, so callers may compare
// codes without caring about who asked first.
unsigned Window3D::windowChangedEvent()
{
    if (!windowChangedInputType)
        windowChangedInputType = Interactor::newEventType("windowChanged", EventCode::NoValue);
    return windowChangedInputType->code;
}

void Window3D::setBridgeView(bool bridge)
{
    // Asking for the state already shown must do nothing: the scripts below would otherwise take
    // the pane out and pack it again for no change.
    if (bridge == bridgeView)
        return;
    ToglWindow::Tcl_Eval("paneForget 1");
    bridgeView = bridge;
    if (bridge)
        ToglWindow::Tcl_Eval("panePack $bridgeWindow 1");
    else
        ToglWindow::Tcl_Eval("global pathPlanWindow; panePack $pathPlanWindow 1");
}

LinkageCursor*& Window3D::linkageCursor = engineContext.lasting.linkageCursor;

namespace {

/// The one-eyed pointer, while it is switched on.
WindowCursor* oneEyedCursor()
{
    // Both the switch and the pointer have to be there. Callers test the result for null before
    // they draw or remove the pointer.
    return ToglWindow::oneEyedFlag == 1 ? ToglWindow::qpncursor : nullptr;
}

} // namespace

Window3D* Window3D::cast(ToglWindow* window)
{
    return dynamic_cast<Window3D*>(window);
}

Window3D* Window3D::drawnIn(const DrawContext& context)
{
    // drawContext() sets the identity to the window itself.
    return static_cast<Window3D*>(const_cast<void*>(context.window()));
}

// Looks a window up by the address of its view pose: the name leads to a pose, the pose's user is
// a ViewManager, and that knows its window. A name that belongs to some other kind of pose leaves
// window null; this is an error with a message when report is set, and TCL_OK without one. Callers
// that pass 0 must therefore test window themselves.
int Window3D::findWindow(std::string name, Addressable*& found, Window3D*& window, unsigned char report)
{
    window = nullptr;
    int code = AddressLookup::findAddressIn(name, ToglWindow::windowNeighborhood(), found, nullptr);
    if (code != TCL_OK)
        return code;
    if (PosableStateBase* pose = dynamic_cast<PosableStateBase*>(found))
        if (ViewManager* view = dynamic_cast<ViewManager*>(pose->getUser()))
            window = view->getParentWin();
    if (!window && report) {
        AddressLookup::appendMessage("Invalid window: ", name);
        return TCL_ERROR;
    }
    return TCL_OK;
}

Window3D::Window3D(std::string name, Window3D* parentWindow)
    : ToglWindow(name),
      viewManager(nullptr),
      viewPose(nullptr),
      scene(nullptr),
      parent(parentWindow),
      drawingWindow(this),
      clippingPlanes{nullptr, nullptr},
      currentPriority(1),
      defaultPriority(1),
      priorityCredit(0),
      pointerX(0),
      pointerY(0),
      pointerInside(false),
      motionGrabber(nullptr),
      refinementState(0),
      refinementDone(0),
      wireframe(false),
      transparencyLevel(0),
      updateRequested(0),
      recordedFrame(false),
      videoRecorder(new VideoRecorder),
      notes(nullptr),
      surfaceColor(0, 0, 0, 0),
      lastIdleSerial(-1),
      surfacePoint(0, 0, 0),
      surfacePointValid(false),
      nearPoint(0, 0, 0),
      farPoint(0, 0, 0),
      rayHeightDifference(0),
      rayState(0),
      planePoint(0, 0, 0),
      zoomInteractor(nullptr),
      light(nullptr),
      ownEye(nullptr),
      ownScreenSize(nullptr),
      ownScreenEdges(nullptr),
      overview(nullptr),
      numSubwindows(0),
      numVisibleSubwindows(0)
{
    // The view gets the addresses of this window's size and of the shared stereo and tracking
    // settings, not their values. A resize or a changed Tcl variable thus reaches the view without
    // another call, and those variables must outlive it.
    viewManager = new ViewManager(&width, &height, this, &ToglWindow::fishtankVR_flag,
                                  &ToglWindow::headtracking_flag, &ToglWindow::stereo_flag,
                                  &ToglWindow::ssstereo_flag);
    viewManager->setMeasurments(&ToglWindow::screenWidth_pix, &ToglWindow::screenHeight_pix,
                                &ToglWindow::screenLeft, &ToglWindow::screenRight, &ToglWindow::screenTop,
                                &ToglWindow::screenBottom, &ToglWindow::mainRight);
    viewManager->setEyeX(&ToglWindow::eyeX);
    viewManager->setEyeY(&ToglWindow::eyeY);
    viewManager->setEyeZ(&ToglWindow::eyeZ);
    viewPose = viewManager->getPosable();
    // The first window makes the linkage cursor and later ones find it made; all of them draw the
    // same one.
    if (!linkageCursor) {
        linkageCursor = LinkageCursor::make();
        if (linkageCursor) linkageCursor->SetLabel("3D_Cursor");
    }
    motionGrabber = new InputTentacle("mouseMotionGrabber");
    motionGrabber->setOwner(this);
    motionGrabber->setFilter(EventCode::Motion, 1);
    // The window enters the shared totals with the priority 1 that the initialiser list gave it.
    // setCurrentPriority and the destructor keep the same books, so a change to the starting value
    // has to be made here as well.
    currentPriorityTotal += 1;
    priorityParticipants += 1;
}

// Takes the window apart in order of use: first other windows and the scene let go of it, then the
// sub-windows go, then the interactors leave their mediators before they are deleted, and the view
// manager goes near the end. A mediator that still held a deleted interactor would call into freed
// memory at the next event.
Window3D::~Window3D()
{
    if (scene)
        scene->forgetSubwindowRequests(this);
    // Views that draw as this one (debugWindow) and a scene drawn in its
    // context (ky setGlobalWindowContext) go back to their own.
    if (DottedAddress* windows = interactorWindowNeighborhood())
        for (int i = 0; i < windows->getNumChildren(); ++i)
            if (auto* other = dynamic_cast<Window3D*>(windows->getChild(i)->getItem()))
                if (other->drawingWindow == this)
                    other->drawingWindow = other;
    if (scene && scene->getGlobalWindowContext() == this)
        scene->setGlobalWindowContext(nullptr);
    // The sub-windows go with their parent: their widgets are destroyed
    // through the interface, which deletes them; one without a widget is
    // deleted here.
    while (!subwindows.empty()) {
        SubWindow* sub = subwindows.front();
        // The name is copied because destroying the widget may delete the sub-window. After that
        // call the old pointer is only compared with the front of the list, and it is used again
        // just when the list still holds it. The loop relies on a deleted sub-window leaving the
        // list.
        const std::string ident = sub->getName();
        if (sub->GetTogl() && evalList({"subwindowDestroy", ident}) != TCL_OK && interp)
            Tcl_ResetResult(interp);
        if (!subwindows.empty() && subwindows.front() == sub)
            delete sub;
    }
    if (scene)
        scene->UnlockHighRes(this);
    WindowInput::removeWindow(this);
    if (widgets) {
        if (getMediator())
            getMediator()->getPriorityMediator()->RemoveInteractor(widgets, -1);
        delete widgets;
        widgets = nullptr;
    }
    if (getMediator()) {
        getMediator()->RemoveInteractor(this, -1);
        if (viewManager)
            getMediator()->getPriorityMediator()->RemoveInteractor(viewManager, -1);
        getMediator()->getPriorityMediator()->RemoveInteractor(motionGrabber, -1);
    }
    for (Interactor* own : {zoomInteractor, viewNudger, positionDrag})
        if (getMediator() && own)
            getMediator()->RemoveInteractor(own, -1);
    delete zoomInteractor;
    zoomInteractor = nullptr;
    delete viewNudger;
    viewNudger = nullptr;
    delete positionDrag;
    positionDrag = nullptr;
    delete motionGrabber;
    motionGrabber = nullptr;
    delete light;
    light = nullptr;
    // The notes are shared by the windows. Only the window they name as their own deletes them;
    // the others just drop the pointer.
    if (notes && notes->getWindow() == this)
        delete notes;
    notes = nullptr;
    delete viewManager;
    viewManager = nullptr;
    // These arrays go after the view manager, which may have been reading the eye and screen
    // measures through pointers into them. viewPose is cleared and not deleted, since it came from
    // the view manager.
    delete[] ownEye;
    delete[] ownScreenSize;
    delete[] ownScreenEdges;
    viewPose = nullptr;
    // Takes this window's share out of the totals. The number of participants falls only for a
    // window with a priority above zero, because setCurrentPriority has already taken out one that
    // dropped to zero.
    currentPriorityTotal -= currentPriority;
    if (currentPriority != 0)
        priorityParticipants -= 1;
    for (double*& plane : clippingPlanes) {
        delete[] plane;
        plane = nullptr;
    }
}

// Finishes what the constructor could not do without a widget, a mediator and an address: it files
// the poses and couplings, puts the interactors in order, finds the shared notes and sets up
// OpenGL. Most parts are guarded by a null test or by findInteractor, so a second call does not
// make or push them twice.
int Window3D::Init(int argc, char** argv)
{
    ToglWindow::Init(argc, argv);
    // The Tcl link and the menu option belong to the whole program, so the first window to get
    // here makes them and sets the shared flag.
    if (!windowToglInitialized) {
        windowToglInitialized = 1;
        Tcl_LinkVar_Root("viewMovesWithWindow", &ViewManager::viewMovesWithWindow, TCL_LINK_INT);
        ToglWindow::Tcl_Eval("addOption {Subwindow Perspective Tracking} checkbutton {} viewMovesWithWindow");
        ToglWindow::Tcl_Eval("addOption {}");
        WindowInput::registerWithTcl(this);
    }
    registerSubCommands();
    // The view's perspective pose is filed under the view pose's address.
    if (viewPose && viewPose->getAddress() && viewManager->getPerspectivePosable() &&
        viewManager->getPerspectivePosable()->getAddress())
        viewManager->getPerspectivePosable()->getAddress()->reparent(viewPose->getAddress());
    // So are its couplings to an object and to the parent window.
    for (Addressable* lock : {static_cast<Addressable*>(viewManager->getLockToObject()),
                              static_cast<Addressable*>(viewManager->getLockToParent())})
        if (lock && lock->getAddress() && viewPose && viewPose->getAddress() &&
            lock->getAddress()->getParent() != viewPose->getAddress())
            lock->getAddress()->reparent(viewPose->getAddress());

    // The zoom is asked first, then the nudger, the hb view drag last.
    if (!positionDrag && MainWindow::getInterfaceType() == 2) {
        positionDrag = WindowInput::makeViewDrag();
        if (getMediator() && positionDrag)
            getMediator()->PushInteractor(positionDrag, -1);
    }
    if (!viewNudger) {
        viewNudger = WindowInput::makeNudger(viewManager);
        if (getMediator() && viewNudger)
            getMediator()->PushInteractor(viewNudger, -1);
    }
    if (!zoomInteractor) {
        zoomInteractor = WindowInput::makeZoom(viewManager);
        if (getMediator() && zoomInteractor)
            getMediator()->PushInteractor(zoomInteractor, -1);
    }
    // The view manager and the motion grabber see every event of the
    // window first.
    if (getMediator()) {
        // The priority mediator is separate from the window's ordinary chain. The search before
        // each push keeps an interactor from being entered twice and so from getting the same
        // event twice.
        InputMediator* priority = getMediator()->getPriorityMediator();
        if (!priority->findInteractor(viewManager, -1))
            priority->PushInteractor(viewManager, -1);
        if (!priority->findInteractor(motionGrabber, -1))
            priority->PushInteractor(motionGrabber, -1);
    }
    WindowInput::addWindow(this);

    // Every window shares the main window's notes; the main window, made
    // first, makes them.
    if (!notes) {
        Window3D* main = cast(mainWindow);
        notes = main && main != this ? main->GetNotes() : nullptr;
        if (!notes)
            notes = WindowNotes::make(this);
    }
    // The light is made even for a window without a widget, because the drawing passes and
    // publishName use it. Its OpenGL set-up waits for the block below, where a context is current.
    if (!light)
        light = new QPN_Light(viewPose);
    // The widgets see every event of the window before its chain.
    if (!widgets) {
        widgets = WindowWidgets::make(viewManager);
        if (widgets && getMediator())
            getMediator()->getPriorityMediator()->PushInteractor(widgets, -1);
    }
    if (togl) {
        // OpenGL calls act on the context that is current, so this must come before the state is
        // set; otherwise the settings would land in the window that drew last.
        SetTogl(togl);
        glViewport(0, 0, width, height);
        glEnable(GL_DEPTH_TEST);
        glClearColor(0, 0, 0, 0);
        glMatrixMode(GL_PROJECTION);
        // Normals are brought back to unit length after the transforms. The view's scale would
        // otherwise stretch them and change the brightness of lit surfaces.
        glEnable(GL_NORMALIZE);
        glShadeModel(GL_SMOOTH);
        // Lets the colours set with glColor act as material colours, so that lit objects need no
        // separate material calls.
        glEnable(GL_COLOR_MATERIAL);
        glEnable(GL_BLEND);
        light->Init();
        viewManager->applyFrustum(true);
        loadOverlayPictures();
    }
    return 0;
}

// Files the motion grabber under the window's new address and the light under the view pose. Both
// are tested for null because a name may be published before Init has made the light.
void Window3D::publishName(const std::string& name)
{
    ToglWindow::publishName(name);
    if (getAddress() && motionGrabber && motionGrabber->getAddress())
        motionGrabber->getAddress()->reparent(getAddress());
    if (light && light->getAddress() && viewPose && viewPose->getAddress() &&
        light->getAddress()->getParent() != viewPose->getAddress())
        light->getAddress()->reparent(viewPose->getAddress());
}

// Loads the pictures that the windows share. A picture already loaded is kept, while one that
// failed to load is still null and is tried again by the next window. The caller needs its context
// current, as Init arranges.
void Window3D::loadOverlayPictures()
{
    std::string folder = interfaceFolder();
    if (!folder.empty())
        folder += "/";
    if (!watermark)
        watermark = WindowOverlays::loadPicture(folder + "watermark.tif");
    if (!compass) {
        compass = WindowOverlays::loadPicture(folder + "Compass_rose_pale.tif");
        // The ring coordinates serve just the compass, so they are filled in once its picture is
        // there; drawCompass stops early without that picture.
        if (compass)
            WindowOverlays::fillRings(innerCompassX, innerCompassY, outerCompassX, outerCompassY);
    }
    if (!compassPoints)
        compassPoints = WindowOverlays::loadPicture(folder + "CompassPoints.tif");
}

void Window3D::drawWatermark()
{
    if (watermark && watermarkOverlay.shown)
        WindowOverlays::drawPicture(*watermark, watermarkOverlay.x, watermarkOverlay.y, watermarkOverlay.s);
}

void Window3D::drawCompass(bool)
{
    if (!compass || !compassOverlay.shown || !viewPose)
        return;
    // The first angle is the pitch and the second the heading, as the read-outs use them. The rose
    // may be drawn without the second picture, for which a null pointer is then passed.
    const kyrx::Point<double> angles = viewPose->getOrientationAxis(PoseMask::CurrentOrientation);
    WindowOverlays::drawCompass(*compass, compassPoints.get(), compassOverlay.x, compassOverlay.y, compassOverlay.s,
                                angles[0], angles[1]);
}

void Window3D::addObject(Object* object, int)
{
    if (scene)
        scene->AddObject(object, ToglWindow::interp);
}

int Window3D::getX(unsigned char)
{
    return 0;
}

int Window3D::getY(unsigned char)
{
    return 0;
}

// Fetches the pose pointer from the view manager again, for use after the view's pose object has
// been replaced. Without this, viewPose would keep pointing to the old one.
void Window3D::updatePosableState()
{
    if (viewManager)
        viewPose = viewManager->getPosable();
    if (widgets)
        widgets->UpdatePose();
}

void Window3D::requestNewSubwindow(Object* object, Window3D* window)
{
    if (scene)
        scene->requestNewSubwindow(object, window);
}

// A new size changes the projection and makes the measures of the view stale, so the view is told
// before the widgets lay themselves out and a new frame is asked for.
void Window3D::Reshape(int x, int y, int w, int h)
{
    ToglWindow::Reshape(x, y, w, h);
    viewManager->resetViewportOffsets(x, y);
    viewManager->viewUpdated();
    if (widgets)
        widgets->Resize();
    requestUpdate();
}

bool Window3D::globalPrintAt(double x, double y, double z, const char* text, int style, void* font, int xoff,
                             int yoff, bool use2D)
{
    // printAt takes coordinates relative to the view's position, so the position is taken off
    // first. A text at x = 105 seen from a view at x = 100 is handed on with x = 5.
    kyrx::Point<double> origin = viewPose->getPosition(PoseMask::CurrentPosition);
    return printAt(x - origin[0], y - origin[1], z - origin[2], text, style, font, xoff, yoff, use2D);
}

// --- priorities ------------------------------------------------------------

void Window3D::setCurrentPriority(float p)
{
    if (p < 0)
        p = 0;
    if (p == currentPriority)
        return;
    usePriorities = 1;
    // A window that leaves zero joins the participants again, and one that reaches zero leaves
    // them below. Display divides the total by this number to find the average, so a slip here
    // would change how often all windows are drawn.
    if (currentPriority == 0)
        priorityParticipants += 1;
    currentPriorityTotal += p - currentPriority;
    currentPriority = p;
    if (p == 0)
        priorityParticipants -= 1;
}

void Window3D::setDefaultPriority(float p)
{
    // The current priority is also set when the default stays the same but a temporary value is in
    // force, so that setting a default takes effect at once.
    if (p != defaultPriority || defaultPriority != currentPriority)
        setCurrentPriority(p);
    defaultPriority = p;
}

void Window3D::restoreDefaultPriority()
{
    setCurrentPriority(defaultPriority);
}

void Window3D::setPriorityInteractive()
{
    // Gives the window under the user's hand a priority far above the average. With two windows of
    // priority 1 it becomes 2 * 2 + 1 = 5 and the total 6, so the average is 3: this window is
    // drawn each time, and the other, gaining 1 a turn, every third time.
    if (usePriorities)
        setCurrentPriority(priorityParticipants * currentPriorityTotal + 1);
}

// --- drawing helpers ---------------------------------------------------------

bool Window3D::makeCurrent()
{
    if (togl) {
        // Making the widget's context current comes first, because the validity test that follows
        // asks about that context.
        SetTogl(togl);
        return contextIsValid();
    }
    // A window without a widget draws into whatever context is current.
    return glXGetCurrentContext() != nullptr;
}

void Window3D::swapBuffers()
{
    if (togl)
        Togl_SwapBuffers(togl);
}

// Keeps a copy of the four plane coefficients, so the caller's array may go afterwards. A null
// plane removes the one stored, and an index other than 0 or 1 is ignored. The plane takes effect
// at the next PushTransform.
void Window3D::setClippingPlane(int i, const double* plane)
{
    if (i < 0 || i > 1)
        return;
    if (!plane) {
        delete[] clippingPlanes[i];
        clippingPlanes[i] = nullptr;
        return;
    }
    if (!clippingPlanes[i])
        clippingPlanes[i] = new double[4];
    for (int k = 0; k < 4; ++k)
        clippingPlanes[i][k] = plane[k];
}

// Opens a drawing pass into one buffer: picks the buffer, clears the depth if asked, sets the
// projection for that buffer's eye, and saves both matrices before the view's transforms go on.
// Each call needs a matching PopTransform, or the matrix stacks fill up and the clipping planes
// stay enabled.
void Window3D::PushTransform(int buffer, int clearDepth, int flag)
{
    glDrawBuffer(buffer);
    glReadBuffer(buffer);
    if (clearDepth)
        glClear(GL_DEPTH_BUFFER_BIT);
    // This stands before the two pushes, so PopTransform takes back what applyTransforms adds but
    // keeps what was set here.
    viewManager->setEye(buffer, flag != 0);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    viewManager->applyTransforms(true);
    EnableClippingPlanes();
}

void Window3D::PopTransform()
{
    DisableClippingPlanes();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    // The matrices captured by applyTransforms describe the pass that has just ended. Marking them
    // stale keeps later conversions from trusting them.
    viewManager->invalidateSavedMatrices();
}

// Places each plane in the view's own frame: moved to the view's position and turned by its
// heading. OpenGL transforms a clipping plane by the modelview matrix of the moment at which it is
// given, so the matrix can be popped straight after. Must run after the view transforms, as in
// PushTransform.
int Window3D::EnableClippingPlanes()
{
    int enabled = 0;
    for (int i = 0; i < 2; ++i) {
        if (!clippingPlanes[i])
            continue;
        glPushMatrix();
        kyrx::Point<double> p = viewPose->getPosition(PoseMask::CurrentPosition);
        glTranslated(p[0], p[1], p[2]);
        glRotated(-viewPose->getOrientationAxis(PoseMask::CurrentOrientation)[1], 0, 0, 1);
        glClipPlane(GL_CLIP_PLANE0 + i, clippingPlanes[i]);
        glEnable(GL_CLIP_PLANE0 + i);
        glPopMatrix();
        ++enabled;
    }
    return enabled;
}

void Window3D::DisableClippingPlanes()
{
    for (int i = 0; i < 2; ++i)
        if (clippingPlanes[i])
            glDisable(GL_CLIP_PLANE0 + i);
}

// Draws the surface colour as a cap of a sphere with the Earth's mean radius, 6371000 m, whose top
// lies at height 0 under the reference point. Nothing is drawn unless the alpha is above zero. It
// is called after the scene so that the blending has something beneath it.
void Window3D::DrawSurface()
{
    if (!(surfaceColor[3] > 0))
        return;
    glPushAttrib(GL_LIGHTING_BIT | GL_COLOR_BUFFER_BIT);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    const kyrx::Point<double> ref = viewManager->getReferencePoint();
    glColor4f(surfaceColor[0], surfaceColor[1], surfaceColor[2], surfaceColor[3]);
    const float R = 6371000.0f;
    const double degree = M_PI / 180;
    // Each turn draws a ring one degree wide, from the top out to 45 degrees. The edge at 1 degree
    // lies about 111.2 km out and 970 m below the top, so far ground sinks as it does on the real
    // Earth.
    for (int a = 0; a < 45; ++a) {
        const double r0 = R * std::sin(a * degree), r1 = R * std::sin((a + 1) * degree);
        const double z0 = (R * std::cos(a * degree) - R) - ref[2];
        const double z1 = (R * std::cos((a + 1) * degree) - R) - ref[2];
        glBegin(GL_QUAD_STRIP);
        // 360 repeats the vertices of 0 and so closes the ring; steps of 12 degrees give 30 quads.
        for (int h = 0; h <= 360; h += 12) {
            const double s = std::sin(h * degree), c = std::cos(h * degree);
            glVertex3d(r1 * s, r1 * c, z1);
            glVertex3d(r0 * s, r0 * c, z0);
        }
        glEnd();
    }
    glPopAttrib();
}

namespace {

// The depth buffer is read a band of rows at a time, so that a large window
// needs no copy of all of it.
const int depthBandRows = 32;

// Calls visit(row, depths) for each band of rows of the window's depth
// buffer, from the bottom up, with the band's depths row after row.
template <class Visit>
void eachDepthBand(int width, int height, Visit visit)
{
    std::vector<GLfloat> band(static_cast<std::size_t>(width) * depthBandRows);
    // The pixel-store settings are saved and set to plain, tightly packed rows. Values left by
    // other drawing code would shift the rows, and the visitors index the depths as row * width +
    // column.
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glPixelStorei(GL_PACK_SKIP_ROWS, 0);
    glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
    for (int row = 0; row < height; row += depthBandRows) {
        // The last band may be shorter: a height of 100 gives bands at rows 0, 32, 64 and 96, the
        // last with 4 rows. The vector keeps its full size, so a visitor must go by the row count
        // and not by the vector's length.
        const int rows = std::min(depthBandRows, height - row);
        glReadPixels(0, row, width, rows, GL_DEPTH_COMPONENT, GL_FLOAT, band.data());
        visit(row, rows, band);
    }
    glPopClientAttrib();
}

} // namespace

// Marks the pixels whose depth is nearer than the cleared value 1. Marks are added and never taken
// away, so two calls with different depth contents give the union of both.
void Window3D::noteDrawnPixels()
{
    eachDepthBand(width, height, [this](int row, int rows, const std::vector<GLfloat>& depth) {
        const std::size_t first = static_cast<std::size_t>(row) * width;
        for (std::size_t i = 0; i < static_cast<std::size_t>(rows) * width; ++i)
            if (depth[i] < 1.0f)
                lowResDrawn[first + i] = true;
    });
}

void Window3D::MarkLowResFrame()
{
    // The pixels to which the low-resolution frame gave a depth of its own;
    // what it drew over everything without one (texts that stand in front
    // of all) is drawn again by the refinement before it is done, and left
    // as it is.
    lowResDrawn.assign(static_cast<std::size_t>(width) * height, false);
    noteDrawnPixels();
    if (subwindows.empty())
        return;
    // The anchors go over the finished picture again, so their first
    // pixels count as the frame's too: drawn once more, for their depth.
    glClear(GL_DEPTH_BUFFER_BIT);
    // Colour writes are switched off so that this extra drawing leaves the picture alone and
    // changes just the depth. Popping the attributes brings back the colour mask and the draw
    // buffer.
    glPushAttrib(GL_COLOR_BUFFER_BIT);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    PushTransform(GL_BACK, 0, 1);
    anchorsDepthOnly = true;
    PerformDrawIns();
    anchorsDepthOnly = false;
    PopTransform();
    glPopAttrib();
    noteDrawnPixels();
}

void Window3D::BlankLowResResidue()
{
    // The marks fit only the window size they were made for. After a resize, or before any
    // low-resolution frame was marked, the indices would not match, so nothing is blanked.
    if (lowResDrawn.size() != static_cast<std::size_t>(width) * height || lowResDrawn.empty())
        return;
    // What the frame drew where the refinement left the depth cleared
    // takes the background colour, band by band.
    GLubyte colour[3];
    // Channels go from 0..1 to 0..255 with rounding, so 0.5 becomes 128.
    for (int k = 0; k < 3; ++k)
        colour[k] = static_cast<GLubyte>(std::lround(255 * ToglWindow::bgColor[k]));
    glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_PIXEL_MODE_BIT | GL_CURRENT_BIT | GL_VIEWPORT_BIT);
    for (GLenum mode : {GL_DEPTH_TEST, GL_BLEND, GL_LIGHTING, GL_TEXTURE_1D, GL_TEXTURE_2D, GL_FOG, GL_SCISSOR_TEST})
        glDisable(mode);
    // Pixels that must stay are sent with alpha 0 and fail this test, those to be blanked have
    // alpha 255 and pass. That lets a whole band be drawn in one call without touching the pixels
    // between.
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_GREATER, 0.5f);
    glPixelZoom(1, 1);
    glViewport(0, 0, width, height);
    std::vector<GLubyte> blank(static_cast<std::size_t>(width) * depthBandRows * 4);
    eachDepthBand(width, height, [&](int row, int rows, const std::vector<GLfloat>& depth) {
        std::fill(blank.begin(), blank.end(), 0);
        const std::size_t first = static_cast<std::size_t>(row) * width;
        bool any = false;
        for (std::size_t i = 0; i < static_cast<std::size_t>(rows) * width; ++i) {
            // Skips pixels that the quick frame did not touch and those where the refinement has
            // drawn something of its own, seen from a depth below 1.
            if (!lowResDrawn[first + i] || depth[i] < 1.0f)
                continue;
            std::copy(colour, colour + 3, &blank[4 * i]);
            blank[4 * i + 3] = 255;
            any = true;
        }
        if (!any)
            return;
        glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
        glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
        // Sets the raster position in window pixels directly, free of the matrices and of
        // clipping, so each band lands exactly on the rows it was read from.
        glWindowPos2i(0, row);
        glDrawPixels(width, rows, GL_RGBA, GL_UNSIGNED_BYTE, blank.data());
        glPopClientAttrib();
    });
    glPopAttrib();
}

// Collects what objects need to know to draw themselves in this window. Call it after the pass's
// transforms are applied, because fillView reads the matrices as they stand; a context made
// earlier would describe another pass.
DrawContext Window3D::drawContext(DrawContext::Pass pass, int refinementPass)
{
    DrawContext context;
    if (viewManager)
        viewManager->fillView(context);
    context.setStereo(ToglWindow::stereo_flag == 1, ToglWindow::ssstereo_flag == 1, ToglWindow::dominantEye);
    context.setPass(pass, refinementPass);
    context.setTransparencyLevel(transparencyLevel);
    context.setRecording(recordedFrame);
    context.setTextPainter(&textPainter);
    context.setPointerLocator(&pointerLocator);
    context.setGLContext(glXGetCurrentContext());
    context.setWindow(this);
    context.setState(&drawState);
    const bool timed = scene && scene->isInContinuousChange();
    // The shared count of scene changes is passed on for ordinary frames. Recorded frames and
    // scenes in continuous change carry 0 instead.
    context.setSceneChanges(recordedFrame || timed ? 0 : sceneChanges);
    return context;
}

// A global window context set on the scene takes precedence over the window named with
// debugWindow. Refinement does not ask here and goes by drawingWindow alone.
Window3D* Window3D::fastPictureWindow() const
{
    Window3D* global = scene ? scene->getGlobalWindowContext() : nullptr;
    return global ? global : drawingWindow;
}

// Draws the scene's flat overlay in a unit square, with (0, 0) at the lower left and (1, 1) at the
// upper right whatever the window's size. Both matrices are put back, and the matrix mode is left
// at modelview.
void Window3D::drawOrtho()
{
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0, 1, 0, 1, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    if (scene)
        scene->DrawAllOrtho(drawContext(DrawContext::Pass::Overlay));
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

// --- the two stages ----------------------------------------------------------

template <class Draw>
void Window3D::drawLinkageCursor(DrawContext::Pass pass, int refinementPass, Draw draw)
{
    // Visibility may depend on the window and the pass, so the cursor is asked with the context of
    // this one. A cursor without a pose has no place to be drawn at and is skipped.
    if (!linkageCursor || !linkageCursor->isVisible(drawContext(pass, refinementPass)) || !linkageCursor->getPosable())
        return;
    glPushMatrix();
    glLoadIdentity();
    // Placed in this window's view, drawn as the drawing window draws.
    linkageCursor->getPosable()->applyTransforms(drawContext(pass, refinementPass));
    draw(drawingWindow->drawContext(pass, refinementPass));
    glPopMatrix();
}

void Window3D::drawLowResPass(int buffer, int index)
{
    drawLowResScene(buffer, index);
    drawWidgets(buffer);
}

// Draws the quick picture for one buffer: solid objects first, then the transparent levels in
// rising order over the depths of the solid ones, then the surface and the sub-windows' anchors.
// It leaves transparencyLevel one past the last level, so callers set it back.
void Window3D::drawLowResScene(int buffer, int index)
{
    transparencyLevel = 0;
    // The second eye, index 1, clears the depth first, because both eyes share one depth buffer
    // and the first eye's depths would hide its objects. The first eye can rely on the clear in
    // Display.
    PushTransform(buffer, index != 0, 1);
    if (light)
        light->Draw();
    if (wireframe)
        glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    if (scene)
        scene->DrawAllLowRes(fastPictureWindow()->drawContext(DrawContext::Pass::LowResolution));
    if (wireframe)
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    drawLinkageCursor(DrawContext::Pass::LowResolution, 0,
                      [](const DrawContext& context) { linkageCursor->DrawLowRes(0.5f, context); });
    drawNotes();
    PopTransform();

    PushTransform(buffer, 0, 1);
    // Without a scene the maximum is 0 and the loop does not run, which is why the scene is used
    // inside it without a test.
    const short maximum = scene ? scene->getMaxTransparencyLevel() : 0;
    for (transparencyLevel = 1; transparencyLevel <= maximum; ++transparencyLevel) {
        if (wireframe)
            glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
        scene->DrawAllLowRes(fastPictureWindow()->drawContext(DrawContext::Pass::LowResolution));
        if (wireframe)
            glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    }
    DrawSurface();
    PopTransform();
    DrawSubwindows(buffer);
}

bool Window3D::widgetsShown() const
{
    return widgets && scene && scene->AreWidgetsVisible();
}

void Window3D::drawWidgets(int buffer)
{
    if (!widgetsShown())
        return;
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_LINE_BIT | GL_DEPTH_BUFFER_BIT | GL_VIEWPORT_BIT |
                 GL_LIGHTING_BIT);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    // Here the projection is pushed before setEye, unlike in PushTransform, so the one in use
    // before the widgets is back afterwards.
    viewManager->setEye(buffer, true);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    // The widgets are drawn in eye coordinates, without the view's transforms, and so keep their
    // place on the screen while the view moves.
    glLoadIdentity();
    // In front of the scene, keeping their own order of depth.
    glDepthRange(0, widgetDepthLimit);
    widgets->DrawWidgets();
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopAttrib();
}

// Draws one complete low-resolution frame and starts the refinement over. The order is fixed:
// scene and widgets for each eye, then the overlays, then the copy to the front buffer and the
// swap. A recorded frame goes to the bound framebuffer instead, for one eye, with no regard to
// priorities and without a swap.
void Window3D::Display()
{
    const double savedHint = Scene3D::interactivityHint;
    // An offscreen frame draws into the framebuffer bound in the context
    // that is current, also when this window is a companion of another's.
    if (!recordedFrame && !makeCurrent())
        return;
    if (recordedFrame) {
        // Movie frames and screenshots are drawn with a hint of 0; the value saved on entry
        // returns at the end, so that live windows keep theirs.
        Scene3D::interactivityHint = 0;
        viewManager->updateViewInfo();
    } else {
        glDrawBuffer(GL_BACK);
    }
    glClearColor(ToglWindow::bgColor[0], ToglWindow::bgColor[1], ToglWindow::bgColor[2], 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    if (usePriorities && !recordedFrame) {
        bool draw = currentPriority > 0;
        if (draw) {
            // Shares the drawing out by credit. Each call adds the window's priority, and a frame
            // costs the average priority. With priorities 1 and 3 the average is 2: the first
            // window draws every second time, the second each time. A window passed over returns
            // with updateRequested still set, so Idle tries again.
            priorityCredit += currentPriority;
            const float share = priorityParticipants > 0 ? currentPriorityTotal / priorityParticipants : 0;
            if (priorityCredit < share) {
                draw = false;
            } else {
                priorityCredit -= share;
                // Credit left over is limited to one frame's cost, so a window of high priority
                // cannot save up turns.
                if (priorityCredit > share)
                    priorityCredit = share;
            }
        }
        if (!draw) {
            if (recordedFrame)
                Scene3D::interactivityHint = savedHint;
            return;
        }
    }

    // A new frame makes the refinement under way worthless, so the scene's high-resolution lock is
    // given back and another window may refine.
    if (scene)
        scene->UnlockHighRes(this);
    refinementDone = 0;
    updateRequested = 0;

    Pass passes[2];
    int numPasses = 1;
    if (ToglWindow::stereo_flag == 1 && !recordedFrame) {
        // The dominant eye is drawn last.
        const int dominant = ToglWindow::dominantEye;
        passes[0] = {GLenum(dominant == 0 ? GL_BACK_RIGHT : GL_BACK_LEFT), 0};
        // With dominant eye 0, the right buffer is drawn first and the left last. Depth and other
        // state left after the frame are then those of the dominant eye.
        passes[1] = {GLenum(dominant == 0 ? GL_BACK_LEFT : GL_BACK_RIGHT), 0};
        numPasses = 2;
    } else {
        passes[0] = {GLenum(recordedFrame ? GL_COLOR_ATTACHMENT0 : GL_BACK), 0};
    }
    for (int i = 0; i < numPasses; ++i)
        drawLowResPass(passes[i].buffer, i);
    if (WindowCursor* cursor = oneEyedCursor())
        cursor->DrawCursor(this);

    if (!recordedFrame)
        glDrawBuffer(GL_BACK);
    // State 1 tells Idle that a fresh low-resolution frame is on the screen and that its
    // refinement has not begun.
    refinementState = 1;
    transparencyLevel = 0;
    drawOrtho();
    drawWatermark();
    drawCompass(true);
    if (!recordedFrame) {
        copyFrameToFront();
        swapBuffers();
        if (WindowCursor* cursor = oneEyedCursor())
            cursor->DrawCursor(this);
    } else {
        Scene3D::interactivityHint = savedHint;
    }
}

void Window3D::drawNotes()
{
    // Movie frames and screenshots show the scene without the notes.
    if (notes && !recordedFrame)
        notes->Draw(this);
}

void Window3D::copyFrameToFront()
{
    // Refinement draws into the front buffer over the frame just shown.
    // Where a swap copies the back buffer to the screen but leaves the
    // front buffer the program draws into behind (software GL on a virtual
    // display), the refinement would land on the frame before; copying the
    // finished frame into the front first holds on every kind of swap.
    if (!togl)
        return;
    glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_PIXEL_MODE_BIT | GL_CURRENT_BIT);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_FOG);
    glReadBuffer(GL_BACK);
    glDrawBuffer(GL_FRONT);
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    // The viewport is set to the whole window, so that device position (-1, -1) is the lower left
    // pixel, where the copy must start. The old viewport is put back by hand, as the attributes
    // saved above do not include it.
    glViewport(0, 0, width, height);
    {
        DeviceCoordinates device;
        glRasterPos2f(-1, -1);
        glCopyPixels(0, 0, width, height, GL_COLOR);
    }
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    glPopAttrib();
    glDrawBuffer(GL_BACK);
    glReadBuffer(GL_BACK);
}

void Window3D::exitNow()
{
    ToglWindow::Tcl_Eval("exit 0");
    std::exit(0);
}

// Does one idle cycle's work. It draws a low-resolution frame while something changes or an update
// is asked for, skips one cycle after it, and then refines a step at a time. When the last
// transparency level is complete it sets refinementDone, and later cycles return early until an
// update is requested.
void Window3D::Idle()
{
    if (exitFlag)
        exitNow();
    // A flight to a note moves the view; every window may run its step,
    // which follows from the clock alone.
    if (notes && notes->isMoving()) {
        notes->move();
        requestUpdate(true);
    }
    // The main view's read-outs (location, heading, pitch) show its pose
    // from the first cycle on: a change tells only the parts that changed,
    // and the heading of a view that never turns would stay blank.
    if (!readoutsShown && scene && viewPose && cast(mainWindow) == this) {
        readoutsShown = true;
        sendWorkspaceReadouts(PoseMask::Position | PoseMask::Orientation);
    }
    // A finished picture with no request costs nothing more. Display clears refinementDone, so a
    // movement under way keeps coming past this test.
    if (refinementDone && !updateRequested)
        return;
    if ((viewPose && viewPose->isInContinuousChange()) || (scene && scene->isInContinuousChange()) ||
        updateRequested) {
        Display();
        return;
    }
    if (refinementState == 1) {
        // One idle cycle is skipped after a low-resolution frame, so that a
        // change arriving at once is drawn in low resolution first.
        refinementState = -2;
        return;
    }
    // Refinement goes on just while the scene grants this window its high-resolution lock. The
    // lock is kept from cycle to cycle until the picture is finished, Display starts a new frame,
    // or the window is destroyed.
    if (!scene || !scene->AssertLockHighRes(this))
        return;
    if (!makeCurrent())
        return;
    bool firstPass = false;
    if (refinementState != 0) {
        // This reads the depths of the low-resolution frame and so has to come before the clear
        // below, which would wipe out what BlankLowResResidue needs later.
        MarkLowResFrame();
        glDrawBuffer(GL_FRONT_AND_BACK);
        glClear(GL_DEPTH_BUFFER_BIT);

        refinementState = 0;
        firstPass = true;
        anchorsRefined = false;
        scene->ResetAllHighRes();
    }
    (void)firstPass;

    Pass passes[2];
    int numPasses = 1;
    if (ToglWindow::stereo_flag == 1) {
        const int e = ToglWindow::dominantEye;
        // The index follows the buffer: with dominant eye 0 the right buffer gets index 1 and then
        // the left buffer index 0, so objects can keep their progress for each eye apart.
        passes[0] = {GLenum(e == 0 ? GL_FRONT_RIGHT : GL_FRONT_LEFT), 1 - e};
        passes[1] = {GLenum(e == 0 ? GL_FRONT_LEFT : GL_FRONT_RIGHT), e};
        numPasses = 2;
    } else {
        passes[0] = {GL_FRONT, 2};
    }

    int complete = 1;
    // The one-eyed pointer is taken off before the scene is drawn and put back at the very end;
    // drawn over in between, its picture would mix with the new one.
    if (WindowCursor* cursor = oneEyedCursor())
        cursor->RemoveCursor(this);
    for (int i = 0; i < numPasses; ++i) {
        PushTransform(passes[i].buffer, 0, 1);
        if (light)
            light->Draw();
        if (wireframe)
            glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
        const int eye = passes[i].eyeIndex;
        // The call stands to the left of the logical and, so that an eye is drawn even when the
        // one before it is incomplete. The other way round, the second eye would wait until the
        // first was done.
        complete = scene->DrawAllHighRes(eye, drawingWindow->drawContext(DrawContext::Pass::Refinement, eye)) &&
            complete;
        if (wireframe)
            glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        drawLinkageCursor(DrawContext::Pass::Refinement, eye,
                          [eye](const DrawContext& context) { linkageCursor->DrawHighRes(eye, context); });
        drawNotes();
        if (complete)
            DrawSurface();
        PopTransform();
        drawWidgets(passes[i].buffer);
    }

    if (complete) {
        // One level is finished for all eyes. With a highest level of 2, levels 0, 1 and 2 each
        // take at least one cycle, and the picture is done when the count reaches 3. Between
        // levels the objects' progress is reset so that they are asked again for the next one.
        ++transparencyLevel;
        if (transparencyLevel > scene->getMaxTransparencyLevel()) {
            // Each pass of the refinement draws over the picture of the
            // passes before it, so the anchors, drawn with blending, would
            // build up pass by pass; they go over the finished picture once.
            if (!anchorsRefined) {
                for (int i = 0; i < numPasses; ++i)
                    DrawSubwindows(passes[i].buffer);
                anchorsRefined = true;
            }
            drawOrtho();
            drawWatermark();
            drawCompass(false);
            refinementDone = 1;
            scene->UnlockHighRes(this);
        } else {
            scene->ResetAllHighRes();
        }
    }
    // While refining goes on, the compass is drawn again every 41st cycle, since the objects'
    // passes draw over it. The counter is shared by the windows.
    if (idleCallTime == 40) {
        idleCallTime = 0;
        drawCompass(false);
    } else
        ++idleCallTime;
    // Last, over everything the cycle drew.
    if (WindowCursor* cursor = oneEyedCursor())
        cursor->DrawCursor(this);
    glFlush();
}

void Window3D::askForNextCycle()
{
    // A picture still to draw or to refine takes the next cycle too.
    if (exitFlag || !refinementDone || updateRequested)
        IdleDemand::more();
}

// --- input ---------------------------------------------------------------

void Window3D::notePointer(int x, int y)
{
    invalidatePointerCaches();
    pointerInside = true;
    pointerX = x;
    pointerY = y;
}

// Forgets the surface point and the line of sight worked out for the pointer. They hold for one
// pointer position and one view, so a move of either has to come through here.
void Window3D::invalidatePointerCaches()
{
    surfacePointValid = false;
    rayState = 0;
}

// Sorts events into four kinds: custom events, which mostly ask for a redraw; idle, which runs the
// drawing cycle; keys; and buttons or motion. An answer of 1 marks the event as dealt with here,
// and the remaining events go on to ToglWindow.
int Window3D::HandleInput(unsigned code, InputInfo* info)
{
    if (code & EventCode::Custom) {
        // The most frequent first: every move of an object.
        if (code == Scene3D::objectChangedEvent() || code == windowChangedEvent()) {
            requestUpdate();
        } else if (code == Scene3D::addObjectEvent()) {
            // An object added is drawn from the start: a pass of the
            // refinement alone would draw it only at the level the finished
            // picture stopped at, past the one the object is drawn in.
            requestUpdate();
        } else if (code == Scene3D::sceneChangedEvent()) {
            // Drawn at the next idle cycle: what changes the scene answers
            // first, and many changes make one frame.
            requestUpdate();
        } else if (code == ViewManager::viewChangedEvent()) {
            requestUpdate(true);
            invalidatePointerCaches();
            // The event's second value is the mask of the pose parts that changed, so only their
            // read-outs are sent. Without a record the mask is 0 and none are.
            sendWorkspaceReadouts(info ? info->value2.longValue : 0);
            return 1;
        }
        return ToglWindow::HandleInput(code, info);
    }

    if (info && motionGrabber) {
        // The window is reached through its own chain and through the
        // motion grabber; the serial keeps idle work to one run a cycle.
        if (code == EventCode::Idle && info->serialNumber != motionGrabber->getIgnoreBefore()) {
            motionGrabber->ignoreBefore(info->serialNumber);
            Idle();
            askForNextCycle();
            return 0;
        }
        motionGrabber->ignoreBefore(info->serialNumber);
    } else if (code == EventCode::Idle) {
        if (!info || info->serialNumber != lastIdleSerial) {
            if (info)
                lastIdleSerial = info->serialNumber;
            Idle();
            askForNextCycle();
            return 0;
        }
    }
    if (code == EventCode::Idle)
        return ToglWindow::HandleInput(code, info);

    if ((code & EventCode::KeyDown) && info) {
        switch (info->value1.intValue) {
        case 'B':
            setBridgeView(!bridgeView);
            break;
        case 'c':
            // The linkage cursor follows the tracking: shown when this key switches it on, hidden
            // when it switches it off.
            if (toggleMouseTracking()) {
                if (linkageCursor)
                    linkageCursor->SetVisible(-1);
            } else if (linkageCursor) {
                linkageCursor->SetInvisible(-1);
            }
            break;
        case 'd':
            if (linkageCursor)
                linkageCursor->toggleShowDistance();
            requestUpdate();
            break;
        case 'P':
            if (ObjectViews::newNavigationPath)
                ObjectViews::newNavigationPath(this);
            return 1;
        case 'f':
            if (scene)
                scene->Fuse(nullptr);
            if (globalInputMediator)
                globalInputMediator->Trigger(Scene3D::sceneChangedEvent(), nullptr, nullptr);
            return 1;
        case 'h':
            // With widgets, they bring the view home in their own way; otherwise the home pose is
            // copied straight over the current one.
            if (widgets)
                widgets->ViewHome();
            else if (viewPose)
                viewPose->setPoseInfoFromTo(PoseMask::AllHome, PoseMask::AllCurrent);
            requestUpdate();
            return 1;
        case 'm': {
            kyrx::Point<double> point;
            if (getSelectedLocation(info, point, nullptr, true) && viewManager)
                ReportLine(Severity::Notice) << viewManager->getPixelSizeAt(point);
            break;
        }
        case 'o':
            if (viewManager)
                viewManager->setPerspective(0);
            break;
        case 'p':
            if (viewManager)
                viewManager->setPerspective(1);
            break;
        case 'w':
            if (scene)
                scene->SetWidgetsVisible(!scene->AreWidgetsVisible());
            requestUpdate();
            if (globalInputMediator)
                globalInputMediator->Trigger(Scene3D::sceneChangedEvent(), nullptr, nullptr);
            return 1;
        default:
            break;
        }
        return ToglWindow::HandleInput(code, info);
    }

    // Xlib names the button numbers, so the bits are spelt out: a press of
    // button 3 opens the selected object's context menu at the pointer.
    if ((code & 0x1100u) == 0x1100u) {
        if (Object* selected = Object::getSelectedObject())
            selected->postContextMenu(info);
        else if (info)
            PostOptionMenu(info->x.intValue, info->y.intValue);
        return 1;
    }

    if (code & EventCode::Motion) {
        invalidatePointerCaches();
        // When both bits of 0xA00 are set the pointer counts as outside the window. The last
        // position stays as it was, and the cursor functions answer invalid until the next
        // ordinary motion.
        if ((code & 0xA00) == 0xA00) {
            pointerInside = false;
        } else if (info) {
            pointerInside = true;
            pointerX = info->x.intValue;
            pointerY = info->y.intValue;
            if (MainWindow::getInterfaceType() == 1)
                sendPointerReadouts(info);
        }
    }
    return ToglWindow::HandleInput(code, info);
}

namespace {

void evalWords(const std::vector<std::string>& words)
{
    if (Window3D::evalList(words) != TCL_OK && ToglWindow::interp)
        Tcl_ResetResult(ToglWindow::interp);
}

// Latitude and longitude of a scene point: through the scene's reference
// when it is a projected one, otherwise x and y themselves. True when they
// are degrees: the scene has a geographic reference, or a projected one
// that took the point back to WGS84.
bool toLatLon(Scene3D* scene, double x, double y, double& lat, double& lon)
{
    // x and y go in as longitude and latitude first, so the outputs are filled on every path, also
    // when the answer is false.
    lat = y;
    lon = x;
    if (!scene)
        return false;
    kyrx::ogr::SpatialReference reference = scene->getSpatialReference();
    if (!reference)
        return false;
    if (reference.IsGeographic())
        return true;
    kyrx::ogr::SpatialReference wgs84;
    wgs84.SetWellKnownGeogCS("WGS84");
    // The projection runs from WGS84 to the scene's reference, and its inverse takes the scene
    // point back to latitude and longitude. A point outside the projection's range may come back
    // infinite or not a number; it is refused before the outputs are overwritten.
    kyrx::geo::Projection projection(wgs84, reference);
    if (!projection)
        return false;
    kyrx::geo::Position<double> p = projection.inverse(x, y);
    if (!std::isfinite(p[0]) || !std::isfinite(p[1]))
        return false;
    lat = p[0];
    lon = p[1];
    return true;
}

// The words of "updateLatLon" for a scene point. Where the scene has no
// geographic meaning the two texts are empty: the numbers are the point's
// y and x in scene coordinates, not degrees.
std::vector<std::string> latLonWords(Scene3D* scene, double x, double y, const char* separator, bool withDegrees)
{
    double lat, lon;
    const bool degrees = toLatLon(scene, x, y, lat, lon);
    DecimalDegrees text(lat, lon, separator, withDegrees);
    return {"updateLatLon",
            formatC("%d", static_cast<int>(lat)),
            degrees ? text.latitudeText : std::string(),
            formatC("%d", static_cast<int>(lon)),
            degrees ? text.longitudeText : std::string(),
            formatC("%.6f", lat),
            formatC("%6f", lon)};
}

} // namespace

std::string Window3D::toglIdent() const
{
    if (togl)
        if (const char* ident = Togl_Ident(togl))
            if (*ident)
                return ident;
    return getWidgetPath();
}

// Sends the parts of the view pose named in the mask to the interface. Heading and pitch are
// looked at only when the orientation bits are present, so the mask can be passed on just as the
// pose change delivered it.
void Window3D::sendWorkspaceReadouts(long mask)
{
    if (!scene || !viewPose)
        return;
    const std::string ident = toglIdent();
    if (mask & PoseMask::Position) {
        kyrx::Point<double> p = viewPose->getPosition(PoseMask::CurrentPosition);
        // The latitude and longitude follow where the scene has a
        // geographic meaning; without one they would be y and x again.
        double lat, lon;
        std::string location = formatC("%.2f, %.2f, %.2f", p[0], p[1], p[2]);
        if (toLatLon(scene, p[0], p[1], lat, lon))
            location += formatC(" (%f, %f)", lat, lon);
        evalWords({"setWorkspaceLocation", ident, location});
        if (MainWindow::getInterfaceType() == 2)
            evalWords(latLonWords(scene, p[0], p[1], "\"", false));
    }
    if (mask & PoseMask::Orientation) {
        kyrx::Point<double> angles = viewPose->getOrientationAxis(PoseMask::CurrentOrientation);
        if (mask & PoseMask::Heading) {
            // Brings negative headings into the range of a compass: -90 is shown as 270.00.
            double heading = angles[1] < 0 ? angles[1] + 360 : angles[1];
            evalWords({"setWorkspaceHeading", ident, formatC("%.2f", heading)});
        }
        if (mask & PoseMask::Pitch)
            evalWords({"setWorkspacePitch", ident, formatC("%.2f", angles[0])});
    }
}

void Window3D::sendPointerReadouts(InputInfo* info)
{
    double px = 0, py = 0;
    // Finds where the line of sight meets height 0. If it does not, px and py stay 0 and the
    // bearing is shown as 000.
    bool onPlane = getCursorPosOnPlane(px, py, 0);
    evalWords(latLonWords(scene, px, py, "\"", true));

    kyrx::Point<double> surface;
    bool found = getSelectedLocation(info, surface, nullptr, false);
    double z = found ? surface[2] : Object::invalidHeight;
    long whole = static_cast<long>(z);
    // Heights whose whole part is 0 are shown as 000.0m, so 0.7 reads the same as 0. A height of
    // 7.3 becomes 007.3m, and a failed search gives a blank.
    std::string depth = whole == 0 ? "000.0m" : (whole < -10000000 || !found ? " " : formatC("%05.1fm", z));
    evalWords({"updateDepth", depth});

    kyrx::Point<double> eye = viewPose ? viewPose->getPosition(PoseMask::CurrentPosition)
                                       : kyrx::Point<double>(0, 0, 0);
    // A missing surface point is given the distance 2e9, which lies above the limit of 1e9 tested
    // below and so shows as dashes.
    double distance = found ? std::sqrt((surface[0] - eye[0]) * (surface[0] - eye[0]) +
                                        (surface[1] - eye[1]) * (surface[1] - eye[1]) +
                                        (surface[2] - eye[2]) * (surface[2] - eye[2]))
                            : 2e9;
    evalWords({"updateDistance", distance > 1e9 ? std::string("---.-m") : formatC("%05.1fm", distance)});

    double bearing = 0;
    if (onPlane) {
        // With x before y, the angle runs clockwise from the y axis: a point straight along +x has
        // bearing 90, one along -x first gives -90 and then 270.
        bearing = std::atan2(px - eye[0], py - eye[1]) * 180.0 / M_PI;
        if (bearing < 0)
            bearing += 360;
        // A tiny negative angle plus 360 can round to exactly 360; it is shown as 0.
        if (static_cast<int>(bearing) == 360)
            bearing = 0;
    }
    evalWords({"updateBearing", formatC("%03.0f", bearing)});
    evalWords({"updaterBearing", formatC("%03.0f", 205.64)});
    const int etr = 46865;
    evalWords({"updateETR", formatC("  %03d:%02d:%02d", etr / 3600, (etr / 60) % 60, etr % 60)});
}

void Window3D::startPickingRound(unsigned char kind)
{
    switch (kind) {
    case 2:
        // The proxies of the sub-windows drawn here take part in the round.
        WindowAnchor::nextPick();
        for (SubWindow* sub : subwindows)
            sub->enablePicking();
        break;
    case 1:
        Object::setSelectedObject(nullptr, 0);
        if (scene)
            scene->resetInfo();
        break;
    case 32:
        Object::setFrameOfReference(nullptr);
        break;
    default:
        break;
    }
}

void Window3D::enablePicking()
{
    if (viewManager)
        viewManager->enablePick();
}

// Finds the surface point under an event's pointer position. If there is none and redraw is set, a
// frame is drawn at once and the search made again, which can be costly. The depth is written only
// on success.
bool Window3D::getSelectedLocation(InputInfo* info, kyrx::Point<double>& point, double* depth, bool redraw)
{
    if (!info || !viewManager)
        return false;
    double found = -1;
    bool any = surfacePointAt(info->x.intValue, info->y.intValue, point, found);
    if (!any && redraw) {
        Display();
        any = surfacePointAt(info->x.intValue, info->y.intValue, point, found);
    }
    if (any && depth)
        *depth = found;
    return any;
}

bool Window3D::surfacePointAt(int x, int y, kyrx::Point<double>& point, double& depth)
{
    // The depth is read from the window's own picture: the context current
    // may be another view's that drew last.
    if (!makeCurrent())
        return false;
    // The depth -1 lies outside 0..1 and so makes getWorldPoint read the depth buffer. The depth
    // found comes back in the same point, which is why it must be a variable and not a temporary.
    kyrx::Point<double> windowPoint(x, y, -1);
    if (!viewManager->getWorldPoint(windowPoint, point))
        return false;
    depth = windowPoint[2];
    // So near, the depth may be a widget's: the point is then the scene's
    // beneath it.
    if (depth > widgetDepthLimit || !widgetsShown())
        return true;
    double beneath = 1;
    if (!sceneDepthAt(x, y, beneath) || !(beneath < 1))
        return false;
    // At the pixel's centre, where the depth was read.
    windowPoint = kyrx::Point<double>(x + 0.5, y - 0.5, beneath);
    if (!viewManager->getWorldPoint(windowPoint, point))
        return false;
    depth = beneath;
    return true;
}

// Finds the depth of the scene without the widgets at one pixel. It clears the depth there, draws
// the low-resolution scene with colour off, reads the result and puts the old depth back. The
// scissor box limits all of this to the one pixel, so the rest of the depth buffer stays valid.
bool Window3D::sceneDepthAt(int x, int y, double& depth)
{
    const int* viewport = viewManager->getViewport(true);
    if (!viewport || recordedFrame || !makeCurrent())
        return false;
    // The pixel that the depth buffer is read at for (x, y).
    const GLint px = x, py = viewport[3] - y;
    GLfloat shown = 1, beneath = 1;
    glReadPixels(px, py, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &shown);
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glEnable(GL_SCISSOR_TEST);
    glScissor(px, py, 1, 1);
    glDepthMask(GL_TRUE);
    glClearDepth(1);
    glClear(GL_DEPTH_BUFFER_BIT);
    // The depth of the eye drawn last, into the hidden buffer, no colour.
    GLenum buffer = GL_BACK;
    if (ToglWindow::stereo_flag == 1)
        buffer = ToglWindow::dominantEye == 0 ? GL_BACK_LEFT : GL_BACK_RIGHT;
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    // The drawing counts this member up, and a refinement under way goes by it. It is restored so
    // that the next idle cycle continues at its own level.
    const short level = transparencyLevel;
    drawLowResScene(buffer, 0);
    transparencyLevel = level;
    glReadPixels(px, py, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &beneath);
    // A clear with the old depth writes that value back into the single pixel. The attributes are
    // popped afterwards, since the scissor box must still be in force here.
    glClearDepth(shown);
    glClear(GL_DEPTH_BUFFER_BIT);
    glPopAttrib();
    depth = beneath;
    return true;
}

// Answers the surface point under the pointer, from the cache while neither pointer nor view has
// moved. Failures are not cached, so a later call searches again and may find what has been drawn
// since.
kyrx::Point<double> Window3D::getCursorPosOnSurface(bool redraw)
{
    if (surfacePointValid)
        return surfacePoint;
    if (!pointerInside)
        return kyrx::Point<double>::Invalid();
    InputInfo record(0, 0, 1);
    record.window = this;
    record.x.intValue = pointerX;
    record.y.intValue = pointerY;
    kyrx::Point<double> point;
    if (!getSelectedLocation(&record, point, nullptr, redraw))
        return kyrx::Point<double>::Invalid();
    surfacePoint = point;
    surfacePointValid = true;
    return surfacePoint;
}

// Cuts the line of sight under the pointer with the plane at height z. The line is kept in
// nearPoint and farPoint, so asking for several heights costs one conversion. rayState is 0 when
// the line is not known, 1 when it is, and -1 when it runs level and meets no single point of a
// plane.
bool Window3D::getCursorPosOnPlane(double& x, double& y, double z)
{
    if (rayState != 1) {
        if (!pointerInside || rayState == -1 || !viewManager)
            return false;
        kyrx::Point<double> nearWindow(pointerX, pointerY, 0), farWindow(pointerX, pointerY, 0.25);
        if (!viewManager->getWorldPoint(nearWindow, nearPoint) || !viewManager->getWorldPoint(farWindow, farPoint))
            return false;
        rayHeightDifference = nearPoint[2] - farPoint[2];
        if (rayHeightDifference > -1e-6 && rayHeightDifference < 1e-6) {
            rayState = -1;
            return false;
        }
        rayState = 1;
    }
    // t is 1 at the near point and 0 at the far one. With heights 10 and -30 the difference is 40,
    // and for z = 0 t is 0.75, three quarters of the way from the far point to the near. Values
    // outside 0..1 extend the line beyond both.
    const double t = (z - farPoint[2]) / rayHeightDifference;
    x = farPoint[0] + (nearPoint[0] - farPoint[0]) * t;
    y = farPoint[1] + (nearPoint[1] - farPoint[1]) * t;
    return true;
}

// Prefers a point that is really drawn and falls back to the plane at height z, so that the
// pointer has a place also over empty background.
kyrx::Point<double> Window3D::getCursorPosOnSurfaceOrPlane(double z, bool redraw)
{
    kyrx::Point<double> p = getCursorPosOnSurface(redraw);
    if (p.IsValid())
        return p;
    double x, y;
    if (!getCursorPosOnPlane(x, y, z))
        return kyrx::Point<double>::Invalid();
    planePoint = kyrx::Point<double>(x, y, z);
    return planePoint;
}

void Window3D::PostOptionMenu(int x, int y)
{
    // "Restore Subwindows" is offered while some sub-windows are minimised.
    const bool some = !subwindows.empty() && numVisibleSubwindows != numSubwindows;
    evalWords({"postSubToglMenu", toglIdent(), formatC("%d", x), formatC("%d", y),
               std::string("entryconfigure {Restore Subwindows} -state ") + (some ? "active" : "disabled")});
}

// --- sub-windows -----------------------------------------------------------

void Window3D::triggerWindowChanged()
{
    if (getMediator())
        getMediator()->Trigger(windowChangedEvent(), nullptr, nullptr);
}

SubWindow* Window3D::AddSubwindow(SubWindow* sub)
{
    if (!sub)
        sub = new SubWindow(this, false, "");
    // A new sub-window counts as visible from the start. registerSubWindowVisibility is therefore
    // for later changes alone; a report of the first showing would count it twice.
    subwindows.push_back(sub);
    ++numSubwindows;
    ++numVisibleSubwindows;
    return sub;
}

// Takes a sub-window off the list without deleting it. The overview pointer is cleared first, so
// that ShowOverviewWindow makes a new one instead of using a deleted window.
void Window3D::RemoveSubwindow(SubWindow* sub)
{
    if (sub == overview)
        overview = nullptr;
    for (auto i = subwindows.begin(); i != subwindows.end(); ++i)
        if (*i == sub) {
            subwindows.erase(i);
            --numSubwindows;
            break;
        }
}

void Window3D::registerSubWindowVisibility(bool visible)
{
    numVisibleSubwindows += visible ? 1 : -1;
}

int Window3D::RestoreSubwindows()
{
    // A sub-window may go while it is shown; the list is walked from a copy.
    const std::list<SubWindow*> all = subwindows;
    for (SubWindow* sub : all)
        sub->SetVisible(true);
    return TCL_OK;
}

// Shows the overview if there is one, otherwise makes it. The new window is given the last part of
// this window's address, so an address a.b.main passes on main. On failure the message is copied
// before the window is deleted, and nothing is added to the list.
int Window3D::ShowOverviewWindow()
{
    if (overview) {
        for (SubWindow* sub : subwindows)
            if (sub == overview)
                return overview->SetVisible(true);
        return TCL_ERROR;
    }
    std::string name;
    if (DottedAddress* address = getAddress())
        name = address->getName();
    const std::string::size_type dot = name.rfind('.');
    if (dot != std::string::npos)
        name = name.substr(dot + 1);
    SubWindow* made = new SubWindow(this, true, name);
    if (!made->isCreated()) {
        const std::string problem = made->getProblem();
        delete made;
        setResult(problem);
        return TCL_ERROR;
    }
    overview = made;
    AddSubwindow(made);
    setResult(made->getName());
    return TCL_OK;
}

void Window3D::DrawSubwindows(int buffer)
{
    const bool front = buffer == GL_FRONT_LEFT || buffer == GL_FRONT_RIGHT || buffer == GL_FRONT;
    // A window without sub-windows still blanks, behind its refined
    // picture, what the low-resolution frame left there.
    if (subwindows.empty() && !front)
        return;
    if (ToglWindow::stereo_flag == 1) {
        if (buffer == GL_FRONT) {
            // In stereo a buffer name that covers both eyes is split, because each eye needs its
            // own projection and so its own PushTransform.
            DrawSubwindows(GL_FRONT_LEFT);
            DrawSubwindows(GL_FRONT_RIGHT);
            return;
        }
        if (buffer == GL_BACK) {
            DrawSubwindows(GL_BACK_LEFT);
            DrawSubwindows(GL_BACK_RIGHT);
            return;
        }
    }
    // Lighting is off for the anchors and as it was after them.
    const bool lit = glIsEnabled(GL_LIGHTING) == GL_TRUE;
    glDisable(GL_LIGHTING);
    PushTransform(buffer, 0, 1);
    if (front)
        BlankLowResResidue();
    PerformDrawIns();
    PopTransform();
    if (lit)
        glEnable(GL_LIGHTING);
    glFlush();
}

void Window3D::PerformDrawIns()
{
    for (SubWindow* sub : subwindows)
        sub->DrawIn(this);
}

void Window3D::DrawIn(Window3D* window)
{
    if (viewManager)
        viewManager->DrawIn(window);
}

void Window3D::SetScale(float scale)
{
    WindowInput::setZoomScale(zoomInteractor, scale);
}

// --- widget subcommands ----------------------------------------------------

namespace {

double number(const char* text)
{
    return parseDouble(text);
}

int whole(const char* text)
{
    return static_cast<int>(parseLong(text));
}

int reply(const CommandWords& w, const std::string& text)
{
    return w.answer(text);
}

// Leaves a message in the interpreter and returns the error code, so that a handler can report and
// return in one statement.
int usage(const CommandWords& w, const std::string& text)
{
    Tcl_AppendResult(w.interp, text.c_str(), (char*)nullptr);
    return TCL_ERROR;
}

// "usage: <path> <word> <arguments>"
int usageOf(const CommandWords& w, const std::string& arguments)
{
    return usage(w, std::string("usage: ") + w.argv[0] + " " + w[0] + (arguments.empty() ? "" : " ") + arguments);
}

} // namespace

// The table of this widget's Tcl words, built at the first call and kept. Each row gives the word,
// the least and greatest number of arguments (-1 for no upper limit), the usage text and the
// handler. The handlers capture nothing and get the window as an argument, so one table serves all
// windows.
const CommandTable<Window3D>& Window3D::windowWords()
{
    // Argument counts are of the words after the subcommand (argv[0] is the
    // widget's path); a count that is off answers the usage after the path.
    static const CommandTable<Window3D> table{
        usageAfterPath,
        {
            {"overview", 0, -1, "overview",
             [](Window3D& v, const CommandWords&) { return v.ShowOverviewWindow(); }},
            {"restoreSubwindows", 0, -1, "restoreSubwindows",
             [](Window3D& v, const CommandWords&) { return v.RestoreSubwindows(); }},
            {"limitScale", 2, -1, "limitScale <min> <max>",
             [](Window3D& v, const CommandWords& w) {
                 const double low = number(w[1]), high = number(w[2]);
                 if (v.viewPose) {
                     // A bound of 0 removes that limit instead of storing it; the two bounds are
                     // handled separately, so one may be set and the other lifted.
                     if (low != 0)
                         v.viewPose->setScale(low, 0x7F);
                     else
                         v.viewPose->unsetPoseInfo(0x7F);
                     if (high != 0)
                         v.viewPose->setScale(high, 0xBF);
                     else
                         v.viewPose->unsetPoseInfo(0xBF);
                 }
                 return TCL_OK;
             }},
            {"createSubwindow", 0, -1, "createSubwindow [<name>]",
             [](Window3D& v, const CommandWords& w) { return v.createSubwindowWord(w); }},
            {"lockTo", 2, 2, "lockTo <name> <lock-type>",
             [](Window3D& v, const CommandWords& w) { return v.lockToSubCommand(w.argc, w.argv); }, ownCount},
            {"inParent", 2, -1, "inParent {proxy|tethers|flagpole|eyepoint|center} {show|pick|strength|linewidth} [<val>]",
             [](Window3D& v, const CommandWords& w) { return v.inParentSubCommand(w.argc, w.argv); }},
            {"debugWindow", 1, 1, "debugWindow <window>",
             [](Window3D& v, const CommandWords& w) {
                 Addressable* found = nullptr;
                 Window3D* other = nullptr;
                 int code = Window3D::findWindow(w[1], found, other, 1);
                 if (code != TCL_OK) return code;
                 if (other) v.setDrawingWindow(other);
                 v.requestUpdate();
                 return TCL_OK;
             }},
            {"setHeightExaggeration", 1, -1, "setHeightExaggeration <value>",
             [](Window3D& v, const CommandWords& w) { return v.heightExaggerationWord(w, false); }},
            {"plotPoint", 4, -1, "plotPoint {world|screen} <x> <y> {<z>|<depth>}",
             [](Window3D& v, const CommandWords& w) { return v.plotPointSubCommand(w.argc, w.argv); }},
            {"clippingPlane", 2, -1, "clippingPlane <plane#> [OFF | <x> <y> <distance-from-center>]",
             [](Window3D& v, const CommandWords& w) { return v.clippingPlaneSubCommand(w.argc, w.argv); }},
            {"getHeightExaggeration", 0, -1, "getHeightExaggeration",
             [](Window3D& v, const CommandWords& w) {
                 return reply(w, formatC("%f", v.viewManager->getHeightExaggeration()));
             }},
            {"useHeightExaggeration", 1, -1, "useHeightExaggeration <value>",
             [](Window3D& v, const CommandWords& w) { return v.heightExaggerationWord(w, true); }},
            {"distanceToFarPlane", 0, -1, "distanceToFarPlane [<distance>]",
             [](Window3D& v, const CommandWords& w) {
                 if (w.count() < 1) return reply(w, formatC("%f", v.viewManager->getDistanceToFarPlane()));
                 v.viewManager->setDistanceToFarPlane(number(w[1]));
                 v.requestUpdate();
                 return TCL_OK;
             }},
            {"getEyepoint", 0, -1, "getEyepoint",
             [](Window3D& v, const CommandWords& w) {
                 kyrx::Point<double> e = v.viewManager->getEyePoint();
                 return reply(w, formatC("%f %f %f", e[0], e[1], e[2]));
             }},
            {"perspective", 0, -1, "perspective [<flag>]",
             [](Window3D& v, const CommandWords& w) {
                 if (w.count() < 1) return reply(w, formatC("%d", v.viewManager->getPerspective()));
                 v.viewManager->setPerspective(whole(w[1]));
                 v.requestUpdate();
                 return TCL_OK;
             }},
            {"wireframe", 0, -1, "wireframe [<flag>]",
             [](Window3D& v, const CommandWords& w) {
                 if (w.count() < 1) return reply(w, formatC("%d", v.wireframe ? 1 : 0));
                 v.wireframe = whole(w[1]) != 0;
                 v.requestUpdate();
                 return TCL_OK;
             }},
            {"localHeightExaggeration", 0, -1, "localHeightExaggeration [<value>]",
             [](Window3D& v, const CommandWords& w) {
                 if (w.count() >= 1) {
                     v.viewManager->setLocalHeightExaggeration(static_cast<float>(number(w[1])));
                     v.requestUpdate();
                 }
                 return reply(w, formatC("%f", v.viewManager->getHeightExaggeration()));
             }},
            {"maxHeadingChange", 0, -1, "maxHeadingChange [<degrees>]",
             [](Window3D& v, const CommandWords& w) {
                 if (w.count() >= 1) v.viewManager->resetMaxOrientationChange(static_cast<float>(number(w[1])));
                 return reply(w, formatC("%f", v.viewManager->getMaxOrientationChange()));
             }},
            {"priority", 0, -1, "priority [default [<value>] | restore | nudge [<amount>] | <value>]",
             [](Window3D& v, const CommandWords& w) { return v.prioritySubCommand(w.argc, w.argv); }},
            {"perspectiveWidthRatio", 0, -1, "perspectiveWidthRatio [<ratio>]",
             [](Window3D& v, const CommandWords& w) {
                 if (w.count() >= 1) {
                     v.viewManager->setPerspectiveWidthRatio(static_cast<float>(number(w[1])));
                     v.requestUpdate();
                 }
                 return reply(w, formatC("%f", v.viewManager->getPerspectiveWidthRatio()));
             }},
            {"perspectiveHeightRatio", 0, -1, "perspectiveHeightRatio [<ratio>]",
             [](Window3D& v, const CommandWords& w) {
                 if (w.count() >= 1) {
                     v.viewManager->setPerspectiveHeightRatio(static_cast<float>(number(w[1])));
                     v.requestUpdate();
                 }
                 return reply(w, formatC("%f", v.viewManager->getPerspectiveHeightRatio()));
             }},
            {"screenSpecs", 0, -1, "screenSpecs [<width> <height> <left> <right> <top> <bottom>]", [](Window3D& v, const CommandWords& w) { return v.screenSpecsWord(w); }},
            {"screenToEye", 0, -1, "screenToEye [<x> <y> <z>]", [](Window3D& v, const CommandWords& w) { return v.screenToEyeWord(w); }},
            {"videoRecorder", 0, -1, "videoRecorder {start | stop | addFrame | recordFrame | set | get} [<argument>...]",
             [](Window3D& v, const CommandWords& w) { return v.VideoRecorderCommand(w.argc - 2, w.argv + 2); }},
            {"showWatermark", 0, -1, "showWatermark [X <x>] [Y <y>] [S <scale>] [<flag>]",
             [](Window3D& v, const CommandWords& w) { return v.showOverlay(w.argc, w.argv, false); }},
            {"setWatermark", 0, -1, "setWatermark <file>", [](Window3D& v, const CommandWords& w) { return v.setWatermarkWord(w); }},
            {"showCompass", 0, -1, "showCompass [X <x>] [Y <y>] [S <scale>] [<flag>]",
             [](Window3D& v, const CommandWords& w) { return v.showOverlay(w.argc, w.argv, true); }},
            {"screenShot", 3, 3, "screenShot width height filename",
             [](Window3D& v, const CommandWords& w) {
                 // A picture that was not written is an error of the word.
                 const std::string problem = v.ScreenShot(whole(w[1]), whole(w[2]), w[3]);
                 if (!problem.empty()) return w.error(problem);
                 Tcl_ResetResult(w.interp);
                 return TCL_OK;
             }},
            {"surfaceColor", 4, 4, "surfaceColor r g b a",
             [](Window3D& v, const CommandWords& w) {
                 v.setSurfaceColor(kyrx::Color(static_cast<float>(number(w[1])), static_cast<float>(number(w[2])),
                                               static_cast<float>(number(w[3])), static_cast<float>(number(w[4]))));
                 v.requestUpdate();
                 return TCL_OK;
             }},
        }};
    return table;
}

[[maybe_unused]] const bool windowWordsListed = enrolWords("Window3D", &Window3D::windowWords);

void Window3D::registerSubCommands()
{
    for (const auto& entry : windowWords().all())
        registerSubCommand(entry.word);
}

// Tries this class's table first and hands unknown words to ToglWindow. A word that stands in both
// is answered here.
int Window3D::SubCommand(int argc, const char** argv)
{
    int code = TCL_OK;
    if (windowWords().run(*this, argc, argv, 1, widgetInterp(), code)) return code;
    return ToglWindow::SubCommand(argc, argv);
}

int Window3D::createSubwindowWord(const CommandWords& w)
{
    // Centred where this view looks, four times as close.
    const kyrx::Point<double> centre = viewPose ? viewPose->getPosition(PoseMask::CurrentPosition)
                                                : kyrx::Point<double>::Invalid();
    // A view scale of 0.001 gives the sub-window 0.004. Without a pose the centre is invalid and
    // the scale 0.
    const double scale = viewPose ? 4 * viewPose->getScale(PoseMask::CurrentScale) : 0;
    SubWindow* sub = new SubWindow(this, centre, scale, w.count() >= 1 ? w[1] : "");
    if (!sub->isCreated()) {
        const std::string problem = sub->getProblem();
        delete sub;
        return usage(w, problem.empty() ? "the sub-window's widget could not be made" : problem);
    }
    AddSubwindow(sub);
    return reply(w, sub->getName());
}

// Serves two words: setHeightExaggeration sets the view's value alone, useHeightExaggeration the
// scene's as well. A value of 0 is ignored without an error, since it would flatten all heights.
int Window3D::heightExaggerationWord(const CommandWords& w, bool toScene)
{
    const float value = static_cast<float>(number(w[1]));
    if (value != 0) {
        viewManager->setHeightExaggeration(value);
        if (toScene && scene) scene->setHeightExaggeration(value);
        requestUpdate();
    }
    return TCL_OK;
}

int Window3D::setWatermarkWord(const CommandWords& w)
{
    if (w.count() == 1) {
        boost::shared_ptr<TextureMap> texture = CreateTexture(w[1]);
        if (texture) {
            texture->SetFilename(w[1]);
            bool loaded = false;
            try {
                // The new picture replaces the old one only after it has loaded, so a bad file
                // leaves the present watermark in place. Exceptions are caught here because they
                // must not pass through Tcl's C code. The watermark is shared, so the other
                // windows show the new one too.
                loaded = texture->Load() == 0;
            } catch (const std::exception&) {
                loaded = false;
            }
            if (loaded) {
                watermark = texture;
                return TCL_OK;
            }
        }
    }
    return usage(w, "error setting watermark");
}

int Window3D::screenToEyeWord(const CommandWords& w)
{
    ViewManager* vm = viewManager;
    if (w.count() == 0) return reply(w, formatC("%f %f %f", vm->getEyeX(), vm->getEyeY(), vm->getEyeZ()));
    if (w.count() < 3) return usageOf(w, "<x> <y> <z>");
    // The first use gives this window its own eye position and points the view at it. From then on
    // the window no longer follows the shared eye variables, while the others still do. Later
    // calls write into the same array, so the pointers stay valid.
    if (!ownEye) ownEye = new double[3];
    for (int i = 0; i < 3; ++i)
        ownEye[i] = number(w[1 + i]);
    vm->setEyeX(&ownEye[0]);
    vm->setEyeY(&ownEye[1]);
    vm->setEyeZ(&ownEye[2]);
    vm->viewUpdated();
    requestUpdate();
    return TCL_OK;
}

int Window3D::screenSpecsWord(const CommandWords& w)
{
    ViewManager* vm = viewManager;
    if (w.count() == 0)
        return reply(w, formatC("%i %i %f %f %f %f", vm->getScreenWidth(), vm->getScreenHeight(), vm->getScreenLeft(), vm->getScreenRight(), vm->getScreenTop(), vm->getScreenBottom()));
    if (w.count() < 6) return usageOf(w, "<width> <height> <left> <right> <top> <bottom>");
    if (!ownScreenSize) ownScreenSize = new int[2];
    if (!ownScreenEdges) ownScreenEdges = new double[4];
    ownScreenSize[0] = whole(w[1]);
    ownScreenSize[1] = whole(w[2]);
    for (int i = 0; i < 4; ++i)
        ownScreenEdges[i] = number(w[3 + i]);
    // The window's own size and edges replace the shared ones, but mainRight remains the shared
    // setting. viewUpdated must follow, because the measures already worked out rest on the old
    // screen.
    vm->setMeasurments(&ownScreenSize[0], &ownScreenSize[1], &ownScreenEdges[0], &ownScreenEdges[1],
                       &ownScreenEdges[2], &ownScreenEdges[3], &ToglWindow::mainRight);
    vm->viewUpdated();
    requestUpdate();
    return TCL_OK;
}

// Sets the place, scale and visibility of the watermark or the compass. The letters are looked for
// in the order X, Y, S. A letter with no value after it answers the present setting, a pair sets
// it and shows the overlay, and a word left over decides whether it is shown.
int Window3D::showOverlay(int argc, const char** argv, bool compass)
{
    Overlay& o = compass ? compassOverlay : watermarkOverlay;
    Tcl_Interp* in = widgetInterp();
    requestUpdate();
    if (argc == 2) {
        o.shown = true;
        return TCL_OK;
    }
    int i = 2;
    float* fields[3] = {&o.x, &o.y, &o.s};
    const char* letters[3] = {"X", "Y", "S"};
    for (int k = 0; k < 3 && i < argc; ++k) {
        if (std::strcmp(argv[i], letters[k]) != 0)
            continue;
        if (i + 1 >= argc) {
            Tcl_SetObjResult(in, Tcl_NewStringObj(formatC("%f", *fields[k]).c_str(), -1));
            return TCL_OK;
        }
        *fields[k] = static_cast<float>(number(argv[i + 1]));
        o.shown = true;
        i += 2;
    }
    if (i < argc)
        o.shown = isTrue(argv[i]);
    return TCL_OK;
}

// Couples this view to a named pose in one of three ways: a localized coupling to an object uses
// the view's own lock if that is free; otherwise a coupling that already joins the two poses gets
// the new type; and failing that a new one is made and filed among the couplings. This keeps
// repeated commands from piling up couplings between the same two poses.
int Window3D::lockToSubCommand(int argc, const char** argv)
{
    Tcl_Interp* in = widgetInterp();
    if (argc != 4) {
        Tcl_AppendResult(in, "Incorrect use of lockTo subcommand.  Usage options:\n", argv[0],
                         " lockTo <name> <lock-type>\n", (char*)nullptr);
        return TCL_ERROR;
    }
    AddressLookup::InterpScope scope(in);
    Addressable* found = nullptr;
    PosableStateBase* pose = nullptr;
    int code = PosableStateBase::findPosable(argv[2], found, pose, 1, PosableStateBase::posableNeighborhood());
    if (code != TCL_OK)
        return code;
    const long type = PosableStateLock::parseCouplingType(argv[3]);
    if (type < 0)
        return TCL_ERROR;
    Object* object = dynamic_cast<Object*>(pose->getUser());
    if ((type & PosableStateLock::Localized) && !viewManager->getObjectLockedTo() && object) {
        viewManager->lockTo(object, type);
        return TCL_OK;
    }
    std::unique_ptr<RelationshipQueryResult> locks(relationshipManager->getLocksBetween(pose, viewPose));
    if (PosableStateLock* lock = dynamic_cast<PosableStateLock*>(locks->first())) {
        lock->lock(type, nullptr);
        return TCL_OK;
    }
    PosableStateLock* lock = new PosableStateLock(pose->getUser(), pose, viewPose, type);
    lock->publishName("Coupling_" + std::to_string(PosableStateLock::nextCouplingNumber()));
    couplingNeighborhood()->addChild(lock->getAddress());
    return TCL_OK;
}

int Window3D::inParentSubCommand(int argc, const char** argv)
{
    Tcl_Interp* in = widgetInterp();
    const std::string what = argv[2], action = argv[3];
    // Without a value, -2 is passed on, which lies below the allowed range, so the call just reads
    // the setting.
    const double value = argc >= 5 ? number(argv[4]) : -2;
    static const char* const targets[] = {"proxy", "tethers", "flagpole", "eyepoint", "center"};
    // Which actions each target has: show, pick, strength, linewidth.
    static const bool actions[5][4] = {{true, true, true, true},
                                       {true, false, true, false},
                                       {true, false, true, false},
                                       {true, false, false, false},
                                       {true, false, true, false}};
    int row = -1;
    for (int i = 0; i < 5; ++i)
        if (what == targets[i])
            row = i;
    if (row < 0) {
        Tcl_AppendResult(in, "Invalid argument ", what.c_str(), ".  Must be proxy, tethers, or flagpole.",
                         (char*)nullptr);
        return TCL_ERROR;
    }
    static const char* const actionNames[] = {"show", "pick", "strength", "linewidth"};
    int column = -1;
    for (int i = 0; i < 4; ++i)
        if (action == actionNames[i])
            column = i;
    if (column < 0 || !actions[row][column]) {
        Tcl_AppendResult(in, action.c_str(), " is not a valid action for ", what.c_str(), ".",
                         what[0] == 'p' ? "Use show, strength, linewidth, or pick" : "Use show or strength",
                         (char*)nullptr);
        return TCL_ERROR;
    }
    // The settings live in the view's proxy; a value below the allowed
    // range only reads them.
    WindowAnchor* anchor = viewManager ? viewManager->getAnchor() : nullptr;
    if (!anchor)
        return TCL_OK;
    if (column < 2) {
        const int v = static_cast<int>(value);
        int now = 0;
        // Target and action are joined into one number: flagpole is row 2 and strength column 2,
        // giving 10. The table above has already refused pairs that do not exist, so the default
        // can stand for the one that is left.
        switch (row * 4 + column) {
        case 0: now = anchor->showProxy(v); break;
        case 1: now = anchor->pickProxy(v); break;
        case 4: now = anchor->showTethers(v); break;
        case 8: now = anchor->showFlagpole(v); break;
        case 12: now = anchor->showEyepoint(v); break;
        default: now = anchor->showCenter(v); break;
        }
        Tcl_SetObjResult(in, Tcl_NewStringObj(formatC("%d", now).c_str(), -1));
    } else {
        const float v = static_cast<float>(value);
        float now = 0;
        switch (row * 4 + column) {
        case 2: now = anchor->proxyStrength(v); break;
        case 3: now = anchor->proxyLineWidth(v); break;
        case 6: now = anchor->tetherStrength(v); break;
        case 10: now = anchor->flagpoleStrength(v); break;
        default: now = anchor->centerStrength(v); break;
        }
        Tcl_SetObjResult(in, Tcl_NewStringObj(formatC("%f", now).c_str(), -1));
    }
    requestUpdate();
    return TCL_OK;
}

// Converts between world and window coordinates. A point that cannot be converted gives an empty
// result with TCL_OK, so scripts have to test for that.
int Window3D::plotPointSubCommand(int argc, const char** argv)
{
    Tcl_Interp* in = widgetInterp();
    const std::string kind = argv[2];
    kyrx::Point<double> p(number(argv[3]), number(argv[4]), number(argv[5])), out;
    bool converted;
    if (kind == "world") {
        converted = viewManager->plotWorldPoint(p, out);
    } else if (kind == "screen") {
        // A screen depth outside 0..1 is read from the depth buffer, which needs this window's
        // context to be current.
        if (!makeCurrent())
            return TCL_OK;
        converted = viewManager->getWorldPoint(p, out);
    } else {
        Tcl_AppendResult(in, "Invalid argument ", kind.c_str(), ".  Must be world or screen.", (char*)nullptr);
        return TCL_ERROR;
    }
    if (converted)
        Tcl_SetObjResult(in, Tcl_NewStringObj(formatC("%f %f %f", out[0], out[1], out[2]).c_str(), -1));
    else
        Tcl_ResetResult(in);
    return TCL_OK;
}

int Window3D::clippingPlaneSubCommand(int argc, const char** argv)
{
    Tcl_Interp* in = widgetInterp();
    auto usage = [&]() {
        Tcl_AppendResult(in, "usage: ", argv[0], " clippingPlane <plane#> [OFF | <x> <y> <distance-from-center>]",
                         (char*)nullptr);
        return TCL_ERROR;
    };
    const int plane = whole(argv[2]);
    if (plane < 0 || plane > 1) {
        Tcl_AppendResult(in, "Invalid plane ", argv[2], ".  Must be 0 or 1.", (char*)nullptr);
        return TCL_ERROR;
    }
    if (std::strcmp(argv[3], "OFF") == 0) {
        setClippingPlane(plane, nullptr);
        requestUpdate();
        return TCL_OK;
    }
    if (argc < 6)
        return usage();
    // The third coefficient is 0, so the plane stands upright. Points with x * X + y * Y +
    // distance >= 0 are kept: the arguments 0 1 50 keep what lies at Y >= -50 in the view's frame.
    const double equation[4] = {number(argv[3]), number(argv[4]), 0, number(argv[5])};
    setClippingPlane(plane, equation);
    requestUpdate();
    return TCL_OK;
}

const CommandTable<Window3D>& Window3D::priorityWords()
{
    // The words after priority (argv[2]); a number instead sets the current
    // priority. Each answers a priority.
    using Words = const CommandWords&;
    static const CommandTable<Window3D> table{
        {"default", 0, -1, "priority default [<value>]",
         [](Window3D& v, Words w) {
             if (w.count() >= 1) v.setDefaultPriority(static_cast<float>(number(w[1])));
             return reply(w, formatC("%f", v.getDefaultPriority()));
         }},
        {"restore", 0, -1, "priority restore",
         [](Window3D& v, Words w) {
             v.restoreDefaultPriority();
             return reply(w, formatC("%f", v.getCurrentPriority()));
         }},
        {"nudge", 0, -1, "priority nudge [<amount>]",
         [](Window3D& v, Words w) {
             // Adds to the credit and leaves the priority alone, so the window gets its next turn
             // sooner. With an average of 2, a priority of 1 and no credit, a nudge of 1 makes the
             // next call to Display draw instead of the one after.
             v.priorityCredit += w.count() >= 1 ? static_cast<float>(number(w[1])) : 1.0f;
             return reply(w, formatC("%f", v.getCurrentPriority()));
         }},
    };
    return table;
}

[[maybe_unused]] const bool priorityWordsListed = enrolWords("Window3D priority", &Window3D::priorityWords);

int Window3D::prioritySubCommand(int argc, const char** argv)
{
    Tcl_Interp* in = widgetInterp();
    int code = TCL_OK;
    // The named words come first; anything else after priority is read as a number and set. With
    // no argument the current priority is just answered.
    if (priorityWords().run(*this, argc, argv, 2, in, code)) return code;
    if (argc >= 3) setCurrentPriority(static_cast<float>(number(argv[2])));
    Tcl_SetObjResult(in, Tcl_NewStringObj(formatC("%f", getCurrentPriority()).c_str(), -1));
    return TCL_OK;
}
