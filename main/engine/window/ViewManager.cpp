/*
 * Keeps the camera of one 3-D window: it builds the OpenGL projection from a model of the physical
 * screen and the eye, applies the view's pose, and converts between window pixels and world
 * points. A drawing pass goes through pushView, which sets the frustum (setEye, setViewpoint) and
 * then the pose (applyTransforms), and ends with popView. Matrices, measures, volume corners and
 * the reference point are cached behind validity flags; pose, eye and projection changes clear
 * flags, and the getters recompute on demand. Couplings tie the view's pose to that of the parent
 * window or of a chosen object, and pose notifications are passed on as window events.
 */
#include "engine/window/ViewManager.h"
#include "engine/window/WindowAnchor.h"

#include "engine/event/EventType.h"
#include "engine/event/InputInfo.h"
#include "engine/event/InputMediator.h"
#include "engine/pose/PosableStateLock.h"
#include "engine/pose/WindowLock.h"
#include "engine/pose/WindowPoseState.h"
#include "engine/scene/Scene3D.h"
#include "engine/window/Window3D.h"
#include "engine/window/WindowInput.h"
#include "utilities/EngineContext.h"
#include "utilities/ProgramInterp.h"

#include <GL/glew.h>
#include <GL/glu.h>
#include <GL/glx.h>
// Xlib names a geometry flag NoValue; the event value types use that name.
#undef NoValue

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

// These are references into engineContext, not copies: an assignment through either name changes
// the one value that all views share.
float& ViewManager::heightExaggeration = engineContext.heightExaggeration;
int& ViewManager::viewMovesWithWindow = engineContext.viewMovesWithWindow;
const double ViewManager::radiusOfWorkspaceCenter = 0.25;
EventType*& ViewManager::viewChangedInputType = engineContext.lasting.viewChangedType;
EventType*& ViewManager::viewStabilizedInputType = engineContext.lasting.viewStabilizedType;
EventType*& ViewManager::spaceWarpedInputType = engineContext.lasting.spaceWarpedType;

namespace {

// The screen model used until a window hands over its linked settings:
// a 0.4 m by 0.3 m screen of 1600 by 1200 pixels, the eye half a metre in
// front of its centre.
int defaultFlagOff = 0;
// Pixels of this model are square: 0.4 / 1600 and 0.3 / 1200 are both 0.00025 m.
int defaultScreenWidth = 1600, defaultScreenHeight = 1200;
double defaultLeft = -0.2, defaultRight = 0.2, defaultTop = 0.15, defaultBottom = -0.15;
double defaultEyeX = 0, defaultEyeY = 0, defaultEyeZ = 0.5;
// One pixel rather than none, because width and height are divisors in the projection and in the
// pixel size.
int defaultSize = 1;

// Registers the three event types while the program's static objects are made, so their codes
// exist before a view does. It stands after the references above because the calls read and assign
// the type pointers through them.
struct StartupViewEvents {
    StartupViewEvents()
    {
        ViewManager::viewChangedEvent();
        ViewManager::viewStabilizedEvent();
        ViewManager::spaceWarpedEvent();
    }
} startupViewEvents;

// q × v × conjugate(q) for a unit quaternion (w, x, y, z).
kyrx::Point<double> rotate(const double q[4], const kyrx::Point<double>& v)
{
    // Two cross products replace the full quaternion products; this holds for unit length only.
    // Example: q = (0.7071, 0, 0.7071, 0) and v = (1, 0, 0) give t = (0, 0, -1.4142) and the
    // result (0, 0, -1), a quarter turn about y.
    const double w = q[0], x = q[1], y = q[2], z = q[3];
    // t = 2 q_vec × v; v' = v + w t + q_vec × t
    const double tx = 2 * (y * v[2] - z * v[1]);
    const double ty = 2 * (z * v[0] - x * v[2]);
    const double tz = 2 * (x * v[1] - y * v[0]);
    return kyrx::Point<double>(v[0] + w * tx + (y * tz - z * ty), v[1] + w * ty + (z * tx - x * tz),
                               v[2] + w * tz + (x * ty - y * tx));
}

// Swaps a null setting for a default, so the methods can read through the linked pointers without
// testing them. The defaults are shared by all views and must not be written through these
// pointers.
template <class T>
T* orDefault(T* p, T* fallback) { return p ? p : fallback; }

} // namespace

// Makes the event type at the first call and afterwards returns the code of the one already held.
// The event carries a long: PoseChanged sends the mask of changed pose components in it.
unsigned ViewManager::viewChangedEvent()
{
    if (!viewChangedInputType)
        viewChangedInputType = Interactor::newEventType("viewChanged", EventCode::LongValue);
    return viewChangedInputType->code;
}

unsigned ViewManager::viewStabilizedEvent()
{
    if (!viewStabilizedInputType)
        viewStabilizedInputType = Interactor::newEventType("viewStabilized", EventCode::NoValue);
    return viewStabilizedInputType->code;
}

unsigned ViewManager::spaceWarpedEvent()
{
    if (!spaceWarpedInputType)
        spaceWarpedInputType = Interactor::newEventType("spaceWarped", EventCode::NoValue);
    return spaceWarpedInputType->code;
}

