/*
 * Draws a compass, scale bars, axis lines and the lighting control over a 3-D view, and turns
 * presses on the compass into turns and tilts of that view. HandleInput passes buttons to
 * CheckWidgets, a small state machine that finds the part under the pointer by redrawing the
 * widgets in GL selection mode. Motion just stores the pointer position; idle events carry it
 * through UpdateWidgets and AdjustWidgets to SetRotate, which writes the view's pose. Picking
 * relies on the projection saved by the last ordinary DrawWidgets. The display options live in
 * engineContext, shared by all instances and linked to Tcl variables.
 */
#include "engine/widgets/Pk_Widgets.h"
#include "engine/event/IdleDemand.h"

#include "engine/event/InputInfo.h"
#include "engine/event/InputMediator.h"
#include "engine/input/Pk_Slider3.h"
#include "engine/input/ScaleDrag.h"
#include "engine/pose/PosableStateBase.h"
#include "engine/pose/PosableStateInfo.h"
#include "engine/scene/Scene3D.h"
#include "engine/widgets/LightDirector.h"
#include "engine/window/MainWindow.h"
#include "engine/window/ViewManager.h"
#include "engine/window/Window3D.h"
#include "utilities/DottedAddress.h"
#include "utilities/EngineContext.h"

#include <GL/freeglut.h>
#include <GL/glu.h>
#include <GL/glx.h>
// Xlib names the buttons and a geometry flag as the event codes do.
#undef Button1
#undef Button2
#undef Button3
#undef AnyButton
#undef NoValue
#include <tcl.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

int& Pk_Widgets::showCompass = engineContext.showCompass;
int& Pk_Widgets::showHorizontalScale = engineContext.showHorizontalScale;
int& Pk_Widgets::showVerticalScale = engineContext.showVerticalScale;
int& Pk_Widgets::showLightingControl = engineContext.showLightingControl;
int& Pk_Widgets::shallowAngleCompensation = engineContext.shallowAngleCompensation;
double& Pk_Widgets::selectionHeight = engineContext.selectionHeight;
double& Pk_Widgets::selectionWidth = engineContext.selectionWidth;
// A reference to a shared pointer: the first instance whose window has a scene fills it in, and
// later ones find it set.
bool*& Pk_Widgets::isVisible = engineContext.widgetsVisible;
// Indexed by 5 - p for a tick spacing of 10 to the power p metres, so p = 2 gives "100 m".
const char Pk_Widgets::scaleLabel[8][10] = {"100km", "10 km", "1 km", "100 m", "10 m", "1 m", ".1 m", ".01 m"};

namespace {

// Counted in GLuints. A hit record takes three of them plus one per name, so a hit with three
// names uses 6.
constexpr int SelectionBufferSize = 1000;

bool fishtank()
{
    return mainWindow && mainWindow->isFishtankVREnabled();
}

void line(float x0, float y0, float z0, float x1, float y1, float z1)
{
    glBegin(GL_LINES);
    glVertex3f(x0, y0, z0);
    glVertex3f(x1, y1, z1);
    glEnd();
}

} // namespace

// The mouse starts as released (0x2000), and an aspect ratio of -1 marks the window as not yet
// measured. The second and third parameters are ignored.
Pk_Widgets::Pk_Widgets(ViewManager* viewManager, float, short, short lock, short compact)
    : WindowWidgets("widgets", 1), lastX(0), lastY(0), mouseX(0), mouseY(0), windowHeight(0), aspectRatio(-1),
      compass(nullptr), pickedWidget(-1), pickedPart(-1), lockedTurn(0), lockButton(lock), mouseState(0x2000),
      actionState(PK_WIDGETS_NOACTION), picking(false), projection{}, view(viewManager),
      window(viewManager ? viewManager->getParentWin() : nullptr),
      viewPose(viewManager ? viewManager->getPosable() : nullptr), lightDirector(nullptr), unit(37.6f)
{
    for (int i = 0; i < 16; i += 5)
        projection[i] = 1;
    const double centre[3] = {400, 400, 0};
    lightDirector = new LightDirector(window, centre);
    if (lightDirector->getAddress() && getAddress())
        lightDirector->getAddress()->reparent(getAddress());
    if (!isVisible && window && window->getScene3D())
        isVisible = window->getScene3D()->GetWidgetsVisibleFlag();
    // The compact layout shrinks the unit from 37.6 to about 34.97, and with it the compass and
    // the length of the bars.
    if (compact)
        unit = 37.6f * 0.93f;
    compass = new Pk_Slider3(0, 11 * unit, 0, 0, 0, -180, 3 * unit, true);
    compass->setIdentifier(PK_WIDGETS_IDENTIFIER, PK_WIDGETS_YROTATION_WIDGET);
    GetWindow(-1, -1);
    UpdatePose();
}

