/*
 * Turns picks, keys and idle events into changes of the selected pose, and draws the dot and tools
 * that can be picked. Drawing and picking feed each other: drawIn records the handle point,
 * renderPickableObject names the object and the tools around that point, and pickAction reads
 * those names to tell a tool from the object. A drag or layout starts in startActive and ends in
 * cancelAction or endLayout, which take back the continuous change it counted. The pose being
 * edited may be the object's own or the handle's point wrapper, and either pointer can be null.
 */
#include "engine/input/PointHandle.h"
#include "engine/event/IdleDemand.h"

#include "engine/draw/DrawContext.h"
#include "engine/draw/DrawStateScope.h"

#include "engine/event/InputInfo.h"
#include "engine/event/InputMediator.h"
#include "engine/event/InputTentacle.h"
#include "engine/input/DoubleClickInteractor.h"
#include "engine/model/Object.h"
#include "engine/pose/PosableStateInfo.h"
#include "engine/pose/PosableWrapperSupport.h"
#include "engine/pose/TranslatableWrapper.h"
#include "engine/scene/Scene3D.h"
#include "engine/window/ViewManager.h"
#include "engine/window/Window3D.h"
#include "utilities/DottedAddress.h"
#include "utilities/EngineContext.h"


#include <GL/gl.h>

// A reference to the slot in the engine context, so assigning to pointHandle changes the context
// itself.
PointHandle*& pointHandle = engineContext.pointHandle;

namespace {

// These are X11 keysyms. 0x6c is the lower-case l, so a capital L (0x4c) falls through to the
// default case of handleKey.
constexpr int KeyEscape = 0xff1b, KeyHome = 0xff50, KeyLeft = 0xff51, KeyUp = 0xff52, KeyRight = 0xff53,
              KeyDown = 0xff54, KeyPrior = 0xff55, KeyNext = 0xff56, KeyEnd = 0xff57, KeyInsert = 0xff63,
              KeyDelete = 0xffff, KeyShiftL = 0xffe1, KeyShiftR = 0xffe2, KeyControlL = 0xffe3,
              KeyControlR = 0xffe4, KeyLetterL = 0x6c;

// Each call with true needs a later one with false. Without a main scene the call does nothing.
void countContinuousChange(bool on)
{
    if (Scene3D::mainScene)
        Scene3D::mainScene->setContinuousChange(on);
}

} // namespace

PointHandle::PointHandle(unsigned short pickMask, unsigned char withWrapper)
    : Interactor(1), EditHandle(pickMask), selectedPose(nullptr), pointWrapper(nullptr), pickRendering(0), active(0),
      inLayout(0), poseFromSelection(0), handlePoint(0, 0, 0), handlePointValid(0), keyGrabber(nullptr),
      controlHeld(0), shiftHeld(0), heldKey(NoKey), editWindow(nullptr), drawMode(0), defaultDrawMode(0)
{
    // Without a wrapper pointWrapper stays null for the handle's whole life, hence the null checks
    // before each use. Three dimensions are needed because the code addresses index 0 for the
    // point and index 2 for the line.
    if (withWrapper) {
        TranslatableWrapper* wrapper = new TranslatableWrapper(static_cast<PosableStateUser*>(nullptr), "");
        wrapper->setNumDimensions(3);
        wrapper->publishName("editPoint");
        pointWrapper = wrapper;
    }
    keyGrabber = new InputTentacle("keyGrabber");
    keyGrabber->setOwner(this);
    keyGrabber->setFilter(EventCode::KeyDown | EventCode::KeyUp, 1);
    reset();
}

PointHandle::~PointHandle()
{
    // Clears the global only when it refers to this handle, so destroying another instance leaves
    // the registered one in place.
    if (pointHandle == this)
        pointHandle = nullptr;
    delete pointWrapper;
    pointWrapper = nullptr;
}