// The pointers are kept, not the values behind them: sizes and flags are read afresh at each use,
// so the linked variables must outlive the view. A null pointer selects a default. While the view
// pose is being made, posable is still null, which is one reason the methods test it.
ViewManager::ViewManager(int* w, int* h, Window3D* win, int* fishtank, int* headtracking, int* stereo,
                         int* sideBySide)
    : Interactor(1),
      PosableStateUser(nullptr),
      matricesSaved(false),
      window(win),
      perspectivePose(nullptr),
      lockToParent(nullptr),
      lockToObject(nullptr),
      localHeightExaggeration(1.0f),
      localExaggerationInUse(false),
      perspectiveWidthRatio(1.0f),
      perspectiveHeightRatio(1.0f),
      maxHeadingChange(-1),
      lastHeading(0),
      workspaceCenterDepth(0.25),
      centerToEyepoint(0.75),
      centerToScreen(0.25),
      screenDistance(0.5),
      farDistance(60000),
      referenceLength(1.0),
      halfEyeSeparation(0.0325),
      width(orDefault(w, &defaultSize)),
      height(orDefault(h, &defaultSize)),
      viewportOffsetX(0),
      viewportOffsetY(0),
      cornersValid(false),
      underPlaneValue(0),
      abovePlaneValue(0),
      perspective(1),
      referencePointValid(false),
      viewInfoValid(false),
      savedProjection{},
      savedModelview{},
      savedViewport{},
      eye(GL_BACK),
      eyeBuffer(GL_FRONT),
      fishtankFlag(orDefault(fishtank, &defaultFlagOff)),
      headtrackingFlag(orDefault(headtracking, &defaultFlagOff)),
      distanceToScreen(0.5),
      pixelSize(0),
      spareIntersection(nullptr),
      extraInfoValid(false),
      screenCenterPoint(kyrx::Point<double>::Invalid()),
      eyePoint(kyrx::Point<double>::Invalid()),
      stereoFlag(orDefault(stereo, &defaultFlagOff)),
      sideBySideFlag(orDefault(sideBySide, &defaultFlagOff)),
      screenWidthPix(&defaultScreenWidth),
      screenHeightPix(&defaultScreenHeight),
      screenLeft(&defaultLeft),
      screenRight(&defaultRight),
      screenTop(&defaultTop),
      screenBottom(&defaultBottom),
      eyeX(&defaultEyeX),
      eyeY(&defaultEyeY),
      eyeZ(&defaultEyeZ),
      mainRight(&defaultFlagOff)
{
    // The view pose announces its first reset to this user while it is
    // made, so every field above is set before it exists.
    posable = new WindowPoseState(this, "", OrientationInfo::YawPitchRoll);
    perspectivePose = new WindowPoseState(this, "perspective", OrientationInfo::YawPitchRoll);
    perspectivePose->setScale(1.5, PoseMask::CurrentScale);
    // A sub-window's view is coupled both ways to its parent's, with no
    // components until the window's words add them. The view manager owns
    // both couplings and deletes them itself, so neither is deleted behind
    // its back when the other window's view goes first.
    if (window && window->GetParent() && window->GetParent()->getViewInfo()) {
        // Made for a sub-window only; in a window without a parent lockToParent stays null, and
        // lock, unlock, setView and getLockType then do nothing or return 0.
        lockToParent = new WindowLock(this, posable, window->GetParent()->getViewInfo()->getPosable(), 0x3000000);
        lockToParent->setDeleteThreshold(0);
        lockToParent->publishName("lockToParent");
    }
    // Starts without poses; lockTo fills it in and unlockFromObject takes the object out again, so
    // the same coupling object serves for the whole life of the view.
    lockToObject = new PosableStateLock(this, nullptr, nullptr, 0);
    lockToObject->setDeleteThreshold(1);
    lockToObject->publishName("lockToObject");
    anchor = new WindowAnchor(this, window);
    // Comes last because it works on the pose and on both couplings.
    reset();
}

ViewManager::~ViewManager()
{
    // The pointers are cleared after each deletion because the methods that use them test for
    // null; PoseReplaced, for one, skips an anchor that is gone.
    delete anchor;
    anchor = nullptr;
    delete spareIntersection;
    delete lockToObject;
    lockToObject = nullptr;
    delete lockToParent;
    lockToParent = nullptr;
    delete perspectivePose;
    perspectivePose = nullptr;
}

// Takes over position, orientation and scale only. Window, linked settings, couplings and height
// exaggeration stay this view's own, and the eye returns to the plain, non-stereo one. Without a
// pose on either side nothing changes.
ViewManager& ViewManager::operator=(const ViewManager& other)
{
    if (this == &other || !posable || !other.posable)
        return *this;
    PosableStateBase* from = other.posable;
    posable->setPosition(from->getPosition(PoseMask::CurrentPosition), PoseMask::CurrentPosition);
    if (OrientationInfo* o = from->getOrientation(PoseMask::CurrentOrientation)) {
        OrientationInfo copy = *o;
        posable->setOrientation(copy, PoseMask::CurrentOrientation);
    }
    posable->setScale(from->getScale(PoseMask::CurrentScale), PoseMask::CurrentScale);
    eye = GL_BACK;
    eyeBuffer = GL_FRONT;
    return *this;
}

// Links the screen model to outside variables; a null pointer goes back to the default. The view
// can't notice when a value behind a pointer changes later, so cached measures follow such a
// change only once something marks them stale.
void ViewManager::setMeasurments(int* sw, int* sh, double* left, double* right, double* top, double* bottom,
                                 int* mr)
{
    screenWidthPix = orDefault(sw, &defaultScreenWidth);
    screenHeightPix = orDefault(sh, &defaultScreenHeight);
    screenLeft = orDefault(left, &defaultLeft);
    screenRight = orDefault(right, &defaultRight);
    screenTop = orDefault(top, &defaultTop);
    screenBottom = orDefault(bottom, &defaultBottom);
    mainRight = orDefault(mr, &defaultFlagOff);
    markAllStale();
}

// Returns the pose to its unset state and the eye to the plain one, couples the view to its parent
// again and lets go of a locked object. The constructor runs it too.
void ViewManager::reset()
{
    if (posable)
        posable->unsetPoseInfo(0xffffff);
    matricesSaved = false;
    eye = GL_BACK;
    eyeBuffer = GL_FRONT;
    if (lockToParent) {
        lockToParent->reset();
        lockToParent->lock(0x3000000, nullptr);
    }
    if (lockToObject)
        unlockFromObject();
}

// --- couplings -------------------------------------------------------------