Pk_Widgets::~Pk_Widgets()
{
    // A press or a locked turn still under way ends with the widgets.
    if (lockedTurn || actionState == PK_WIDGETS_ENTER || actionState == PK_WIDGETS_DRAG) {
        // Cleared first, because ReleaseWidgets leaves the compass turning while a lock is set. It
        // also uses the compass, so it has to run before the delete.
        lockedTurn = 0;
        ReleaseWidgets();
    }
    delete compass;
    delete lightDirector;
}

bool Pk_Widgets::visible() const
{
    // The shared flag decides once it is set; before that the scene of this window is asked, and
    // without a scene the widgets count as hidden.
    if (isVisible)
        return *isVisible;
    return window && window->getScene3D() && window->getScene3D()->AreWidgetsVisible();
}

void Pk_Widgets::install()
{
    WindowWidgets::Maker maker;
    // 0x100 is the button that locks a turn, and the final 0 selects the full-size layout.
    maker.make = [](ViewManager* view) -> WindowWidgets* { return new Pk_Widgets(view, 640.0f, 0x40, 0x100, 0); };
    maker.registerWithTcl = &Pk_Widgets::RegisterWithTcl;
    WindowWidgets::install(maker);
}

void Pk_Widgets::RegisterWithTcl(ToglWindow* main)
{
    static const char* const options[] = {
        "addOption {Widget Options} cascade {} widgets",
        "addOption { Compass} checkbutton {redisplay} widgetCompass 1 0 widgets",
        "addOption { Horizontal Scale} checkbutton {redisplay} widgetHScale 1 0 widgets",
        "addOption { Vertical Scale} checkbutton {redisplay} widgetVScale 1 0 widgets",
        "addOption { Lighting Control} checkbutton {redisplay} widgetLighting 1 0 widgets",
        "addOption { Shallow Angle Compensation} checkbutton {redisplay} widgetShallow 1 0 widgets",
    };
    // The menu entries are added even without a main window; just the variable links need one.
    for (const char* option : options)
        ToglWindow::Tcl_Eval(option);
    if (!main)
        return;
    main->Tcl_LinkVar("widgetCompass", &showCompass, TCL_LINK_INT);
    main->Tcl_LinkVar("widgetHScale", &showHorizontalScale, TCL_LINK_INT);
    main->Tcl_LinkVar("widgetVScale", &showVerticalScale, TCL_LINK_INT);
    main->Tcl_LinkVar("widgetLighting", &showLightingControl, TCL_LINK_INT);
    main->Tcl_LinkVar("widgetPickHeight", &selectionHeight, TCL_LINK_DOUBLE);
    main->Tcl_LinkVar("widgetPickWidth", &selectionWidth, TCL_LINK_DOUBLE);
    main->Tcl_LinkVar("widgetShallow", &shallowAngleCompensation, TCL_LINK_INT);
}

void Pk_Widgets::UpdatePose()
{
    if (view)
        viewPose = view->getPosable();
    // The compass starts where the view stands, so that the first drag
    // turns and tilts it from there.
    if (viewPose && compass) {
        const kyrx::Point<double> angles = viewPose->getOrientationAxis(PoseMask::CurrentOrientation);
        // The compass azimuth is the negated heading: a heading of 30 gives -30, which SetRotate
        // negates again when it writes the pose.
        compass->setAzimuth(static_cast<float>(-angles[1]));
        compass->setElevation(static_cast<float>(angles[0]));
    }
}

void Pk_Widgets::ViewHome()
{
    if (!viewPose)
        return;
    viewPose->setPoseInfoFromTo(PoseMask::AllHome, PoseMask::AllCurrent);
    // Read after the copy, so that the compass takes the home heading and the next drag does not
    // jump back to the old one.
    compass->setAzimuth(static_cast<float>(-viewPose->getOrientationAxis(PoseMask::CurrentOrientation)[1]));
}

