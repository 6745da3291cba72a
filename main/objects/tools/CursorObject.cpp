/*
 * Draws a 3-D cursor at the scene point under the mouse, recomputing its geometry lazily.
 * updateUsing stores the mouse position and clears edgesValid; the next draw then calls
 * computeEdges, which couples the cursor to that window's pose, moves it to the surface point and
 * stores four line ends in world coordinates. Later draws, in other windows too, reuse these ends
 * until an event or a pose change clears the flag. A pick switches mouse tracking on, or passes
 * the pick on to what lies beneath the cursor.
 */
#include "objects/tools/CursorObject.h"

#include "engine/draw/DrawContext.h"
#include "engine/draw/DrawStateScope.h"
#include "engine/draw/TextPainter.h"
#include "engine/event/InputMediator.h"
#include "engine/input/PickInteractor.h"
#include "engine/model/ObjectType.h"
#include "engine/pose/PosableStateBase.h"
#include "engine/pose/PosableStateInfo.h"
#include "engine/pose/PosableStateLock.h"
#include "engine/scene/Scene3D.h"
#include "engine/window/ToglWindow.h"
#include "engine/window/ViewManager.h"
#include "engine/window/Window3D.h"
#include "utilities/CLocale.h"
#include "utilities/Report.h"

#include <GL/gl.h>
#include <GL/glut.h>

#include <cmath>

namespace {

// coupleTo passes this one mask to both lock and unlock, so a release names the same bits that
// were locked.
constexpr long CouplingMask = 0x29002A00;

void vertex(const kyrx::Point<double>& p)
{
    glVertex3d(p[0], p[1], p[2]);
}

} // namespace

CursorObject::CursorObject()
    : LinkageCursor(1, 0x201), mouse(0, 0, 1), edgesValid(false), onSurface(false), edgesShown(false), showDistance(true),
      coupledPose(nullptr), lock(nullptr)
{
    for (auto& e : edges)
        e = kyrx::Point<double>(0, 0, 0);
    lock = new PosableStateLock(this, posable, nullptr, 0);
    lock->publishName("lockToWindowOrObject");
    lock->setDeleteThreshold(1);
    SetTypeAndVersion("CURSOR_OBJECT", 1, 0);
    // The flags are taken here because a virtual call made while a base class is being constructed
    // would not reach this class's startingFlags.
    takeStartingFlags(CursorObject::startingFlags());
}

CursorObject::~CursorObject() = default;

void CursorObject::registerType()
{
    ObjectType<CursorObject>::registerAs("CursorObject", "cursor", defaultContextMenu);
}

ObjectRegistrationEntry* CursorObject::getRegistrationEntry() { return ObjectType<CursorObject>::entry(); }

// A changed pose can alter what lies under a mouse that has not moved, so the stored line ends
// count as stale.
void CursorObject::PoseChanged(PosableStateBase* pose, long mask)
{
    edgesValid = false;
    Object::PoseChanged(pose, mask);
}

void CursorObject::updateUsing(InputInfo* event)
{
    if (event) {
        edgesValid = false;
        mouse.window = event->window;
        mouse.x = event->x;
        mouse.y = event->y;
        if (globalInputMediator)
            globalInputMediator->Trigger(Scene3D::objectChangedEvent(), nullptr, nullptr);
    } else {
        // Marked valid so that draw keeps the last point. If a pose change clears the flag later,
        // computeEdges returns at its null window check, and the lines stay hidden.
        edgesValid = true;
        mouse.window = nullptr;
        edgesShown = false;
    }
}

// The old pose is unlocked and relinquished before the new one is locked, so at most one is held.
// Passing the pose already held changes nothing, which lets computeEdges call this on each
// recomputation.
void CursorObject::coupleTo(PosableStateBase* pose)
{
    if (pose == coupledPose || !lock)
        return;
    if (coupledPose) {
        lock->unlock(CouplingMask, nullptr);
        lock->relinquish(coupledPose);
        coupledPose = nullptr;
    }
    if (!pose)
        return;
    coupledPose = pose;
    lock->lock(CouplingMask, pose);
}

