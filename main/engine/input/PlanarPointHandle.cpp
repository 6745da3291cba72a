/*
 * Draws tools around the selected pose's point and turns drags on them into changes of position,
 * height, rotation and scale. drawSupportTools fits the grid unit to the view, and
 * drawPickableTools draws the parts chosen by drawMode under the selection names 0 (height), 1
 * (rotation), 2 (scale) and 3 (movement in the plane). toolAction reads the picked name and stores
 * the state at the press. HandleInput then applies motion according to the flag that is set, until
 * cancelAction clears the flags.
 */
#include "engine/input/PlanarPointHandle.h"
#include "engine/event/IdleDemand.h"

#include "engine/draw/DrawContext.h"
#include "engine/draw/DrawStateScope.h"

#include "engine/event/InputInfo.h"
#include "engine/event/InputMediator.h"
#include "engine/input/DoubleClickInteractor.h"
#include "engine/input/Pk_Slider3.h"
#include "engine/pose/PosableStateBase.h"
#include "engine/pose/PosableStateInfo.h"
#include "engine/scene/Scene3D.h"
#include "engine/window/Window3D.h"
#include "utilities/Report.h"
#include "utilities/CommandTable.h"


#include <GL/gl.h>
#include <tcl.h>

#include <cmath>
#include <cstring>

namespace {

// Answers 1 for a missing window or view and for a scale of 0, because the callers divide by the
// result.
double viewScaleOf(Window3D* window)
{
    PosableStateBase* view = window ? window->getPoseInfo() : nullptr;
    const double s = view ? view->getScale(PoseMask::CurrentScale) : 1.0;
    return s != 0 ? s : 1.0;
}

double viewScaleOf(const DrawContext& context)
{
    const double s = context.hasView() ? context.viewScale() : 1.0;
    return s != 0 ? s : 1.0;
}

void line(float x1, float y1, float x2, float y2, float z)
{
    glVertex3f(x1, y1, z);
    glVertex3f(x2, y2, z);
}

// Opens its own glBegin, so it must not be called between another glBegin and glEnd.
void square(float cx, float cy, float half, float z)
{
    glBegin(GL_QUADS);
    glVertex3f(cx - half, cy - half, z);
    glVertex3f(cx + half, cy - half, z);
    glVertex3f(cx + half, cy + half, z);
    glVertex3f(cx - half, cy + half, z);
    glEnd();
}

} // namespace

PlanarPointHandle::PlanarPointHandle()
    : PointHandle(0x002, 1), toolUnit(1.0f), grabOffsetX(0), grabOffsetY(0), heightDrag(0), scaleDrag(0),
      showTools(1), pressX(0), pressY(0), startHeight(0), startScale(1), rotating(0), ringSlider(nullptr)
{
    // The height of 20 and the half turn about z cancel out for the band, which again fills 0 to
    // 20 in y. The radius of 400 is scaled down when the tools are drawn.
    ringSlider = new Pk_Slider3(0, 20, 0, 0, 0, -180, 400, false);
    ringSlider->setRingColor(0.4f, 0.8f, 0.4f);
    ringSlider->setRingNotchColor(0.3f, 0.5f, 0.3f);
    ringSlider->SetInactiveColor(120, 250, 120);
    ringSlider->SetHighlightColor(50, 200, 50);
    // 15 switches on the grid (1), the corner posts (2), the ring (4) and the scale mark (8). The
    // small arrows (0x10) are drawn only in place of the grid.
    drawMode = defaultDrawMode = 15;
}

PlanarPointHandle::~PlanarPointHandle()
{
    delete ringSlider;
}

// The table is a function-local static, built on the first call, so it is ready even if that call
// comes during static initialisation.
const CommandTable<PlanarPointHandle>& PlanarPointHandle::handleWords()
{
    // Whether the handle shows its tools.
    static const CommandTable<PlanarPointHandle> table{
        {"hide", 0, -1, "hide", [](PlanarPointHandle& h, const CommandWords& w) { return h.showToolsWord(w, 0); }},
        {"show", 0, -1, "show", [](PlanarPointHandle& h, const CommandWords& w) { return h.showToolsWord(w, 1); }},
    };
    return table;
}