// Measures the viewport when either argument is -1 and does nothing otherwise. Without a current
// GL context the window's own size is used. If no height is known, the old values stay, so a
// negative aspect ratio makes DrawWidgets try again.
void Pk_Widgets::GetWindow(int x, int y)
{
    if (x != -1 && y != -1)
        return;
    GLint viewport[4] = {0, 0, 0, 0};
    if (glXGetCurrentContext())
        glGetIntegerv(GL_VIEWPORT, viewport);
    if (viewport[3] <= 0 && window) {
        viewport[2] = window->getWidth();
        viewport[3] = window->getHeight();
    }
    if (viewport[3] > 0) {
        aspectRatio = static_cast<float>(viewport[2]) / static_cast<float>(viewport[3]);
        windowHeight = viewport[3];
    }
}

void Pk_Widgets::SetScale(float scale)
{
    if (viewPose)
        viewPose->setScale(scale, PoseMask::CurrentScale);
}

// --- input -------------------------------------------------------------------

int Pk_Widgets::HandleInput(unsigned code, InputInfo* info)
{
    if (code == EventCode::Idle) {
        CallBackIdleFunc();
        return 0;
    }
    if (code & EventCode::Custom) {
        // A break counts as a release outside the window, so a drag under way ends properly.
        if (code == EventCode::Break)
            CheckWidgets(0x2000, -1, -1);
        // Changes made to this view from elsewhere are copied into the compass; otherwise the next
        // drag would start from stale angles. The mask limits the copy to the angles that changed.
        if (code == ViewManager::viewChangedEvent() && info && info->value1.pointer == view && viewPose) {
            const long mask = info->value2.longValue;
            const kyrx::Point<double> angles = viewPose->getOrientationAxis(PoseMask::CurrentOrientation);
            if (mask & PoseMask::Heading)
                compass->setAzimuth(static_cast<float>(-angles[1]));
            if (mask & PoseMask::Pitch)
                compass->setElevation(static_cast<float>(angles[0]));
        }
        return 0;
    }
    if (!info || !(code & EventCode::IntValue))
        return 0;
    if (code & EventCode::AnyButton) {
        if (code & EventCode::Button2)
            return 0;
        // The state before and after decides whether the event is claimed. A press that hits
        // nothing, a release that ends a drag, and a press that misses while a turn is locked
        // return 0.
        const short before = actionState;
        CallBackMouseFunc(code & EventCode::AnyButton, code & 0x3000, info->x.intValue, info->y.intValue);
        const short now = actionState;
        if (now == PK_WIDGETS_NOACTION || now == PK_WIDGETS_EXIT ||
            (now == PK_WIDGETS_LOCK && before == PK_WIDGETS_LOCK) || (now == PK_WIDGETS_ENTER && pickedWidget < 0))
            return 0;
        return 1;
    }
    if (code & EventCode::Motion) {
        // Motion is claimed while a picked part is held, and passes on otherwise.
        if (actionState == PK_WIDGETS_DRAG || (actionState == PK_WIDGETS_ENTER && pickedWidget >= 0)) {
            CallBackMotionFunc(info->x.intValue, info->y.intValue);
            return 1;
        }
        return 0;
    }
    return 0;
}

bool Pk_Widgets::takesEvent(unsigned code)
{
    return EventCode::sameEvent(code, EventCode::Break) || EventCode::sameEvent(code, ViewManager::viewChangedEvent());
}

void Pk_Widgets::CallBackMouseFunc(unsigned buttons, unsigned upDown, int x, int y)
{
    mouseX = x;
    mouseY = y;
    // The lock has to be taken before CheckWidgets moves the state on: AdjustWidgets accepts it
    // during ENTER or DRAG with the turning part held.
    if (upDown == 0x1000 && buttons == static_cast<unsigned>(lockButton))
        UpdateWidgets(x, y, 0x1000);
    CheckWidgets(static_cast<short>(upDown), x, y);
}

// Just records the position. However many motion events arrive between two idle calls, the view is
// updated once, by CallBackIdleFunc.
void Pk_Widgets::CallBackMotionFunc(int x, int y)
{
    mouseX = x;
    mouseY = y;
}

void Pk_Widgets::CallBackIdleFunc()
{
    // Runs while a part is held or a turn is locked, and asks for another idle call each time so
    // that the turn goes on when the pointer rests.
    if ((mouseState == 0x1000 && (actionState == PK_WIDGETS_DRAG || pickedWidget >= 0)) || lockedTurn) {
        UpdateWidgets(mouseX, mouseY, 0x2000);
        IdleDemand::more();
    }
}