void ViewManager::lockTo(PosableStateUser* object, long mask)
{
    // The pose is checked before anything is released, so a null object or one without a pose
    // leaves the present coupling as it was.
    PosableStateBase* pose = object ? object->getPosable() : nullptr;
    if (!pose || !lockToObject)
        return;
    unlockFromObject();
    lockToObject->manage(pose);
    // unlockFromObject gives up the owner alone, so this view's pose may still be the target from
    // an earlier call; it is added just when there is none.
    if (!lockToObject->getPoseOfTarget(0))
        lockToObject->manage(posable);
    // A mask of -1 asks for the default. When the first orientation axis of the object is not a
    // number, the mask leaves out the bits 0x28000000 that it otherwise has.
    if (mask == -1)
        mask = std::isnan(pose->getOrientationAxis(PoseMask::CurrentOrientation)[0]) ? 0x2002A2A : 0x2A002A2A;
    lockToObject->lock(mask, nullptr);
}

// Adds the other view's pose to the parent coupling, so it has no effect in a window that was made
// without a parent.
void ViewManager::lockTo(ViewManager* otherView)
{
    if (lockToParent && otherView && otherView->getPosable())
        lockToParent->manage(otherView->getPosable());
}

void ViewManager::unlockFromObject()
{
    if (!lockToObject)
        return;
    // Unlocks before the owner is relinquished, while the coupling still has the pose that the
    // unlocking concerns.
    lockToObject->unlock(0xA2A2A00, nullptr);
    if (PosableStateBase* owner = lockToObject->getPoseOfOwner(0))
        lockToObject->relinquish(owner);
}

PosableStateBase* ViewManager::getObjectLockedTo() const
{
    return lockToObject ? lockToObject->getPoseOfOwner(0) : nullptr;
}

void ViewManager::lock(long mask)
{
    if (lockToParent)
        lockToParent->lock(mask, nullptr);
}

void ViewManager::unlock(long mask)
{
    if (lockToParent)
        lockToParent->unlock(mask, nullptr);
}

long ViewManager::getLockType() const
{
    return lockToParent ? lockToParent->getType(0x3000000, nullptr) : 0;
}

// Applies the parent coupling once, in a direction the mask chooses. With bit 0x2000000 the
// coupling is told that this view's pose changed; without it, that the parent's did, provided the
// parent still has a view.
void ViewManager::setView(long mask)
{
    if (!lockToParent)
        return;
    // The plain coupling's application, whatever the coupling's own rules.
    PosableStateLock* coupling = lockToParent;
    if (mask & 0x2000000)
        coupling->handleChangeIn(posable, mask, 1);
    else if (window && window->GetParent() && window->GetParent()->getViewInfo())
        coupling->handleChangeIn(window->GetParent()->getViewInfo()->getPosable(), mask, 1);
    lockToParent->lock(lockToParent->getRelationshipType(nullptr), nullptr);
}

PosableStateBase* ViewManager::getPerspectivePosable() const
{
    return perspectivePose;
}

// Marks the caches stale before the event goes out, so that a listener asking for a measure gets a
// new one.
void ViewManager::projectionChanged()
{
    markAllStale();
    if (globalInputMediator)
        globalInputMediator->Trigger(Window3D::windowChangedEvent(), nullptr, nullptr);
}

// Clears flags and computes nothing; the getters do the work when next asked, so several changes
// in a row cost one recomputation. The reference point has its own flag, since it depends on the
// position alone.
void ViewManager::markAllStale()
{
    viewInfoValid = false;
    extraInfoValid = false;
    cornersValid = false;
}

void ViewManager::viewUpdated()
{
    viewInfoValid = false;
    extraInfoValid = false;
}

double ViewManager::viewScale()
{
    return posable ? posable->getScale(PoseMask::CurrentScale) : 1.0;
}

// Goes to this window's own mediator, unlike the events sent through globalInputMediator. Without
// a window or mediator the event is dropped.
void ViewManager::triggerOnWindow(unsigned code, void* first, void* second)
{
    if (window && window->getMediator())
        window->getMediator()->Trigger(code, first, second);
}

// --- projection ------------------------------------------------------------

void ViewManager::setEye(int newEye, bool loadIdentity)
{
    // The head tracker's second station places the eye and turns the head
    // while tracking is on and a tracker runs; otherwise the eye stays where
    // the settings put it.
    kyrx::Point<double> position(*eyeX + 0.1, *eyeY, *eyeZ + 0.5);
    // The identity turn, kept when there is no tracking, so that the eye offset below is added
    // unturned.
    double head[4] = {1, 0, 0, 0};
    double t[3], q[4];
    // The tracker is asked only when the flag is on. Its axes are exchanged: its third value gives
    // x, the negated second y and the first z. For t = (50, -10, 24.5) the position is (0, 0.1,
    // 0.5).
    if (*headtrackingFlag == 1 && WindowInput::headPosition(t, q)) {
        position = kyrx::Point<double>((t[2] - 24.5) / 100, -t[1] / 100, t[0] / 100);
        // A quarter turn about (0, -1, 0) on the left, then y mirrored.
        const double c = std::sqrt(0.5), r[4] = {c, 0, -c, 0};
        // The product r × q, with the y part negated afterwards. An identity q gives (0.7071, 0,
        // 0.7071, 0), which turns the offset (-0.1, 0, 0) into (0, 0, 0.1).
        head[0] = r[0] * q[0] - r[1] * q[1] - r[2] * q[2] - r[3] * q[3];
        head[1] = r[0] * q[1] + r[1] * q[0] + r[2] * q[3] - r[3] * q[2];
        head[2] = -(r[0] * q[2] - r[1] * q[3] + r[2] * q[0] + r[3] * q[1]);
        head[3] = r[0] * q[3] + r[1] * q[2] - r[2] * q[1] + r[3] * q[0];
    }

    // Another eye means another viewpoint, so matrices, measures and corners of the former one no
    // longer apply.
    if (newEye != eye)
        markAllStale();
    eye = newEye;

    // The offset is measured from the tracked point and turned with the head. Without tracking its
    // -0.1 cancels the 0.1 added to eyeX: with the default settings x is 0 for the centre eye,
    // -0.0325 for the left and 0.0325 for the right.
    kyrx::Point<double> offset(-0.1, 0, 0);
    const int w = *width, h = *height;
    const bool sideBySide = *sideBySideFlag == 1;
    // Each stereo eye sets its viewport, half the window when side by side. The default case sets
    // none: the viewport in force then stays, so the caller must have chosen it.
    switch (newEye) {
    case GL_FRONT_LEFT:
    case GL_BACK_LEFT:
        eyeBuffer = GL_FRONT_LEFT;
        offset = kyrx::Point<double>(-0.1 - halfEyeSeparation, 0, 0);
        if (sideBySide)
            glViewport(0, 0, w / 2, h);
        else
            glViewport(0, 0, w, h);
        break;
    case GL_FRONT_RIGHT:
    case GL_BACK_RIGHT:
        eyeBuffer = GL_FRONT_RIGHT;
        offset = kyrx::Point<double>(halfEyeSeparation - 0.1, 0, 0);
        if (sideBySide)
            glViewport(w / 2, 0, w / 2, h);
        else
            glViewport(0, 0, w, h);
        break;
    case GL_COLOR_ATTACHMENT0:
        eyeBuffer = GL_COLOR_ATTACHMENT0;
        glViewport(viewportOffsetX, viewportOffsetY, w, h);
        break;
    default:
        eyeBuffer = GL_FRONT;
        break;
    }
    kyrx::Point<double> turned = rotate(head, offset);
    setViewpoint(position[0] + turned[0], position[1] + turned[1], position[2] + turned[2], loadIdentity);
}