void PointHandle::publishName(const std::string& name)
{
    Interactor::publishName(name);
    if (!getAddress())
        return;
    // The grabber and the wrapper are created before the handle has an address, so they are moved
    // beneath it here, once the base class has published the name.
    if (keyGrabber && keyGrabber->getAddress())
        keyGrabber->getAddress()->reparent(getAddress());
    if (pointWrapper && pointWrapper->getAddress())
        pointWrapper->getAddress()->reparent(getAddress());
}

void PointHandle::fireObjectChanged()
{
    if (globalInputMediator)
        globalInputMediator->Trigger(Scene3D::objectChangedEvent(), nullptr, nullptr);
}

void PointHandle::setPoseChanging(unsigned char on)
{
    if (selectedPose)
        selectedPose->setContinuousChange(on);
}

void PointHandle::choosePoseOf(Object* object)
{
    // A null object leaves the earlier choice of pose untouched; it does not clear it.
    if (!object)
        return;
    selectedPose = object->getSelectedPose();
    if (selectedPose) {
        poseFromSelection = 1;
    } else if (object->getAllowBaseExternalEdit()) {
        selectedPose = object->getPosable();
        poseFromSelection = 0;
    }
}

void PointHandle::recordHandlePoint()
{
    if (selectedPose) {
        handlePoint = selectedPose->getPosition(PoseMask::CurrentPosition);
        handlePointValid = 1;
    } else {
        // Only the flag is cleared. The old coordinates remain in handlePoint, so readers must
        // test handlePointValid first.
        handlePointValid = 0;
    }
}

void PointHandle::startActive(InputMediator* mediator)
{
    // A null mediator skips the push, but the change is still counted and the handle still becomes
    // active, so the ending calls are needed either way.
    if (mediator)
        mediator->PushInteractor(this, -1);
    countContinuousChange(true);
    active = 1;
}

// --- input -----------------------------------------------------------------

int PointHandle::HandleInput(unsigned code, InputInfo* info)
{
    if (code & EventCode::Custom) {
        if (code == EventCode::Break) {
            cancelAction();
            return -1;
        }
        return 0;
    }
    if (info && keyGrabber)
        keyGrabber->ignoreBefore(info->serialNumber);
    // While Up or Down is held, each idle event moves the pose one step and asks for another idle,
    // which keeps the motion going without relying on key repeat.
    if (code == EventCode::Idle && heldKey != NoKey) {
        continueResponse();
        IdleDemand::more();
        return 0;
    }
    if (!info || !(code & EventCode::IntValue))
        return 0;

    if (code & (EventCode::KeyDown | EventCode::KeyUp))
        return handleKey(code, info);

    if (code & EventCode::Button1) {
        if (code & EventCode::ButtonUp) {
            // In a layout each release of button 1 adds a point at dimension 0 and steps the index
            // on to it. Outside a layout the same release ends the drag.
            if (inLayout) {
                if (pointWrapper) {
                    pointWrapper->insertValue(0, 0);
                    pointWrapper->incrementIndex(1.0f, 0);
                }
                return 0;
            }
            cancelAction();
            return -1;
        }
        if ((code & EventCode::ButtonDown) && inLayout && doubleClickInteractor)
            doubleClickInteractor->reset();
        return 0;
    }
    if ((code & EventCode::Button3) && (code & EventCode::ButtonDown) && inLayout) {
        endLayout();
        return 1;
    }
    return 0;
}

