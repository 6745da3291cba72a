/*
 * Draws a scene into an OpenGL window in two stages, driven by idle events. A change event reaches
 * HandleInput, which sets updateRequested; a following Idle calls Display, which draws a
 * low-resolution frame and swaps it forward. Later Idle calls take the scene's high-resolution
 * lock and refine the front buffer level by level until refinementDone is set. refinementState and
 * transparencyLevel carry that progress between calls, while static priority totals shared by the
 * windows decide which of them draws a given low-resolution frame.
 */
#include "engine/Window3D.h"

#include "engine/EventType.h"
#include "engine/InputInfo.h"
#include "engine/InputMediator.h"
#include "engine/InputTentacle.h"
#include "engine/PosableStateBase.h"
#include "engine/Scene3D.h"
#include "engine/ViewManager.h"
#include "engine/WindowMediator.h"
#include "engine/WindowPoseState.h"
#include "utilities/DottedAddress.h"

#include <GL/glew.h>
#include <GL/glx.h>
// Xlib names a geometry flag NoValue; the event value types use that name.
#undef NoValue
#include <togl.h>
#include <tcl.h>

#include <cmath>
#include <cstdlib>

int Window3D::windowToglInitialized = 0;
EventType* Window3D::windowChangedInputType = nullptr;
// While usePriorities is 0, Display skips the share test. The total is the sum of the live
// windows' currentPriority and the participants are those above 0; constructor, destructor and
// setCurrentPriority keep both in step.
int Window3D::usePriorities = 0;
float Window3D::currentPriorityTotal = 0;
int Window3D::priorityParticipants = 0;
bool Window3D::exitFlag = false;
bool Window3D::bridgeView = true;

namespace {

// Creates the event type during static initialisation. The pointer above is constant-initialised
// to null before that, so no later initialiser overwrites it.
struct StartupWindowEvents {
    StartupWindowEvents() { Window3D::windowChangedEvent(); }
} startupWindowEvents;

int idleCallTime = 0;

// The passes of one frame: the colour buffers drawn, with the eye index
// handed to the objects when they refine.
struct Pass {
    GLenum buffer;
    int eyeIndex;
};

} // namespace

unsigned Window3D::windowChangedEvent()
{
    if (!windowChangedInputType)
        windowChangedInputType = Interactor::newEventType("windowChanged", EventCode::NoValue);
    return windowChangedInputType->code;
}

void Window3D::setBridgeView(bool bridge)
{
    if (bridge == bridgeView)
        return;
    ToglWindow::Tcl_Eval("paneForget 1");
    bridgeView = bridge;
    if (bridge)
        ToglWindow::Tcl_Eval("panePack $bridgeWindow 1");
    else
        ToglWindow::Tcl_Eval("global pathPlanWindow; panePack $pathPlanWindow 1");
}