// Builds an off-axis frustum whose near plane is the screen itself, seen from (x, y, z) in the
// screen's coordinates. z must be above 0 in perspective, as glFrustum refuses a near distance of
// 0 or less. It leaves GL_MODELVIEW as the matrix mode.
void ViewManager::setViewpoint(double x, double y, double z, bool loadIdentity)
{
    const double w = *width, h = *height;
    const double fx = w / *screenWidthPix;
    const double fy = h / *screenHeightPix;
    const double halfW = std::fabs(*screenRight - *screenLeft) / fx / 2;
    const double halfH = (*screenTop - *screenBottom) / fy / 2;
    double aspect = w / h;
    if (*sideBySideFlag == 1 && *stereoFlag == 1)
        aspect /= 2;

    if (viewMovesWithWindow && window) {
        Window3D* main = Window3D::cast(mainWindow);
        ViewManager* mainView = main ? main->getViewInfo() : nullptr;
        if (mainView) {
            const float mw = static_cast<float>(*mainView->width);
            const float mh = static_cast<float>(*mainView->height);
            // Offset between the middles of this window and the main one, in pixels. A window 400
            // wide with getX(1) = 200 in a main window 800 wide gives (400 - 800) / 2 + 200 = 0,
            // so x is not shifted.
            const float ox = (static_cast<float>(w) - mw) / 2 + window->getX(1);
            const float oy = (static_cast<float>(h) - mh) / 2 + window->getY(1);
            x = static_cast<float>(x) - ox * (mw / static_cast<float>(halfW));
            y = static_cast<float>(y) - oy * (mh / static_cast<float>(halfH));
            const float reference = static_cast<float>(referenceLength);
            z = static_cast<float>(z) * (aspect > 1 ? reference / static_cast<float>(h) : reference / static_cast<float>(w));
        }
    }

    glMatrixMode(GL_PROJECTION);
    // Without this the frustum multiplies onto the projection already loaded, which lets a caller
    // put a matrix of its own in front.
    if (loadIdentity)
        glLoadIdentity();
    const double nearPlane = z;
    const double farPlane = z + farDistance;

    if (*fishtankFlag == 1) {
        // Left and right exchanged: the picture is mirrored for the tank.
        if (perspective)
            glFrustum(halfW - x, -halfW - x, -halfH - y, halfH - y, nearPlane, farPlane);
        else
            glOrtho(halfW - x, -halfW - x, -halfH - y, halfH - y, nearPlane, farPlane);
        glTranslated(-x, -y, -z - workspaceCenterDepth);
        glRotated(45, 1, 0, 0);
    } else {
        double l = *screenLeft - x, r = *screenRight - x;
        double t = *screenTop - y, b = *screenBottom - y;
        // Compares the window's shape with the screen's and enlarges one extent so that pixels
        // stay square. An 800 by 1200 window on the default screen has fx = 0.5, fy = 1 and ratio
        // 0.5: with y = 0 the top goes from 0.15 to 0.3, and 0.4 / 800 equals 0.6 / 1200.
        const double ratio = fx / fy;
        if (ratio <= 1) {
            t /= ratio;
            b /= ratio;
        } else {
            l *= ratio;
            r *= ratio;
        }
        l *= perspectiveWidthRatio;
        r *= perspectiveWidthRatio;
        b *= perspectiveHeightRatio;
        t *= perspectiveHeightRatio;
        if (perspective) {
            glFrustum(l, r, b, t, nearPlane, farPlane);
            // A uniform scale about the eye leaves x/z and so the picture unchanged; it only moves
            // depths against the clipping planes. With 1.5 the near plane cuts at z / 1.5 from the
            // eye, so objects somewhat in front of the screen still show.
            const double s = perspectivePose ? perspectivePose->getScale(PoseMask::CurrentScale) : 1.0;
            glScaled(s, s, s);
        } else {
            glOrtho(l, r, b, t, nearPlane, farPlane);
        }
        // Places the origin of the view workspaceCenterDepth behind the screen plane, straight in
        // front of the screen's own origin wherever the eye is.
        glTranslated(-x, -y, -z - workspaceCenterDepth);
    }
    glMatrixMode(GL_MODELVIEW);
}