// Advances the state on a press (0x1000) or a release (0x2000). A first press that hits a part
// gives ENTER, a second button pressed meanwhile gives DRAG, and the first release gives EXIT. A
// further release then settles on LOCK or NOACTION, depending on lockedTurn.
short Pk_Widgets::CheckWidgets(short upDown, int x, int y)
{
    const short lockOrNothing = lockedTurn ? PK_WIDGETS_LOCK : PK_WIDGETS_NOACTION;
    if (upDown == 0x1000) {
        // Picking happens just for the first button to go down; later ones must not change the
        // part that is held.
        if (mouseState == 0x2000) {
            if (selectWidgets(x, y))
                actionState = PK_WIDGETS_ENTER;
            else if (actionState != PK_WIDGETS_LOCK)
                actionState = PK_WIDGETS_NOACTION;
        } else if (actionState == PK_WIDGETS_EXIT) {
            actionState = lockOrNothing;
        } else if (actionState == PK_WIDGETS_ENTER) {
            actionState = PK_WIDGETS_DRAG;
        }
        mouseState = 0x1000;
    } else {
        if (mouseState == 0x1000) {
            if (actionState == PK_WIDGETS_ENTER || actionState == PK_WIDGETS_DRAG) {
                actionState = PK_WIDGETS_EXIT;
                // Runs once per press, since the state has left ENTER and DRAG by the time another
                // button comes up.
                ReleaseWidgets();
            } else if (actionState == PK_WIDGETS_EXIT) {
                actionState = lockedTurn ? PK_WIDGETS_LOCK : PK_WIDGETS_NOACTION;
            }
        } else if (actionState == PK_WIDGETS_EXIT) {
            actionState = lockedTurn ? PK_WIDGETS_LOCK : PK_WIDGETS_NOACTION;
        }
        mouseState = 0x2000;
    }
    // The drag starts from the press position, so that the first update does not see a jump from
    // the previous drag. The y is flipped to count upwards, as in UpdateWidgets.
    if (actionState == PK_WIDGETS_ENTER) {
        lastX = x;
        lastY = windowHeight - y;
    }
    return actionState;
}

int Pk_Widgets::selectWidgets(int x, int y)
{
    if (!visible())
        return 0;
    // Selection needs a current GL context, and an input event may arrive while another window's
    // is current.
    if (window && window->GetTogl())
        window->establishValidContext();
    if (!glXGetCurrentContext())
        return 0;
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // The pick matrix has to stand to the left of the saved projection, so it is applied first. It
    // narrows the view to selectionWidth by selectionHeight pixels around the pointer, with y
    // flipped to GL's upward direction.
    gluPickMatrix(x, viewport[3] - y, selectionWidth, selectionHeight, viewport);
    glMultMatrixf(projection);
    glMatrixMode(GL_MODELVIEW);
    GLuint buffer[SelectionBufferSize];
    glSelectBuffer(SelectionBufferSize, buffer);
    glRenderMode(GL_SELECT);
    glInitNames();
    // Keeps DrawWidgets from saving the narrowed projection over the real one, and makes DrawScale
    // draw wider targets.
    picking = true;
    glPushMatrix();
    glLoadIdentity();
    DrawWidgets();
    glPopMatrix();
    glFlush();
    picking = false;
    // Returns the number of hit records, or -1 when the buffer overflowed; PickWidgets then reads
    // no record and reports a miss.
    const GLint hits = glRenderMode(GL_RENDER);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    return PickWidgets(buffer, hits);
}