int PointHandle::handleKey(unsigned code, InputInfo* info)
{
    editWindow = Window3D::cast(info->window);
    // Without a selected pose every key is refused, including l, so a pose must have been chosen
    // by drawing, a pick or a drag beforehand.
    if (!editWindow || !selectedPose)
        return 0;
    const int key = info->value1.intValue;
    const bool down = (code & EventCode::KeyDown) != 0;

    if (key == KeyUp || key == KeyDown) {
        if (down) {
            // Repeated key-downs arrive while heldKey is already set, so the pose is marked as
            // changing on the first one only, matching the single clear on release.
            if (heldKey == NoKey)
                selectedPose->setContinuousChange(1);
            heldKey = key;
        } else if (key == heldKey) {
            // Only the release of the key held last stops the motion: after Up down, Down down, Up
            // up, heldKey is still Down and the pose keeps sinking.
            heldKey = NoKey;
            selectedPose->setContinuousChange(0);
            editWindow = nullptr;
        }
        return 1;
    }
    if (key == KeyControlL || key == KeyControlR) {
        controlHeld = down ? 1 : 0;
        return 1;
    }
    if (key == KeyShiftL || key == KeyShiftR) {
        shiftHeld = down ? 1 : 0;
        return 1;
    }
    if (!down)
        return 0;

    const float step = controlHeld ? 10.0f : 1.0f;
    // The dimension that Control redirects to: 0 walks points, 2 walks lines. It applies to Home,
    // End, Insert, Delete and l, while the arrows use step instead.
    const int d = controlHeld ? 2 : 0;
    PosableStateWrapper* w = pointWrapper;
    switch (key) {
    case KeyLetterL: {
        Object* object = Object::getSelectedObject();
        if (inLayout || !object)
            return 0;
        // A running drag is ended first, so that its continuous change is taken back before
        // beginLayout counts a new one.
        cancelAction();
        beginLayout(object);
        if (w) {
            w->insertValue(0, d);
            w->incrementIndex(1.0f, 0);
        }
        return 1;
    }
    case KeyEscape:
        if (inLayout) {
            if (w) {
                // The trailing point is the one still waiting for a click. It has to go before
                // endLayout, while the layout's pose is still marked as changing.
                w->deleteValue(0);
                w->incrementIndex(-1.0f, 0);
            }
            endLayout();
            return 1;
        }
        break;
    case KeyHome:
        if (w)
            w->setIndex(0, d);
        break;
    case KeyEnd:
        if (w)
            w->setIndex("end", d);
        break;
    case KeyRight:
        if (w)
            w->incrementIndex(step, 0);
        break;
    case KeyLeft:
        if (w)
            w->incrementIndex(-step, 0);
        break;
    case KeyPrior:
        if (w)
            w->incrementIndex(step, 2);
        break;
    case KeyNext:
        if (w)
            w->incrementIndex(-step, 2);
        break;
    case KeyInsert:
        if (w) {
            // With Shift the insert flag is 1 and the index stays where it is; without it the flag
            // is 0 and the index moves on by one.
            w->insertValue(shiftHeld ? 1 : 0, d);
            w->incrementIndex(shiftHeld ? 0.0f : 1.0f, 0);
        }
        break;
    case KeyDelete:
        if (w) {
            w->deleteValue(d);
            w->incrementIndex(0.0f, 0);
        }
        break;
    default:
        return 0;
    }
    fireObjectChanged();
    return 1;
}

void PointHandle::continueResponse()
{
    if (!selectedPose || (heldKey != KeyUp && heldKey != KeyDown))
        return;
    double divisor = 1.0;
    // Dividing by the window's scale makes the step larger in a zoomed-out view: at scale 0.5 one
    // idle moves the pose by 2 units, and with Control by 20.
    if (editWindow && editWindow->getPoseInfo())
        divisor = editWindow->getPoseInfo()->getScale(PoseMask::CurrentScale);
    if (controlHeld)
        divisor /= 10.0;
    // A zero scale would make the division below infinite, so no step is taken.
    if (divisor == 0)
        return;
    PosableStateInfo step;
    // The info is an offset, not a target, so its scale is zeroed and the height alone carries a
    // change.
    step.scale = 0;
    step.position = kyrx::Point<double>(0, 0, (heldKey == KeyUp ? 1.0 : -1.0) / divisor);
    selectedPose->offsetPoseInfoBy(step, 0x803000);
}

// --- picks and drags ---------------------------------------------------------