Window3D* Window3D::cast(ToglWindow* window)
{
    return dynamic_cast<Window3D*>(window);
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
      surfaceColor(0, 0, 0, 0),
      lastIdleSerial(-1)
{
    // The view manager receives addresses, not copies, of the window's size and the shared flags,
    // so it must not outlive the window; the destructor deletes it.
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
    motionGrabber = new InputTentacle("mouseMotionGrabber");
    motionGrabber->setOwner(this);
    motionGrabber->setFilter(EventCode::Motion, 1);
    currentPriorityTotal += 1;
    priorityParticipants += 1;
}

// Withdraws the window before freeing its parts: the view manager and motion grabber leave the
// priority mediator first and are deleted afterwards, so the chain is not left with dangling
// pointers. viewPose came from the view manager and is cleared with it.
Window3D::~Window3D()
{
    if (scene)
        scene->UnlockHighRes(this);
    if (windowMediator)
        windowMediator->RemoveWindow(this, -1);
    if (getMediator()) {
        getMediator()->RemoveInteractor(this, -1);
        if (viewManager)
            getMediator()->getPriorityMediator()->RemoveInteractor(viewManager, -1);
        getMediator()->getPriorityMediator()->RemoveInteractor(motionGrabber, -1);
    }
    delete motionGrabber;
    motionGrabber = nullptr;
    delete viewManager;
    viewManager = nullptr;
    viewPose = nullptr;
    // A window at priority 0 was already taken out of the participant count, so only the others
    // are subtracted from it.
    currentPriorityTotal -= currentPriority;
    if (currentPriority != 0)
        priorityParticipants -= 1;
    for (double*& plane : clippingPlanes) {
        delete[] plane;
        plane = nullptr;
    }
}

int Window3D::Init(int argc, char** argv)
{
    ToglWindow::Init(argc, argv);
    // The Tcl variable link and its menu entry are process-wide, so just the first window to get
    // here makes them.
    if (!windowToglInitialized) {
        windowToglInitialized = 1;
        Tcl_LinkVar_Root("viewMovesWithWindow", &ViewManager::viewMovesWithWindow, TCL_LINK_INT);
        ToglWindow::Tcl_Eval("addOption {Subwindow Perspective Tracking} checkbutton {} viewMovesWithWindow");
        ToglWindow::Tcl_Eval("addOption {}");
    }
    // The view's perspective pose is filed under the view pose's address.
    if (viewPose && viewPose->getAddress() && viewManager->getPerspectivePosable() &&
        viewManager->getPerspectivePosable()->getAddress())
        viewManager->getPerspectivePosable()->getAddress()->reparent(viewPose->getAddress());

    // The view manager and the motion grabber see every event of the
    // window first.
    if (getMediator()) {
        // The lookups keep a second Init from entering the same interactor twice.
        InputMediator* priority = getMediator()->getPriorityMediator();
        if (!priority->findInteractor(viewManager, -1))
            priority->PushInteractor(viewManager, -1);
        if (!priority->findInteractor(motionGrabber, -1))
            priority->PushInteractor(motionGrabber, -1);
    }
    if (windowMediator && !windowMediator->findInteractor(this, -1))
        windowMediator->PushWindow(this, -1);

    // GL state needs a context, so a window without a widget skips this block.
    if (togl) {
        SetTogl(togl);
        glViewport(0, 0, width, height);
        glEnable(GL_DEPTH_TEST);
        glClearColor(0, 0, 0, 0);
        glMatrixMode(GL_PROJECTION);
        glEnable(GL_NORMALIZE);
        glShadeModel(GL_SMOOTH);
        glEnable(GL_COLOR_MATERIAL);
        glEnable(GL_BLEND);
        // Without a light of its own the window uses one white light from
        // the viewer, so that lit objects are visible.
        glEnable(GL_LIGHT0);
        viewManager->applyFrustum(true);
    }
    return 0;
}

void Window3D::publishName(const std::string& name)
{
    ToglWindow::publishName(name);
    // The grabber moves under the window's address once the base has handled the name; with either
    // address null it stays where it is.
    if (getAddress() && motionGrabber && motionGrabber->getAddress())
        motionGrabber->getAddress()->reparent(getAddress());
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

void Window3D::updatePosableState()
{
    // Refreshes the cached pointer, which would go stale if the view manager switched to another
    // posable.
    if (viewManager)
        viewPose = viewManager->getPosable();
}

void Window3D::requestNewSubwindow(Object* object, Window3D* window)
{
    if (scene)
        scene->requestNewSubwindow(object, window);
}

void Window3D::Reshape(int x, int y, int w, int h)
{
    ToglWindow::Reshape(x, y, w, h);
    viewManager->resetViewportOffsets(x, y);
    viewManager->viewUpdated();
    requestUpdate();
}

bool Window3D::globalPrintAt(double x, double y, double z, const char* text, int style, void* font, int xoff,
                             int yoff, bool use2D)
{
    // Drawing coordinates are relative to the view position: with the view at x = 1000, a text at
    // x = 1005 is printed at 5.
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
    // Tests the old value before it is overwritten: leaving 0 adds a participant, reaching 0
    // removes one. Going from 1 to 3 adds 2 to the total and leaves the count alone.
    if (currentPriority == 0)
        priorityParticipants += 1;
    currentPriorityTotal += p - currentPriority;
    currentPriority = p;
    if (p == 0)
        priorityParticipants -= 1;
}

void Window3D::setDefaultPriority(float p)
{
    if (p != defaultPriority || defaultPriority != currentPriority)
        setCurrentPriority(p);
    defaultPriority = p;
}

void Window3D::restoreDefaultPriority()
{
    setCurrentPriority(defaultPriority);
}

// Lifts this window above the average share. With two windows at 1 it gets 2 * 2 + 1 = 5; the
// total is then 6 and the share 3, so it draws on each Display call and the other on one call in
// three.
void Window3D::setPriorityInteractive()
{
    if (usePriorities)
        setCurrentPriority(priorityParticipants * currentPriorityTotal + 1);
}

// --- drawing helpers ---------------------------------------------------------

bool Window3D::makeCurrent()
{
    if (togl) {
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

// Copies the coefficients, so the caller keeps its array; the slot's own array is reused until
// null or the destructor frees it. An index other than 0 or 1 is ignored.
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

// Opens a bracket that PopTransform must close, since both matrix stacks are pushed. The eye is
// set before the transforms are applied, and the clipping planes come last because glClipPlane
// uses the modelview matrix in force at the call.
void Window3D::PushTransform(int buffer, int clearDepth, int flag)
{
    glDrawBuffer(buffer);
    glReadBuffer(buffer);
    if (clearDepth)
        glClear(GL_DEPTH_BUFFER_BIT);
    viewManager->setEye(buffer, flag != 0);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    viewManager->applyTransforms(true);
    EnableClippingPlanes();
}

// Closes the bracket and leaves GL_MODELVIEW as the matrix mode. Only planes still set are
// disabled, so a plane must not be cleared between the two calls.
void Window3D::PopTransform()
{
    DisableClippingPlanes();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    viewManager->invalidateSavedMatrices();
}

int Window3D::EnableClippingPlanes()
{
    int enabled = 0;
    for (int i = 0; i < 2; ++i) {
        if (!clippingPlanes[i])
            continue;
        glPushMatrix();
        kyrx::Point<double> p = viewPose->getPosition(PoseMask::CurrentPosition);
        glTranslated(p[0], p[1], p[2]);
        // The negative angle turns the plane clockwise with the heading: at heading 90 the plane
        // (0, 1, 0, 0) keeps the +x side of the view position.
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

// Draws a blended cap of a sphere whose top lies at height 0, as 45 rings of one degree with 30
// quads each. The innermost ring starts at radius 0 and z = -ref[2]; the outermost ends near
// radius 4,504,977 and z = -1,866,023 - ref[2]. An alpha of 0 turns the surface off.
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
    for (int a = 0; a < 45; ++a) {
        const double r0 = R * std::sin(a * degree), r1 = R * std::sin((a + 1) * degree);
        const double z0 = (R * std::cos(a * degree) - R) - ref[2];
        const double z1 = (R * std::cos((a + 1) * degree) - R) - ref[2];
        glBegin(GL_QUAD_STRIP);
        for (int h = 0; h <= 360; h += 12) {
            const double s = std::sin(h * degree), c = std::cos(h * degree);
            glVertex3d(r1 * s, r1 * c, z1);
            glVertex3d(r0 * s, r0 * c, z0);
        }
        glEnd();
    }
    glPopAttrib();
}

// Paints the background colour where no geometry was drawn. The window corners are unprojected at
// depth 0.9999, so the quad passes over a cleared depth of 1 and fails against nearer geometry. If
// a corner has no world point, nothing is drawn.
void Window3D::BlankLowResResidue()
{
    const double corners[4][2] = {{0, 0}, {double(width), 0}, {double(width), double(height)}, {0, double(height)}};
    kyrx::Point<double> world[4];
    for (int i = 0; i < 4; ++i)
        if (!viewManager->getWorldPoint(kyrx::Point<double>(corners[i][0], corners[i][1], 0.9999), world[i]))
            return;
    const kyrx::Point<double> origin = viewPose->getPosition(PoseMask::CurrentPosition);
    glColor4f(ToglWindow::bgColor[0], ToglWindow::bgColor[1], ToglWindow::bgColor[2], 1);
    GLint depthFunc;
    GLboolean depthMask;
    glGetIntegerv(GL_DEPTH_FUNC, &depthFunc);
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
    glDepthFunc(GL_LEQUAL);
    // Depth writes are off so that the quad leaves the depth buffer as it was.
    glDepthMask(GL_FALSE);
    glBegin(GL_QUADS);
    for (const auto& p : world)
        glVertex3d(p[0] - origin[0], p[1] - origin[1], p[2] - origin[2]);
    glEnd();
    glDepthFunc(depthFunc);
    glDepthMask(depthMask);
}

// Overlay coordinates run from (0, 0) at the lower left to (1, 1) at the upper right, whatever the
// window size.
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
        scene->DrawAllOrtho();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

// --- the two stages ----------------------------------------------------------

void Window3D::drawLowResPass(int buffer, int index)
{
    // Display has already cleared depth for the first eye; from index 1 on a clear is needed, or
    // the other eye's depth would hide objects.
    transparencyLevel = 0;
    PushTransform(buffer, index != 0, 1);
    if (wireframe)
        glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    if (scene)
        scene->DrawAllLowRes(drawingWindow);
    if (wireframe)
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    PopTransform();

    // The second bracket keeps the depth buffer, so higher levels are tested against what level 0
    // drew. Without a scene the maximum is 0 and the loop, which uses scene unchecked, does not
    // run. With a maximum of 2 it leaves transparencyLevel at 3.
    PushTransform(buffer, 0, 1);
    const short maximum = scene ? scene->getMaxTransparencyLevel() : 0;
    for (transparencyLevel = 1; transparencyLevel <= maximum; ++transparencyLevel) {
        if (wireframe)
            glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
        scene->DrawAllLowRes(drawingWindow);
        if (wireframe)
            glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    }
    DrawSurface();
    PopTransform();
}

void Window3D::Display()
{
    const double savedHint = Scene3D::interactivityHint;
    if (!makeCurrent())
        return;
    // The hint is shared by all windows, so its old value is put back once the recorded frame is
    // done or skipped.
    if (recordedFrame) {
        Scene3D::interactivityHint = 0;
        viewManager->updateViewInfo();
    } else {
        glDrawBuffer(GL_BACK);
    }
    glClearColor(ToglWindow::bgColor[0], ToglWindow::bgColor[1], ToglWindow::bgColor[2], 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    if (usePriorities) {
        bool draw = currentPriority > 0;
        if (draw) {
            // Each call earns the window its priority, and a drawn frame costs the average share.
            // With priorities 1 and 3 the share is 4 / 2 = 2: the first window draws on every
            // second call, the second on each one. Leftover credit is capped at one share. A
            // skipped call leaves updateRequested set, so a pending request makes Idle try again.
            priorityCredit += currentPriority;
            const float share = priorityParticipants > 0 ? currentPriorityTotal / priorityParticipants : 0;
            if (priorityCredit < share) {
                draw = false;
            } else {
                priorityCredit -= share;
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

    // The new frame makes earlier refinement obsolete, and giving up the lock lets another window
    // refine meanwhile.
    if (scene)
        scene->UnlockHighRes(this);
    // Cleared before drawing, so a requestUpdate made while objects draw survives until the next
    // Idle.
    refinementDone = 0;
    updateRequested = 0;

    Pass passes[2];
    int numPasses = 1;
    if (ToglWindow::stereo_flag == 1 && !recordedFrame) {
        // The dominant eye is drawn last.
        const int dominant = ToglWindow::dominantEye;
        passes[0] = {GLenum(dominant == 0 ? GL_BACK_RIGHT : GL_BACK_LEFT), 0};
        passes[1] = {GLenum(dominant == 0 ? GL_BACK_LEFT : GL_BACK_RIGHT), 0};
        numPasses = 2;
    } else {
        passes[0] = {GLenum(recordedFrame ? GL_COLOR_ATTACHMENT0 : GL_BACK), 0};
    }
    for (int i = 0; i < numPasses; ++i)
        drawLowResPass(passes[i].buffer, i);

    // In stereo the last pass left one eye's buffer selected; GL_BACK covers both, so the overlay
    // reaches both eyes.
    if (!recordedFrame)
        glDrawBuffer(GL_BACK);
    // State 1 tells Idle that a fresh low-resolution frame is up. The level returns to 0 because
    // the pass left it past the maximum.
    refinementState = 1;
    transparencyLevel = 0;
    drawOrtho();
    if (!recordedFrame) {
        // Must precede the swap, after which the back buffer's contents are undefined.
        copyFrameToFront();
        swapBuffers();
    } else {
        Scene3D::interactivityHint = savedHint;
    }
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
    // The tests and effects disabled below would also apply to copied pixels. The viewport is not
    // among the saved attributes, so it is kept by hand.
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
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    // With identity matrices, (-1, -1) is the lower left corner of the viewport, where the copy
    // starts.
    glRasterPos2f(-1, -1);
    glCopyPixels(0, 0, width, height, GL_COLOR);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    glPopAttrib();
    glDrawBuffer(GL_BACK);
    glReadBuffer(GL_BACK);
}

// Runs one step: a finished window returns at once, a changing one gets a low-resolution frame,
// and otherwise refinement advances if the lock is granted. refinementState goes from 1 after
// Display to -2 for the skipped cycle, then to 0.
void Window3D::Idle()
{
    if (exitFlag) {
        ToglWindow::Tcl_Eval("exit 0");
        std::exit(0);
    }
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
    if (!scene || !scene->AssertLockHighRes(this))
        return;
    if (!makeCurrent())
        return;
    bool firstPass = false;
    if (refinementState != 0) {
        glDrawBuffer(GL_FRONT_AND_BACK);
        // The low-resolution depth would hide refined surfaces, so it is cleared once when
        // refinement begins; later steps build on the depth already drawn.
        glClear(GL_DEPTH_BUFFER_BIT);

        refinementState = 0;
        firstPass = true;
        scene->ResetAllHighRes();
    }
    (void)firstPass;

    Pass passes[2];
    int numPasses = 1;
    // Eye index 0 goes with the left buffer, 1 with the right and 2 with a single view. For e = 0
    // the right buffer comes first with 1 - 0 = 1, then the left with 0.
    if (ToglWindow::stereo_flag == 1) {
        const int e = ToglWindow::dominantEye;
        passes[0] = {GLenum(e == 0 ? GL_FRONT_RIGHT : GL_FRONT_LEFT), 1 - e};
        passes[1] = {GLenum(e == 0 ? GL_FRONT_LEFT : GL_FRONT_RIGHT), e};
        numPasses = 2;
    } else {
        passes[0] = {GL_FRONT, 2};
    }

    int complete = 1;
    for (int i = 0; i < numPasses; ++i) {
        PushTransform(passes[i].buffer, 0, 1);
        if (wireframe)
            glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
        // The call stands left of && so that the second eye is drawn even when the first is
        // incomplete.
        complete = scene->DrawAllHighRes(passes[i].eyeIndex, drawingWindow) && complete;
        if (wireframe)
            glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        if (complete)
            DrawSurface();
        PopTransform();
    }

    // An incomplete level is continued on a later idle cycle. With a maximum of 1, finishing level
    // 0 moves to 1 and resets the objects; finishing level 1 gives 2, which ends refinement and
    // frees the lock.
    if (complete) {
        ++transparencyLevel;
        if (transparencyLevel > scene->getMaxTransparencyLevel()) {
            drawOrtho();
            refinementDone = 1;
            scene->UnlockHighRes(this);
        } else {
            scene->ResetAllHighRes();
        }
    }
    // No swap follows drawing into the front buffer, so the commands are flushed to reach the
    // screen.
    glFlush();

    if (idleCallTime == 40)
        idleCallTime = 0;
    else
        ++idleCallTime;
}

int Window3D::HandleInput(unsigned code, InputInfo* info)
{
    if (code == EventCode::Idle) {
        // The idle event reaches a window through several mediators; the
        // serial number keeps it to one step per cycle.
        if (info && info->serialNumber == lastIdleSerial)
            return 0;
        if (info)
            lastIdleSerial = info->serialNumber;
        Idle();
        return 0;
    }
    // The four change events ask for a new low-resolution frame. An added object just clears
    // refinementDone, so Idle can go on refining over the picture already shown. Custom events end
    // here and are not passed to the base class.
    if (code & EventCode::Custom) {
        if (code == Scene3D::objectChangedEvent() || code == windowChangedEvent() ||
            code == ViewManager::viewChangedEvent() || code == Scene3D::sceneChangedEvent())
            requestUpdate();
        else if (code == Scene3D::addObjectEvent())
            refinementDone = 0;
        return 0;
    }
    return ToglWindow::HandleInput(code, info);
}