// Takes the first record, in drawing order and not by depth, that names a usable part. Each record
// holds a name count, two depths and then the names: with three names the first record fills
// entries 0 to 5 and the next starts at 6.
int Pk_Widgets::PickWidgets(const unsigned int* buffer, int hits)
{
    pickedWidget = pickedPart = -1;
    bool scaleDragMade = false;
    int at = 0;
    for (int i = 0; i < hits; ++i) {
        if (at + 3 > SelectionBufferSize)
            break;
        const int n = static_cast<int>(buffer[at]);
        const unsigned* names = buffer + at + 3;
        at += 3 + n;
        if (n < 1 || at > SelectionBufferSize)
            break;
        if (names[0] != PK_WIDGETS_IDENTIFIER)
            continue;
        pickedWidget = static_cast<short>(n > 1 ? names[1] : 0);
        pickedPart = static_cast<short>(n > 2 ? names[2] : 0);
        // Parts 5 and 6 are the horizontal and vertical bars. Their press is handed to a ScaleDrag
        // on the mediator, and setting the part to 0 keeps the widgets from claiming it too. With
        // interface type 2 the vertical bar starts no drag and stays part 6.
        if (pickedPart == 5 || pickedPart == 6) {
            if (!(MainWindow::getInterfaceType() == 2 && pickedPart == 6)) {
                // One drag for the press, even where both bars are hit.
                if (!scaleDragMade && window && window->getMediator())
                    window->getMediator()->PushInteractor(new ScaleDrag(false, pickedPart == 6), -1);
                scaleDragMade = true;
                pickedPart = 0;
            }
        }
        if (pickedPart > 0) {
            if (viewPose)
                viewPose->setContinuousChange(1);
            // A new press ends a locked turn. The 0 passed here answers the 1 from the lock in
            // AdjustWidgets, while the 1 just above belongs to this press and is answered in
            // ReleaseWidgets.
            if (lockedTurn) {
                compass->resetAzimuth();
                compass->HighlightOff();
                lockedTurn = 0;
                if (viewPose)
                    viewPose->setContinuousChange(0);
            }
            return 1;
        }
        // Forgets a record that was not usable, so that a miss leaves no part picked.
        pickedWidget = pickedPart = -1;
    }
    return 0;
}

void Pk_Widgets::UpdateWidgets(int x, int y, short phase)
{
    const int flipped = windowHeight - y;
    AdjustWidgets(x - lastX, flipped - lastY, phase);
    lastX = x;
    lastY = flipped;
}

void Pk_Widgets::AdjustWidgets(int dx, int dy, short phase)
{
    const int smaller = window ? window->getMinDimension() : 0;
    // Scales pointer movement to a 500-pixel window: where the smaller side is 1000 pixels, a move
    // of 10 counts as 5, so the same sweep across any window turns the view alike.
    const float k = smaller > 0 ? 500.0f / static_cast<float>(smaller) : 1.0f;
    // Read before the new velocity is set below. With no part held, as in a locked turn, this
    // alone keeps the view turning.
    const float azimuth = compass->updateAzimuth();
    float elevation = compass->getCurrentElevation();
    // Part 2 turns: the pointer's movement since the last update becomes the velocity, so a
    // resting pointer stops the turn. Part 3 tilts by the vertical movement.
    if (pickedPart == 2) {
        compass->setAzimuthVel(dx * k);
        compass->HighlightOn();
    }
    if (pickedPart == 3) {
        elevation = compass->getElevation(dy * k);
        compass->HighlightOff();
    }
    SetRotate(elevation, azimuth, 0);
    // Phase 0x1000 comes from a press of the lock button, so this turns a held turn into a locked
    // one.
    if ((actionState == PK_WIDGETS_ENTER || actionState == PK_WIDGETS_DRAG) && phase == 0x1000 && pickedPart == 2) {
        // A second lock during the same turn holds the view only once.
        if (!lockedTurn && viewPose)
            viewPose->setContinuousChange(1);
        lockedTurn = 1;
        compass->HighlightOn();
    }
}

void Pk_Widgets::SetRotate(float elevation, float azimuth, float)
{
    const bool tank = fishtank();
    // Elevation is clamped to -15 to 90 degrees, or -60 to 45 in fishtank mode; 97 becomes 90 in
    // the ordinary case.
    const float low = tank ? -60.0f : -15.0f, high = tank ? 45.0f : 90.0f;
    if (elevation < low)
        elevation = low;
    if (elevation > high)
        elevation = high;
    if (viewPose)
        viewPose->setOrientation(elevation, -azimuth, PoseMask::CurrentOrientation);
}

short Pk_Widgets::ReleaseWidgets()
{
    // While a lock is set, the compass keeps its velocity and highlight, and so goes on turning
    // after the buttons are up.
    if (!lockedTurn) {
        compass->resetAzimuth();
        compass->HighlightOff();
    }
    if (viewPose)
        viewPose->setContinuousChange(0);
    pickedWidget = pickedPart = -1;
    return lockedTurn;
}