int PointHandle::pickAction(unsigned short action, InputInfo* info, unsigned int* names, int count)
{
    // During a layout picks are answered but not acted on, because the points are placed by the
    // button releases in HandleInput.
    if (inLayout)
        return 1;
    editWindow = info ? Window3D::cast(info->window) : nullptr;
    if (!editWindow || active)
        return 0;
    startActive(editWindow->getMediator());

    // names[0] holds the number of names and names[1] the outermost one. renderPickableObject
    // gives the object 0 and the tools 1, so a non-zero value here means a tool was hit.
    if (names && names[0] >= 1 && names[1] != 0) {
        toolAction(action, info, names, count);
    } else {
        Object* object = Object::getSelectedObject();
        if (object) {
            // The object handles the pick before its pose is looked up, so a selection it changes
            // is the one choosePoseOf finds.
            object->pickAction(action, info, names, count);
            PosableWrapperSupport* support = dynamic_cast<PosableWrapperSupport*>(object);
            const unsigned n = names ? names[0] : 0;
            if (support && pointWrapper && n > 1) {
                object->useInternalHandle(1);
                selectedPose = pointWrapper;
                pointWrapper->attachTo(support);
                pointWrapper->delayIndexNotification();
                // Reads the names from the innermost outwards into dimensions 0, 2 and so on,
                // stopping before names[1]. With names {3, 0, 4, 7} point index 7 goes to
                // dimension 0 and line index 4 to dimension 2. Notification is held back so that
                // the indices are reported together.
                for (unsigned k = n, dim = 0; k > 1 && static_cast<int>(dim) < pointWrapper->getNumDimensions();
                     --k, dim += 2)
                    pointWrapper->setIndex(static_cast<int>(names[k]), static_cast<int>(dim));
                pointWrapper->resumeIndexNotification(1);
            } else {
                choosePoseOf(object);
                recordHandlePoint();
            }
        }
        if (doubleClickInteractor)
            doubleClickInteractor->reset();
        fireObjectChanged();
    }
    // Comes after the branches above, since they may replace selectedPose, and the mark must land
    // on the pose that cancelAction will later clear.
    setPoseChanging(1);
    return 1;
}

void PointHandle::dragObject(Object* object, Window3D* window)
{
    if (!object || !window)
        return;
    editWindow = window;
    startActive(window->getMediator());
    choosePoseOf(object);
    recordHandlePoint();
    fireObjectChanged();
    setPoseChanging(1);
}

void PointHandle::beginLayout(Object* object)
{
    // Ending a previous layout first keeps the mediator push and the counted change paired one to
    // one.
    if (inLayout)
        endLayout();
    inLayout = 1;
    editWindow = nullptr;
    startActive(globalInputMediator);
    if (pointWrapper) {
        if (PosableWrapperSupport* support = dynamic_cast<PosableWrapperSupport*>(object))
            pointWrapper->attachTo(support);
    }
    if (object)
        object->useInternalHandle(1);
    if (pointWrapper) {
        // From here the keys and the closing setPoseChanging(0) act on the wrapper, not on the
        // object's own pose.
        selectedPose = pointWrapper;
        selectedPose->setContinuousChange(1);
    }
    Object::setSelectedObject(object, 0);
}

void PointHandle::endLayout()
{
    // The guard makes a second call harmless: without it the scene would be told of an end that
    // had no start.
    if (!inLayout)
        return;
    inLayout = 0;
    active = 0;
    if (globalInputMediator)
        globalInputMediator->RemoveInteractor(this, -1);
    countContinuousChange(false);
    setPoseChanging(0);
}

void PointHandle::cancelAction()
{
    if (inLayout) {
        endLayout();
    } else {
        // A Break can arrive when no drag is running, so the scene's change is taken back only if
        // startActive had counted one.
        if (active)
            countContinuousChange(false);
        setPoseChanging(0);
        active = 0;
    }
    fireObjectChanged();
}

void PointHandle::reset()
{
    selectedPose = nullptr;
    handlePointValid = 0;
    poseFromSelection = 0;
    pickRendering = 0;
    active = 0;
    if (pointWrapper)
        pointWrapper->detach();
    controlHeld = 0;
    shiftHeld = 0;
    editWindow = nullptr;
    // Tools switched on through setDrawMode last until the next reset, which brings back the
    // default set.
    drawMode = defaultDrawMode;
}

void PointHandle::drawSupportTools(const DrawContext&, const kyrx::Point<double>&) {}

void PointHandle::drawPickableTools(const DrawContext&, const kyrx::Point<double>&) {}