// Exists for the call in its initialiser, which runs at namespace scope; the value itself is not
// read here.
[[maybe_unused]] const bool handleWordsListed = enrolWords("PlanarPointHandle", &PlanarPointHandle::handleWords);

// Serves both words, with show as 0 or 1. The scene change is announced even if the value was the
// same already. Both the mediator and the interpreter may be null.
int PlanarPointHandle::showToolsWord(const CommandWords& w, int show)
{
    showTools = show;
    if (globalInputMediator)
        globalInputMediator->Trigger(Scene3D::sceneChangedEvent(), nullptr, nullptr);
    if (w.interp)
        Tcl_ResetResult(w.interp);
    return TCL_OK;
}

int PlanarPointHandle::perform(int argc, const char** argv, Tcl_Interp* interp)
{
    int code = TCL_OK;
    // The handle's own words are tried first; a command that run does not take goes on to
    // PointHandle.
    if (handleWords().run(*this, argc, argv, 0, interp, code)) return code;
    return PointHandle::perform(argc, argv, interp);
}

int PlanarPointHandle::list(Tcl_Interp* interp)
{
    // The cast matters: the end marker of a variable argument list must be passed as a pointer,
    // not as a plain integer 0.
    Tcl_AppendResult(interp, handleWords().list().c_str(), (char*)nullptr);
    return PointHandle::list(interp);
}

float PlanarPointHandle::toolUnitFor(double viewScale)
{
    float ratio = static_cast<float>(0.03 / (viewScale != 0 ? viewScale : 1.0));
    // A scale so large or small that the ratio is no finite, positive
    // float would be halved or doubled for ever: such a view has the unit 1.
    if (!(ratio > 0) || !std::isfinite(ratio))
        return 1.0f;
    float factor = 1.0f;
    while (ratio > 2) {
        ratio /= 2;
        factor *= 2;
    }
    while (ratio < 1) {
        ratio *= 2;
        factor /= 2;
    }
    return factor;
}

void PlanarPointHandle::drawSupportTools(const DrawContext& context, const kyrx::Point<double>&)
{
    // drawPickableTools reads the stored unit, so this has to run before it for the tools to fit
    // the view. With the grid off, the last unit stays in use.
    if (showTools && (drawMode & 0x1))
        toolUnit = toolUnitFor(viewScaleOf(context));
}