bool CursorObject::toggleShowDistance()
{
    showDistance = !showDistance;
    return showDistance;
}

// Without a 3-D window and its view this returns early with edgesValid still false, so the next
// draw tries again.
void CursorObject::computeEdges()
{
    Window3D* window = Window3D::cast(mouse.window);
    if (!window || !window->getViewInfo())
        return;
    coupleTo(window->getPoseInfo());
    if (window->GetTogl())
        window->SetTogl(window->GetTogl());
    kyrx::Point<double> point(0, 0, 0);
    double depth = 1.0;
    if (window->getSelectedLocation(&mouse, point, &depth, false) && point.IsValid()) {
        if (posable)
            posable->setPosition(point, PoseMask::CurrentPosition);
        onSurface = true;
    } else {
        // No surface: the row line is drawn half way into the view.
        onSurface = false;
        depth = 0.5;
    }
    ViewManager* view = window->getViewInfo();
    const double mx = mouse.x.intValue, my = mouse.y.intValue;
    const int* viewport = view->getViewport(true);
    // The last pixel column: a viewport 800 wide gives 799. Without a viewport both row ends fall
    // on column 0, and the row line shrinks to a point.
    const double right = viewport ? viewport[2] - 1 : 0;
    // Edges 0 and 1 are the mouse ray from depth 0 to depth 1; edges 2 and 3 are the row line at
    // the depth found. With the mouse at (300, 200) in a view 800 wide, they come from (300, 200)
    // twice, then (0, 200) and (799, 200).
    view->getWorldPoint(kyrx::Point<double>(mx, my, 0), edges[0]);
    view->getWorldPoint(kyrx::Point<double>(mx, my, 1.0), edges[1]);
    view->getWorldPoint(kyrx::Point<double>(0, my, depth), edges[2]);
    view->getWorldPoint(kyrx::Point<double>(right, my, depth), edges[3]);
    edgesShown = true;
    // Set last, so that a PoseChanged call arriving while the position is set above cannot leave
    // the new edges marked stale.
    edgesValid = true;
}

std::string CursorObject::distanceText(double distance)
{
    // 42.5 reads "42.50 m" and 250.4 reads "250 m". The test comes before rounding, so 99.999
    // still takes the first form and reads "100.00 m".
    return distance < 100 ? formatC("Cursor Dist.: %.2f m", distance) : formatC("Cursor Dist.: %.0f m", distance);
}