// Unlike ReleaseWidgets, this ends a locked turn as well, and then resets the view.
void Pk_Widgets::ResetWidgets()
{
    compass->resetAzimuth();
    compass->HighlightOff();
    if (viewPose)
        viewPose->setContinuousChange(0);
    lockedTurn = 0;
    if (view)
        view->reset();
}

// --- drawing -----------------------------------------------------------------

void Pk_Widgets::DrawWidgets()
{
    if (!visible() || !viewPose)
        return;
    // Saved for selectWidgets, which draws the same picture through a pick region.
    if (!picking)
        glGetFloatv(GL_PROJECTION_MATRIX, projection);
    if (aspectRatio < 0)
        GetWindow(-1, -1);
    const bool tank = fishtank();
    glPushMatrix();
    glScalef(0.0003f, 0.0003f, 0.0003f);
    const kyrx::Point<double> axis = viewPose->getOrientationAxis(PoseMask::CurrentOrientation);
    const double angles[3] = {axis[0], axis[1], axis[2]};
    const float pitch = static_cast<float>(angles[0]);
    glRotatef(static_cast<float>(angles[2]), 0, 0, 1);
    glDisable(GL_LIGHTING);

    // At a pitch above 5 and up to 20 degrees the compass is drawn as if at 20, so that it does
    // not flatten into a line. The rose below uses -70, which is 20 - 90, to stay in the same
    // plane.
    const bool shallow = shallowAngleCompensation && pitch > 5 && pitch <= 20;
    glPushMatrix();
    glRotatef(shallow ? 20.0f : pitch, 1, 0, 0);
    compass->Draw();
    glPopMatrix();

    GLint depthFunction = GL_LESS;
    glGetIntegerv(GL_DEPTH_FUNC, &depthFunction);
    // DrawCompass depends on GL_LESS for its outlines; the caller's depth function is put back at
    // the end.
    glDepthFunc(GL_LESS);
    glFlush();
    glLineWidth(1);
    if (tank)
        glColor3ub(255, 255, 255);
    else
        glColor4ub(200, 200, 200, 255);

    const float L = 11 * unit;
    // Label positions hold for one drawing, so each drawing starts with none taken.
    labelBoxes.clear();
    if (showHorizontalScale) {
        if (tank) {
            glPushMatrix();
            glRotatef(-45, 1, 0, 0);
            DrawScale(L, false, 0);
            glPopMatrix();
        } else {
            DrawScale(L, false, 0);
        }
        // Looking nearly straight down, the horizontal scale gets a second bar up the screen. At
        // pitch 90 the two rotations add up to 180 degrees, which lays it flat in the screen
        // plane.
        if ((tank && pitch == 45) || (!tank && pitch > 85 && pitch < 95)) {
            glPushMatrix();
            glRotatef(90, 1, 0, 0);
            glRotatef(pitch, 1, 0, 0);
            DrawScale(L, true, tank ? 90.0f : 0.0f);
            glPopMatrix();
        }
    }
    // Left out from 85 to 95 degrees, where the upright bar would be seen end-on.
    if (showVerticalScale && (pitch < 85 || pitch > 95)) {
        glPushMatrix();
        glRotatef(pitch, 1, 0, 0);
        DrawScale(L, true, 0);
        glPopMatrix();
    }

    // Gives the lines below a name of their own, apart from 5 and 6 of the bars. Outside selection
    // mode GL ignores it.
    glPushName(0);
    line(-L, 0, 0, L, 0, 0);
    glPushMatrix();
    glRotatef(pitch, 1, 0, 0);
    glColor4ub(200, 200, 200, 255);
    line(0, L, 0, 0, -L, 0);
    glPopMatrix();

    glPushMatrix();
    // Lays the rose level in the scene. At full size it sits 10 * 37.6 + 38 = 414 units up, about
    // level with the end of the vertical line at 413.6.
    glRotatef(shallow ? -70.0f : pitch - 90, 1, 0, 0);
    glTranslatef(0, 0, 10 * unit);
    if (showCompass)
        DrawCompass(angles);
    glPopMatrix();

    glEnable(GL_LIGHTING);
    glPopMatrix();
    glDepthFunc(depthFunction);

    if (showLightingControl) {
        lightDirector->setVisible(true);
        lightDirector->DrawIn(window);
    } else {
        // The director is also drawn by its own picking pass, so it must be told that it is
        // hidden, or it could still be grabbed.
        lightDirector->setVisible(false);
    }
}