void PointHandle::toolAction(unsigned short, InputInfo*, unsigned int*, int) {}

// --- drawing -------------------------------------------------------------------

void PointHandle::renderPickableObject(const DrawContext& context)
{
    Object* object = Object::getSelectedObject();
    // The point from the last ordinary drawing is kept aside, because the flag is cleared below to
    // find out whether the object's picking pass supplies a new one.
    const kyrx::Point<double> savedPoint = handlePointValid ? handlePoint : kyrx::Point<double>(0, 0, 0);
    const unsigned char savedValid = handlePointValid;
    if (inLayout || !object)
        return;
    pickRendering = 1;
    glPushName(0);
    handlePointValid = 0;
    object->renderPickableObject(context);
    if (!handlePointValid && savedValid) {
        handlePoint = savedPoint;
        handlePointValid = 1;
    }
    if (handlePointValid) {
        glPushMatrix();
        glLoadIdentity();
        // Replaces the 0 under which the object was drawn, so hits on the tools reach toolAction.
        glLoadName(1);
        kyrx::Point<double> local = handlePoint;
        // An object with an internal handle keeps its point in its own frame, so its pose's
        // transforms are applied. Otherwise the view's reference point is subtracted: (105, 20, 3)
        // with reference (100, 20, 0) gives (5, 0, 3).
        if (object->isUsingInternalHandle()) {
            if (PosableStateBase* pose = object->getPosable())
                pose->applyTransforms(context);
        } else if (context.hasView()) {
            const kyrx::Point<double>& reference = context.referencePoint();
            local = kyrx::Point<double>(handlePoint[0] - reference[0], handlePoint[1] - reference[1],
                                        handlePoint[2] - reference[2]);
        }
        if (object->getAllowBaseExternalEdit() || (pointWrapper && pointWrapper->isAttached()) || poseFromSelection)
            drawPickableTools(context, local);
        glPopMatrix();
    }
    glPopName();
    pickRendering = 0;
    // No point was supplied and none was saved, so the wrapper has nothing to mark and lets go of
    // its data.
    if (!handlePointValid && pointWrapper)
        pointWrapper->detach();
}

void PointHandle::drawIn(const DrawContext& context, const kyrx::Point<double>& point, int mode,
                         unsigned char pointIsLocal, float size)
{
    kyrx::Point<double> local = point;
    if (!pointIsLocal && context.hasView()) {
        const kyrx::Point<double>& reference = context.referencePoint();
        local = kyrx::Point<double>(point[0] - reference[0], point[1] - reference[1], point[2] - reference[2]);
    }
    DrawStateScope state(context);
    state.keepCurrent();
    state.disable(GL_LIGHTING);
    if (active && mode == 1)
        mode = 0;
    // The tools first, so that the dot shows over them.
    if (mode <= 1 && !pickRendering) {
        handlePoint = point;
        handlePointValid = 1;
        bool haveObject = true;
        if (!selectedPose) {
            if (Object* object = Object::getSelectedObject())
                choosePoseOf(object);
            else
                haveObject = false;
        }
        if (haveObject) {
            drawSupportTools(context, local);
            drawPickableTools(context, local);
        }
    }
    // The grey rim, then the dot inside it, both over what lies at their depth.
    state.depthFunc(GL_LEQUAL);
    glColor3f(0.7f, 0.7f, 0.7f);
    state.pointSize(size + 2.0f);
    glBegin(GL_POINTS);
    glNormal3f(0, 0, 1);
    glVertex3d(local[0], local[1], local[2]);
    glEnd();
    // Gives yellow for mode 0, red for 1, blue for 2 and dark grey for 3. The rim is two pixels
    // larger in size, so about one pixel shows on each side.
    glColor3f((mode & 2) ? 0.4f : 1.0f, mode > 0 ? 0.4f : 1.0f, mode == 2 ? 0.8f : 0.4f);
    state.pointSize(size);
    glBegin(GL_POINTS);
    glVertex3d(local[0], local[1], local[2]);
    glEnd();
}