// Puts the view's pose on the projection matrix, which leaves the modelview matrix to the objects
// drawn later. Must follow the frustum, since it multiplies onto it. With save, the three GL
// states are captured for the conversions between pixels and world.
void ViewManager::applyTransforms(bool save)
{
    glMatrixMode(GL_PROJECTION);
    if (posable) {
        // The view's own pose is drawn relative to its own position.
        DrawContext own;
        // The reference point is the view's own position, so the matrices work on coordinates
        // relative to it. This is why getWorldPoint adds the position and plotWorldPoint subtracts
        // it.
        DrawContext::View view;
        view.referencePoint = getReferencePoint();
        view.scale = viewScale();
        view.heightExaggeration = getHeightExaggeration();
        view.perspective = perspective != 0;
        own.setView(view);
        posable->applyTransforms(own);
    }
    // Multiplied last, so it acts first on a vertex: heights are stretched along the world's z
    // before the view turns them.
    glScalef(1, 1, getHeightExaggeration());
    glMatrixMode(GL_MODELVIEW);
    if (save) {
        glGetDoublev(GL_PROJECTION_MATRIX, savedProjection);
        glGetDoublev(GL_MODELVIEW_MATRIX, savedModelview);
        glGetIntegerv(GL_VIEWPORT, savedViewport);
        matricesSaved = true;
    } else {
        matricesSaved = false;
    }
}

// Must be matched by popView, which restores both matrices. loadIdentity also decides whether the
// matrices are saved: a projection built on top of a caller's matrix is not the view's own and
// must not serve for later conversions.
void ViewManager::pushView(bool loadIdentity)
{
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    if (loadIdentity)
        glLoadIdentity();
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    applyFrustum(loadIdentity);
    applyTransforms(loadIdentity);
}

void ViewManager::popView()
{
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    // The saved arrays keep their contents; the cleared flag makes the next updateViewInfo capture
    // them anew instead of relying on a drawing pass that has ended.
    matricesSaved = false;
}

void ViewManager::setPerspective(int p)
{
    perspective = p;
    projectionChanged();
}

void ViewManager::setPerspectiveWidthRatio(float r)
{
    perspectiveWidthRatio = r;
    projectionChanged();
}

void ViewManager::setPerspectiveHeightRatio(float r)
{
    perspectiveHeightRatio = r;
    projectionChanged();
}

void ViewManager::setDistanceToFarPlane(double d)
{
    farDistance = d;
    projectionChanged();
}

// Changes the window's own factor while one is in use, and 0 then switches that off. Otherwise it
// sets the shared factor, copies it to the script variable heightExaggeration (1.5 becomes
// "1.500000") and announces the change, so that other views can drop their matrices in
// HandleInput.
void ViewManager::setHeightExaggeration(float e)
{
    if (localExaggerationInUse) {
        setLocalHeightExaggeration(e);
        return;
    }
    heightExaggeration = e;
    if (Tcl_Interp* interp = programInterp()) {
        char text[64];
        std::snprintf(text, sizeof text, "%f", static_cast<double>(e));
        evalWords(interp, {"set", "heightExaggeration", text});
    }
    if (globalInputMediator) {
        globalInputMediator->Trigger(spaceWarpedEvent(), nullptr, nullptr);
        globalInputMediator->Trigger(Scene3D::sceneChangedEvent(), nullptr, nullptr);
    }
}

// 0 means no factor of its own: the window then follows the shared one again, and the former local
// value is not used.
void ViewManager::setLocalHeightExaggeration(float e)
{
    if (e != 0) {
        localHeightExaggeration = e;
        localExaggerationInUse = true;
    } else {
        localExaggerationInUse = false;
    }
    viewUpdated();
    if (globalInputMediator)
        globalInputMediator->Trigger(Window3D::windowChangedEvent(), nullptr, nullptr);
}

float ViewManager::getHeightExaggeration() const
{
    return localExaggerationInUse ? localHeightExaggeration : heightExaggeration;
}

// --- measures --------------------------------------------------------------

void ViewManager::updateViewInfo()
{
    const double s = viewScale();
    // The matrices can only be captured in a current context; the measures
    // of the screen model need none.
    if (glXGetCurrentContext()) {
        // The caller may be in the middle of drawing, so its viewport and read buffer are noted
        // first and put back after the capture.
        GLint viewport[4], readBuffer = GL_BACK;
        glGetIntegerv(GL_VIEWPORT, viewport);
        glGetIntegerv(GL_READ_BUFFER, &readBuffer);
        glViewport(0, 0, *width, *height);
        glReadBuffer(eyeBuffer);
        // Inside a drawing pass that saved its matrices they are current and are kept. Otherwise
        // the view is set up once, with nothing drawn, so that applyTransforms can record it. The
        // viewport has to be set before, because it is recorded too.
        if (!matricesSaved) {
            pushView(true);
            popView();
        }
        glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
        glReadBuffer(static_cast<GLenum>(readBuffer));
    }
    // A scale of 0 leaves the former measures. The screen's extent is spread over the window's
    // pixels, as in the frustum: on the default screen an 800 by 600 window gives 0.0005, and at
    // scale 0.001 one pixel covers 0.5 world units.
    if (s != 0) {
        pixelSize = std::max(std::fabs(*screenRight - *screenLeft) / *width, (*screenTop - *screenBottom) / *height) / s;
        distanceToScreen = screenDistance / s;
    }
    viewInfoValid = true;
}

const double* ViewManager::getProjectionMatrix(bool update)
{
    return viewInfoReady(update) ? savedProjection : nullptr;
}

const double* ViewManager::getModelMatrix(bool update)
{
    return viewInfoReady(update) ? savedModelview : nullptr;
}

const int* ViewManager::getViewport(bool update)
{
    return viewInfoReady(update) ? savedViewport : nullptr;
}

// With update off, stale information gives false and the three getters above return null. The
// pointers they return lead into this object's arrays, which the next capture overwrites.
bool ViewManager::viewInfoReady(bool update)
{
    if (!viewInfoValid && update)
        updateViewInfo();
    return viewInfoValid;
}