void Pk_Widgets::DrawCompass(const double* angles)
{
    glPushMatrix();
    glRotated(angles[1], 0, 0, 1);
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    const int smaller = viewport[2] < viewport[3] ? viewport[2] : viewport[3];
    const float width = smaller <= 600 ? 3.0f : 4.0f;
    // Line ends as x, y pairs with north along +y: the needle, its arrowhead, three strokes
    // forming an N, and ticks to the east and west.
    static const float rose[][4] = {
        {0, -113, 0, 113},
        {-15, 80, 0, 113},
        {15, 80, 0, 113},
        {-5, 130, -5, 147},
        {-5, 147, 5, 130},
        {5, 130, 5, 148},
        {113, 0, 97, 0},
        {-113, 0, -97, 0},
    };
    for (int pass = 0; pass < 2; ++pass) {
        // The grey core goes first, 2 pixels narrower. With the depth test on, the wider black
        // lines at the same depth fail GL_LESS over it and remain as an outline.
        glLineWidth(pass == 0 ? width - 2 : width);
        if (pass == 0)
            glColor4ub(200, 200, 200, 255);
        else
            glColor4ub(0, 0, 0, 255);
        glBegin(GL_LINES);
        for (const auto& r : rose) {
            glVertex3f(r[0], r[1], 38);
            glVertex3f(r[2], r[3], 38);
        }
        glEnd();
    }
    glLineWidth(1);
    glPopMatrix();
}

void Pk_Widgets::DrawScale(float L, bool vertical, float tilt)
{
    const bool tank = fishtank();
    const bool hb = MainWindow::getInterfaceType() == 2;
    // Dividing by 0.0003 cancels the scaling in DrawWidgets, so s is the number of widget units
    // per world unit.
    float s = static_cast<float>(viewPose->getScale(PoseMask::CurrentScale) / 0.0003);
    const float pixelSize = view ? static_cast<float>(view->getPixelSize()) : 0.0f;
    float o;
    if (vertical) {
        glPushMatrix();
        // Turns the x axis downwards, so that the same loop draws both bars; the ticks are
        // symmetric about the centre.
        glRotatef(-90, 0, 0, 1);
        o = tank ? 0.0f : pixelSize * -7 * s;
        // Applied after the label offset is computed, so that exaggerated heights stretch the
        // ticks but not the offset.
        if (view)
            s = s * view->getHeightExaggeration();
        glPushName(6);
    } else {
        o = pixelSize * 14 * s;
        glPushName(5);
    }
    const float pitch = static_cast<float>(viewPose->getOrientationAxis(PoseMask::CurrentOrientation)[0]);
    const int w = picking ? 1 : 0;
    double u = 1e5;
    // Draws one set of ticks per power of ten, from 100 km down, until they stand less than 3
    // units apart. With s = 1 and L = 413.6, the 100 m set has ticks at 100 to 400 and a label,
    // the 10 m set has ticks without labels, and the 1 m set ends the loop.
    for (int p = 5; p >= -2; --p, u /= 10) {
        const float d = static_cast<float>(s * u);
        if (!(d >= 3))
            break;
        int i = 0;
        for (int k = 1; k * d <= L; ++k) {
            const float x = k * d;
            ++i;
            float h;
            // Each tenth tick coincides with one of the next coarser set and is skipped, except at
            // 100 km, which has no coarser set. Each fifth is drawn taller.
            if (i == 10) {
                i = 0;
                if (p != 5)
                    continue;
                h = 3 * d;
            } else {
                h = i == 5 ? 2 * d : 0.4f * d;
            }
            if (k == 1 && d >= 30) {
                if (hb)
                    glColor4ub(200, 200, 200, 255);
                const char* text = scaleLabel[5 - p];
                if (tank && mainWindow) {
                    if (vertical) {
                        // Undoes the quarter turn of the vertical bar, so that its text is placed
                        // with x across and y along the bar.
                        glPushMatrix();
                        glRotatef(90, 0, 0, 1);
                        mainWindow->printFtvrAt(1.2 * h, x - o, 0, text, 1, -45 - pitch - tilt);
                        mainWindow->printFtvrAt(1.2 * h, -x - o, 0, text, 1, -45 - pitch - tilt);
                        glPopMatrix();
                    } else {
                        mainWindow->printFtvrAt(x - o, 1.2 * h, 0, text, 1, 0);
                        mainWindow->printFtvrAt(-x - o, 1.2 * h, 0, text, 1, 0);
                    }
                }
                if (window)
                    for (const double at : {x - o, -x - o}) {
                        int dx = 0, dy = 0;
                        placeLabel(at, 1.2 * h, text, dx, dy);
                        window->printAt(at, 1.2 * h, 0, text, 1, GLUT_BITMAP_HELVETICA_10, dx, dy);
                    }
            }
            if (!vertical && hb)
                glColor4ub(0, 0, 0, 255);
            glBegin(GL_LINES);
            // For picking, each tick is drawn five times, 2 units apart, which makes a target
            // reaching 4 units to either side; an ordinary drawing has the one line.
            for (int j = -2 * w; j <= 2 * w; ++j) {
                glVertex3f(x + 2 * j, -h, 0);
                glVertex3f(x + 2 * j, h, 0);
                glVertex3f(2 * j - x, -h, 0);
                glVertex3f(2 * j - x, h, 0);
            }
            glEnd();
        }
    }
    glPopName();
    if (vertical)
        glPopMatrix();
    glColor4ub(200, 200, 200, 255);
}