void PlanarPointHandle::drawPickableTools(const DrawContext& context, const kyrx::Point<double>& P)
{
    if (!showTools)
        return;
    DrawStateScope state(context);
    // The tools set their colours and line widths part by part.
    state.keepCurrent();
    state.keep(DrawState::Item::LineWidth);
    state.keep(DrawState::Item::PointSize);
    state.disable(GL_LIGHTING);
    const float u = toolUnit;
    const float px = static_cast<float>(P[0]), py = static_cast<float>(P[1]), pz = static_cast<float>(P[2]);
    const float s = static_cast<float>(viewScaleOf(context));
    float q = 1.0f, r = 0.0f;
    // The extra 0.01 u carries the grid lines slightly past the last crossing, so that the far
    // corner is closed.
    float lowX = px - 5 * u, lowY = py - 5 * u, highX = px + 5.01f * u, highY = py + 5.01f * u;
    bool pushed = false;

    if (drawMode & 0x1) {
        // One name is pushed in each branch, and glLoadName replaces it for the later parts. A
        // single glPopName at the end is therefore enough.
        glPushName(3);
        pushed = true;
        glColor3f(0.7f, 0.7f, 0.7f);
        glLineWidth(2);
        // Eleven lines each way, counted: far from the origin (a UTM
        // northing) a float stepped by a small unit does not move.
        glBegin(GL_LINES);
        for (int i = 0; i <= 10; ++i) {
            line(lowX, lowY + i * u, highX, lowY + i * u, pz);
            line(lowX + i * u, lowY, lowX + i * u, highY, pz);
        }
        glEnd();
    }
    if (drawMode & 0x3) {
        // Dividing by the view scale keeps q about the same size on the screen. For s = 0.001 q is
        // 90; the corners then stand 32 from the centre with the grid (u = 16) and 45 without it.
        q = 0.09f / s;
        r = (drawMode & 0x1) ? 2 * u : 0.5f * q;
        lowX = px - r;
        lowY = py - r;
        highX = px + r;
        highY = py + r;
    }
    if (drawMode & 0x1) {
        // The marks are lifted a little above the grid so that the two do not fight for the same
        // depth. lowX - a is 4 units from the centre, where the squares sit too.
        const float z = pz + 0.01f * u, a = 2 * u;
        glColor3f(0.7f, 0.1f, 0.1f);
        glLineWidth(3);
        glBegin(GL_LINES);
        line(lowX - a, lowY, lowX - a, highY, z);
        line(lowX - a, py, lowX + u, py, z);
        line(highX + a, lowY, highX + a, highY, z);
        line(highX + a, py, highX - u, py, z);
        line(lowX, lowY - a, highX, lowY - a, z);
        line(px, lowY - a, px, lowY + u, z);
        line(lowX, highY + a, highX, highY + a, z);
        line(px, highY + a, px, highY - u, z);
        glEnd();
        square(px - 4 * u, py, u / 2, z);
        square(px + 4 * u, py, u / 2, z);
        square(px, py - 4 * u, u / 2, z);
        square(px, py + 4 * u, u / 2, z);
    } else if (drawMode & 0x10) {
        glLineWidth(5);
        glColor3f(0.8f, 0.2f, 0.2f);
        q = 0.01f / s;
        glPushName(3);
        pushed = true;
        glPushMatrix();
        glTranslatef(px, py, pz);
        glScalef(q, q, q);
        const float dirs[4][2] = {{0, 1}, {0, -1}, {1, 0}, {-1, 0}};
        glBegin(GL_LINES);
        for (const auto& d : dirs) {
            glVertex3f(1.5f * d[0], 1.5f * d[1], 0);
            glVertex3f(3 * d[0], 3 * d[1], 0);
        }
        glEnd();
        glBegin(GL_TRIANGLES);
        for (const auto& d : dirs) {
            glVertex3f(3.2f * d[0], 3.2f * d[1], 0);
            glVertex3f(2.5f * d[0] + 0.5f * d[1], 2.5f * d[1] + 0.5f * d[0], 0);
            glVertex3f(2.5f * d[0] - 0.5f * d[1], 2.5f * d[1] - 0.5f * d[0], 0);
        }
        glEnd();
        glPopMatrix();
        // From here on q is the size for the ring, the scale mark and the arrowheads on the posts:
        // 0.05 / s, five times the unit of the arrows.
        q = 5 * q;
    } else {
        // glLoadName is an error on an empty name stack, so a name is pushed even when neither
        // grid nor arrows are drawn.
        glPushName(0);
        pushed = true;
    }

    if (drawMode & 0x2) {
        glPointSize(7);
        glLineWidth(1);
        glColor3f(0.6f, 0.9f, 0.6f);
        // The corner posts are the height tool. The name must be changed here, since glLoadName is
        // not allowed between glBegin and glEnd.
        glLoadName(0);
        const float cx[4] = {lowX, highX, highX, lowX}, cy[4] = {lowY, lowY, highY, highY};
        glBegin(GL_LINES);
        for (int i = 0; i < 4; ++i) {
            glVertex3f(cx[i], cy[i], pz - 10 * r);
            glVertex3f(cx[i], cy[i], pz + u);
        }
        glEnd();
        glLineWidth(3);
        r = q;
        float m = q / 9;
        glBegin(GL_LINES);
        for (int i = 0; i < 4; ++i) {
            glVertex3f(cx[i], cy[i], pz - m);
            glVertex3f(cx[i], cy[i], pz + m);
        }
        glEnd();
        const float v = q / 30, o = q / 15;
        m = q / 7.5f;
        glBegin(GL_TRIANGLES);
        for (int i = 0; i < 4; ++i) {
            // Corners 0 and 2 lie on one diagonal and 1 and 3 on the other. The sign of dx follows
            // this, so each flat arrowhead stands in the vertical plane through its corner and the
            // centre.
            const float dx = (i == 0 || i == 2) ? v : -v, dy = v;
            for (int side = -1; side <= 1; side += 2) {
                glVertex3f(cx[i], cy[i], pz + side * m);
                glVertex3f(cx[i] + dx, cy[i] + dy, pz + side * o);
                glVertex3f(cx[i] - dx, cy[i] - dy, pz + side * o);
            }
        }
        glEnd();
    }
    glLineWidth(1);
    double viewPitch = 0, viewHeading = 0;
    if (context.hasView() && context.orientation().IsValid()) {
        viewPitch = context.pitch();
        viewHeading = context.heading();
    }
    // A pose whose current scale is 0 gets no scale mark, as multiplying that scale in a drag
    // would have no effect.
    if ((drawMode & 0x8) && selectedPose && selectedPose->getScale(PoseMask::CurrentScale) != 0) {
        glColor3f(0.4f, 0.9f, 0.4f);
        glLoadName(2);
        glPushMatrix();
        glTranslatef(px, py, pz + 0.5f * q);
        // Takes back the view's heading and pitch, so that the flat mark faces the viewer. The
        // pitch is applied to the vertices first.
        glRotated(-viewHeading, 0, 0, 1);
        glRotated(-viewPitch, 1, 0, 0);
        glScalef(q, q, q);
        glBegin(GL_POINTS);
        glVertex3f(0, 0, 0);
        glEnd();
        glBegin(GL_LINE_STRIP);
        glVertex3f(-0.2f, 0, 0.05f);
        glVertex3f(0, 0, 0.1f);
        glVertex3f(0.2f, 0, 0.05f);
        glEnd();
        glBegin(GL_LINE_STRIP);
        glVertex3f(-0.1f, 0, -0.05f);
        glVertex3f(0, 0, -0.1f);
        glVertex3f(0.1f, 0, -0.05f);
        glEnd();
        glPopMatrix();
    }
    if ((drawMode & 0x4) && selectedPose && selectedPose->getOrientation(PoseMask::CurrentOrientation)) {
        glLoadName(1);
        glPushMatrix();
        glTranslatef(px, py, pz);
        glRotated(-viewHeading, 0, 0, 1);
        // Lays the ring, built in the x-z plane, into the x-y plane of the handle.
        glRotatef(90, 1, 0, 0);
        // With its own radius of 400 the ring comes out with radius q beside the arrows, else with
        // 2 units, as far out as the corner posts.
        const float k = (drawMode & 0x10) ? q / 400 : 0.005f * u;
        glScalef(k, k, k);
        ringSlider->Draw();
        // The slider leaves its first identifier on the name stack.
        glPopName();
        glPopMatrix();
    }
    if (pushed)
        glPopName();
}