// Turns a window point, y counted from the top, into a point relative to the view's position. A
// p[2] from 0 to 1 is used as the depth; with another value the depth is read from the depth
// buffer and written back to p[2]. Reading needs a current context.
bool ViewManager::getWindowPoint(kyrx::Point<double>& p, kyrx::Point<double>& worldOut)
{
    if (!viewInfoValid)
        updateViewInfo();
    double x = p[0];
    double y = savedViewport[3] - p[1];
    // Written as a negation so that a depth that is not a number is read from the buffer as well.
    if (!(p[2] >= 0 && p[2] <= 1)) {
        // Moves to the middle of the pixel whose depth is read. In a window 600 high (100.3, 50)
        // becomes (100.5, 550.5), and the casts below read pixel (100, 550).
        x = std::floor(x) + 0.5;
        y = std::floor(y) + 0.5;
        GLfloat depth = 1;
        pushView(true);
        glReadPixels(static_cast<GLint>(x), static_cast<GLint>(y), 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
        popView();
        // Depth 1 is the far plane, the usual cleared value: nothing was drawn at this pixel, so
        // there is no point to return.
        if (depth >= 1)
            return false;
        p[2] = depth;
    }
    GLdouble wx, wy, wz;
    if (gluUnProject(x, y, p[2], savedModelview, savedProjection, savedViewport, &wx, &wy, &wz) != GL_TRUE)
        return false;
    worldOut = kyrx::Point<double>(static_cast<float>(wx), static_cast<float>(wy), static_cast<float>(wz));
    return true;
}

bool ViewManager::getWorldPoint(kyrx::Point<double>& p, kyrx::Point<double>& worldOut)
{
    kyrx::Point<double> relative;
    if (!getWindowPoint(p, relative))
        return false;
    kyrx::Point<double> origin = posable ? posable->getPosition(PoseMask::CurrentPosition)
                                         : kyrx::Point<double>(0, 0, 0);
    worldOut = kyrx::Point<double>(relative[0] + origin[0], relative[1] + origin[1], relative[2] + origin[2]);
    return true;
}

// The reverse of getWorldPoint: subtracts the view's position before projecting and counts y from
// the top again. The depth is returned in the third coordinate.
bool ViewManager::plotWorldPoint(const kyrx::Point<double>& world, kyrx::Point<double>& windowOut)
{
    if (!viewInfoValid)
        updateViewInfo();
    kyrx::Point<double> origin = posable ? posable->getPosition(PoseMask::CurrentPosition)
                                         : kyrx::Point<double>(0, 0, 0);
    GLdouble wx, wy, wz;
    if (gluProject(world[0] - origin[0], world[1] - origin[1], world[2] - origin[2], savedModelview,
                   savedProjection, savedViewport, &wx, &wy, &wz) != GL_TRUE)
        return false;
    windowOut = kyrx::Point<double>(wx, savedViewport[3] - wy, wz);
    return true;
}

// Tests x and y alone, widened by margin pixels on each side. Whether the point lies between the
// near and far planes is for the caller to judge from depthOut, where 0 to 1 is the range between
// them.
bool ViewManager::pointIsOnScreen(const kyrx::Point<double>& world, double margin, double* depthOut)
{
    kyrx::Point<double> p;
    if (!plotWorldPoint(world, p))
        return false;
    if (p[0] < -margin || p[0] > *width + margin || p[1] < -margin || p[1] > *height + margin)
        return false;
    if (depthOut)
        *depthOut = p[2];
    return true;
}

double ViewManager::getPixelSize()
{
    if (!viewInfoValid)
        updateViewInfo();
    return pixelSize;
}

double ViewManager::getDistanceToScreen()
{
    if (!viewInfoValid)
        updateViewInfo();
    return distanceToScreen;
}

// Screen distances become world distances by dividing by the view scale: 0.25 at scale 0.001 is
// 250. A scale of 0 returns the unscaled value instead of dividing.
double ViewManager::getCenterToScreenDistance()
{
    const double s = viewScale();
    return s != 0 ? centerToScreen / s : centerToScreen;
}

double ViewManager::getCenterToEyepoint()
{
    const double s = viewScale();
    return s != 0 ? centerToEyepoint / s : centerToEyepoint;
}

// Cached until PoseChanged reports a new position or PoseReplaced a new pose.
kyrx::Point<double> ViewManager::getReferencePoint()
{
    if (!referencePointValid) {
        referencePoint = posable ? posable->getPosition(PoseMask::CurrentPosition) : kyrx::Point<double>(0, 0, 0);
        referencePointValid = true;
    }
    return referencePoint;
}

void ViewManager::updateExtraViewInfo()
{
    kyrx::Point<double> centre;
    // Depth 0 puts the point on the near plane and spares getWindowPoint the reading of the depth
    // buffer.
    kyrx::Point<double> windowCentre(*width / 2.0, *height / 2.0, 0);
    if (!getWorldPoint(windowCentre, centre)) {
        // extraInfoValid stays false here, so the next request tries again and the getters
        // meanwhile return an invalid point.
        screenCenterPoint = kyrx::Point<double>::Invalid();
        eyePoint = kyrx::Point<double>::Invalid();
        return;
    }
    screenCenterPoint = centre;
    const double s = perspectivePose ? perspectivePose->getScale(PoseMask::CurrentScale) : 1.0;
    // Equal to 1.25 / (1.25 - 1/s). With the default eye the pose lies 1.25 from the eye and the
    // scaled near plane 1/s from it, so k stretches the way from the pose to the screen centre
    // until it reaches the eye. For s = 1.5 it is 20 / 9.33, about 2.14.
    const double k = 20 / (20 - 16 / s);
    kyrx::Point<double> ref = getReferencePoint();
    for (int i = 0; i < 3; ++i)
        eyePoint[i] = ref[i] + (centre[i] - ref[i]) * k;
    extraInfoValid = true;
}

kyrx::Point<double> ViewManager::getScreenCenterPoint()
{
    if (!extraInfoValid)
        updateExtraViewInfo();
    return extraInfoValid ? screenCenterPoint : kyrx::Point<double>::Invalid();
}

kyrx::Point<double> ViewManager::getEyePoint()
{
    if (!extraInfoValid)
        updateExtraViewInfo();
    return extraInfoValid ? eyePoint : kyrx::Point<double>::Invalid();
}

void ViewManager::fillView(DrawContext& context)
{
    DrawContext::View view;
    view.referencePoint = getReferencePoint();
    view.eyePoint = getEyePoint();
    view.screenCentre = getScreenCenterPoint();
    view.orientation = posable ? posable->getOrientationAxis(PoseMask::CurrentOrientation) : kyrx::Point<double>(0, 0, 0);
    view.scale = viewScale();
    view.heightExaggeration = getHeightExaggeration();
    view.perspective = perspective != 0;
    view.pixelSize = getPixelSize();
    view.distanceToScreen = getDistanceToScreen();
    view.centreToScreen = getCenterToScreenDistance();
    view.hasVolume = true;
    for (int i = 0; i < 8; ++i)
        view.volumeCorners[i] = getCorner(i);
    view.underPlaneZ = getZComponentOfUnderPlane();
    view.abovePlaneZ = getZComponentOfAbovePlane();
    // The matrices are copied after the getters above, because those may recapture them; copied
    // earlier, they could belong to an older view than the measures beside them.
    view.hasMatrices = viewInfoValid;
    std::copy(savedProjection, savedProjection + 16, view.projection);
    std::copy(savedModelview, savedModelview + 16, view.modelview);
    std::copy(savedViewport, savedViewport + 4, view.viewport);
    view.width = *width;
    view.height = *height;
    view.eye = eye;
    context.setView(view);
}

double ViewManager::getPixelSizeAt(const kyrx::Point<double>& point)
{
    const double size = getPixelSize();
    if (!perspective)
        return size;
    kyrx::Point<double> centre = getScreenCenterPoint();
    kyrx::Point<double> eyeAt = getEyePoint();
    if (!centre.IsValid() || !eyeAt.IsValid())
        return size;
    // The dot product with the line of sight grows in proportion to a point's depth, so a point
    // twice as far along that line gets twice the pixel size. Moving sideways, at right angles to
    // the line, changes nothing.
    double dot = 0;
    for (int i = 0; i < 3; ++i)
        dot += (centre[i] - eyeAt[i]) * (point[i] - eyeAt[i]);
    const double d = getDistanceToScreen();
    return d != 0 ? size * dot / (d * d) : size;
}

void ViewManager::updateCornerInfo()
{
    if (!viewInfoValid)
        updateViewInfo();
    const double left = savedViewport[0] - viewportOffsetX * 0.0;
    const double right = left + *width / ((*sideBySideFlag == 1) ? 2 : 1);
    const double top = 0, bottom = *height;
    // The bits of a corner's number tell its place: 4 is right, 2 is top, 1 is far. Corner 5 is
    // thus right, bottom, far. getIntersectionAtPlaneZ relies on this numbering to find the edges.
    const double xs[2] = {left, right}, ys[2] = {bottom, top};
    for (int i = 0; i < 8; ++i) {
        kyrx::Point<double> p(xs[(i >> 2) & 1], ys[(i >> 1) & 1], (i & 1) ? 1.0 : 0.0);
        kyrx::Point<double> world;
        if (!getWorldPoint(p, world))
            world = kyrx::Point<double>::Invalid();
        corners[i] = world;
    }
    // Starting from the opposite infinities lets the first corner compared set both bounds.
    const double inf = std::numeric_limits<double>::infinity();
    cornerMin = kyrx::Point<double>(inf, inf, inf);
    cornerMax = kyrx::Point<double>(-inf, -inf, -inf);
    for (const auto& c : corners)
        for (int k = 0; k < 3; ++k) {
            cornerMin[k] = std::min(cornerMin[k], c[k]);
            cornerMax[k] = std::max(cornerMax[k], c[k]);
        }
    auto crossZ = [](const kyrx::Point<double>& a, const kyrx::Point<double>& b) { return a[0] * b[1] - a[1] * b[0]; };
    auto diff = [](const kyrx::Point<double>& a, const kyrx::Point<double>& b) {
        return kyrx::Point<double>(a[0] - b[0], a[1] - b[1], a[2] - b[2]);
    };
    // Corners 0, 1 and 5 lie in the bottom side of the view volume, and 2, 3 and 6 in the top
    // side. Each value is the z component of that side's normal, unnormalised, so its sign is of
    // more use than its size.
    underPlaneValue = crossZ(diff(corners[5], corners[1]), diff(corners[0], corners[1]));
    abovePlaneValue = crossZ(diff(corners[6], corners[2]), diff(corners[3], corners[2]));
    cornersValid = true;
}

kyrx::Point<double> ViewManager::getCorner(int i)
{
    if (i < 0 || i > 7)
        return kyrx::Point<double>::Invalid();
    if (!cornersValid)
        updateCornerInfo();
    return corners[i];
}

double ViewManager::getZComponentOfUnderPlane()
{
    if (!cornersValid)
        updateCornerInfo();
    return underPlaneValue;
}

double ViewManager::getZComponentOfAbovePlane()
{
    if (!cornersValid)
        updateCornerInfo();
    return abovePlaneValue;
}

ViewIntersection* ViewManager::getIntersectionAtPlaneZ(double z, double tolerance, ViewIntersection* record)
{
    return getIntersectionAtPlaneZ(z, z, tolerance, record);
}

// Finds where the view volume meets one horizontal plane, or the slab between two; z1 must not be
// above z2. Returns null when they are apart. With a null record the view supplies one, and on
// success it belongs to the caller.
ViewIntersection* ViewManager::getIntersectionAtPlaneZ(double z1, double z2, double tolerance,
                                                       ViewIntersection* record)
{
    // The spare record is made once and kept over calls that find nothing, so repeated misses
    // allocate no further ones.
    if (!record) {
        if (!spareIntersection)
            spareIntersection = new ViewIntersection;
        record = spareIntersection;
    }
    if (!cornersValid)
        updateCornerInfo();
    if (z1 > cornerMax[2] || z2 < cornerMin[2])
        return nullptr;
    // From here on a record is returned for certain, so the view forgets the spare it hands out;
    // otherwise its destructor or a later call would use the caller's record.
    if (record == spareIntersection)
        spareIntersection = nullptr;

    *record = ViewIntersection();
    record->perspective = perspective != 0;
    record->twoPlanes = z1 != z2;
    record->z1 = z1;
    record->z2 = z2;

    // The whole volume lies strictly inside the slab, so no edge crosses a plane and the corners'
    // own bounds are the answer.
    if (record->twoPlanes && cornerMin[2] > z1 && cornerMax[2] < z2) {
        record->contained = true;
        record->minX = cornerMin[0];
        record->maxX = cornerMax[0];
        record->minY = cornerMin[1];
        record->maxY = cornerMax[1];
        return record;
    }

    const double inf = std::numeric_limits<double>::infinity();
    double minX = inf, maxX = -inf, minY = inf, maxY = -inf;
    const double planes[2] = {z1, z2};
    const int numPlanes = record->twoPlanes ? 2 : 1;
    for (int plane = 0; plane < numPlanes; ++plane) {
        const double z = planes[plane];
        int n = 0;
        for (int i = 0; i < 8; ++i)
            for (int bit = 1; bit <= 4; bit <<= 1) {
                // Joining each corner to the one with a further bit set visits each of the 12
                // edges once: 0-1, 0-2, 0-4, 1-3 and so on.
                if (i & bit)
                    continue;
                const kyrx::Point<double>& a = corners[i];
                const kyrx::Point<double>& b = corners[i | bit];
                // The slot is used up even when the edge turns out not to cross, so a given index
                // means the same edge on both planes.
                ViewIntersection::Crossing& c = record->points[plane][n++];
                const double dz = b[2] - a[2];
                // A nearly level edge has no definite crossing, and this also prevents a division
                // by 0.
                if (std::fabs(dz) <= tolerance)
                    continue;
                // Share of the edge at which it meets the plane. From z = 10 to z = -30 with the
                // plane at 0, t is -10 / -40 = 0.25, so an x running from 0 to 100 crosses at 25.
                const double t = (z - a[2]) / dz;
                if (!(t >= 0 && t <= 1))
                    continue;
                c.x = a[0] + t * (b[0] - a[0]);
                c.y = a[1] + t * (b[1] - a[1]);
                c.valid = true;
                minX = std::min(minX, c.x);
                maxX = std::max(maxX, c.x);
                minY = std::min(minY, c.y);
                maxY = std::max(maxY, c.y);
            }
    }
    // Crossings alone would miss the part of the volume that ends between the planes, so corners
    // inside the slab widen the bounds too.
    if (record->twoPlanes)
        for (const auto& c : corners)
            if (c[2] >= z1 && c[2] <= z2) {
                minX = std::min(minX, c[0]);
                maxX = std::max(maxX, c[0]);
                minY = std::min(minY, c[1]);
                maxY = std::max(maxY, c[1]);
            }
    record->minY = minY;
    record->maxY = maxY;
    record->minX = minX;
    record->maxX = maxX;
    return record;
}

// --- input and pose changes --------------------------------------------------

int ViewManager::HandleInput(unsigned code, InputInfo*)
{
    // The exaggeration is part of the captured projection, so the matrices must be captured again.
    if (code == spaceWarpedEvent())
        viewInfoValid = false;
    return 0;
}

bool ViewManager::takesEvent(unsigned code)
{
    return EventCode::sameEvent(code, spaceWarpedEvent());
}

// Limits sudden turns when maxHeadingChange is 0 or more, marks the caches stale and tells the
// window. -1 means no limit; -2 means the limiting below is under way.
void ViewManager::PoseChanged(PosableStateBase* pose, long mask)
{
    if (mask & PoseMask::Position)
        referencePointValid = false;
    if (maxHeadingChange == -2)
        return;
    if (maxHeadingChange >= 0 && (mask & PoseMask::Heading) && pose) {
        double heading = pose->getOrientationAxis(0x8c0000)[1];
        if (std::fabs(heading - lastHeading) > maxHeadingChange) {
            // Moves towards the new heading by the limit at most: with limit 5, last heading 10
            // and new heading 20 the pose gets 15.
            heading = heading > lastHeading ? lastHeading + maxHeadingChange : lastHeading - maxHeadingChange;
            const float limit = maxHeadingChange;
            // Setting the orientation can notify this method again. With -2 that inner call
            // returns early, so the turn is not limited twice and the outer call sends the one
            // event.
            maxHeadingChange = -2;
            pose->setOrientation(0, heading, 0x8c0000);
            maxHeadingChange = limit;
        }
        lastHeading = static_cast<float>(heading);
    }
    if (mask & PoseMask::AllCurrent)
        markAllStale();
    // The mask itself travels in the pointer argument; a listener must cast it back to a number
    // and never follow it.
    triggerOnWindow(viewChangedEvent(), this, reinterpret_cast<void*>(mask));
}

// Gives the window interactive priority while a pose moves. Only the end of a change in the view's
// own pose restores the priority and announces that the view has settled.
void ViewManager::PoseContinuouslyChanging(PosableStateBase* pose, unsigned char starting)
{
    if (!window)
        return;
    window->setPriorityInteractive();
    if (!starting && pose == posable) {
        window->restoreDefaultPriority();
        triggerOnWindow(viewStabilizedEvent(), this, nullptr);
    }
}

// A new pose object may differ in all components, so nothing cached from the former one is kept,
// and the anchor and the window are told to take up the new one.
void ViewManager::PoseReplaced(PosableStateBase*, PosableStateBase*)
{
    referencePointValid = false;
    markAllStale();
    if (anchor)
        anchor->UpdatePose();
    if (window)
        window->updatePosableState();
}

int ViewManager::perform(int argc, const char** argv, Tcl_Interp* interp)
{
    return PosableStateUser::perform(argc, argv, interp);
}

int ViewManager::list(Tcl_Interp* interp)
{
    return PosableStateUser::list(interp);
}

DottedAddress* ViewManager::getAddress()
{
    return PosableStateUser::getAddress();
}