void CursorObject::draw(const DrawContext& context)
{
    if (!edgesValid) {
        computeEdges();
        // The edges are found in the pointer's window; the drawing goes on
        // in the window the context names, a 3-D window.
        Window3D* window = static_cast<Window3D*>(const_cast<void*>(context.window()));
        if (window && window->GetTogl())
            window->SetTogl(window->GetTogl());
    }
    // With colour tracking on, the colours below also become the material
    // of whatever is drawn next without a colour of its own: the colour
    // found is put back, and the material with it.
    DrawStateScope state(context);
    state.keepColour();
    state.disable(GL_LIGHTING);
    state.lineWidth(1);
    const kyrx::Point<double> here = posable ? posable->getPosition(PoseMask::CurrentPosition) : kyrx::Point<double>(0, 0, 0);
    if (onSurface) {
        glColor3f(1, 1, 1);
        state.pointSize(4);
        glBegin(GL_POINTS);
        glVertex3f(0, 0, 0);
        glEnd();
        glColor3f(0.3f, 0.4f, 0.5f);
        state.pointSize(6);
        glBegin(GL_POINTS);
        glVertex3f(0, 0, 0);
        glEnd();
        state.pointSize(1);
        const double s = context.viewScale();
        // Half the length of the vertical line, divided by the view scale: a scale of 2 gives
        // 5000. A scale of 0 counts as 1 to avoid dividing by zero.
        const float L = static_cast<float>(10000.0 / (s != 0 ? s : 1.0));
        glColor3f(1, 1, 1);
        glBegin(GL_LINES);
        glVertex3f(0, 0, -L);
        glVertex3f(0, 0, L);
        glEnd();
        glColor4f(0.5f, 0.5f, 0.2f, 0.5f);
        state.lineWidth(3);
        glBegin(GL_LINES);
        glVertex3f(0, 0, -L);
        glVertex3f(0, 0, L);
        glEnd();
        state.lineWidth(1);
        const TextPainter* painter = context.textPainter();
        if (showDistance && context.hasView() && painter) {
            const kyrx::Point<double> eye = context.referencePoint();
            const float dx = static_cast<float>(eye[0] - here[0]), dy = static_cast<float>(eye[1] - here[1]),
                        dz = static_cast<float>(eye[2] - here[2]);
            report(Severity::Debug, formatC("%g, %g, %g", dx, dy, dz));
            const double distance = std::sqrt(double(dx) * dx + double(dy) * dy + double(dz) * dz);
            const std::string text = distanceText(distance);
            glColor3f(0.3f, 0.9f, 0.5f);
            // When the text cannot be printed at the cursor, it is tried at the other end of the
            // line, the reference point.
            if (!painter->printAt(0, 0, 0, text.c_str(), 1, GLUT_BITMAP_HELVETICA_10, 5, 5))
                painter->printAt(dx, dy, dz, text.c_str(), 1, GLUT_BITMAP_HELVETICA_10, 10, 10);
            glBegin(GL_LINES);
            glVertex3f(0, 0, 0);
            glVertex3f(dx, dy, dz);
            glEnd();
        }
    }
    kyrx::Point<double> e[4];
    // Drawing is relative to the cursor's own position. Subtracting in double before narrowing to
    // float keeps small offsets that large world coordinates would lose: 5000000.25 less 5000000
    // stays 0.25.
    for (int i = 0; i < 4; ++i)
        e[i] = kyrx::Point<double>(static_cast<float>(edges[i][0] - here[0]), static_cast<float>(edges[i][1] - here[1]),
                                   static_cast<float>(edges[i][2] - here[2]));
    if (edgesShown) {
        glBegin(GL_LINES);
        glColor3f(0.6f, 0.8f, 1.0f);
        vertex(e[0]);
        vertex(e[1]);
        glColor3f(0.3f, 0.4f, 0.5f);
        vertex(e[2]);
        vertex(e[3]);
        glEnd();
        glColor4f(0.2f, 0.5f, 0.5f, 0.5f);
        state.lineWidth(3);
        glBegin(GL_LINES);
        for (const auto& p : e)
            vertex(p);
        glEnd();
    }
}

void CursorObject::DrawLowRes(float, const DrawContext& context)
{
    // Cleared even for a hidden cursor, so that DrawHighRes has to set it again.
    highResDone = 0;
    if (!visible)
        return;
    draw(context);
}

int CursorObject::DrawHighRes(int pass, const DrawContext& context)
{
    if (visible)
        draw(context);
    if (pass == context.dominantEye() || pass == 2)
        highResDone = 1;
    return 1;
}

int CursorObject::pickAction(unsigned short type, InputInfo* event, unsigned*, int)
{
    if (type != 1)
        return 0;
    if (!ToglWindow::getMouseTracking()) {
        ToglWindow::toggleMouseTracking();
        return 1;
    }
    // Uncoupled first, so that a pose found in coupledPose after the re-pick must have been
    // coupled during it.
    coupleTo(nullptr);
    const int wasVisible = visible;
    // While this is 0 both draw methods skip the cursor, which keeps it out of the way of the
    // re-pick. The former value is put back afterwards.
    visible = 0;
    if (PickInteractor* picker = PickInteractor::existingInstance())
        picker->rePick(type, event);
    visible = wasVisible;
    // Tracking stays on if the re-pick coupled a pose; otherwise this second pick ends it.
    if (!coupledPose && ToglWindow::getMouseTracking())
        ToglWindow::toggleMouseTracking();
    return 1;
}