void PlanarPointHandle::toolAction(unsigned short, InputInfo* info, unsigned int* names, int)
{
    // names[0] is taken as the count of the names after it, so names[2] may be read only from a
    // count of 2 up.
    if (!info || !(info->code & EventCode::Button1) || !names || names[0] < 2)
        return;
    const unsigned tool = names[2];
    if (selectedPose) {
        if (tool == 0) {
            heightDrag = 1;
            // Height and scale are kept as they were at the press; the drag is worked out from
            // these, so rounding does not add up over many motions.
            startHeight = static_cast<float>(selectedPose->getPosition(PoseMask::CurrentPosition)[2]);
        } else if (tool == 1) {
            rotating = 1;
            if (OrientationInfo* o = selectedPose->getOrientation(PoseMask::CurrentOrientation))
                ringSlider->setAzimuth(static_cast<float>(o->axis[1]));
            ringSlider->HighlightOn();
        } else if (tool == 2) {
            scaleDrag = 1;
            startScale = static_cast<float>(selectedPose->getScale(PoseMask::CurrentScale));
        }
    }
    pressX = info->x.intValue;
    pressY = info->y.intValue;
    grabOffsetX = grabOffsetY = 0;
    if (tool == 3 && editWindow && selectedPose) {
        const kyrx::Point<double> at = selectedPose->getPosition(PoseMask::CurrentPosition);
        double cx = 0, cy = 0;
        if (editWindow->getCursorPosOnPlane(cx, cy, at[2])) {
            // Keeps the distance between the point and the cursor, so the point does not leap to
            // the cursor. With the point at x = 10 and the press at 9 the offset is 1, and a drag
            // to 12 puts the point at 13.
            grabOffsetX = static_cast<float>(at[0] - cx);
            grabOffsetY = static_cast<float>(at[1] - cy);
        }
    }
    if (doubleClickInteractor)
        doubleClickInteractor->reset();
    fireObjectChanged();
}