bool Pk_Widgets::labelBox(double x, double y, const char* text, std::array<int, 4>& box) const
{
    // Lets GL project the point through the current matrices. A point that is clipped leaves the
    // raster position invalid, and the label then has no box.
    glRasterPos3d(x, y, 0);
    GLboolean valid = GL_FALSE;
    glGetBooleanv(GL_CURRENT_RASTER_POSITION_VALID, &valid);
    if (!valid)
        return false;
    GLdouble at[4];
    glGetDoublev(GL_CURRENT_RASTER_POSITION, at);
    // The labels' letters (digits, "k" and "m", none below the line) stand
    // 8 pixels high on the point; the outline adds 2 to the right and above.
    const int left = static_cast<int>(std::floor(at[0])), bottom = static_cast<int>(std::floor(at[1]));
    // Both ends are inclusive: a text 30 pixels wide at 50 covers 50 to 79 and, with the outline,
    // reaches 81.
    box = {left, bottom, left + ToglWindow::printingWidth(text, GLUT_BITMAP_HELVETICA_10) + 1, bottom + 9};
    return true;
}

// Finds a pixel shift that keeps a label off those already placed in this drawing. A label without
// a box gets no shift and is not recorded.
void Pk_Widgets::placeLabel(double x, double y, const char* text, int& dx, int& dy)
{
    dx = dy = 0;
    std::array<int, 4> box;
    if (!labelBox(x, y, text, box))
        return;
    auto shifted = [&box](int sx, int sy) {
        return std::array<int, 4>{box[0] + sx, box[1] + sy, box[2] + sx, box[3] + sy};
    };
    auto clear = [this](const std::array<int, 4>& b) {
        for (const auto& o : labelBoxes)
            if (b[0] <= o[2] && o[0] <= b[2] && b[1] <= o[3] && o[1] <= b[3])
                return false;
        return true;
    };
    if (!clear(box)) {
        // Each label in the way offers the four shifts that just clear it
        // (one pixel apart); the smallest that clears them all is taken.
        std::vector<std::array<int, 2>> shifts;
        for (const auto& o : labelBoxes) {
            // For a box {50, 10, 81, 19} against a placed {60, 12, 91, 21}, the shifts are 43
            // right, 23 left, 13 up and 9 down. Down by 9 is tried first and leaves row 11 free
            // between them.
            shifts.push_back({o[2] + 2 - box[0], 0});
            shifts.push_back({o[0] - 2 - box[2], 0});
            shifts.push_back({0, o[3] + 2 - box[1]});
            shifts.push_back({0, o[1] - 2 - box[3]});
        }
        std::sort(shifts.begin(), shifts.end(), [](const std::array<int, 2>& a, const std::array<int, 2>& b) {
            return std::abs(a[0]) + std::abs(a[1]) < std::abs(b[0]) + std::abs(b[1]);
        });
        // If no candidate clears all the labels, the shift stays 0 and the label is drawn in its
        // own place.
        for (const auto& s : shifts)
            if (clear(shifted(s[0], s[1]))) {
                dx = s[0];
                dy = s[1];
                break;
            }
    }
    // The box is recorded as shifted, since that is where the label will appear and what later
    // ones have to avoid.
    labelBoxes.push_back(shifted(dx, dy));
}