int PlanarPointHandle::HandleInput(unsigned code, InputInfo* info)
{
    // Turning advances here and not on motion: the drag only sets the velocity, so the pose keeps
    // turning while the mouse stands still. Idle and custom events are dealt with before info is
    // checked, as this class needs no record for them.
    if (code == EventCode::Idle) {
        if (rotating && selectedPose) {
            selectedPose->setOrientation(0, ringSlider->updateAzimuth(), 0x8c0000);
            IdleDemand::more();
        }
        return PointHandle::HandleInput(code, info);
    }
    if (code & EventCode::Custom)
        return PointHandle::HandleInput(code, info);
    if (!info || !(code & EventCode::IntValue))
        return 0;
    if (!(code & EventCode::Motion))
        return PointHandle::HandleInput(code, info);

    // The selection can go away during a drag; the handle is then reset instead of using a null
    // pose.
    if (!selectedPose) {
        reset();
        return 0;
    }
    Window3D* window = Window3D::cast(info->window);
    if (!window)
        return 0;
    const int x = info->x.intValue, y = info->y.intValue;
    // toolAction sets at most one of the three flags for a press. Movement in the plane has no
    // flag of its own and comes last.
    if (heightDrag) {
        // At a view scale of 0.001 a pixel is worth 0.5 units, so 10 pixels towards smaller y
        // raise the point by 5.
        const double f = 0.0005 / viewScaleOf(window);
        const double z = startHeight + (pressY - y) * f;
        selectedPose->setPosition(0, 0, z, 0x803000);
    } else if (rotating) {
        // setAzimuthVel subtracts a difference, so pressX has to follow the pointer. The division
        // is in integers: 7 pixels to the right lower the velocity by 3.
        ringSlider->setAzimuthVel(static_cast<float>((x - pressX) / 2));
        pressX = x;
    } else if (scaleDrag) {
        // Each pixel multiplies the scale by 1.03: 24 pixels towards smaller y roughly double it,
        // and as many the other way halve it. The factor is always positive, so a drag cannot flip
        // the sign.
        selectedPose->setScale(startScale * std::pow(1.03f, static_cast<float>(pressY - y)), PoseMask::CurrentScale);
    } else if (active) {
        if (!inLayout) {
            if (editWindow && editWindow != window)
                report(Severity::Warning, "Look out: editing window changed without software being fully aware...");
            editWindow = window;
        }
        const kyrx::Point<double> at = selectedPose->getPosition(PoseMask::CurrentPosition);
        // Without a valid position the cursor is projected onto the plane at height 0. When the
        // projection fails, the pose stays where it is.
        const double h = at.IsValid() ? at[2] : 0;
        double cx = 0, cy = 0;
        if (window->getCursorPosOnPlane(cx, cy, h))
            selectedPose->setPosition(cx + grabOffsetX, cy + grabOffsetY, 0, 0x800f00);
    }
    return 0;
}

void PlanarPointHandle::cancelAction()
{
    heightDrag = scaleDrag = 0;
    if (rotating) {
        // Brings the velocity to 0, so that the next turn starts from rest with the pointer in its
        // middle place. This depends on rotating, which must therefore be cleared afterwards.
        ringSlider->resetAzimuth();
        ringSlider->HighlightOff();
    }
    rotating = 0;
    grabOffsetX = grabOffsetY = 0;
    PointHandle::cancelAction();
}
