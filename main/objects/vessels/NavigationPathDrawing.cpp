// A navigation path in the 3-D windows: the route coloured by the part
// already travelled, the corridor edges, labels, waypoint handles and the
// vessel at its planned place; pick names for the corridor edges (whose
// drag changes the corridor width) and the handles.
#include "objects/vessels/NavigationPath.h"

#include "engine/draw/DrawContext.h"
#include "engine/draw/DrawStateScope.h"
#include "engine/draw/TextPainter.h"
#include "engine/event/InputInfo.h"
#include "engine/event/InputMediator.h"
#include "engine/event/Interactor.h"
#include "engine/input/PointHandle.h"
#include "engine/input/ValueDrag.h"
#include "engine/pose/PosableStateBase.h"
#include "engine/pose/PosableStateInfo.h"
#include "engine/scene/Scene3D.h"
#include "objects/vessels/Vessel.h"

#include <GL/freeglut.h>
#include <GL/glew.h>

#include <cmath>

namespace {

// Tells listeners that the path changed. The event carries no sender or data, and without a
// mediator the call does nothing.
void objectChanged()
{
    if (globalInputMediator) globalInputMediator->Trigger(Scene3D::objectChangedEvent(), nullptr, nullptr);
}

// The origin is subtracted in double and only the difference is narrowed to float. At a northing
// of 6,500,000 a float can only step by 0.5, so narrowing first would make the route jitter and
// snap to a coarse grid.
void sendVertex(const kyrx::Point<double>& origin, double x, double y, double z)
{
    glVertex3f(static_cast<float>(x - origin[0]), static_cast<float>(y - origin[1]), static_cast<float>(z - origin[2]));
}

} // namespace

/// The drag of a corridor edge: the pointer's travel along the screen
/// axis of the edge (its outward direction), in scene metres, widens or
/// narrows the corridor until the button comes up; a negative width turns
/// into its absolute value.
class CorridorDrag : public ValueDrag {
public:
    // The base class gets the address of width and edits it in place, so this object must stay
    // where it was built. The value a drag begins from is set by start(), not here.
    explicit CorridorDrag(NavigationPath& path) : ValueDrag(&width, 0, 0), path(path) { setValueAlwaysPositive(true); }

    // Must run before the first event of a drag. It reloads the width from the path, because that
    // may have changed since the last drag, for instance through the Tcl word "corridor".
    void start(float angleDegrees)
    {
        setAxisAngle(angleDegrees);
        width = path.getCorridorWidth();
    }

    // The base class handles the event first and brings width up to date; only then is the result
    // passed on. Just the motion events that the base answers with 1 change the path, so presses,
    // releases and custom events leave the corridor alone.
    int HandleInput(unsigned code, InputInfo* info) override
    {
        const int answer = ValueDrag::HandleInput(code, info);
        if (answer == 1 && !(code & EventCode::Custom) && (code & EventCode::Motion)) {
            path.corridorDraggedTo(width);
            objectChanged();
        }
        return answer;
    }

private:
    NavigationPath& path;
    float width = 0;
};

Interactor* NavigationPath::makeCorridorDrag() { return new CorridorDrag(*this); }

// The order matters: the axis and starting width are set first, then the drag is pushed so that it
// receives the events that follow, and last it is handed the press that started it. The cast
// relies on corridorDrag having come from makeCorridorDrag().
void NavigationPath::startCorridorDrag(float angle, InputInfo* info)
{
    CorridorDrag* drag = static_cast<CorridorDrag*>(corridorDrag);
    drag->start(angle);
    if (globalInputMediator) globalInputMediator->PushInteractor(drag, -1);
    drag->HandleInput(info ? info->code : 0, info);
}

// Serves both display and picking. In a picking round a selected path offers only its handles and
// corridor edges and returns before the collection draws; an unselected one draws its whole route,
// so that a press anywhere on it can hit.
void NavigationPath::DrawLowRes(float detail, const DrawContext& context)
{
    {
        DrawStateScope state(context);
        state.keepColour();
        // The corners are recomputed before anything is drawn, so the pick lines and the visible
        // edges below agree on the new width.
        if (corridorDragged) {
            updateCorridor(nullptr, nullptr);
            updatePath(seqTail());
        }
        // The route is kept in scene coordinates: it is drawn in the
        // viewer-relative scene frame, below the object's own transform.
        const kyrx::Point<double> origin = context.referencePoint();
        // The current matrix, with the object's own transform, is saved; the pop uncovers the
        // parent's matrix and the push copies it, so the stack keeps its depth. The caller must
        // therefore have pushed a matrix before this call. The saved one is loaded back at the end
        // for the children.
        GLdouble own[16];
        glGetDoublev(GL_MODELVIEW_MATRIX, own);
        glPopMatrix();
        glPushMatrix();
        auto vertex = [&origin](double x, double y, double z) { sendVertex(origin, x, y, z); };
        const double z = zLevel;
        bool done = false;
        if (selected) {
            int k = 1;
            for (TimeSequenceNode* node = seqHead(); node; node = node->next, ++k) {
                WaypointNode* w = waypointOf(node);
                // The name is the 1-based route position, which pickAction() hands to
                // waypointAt(). OpenGL accepts neither a name nor a point size between glBegin and
                // glEnd, which is why each handle has a pair of its own.
                if (picking) glLoadName(static_cast<GLuint>(k));
                state.pointSize(k == selectedIndex ? 9.0f : 7.0f);
                if (k == selectedIndex)
                    glColor3f(1, 0.3f, 0.3f);
                else
                    glColor3f(1, 1, 1);
                glBegin(GL_POINTS);
                vertex(w->x(), w->y(), w->z());
                glEnd();
            }
        }
        // The corridor edges are the path's own to pick (its drag is the
        // path's); the point handle takes the waypoint handles only.
        if (picking && !pickedByHandle) {
            // Name 0 marks an edge, since the handles count from 1. The second level, pushed here,
            // holds the angle of the edge's drag axis.
            glLoadName(0);
            glPushName(0);
            for (TimeSequenceNode* node = seqHead(); node && node->next; node = node->next) {
                WaypointNode* w = waypointOf(node);
                WaypointNode* s = waypointOf(node->next);
                // The angle passes through int because it can be negative, and converting a
                // negative float straight to unsigned is undefined. A heading of 30 gives -60,
                // stored as 4294967236, which pickAction() casts back to -60. Fractions of a
                // degree are dropped.
                glLoadName(static_cast<GLuint>(static_cast<int>(w->heading - 90)));
                glBegin(GL_LINES);
                vertex(w->leftCorner[0], w->leftCorner[1], z);
                vertex(s->leftCorner[0], s->leftCorner[1], z);
                glEnd();
                glLoadName(static_cast<GLuint>(static_cast<int>(w->heading + 90)));
                glBegin(GL_LINES);
                vertex(w->rightCorner[0], w->rightCorner[1], z);
                vertex(s->rightCorner[0], s->rightCorner[1], z);
                glEnd();
            }
            glPopName();
        }
        if (picking) done = selected;
        if (!done) {
            // A vessel is only given its place and course here, in scene coordinates without the
            // origin taken off; the yellow marker stands in when there is none.
            if (vessel) {
                if (PosableStateBase* pose = vessel->getPosable())
                    pose->setPosition(vesselX, vesselY, zLevel, PoseMask::CurrentPosition);
                vessel->setCourse(vesselCourse, true);
            } else {
                state.pointSize(15);
                glColor3f(1, 1, 0);
                glBegin(GL_POINTS);
                vertex(vesselX, vesselY, z);
                glEnd();
            }
            state.disable(GL_LIGHTING);
            // A single waypoint has no leg, so neither route nor corridor is drawn for it.
            if (seqHead() && seqHead()->next) {
                state.lineWidth(3);
                drawRoute(origin);
                drawCorridorEdge(true, origin);
                drawCorridorEdge(false, origin);
            }
            // However often the flag was set since the last drawing, the array is refilled once.
            // Picking rounds leave the flag for the next visible drawing.
            if (tableStale && !picking) {
                tableStale = false;
                fillTclArray(tableInterp);
            }
            const TextPainter* painter = context.textPainter();
            if (painter && !picking) {
                glColor4f(1, 1, 1, 0.7f);
                int k = 1;
                for (TimeSequenceNode* node = seqHead(); node; node = node->next, ++k) {
                    WaypointNode* w = waypointOf(node);
                    const std::string text = w->hasLabel() ? w->label : std::to_string(k);
                    painter->printOver(w->x() - origin[0], w->y() - origin[1], w->z() + 3 - origin[2],
                                       text.c_str(), 1, GLUT_BITMAP_HELVETICA_12, 5, 5);
                }
            }
        }
        glLoadMatrixd(own);
        if (done) return;
    }
    ObjectCollection::DrawLowRes(detail, context);
}

// Both comparisons are strict, so the divisor is positive even when waypoints share a time. With a
// leg from 100 to 200, time 130 gives 0.3, while exactly 100 or 200 gives -1 and the leg is not
// split.
double NavigationPath::fractionOfLeg(TimeSequenceNode* node) const
{
    if (!node || !node->next) return -1;
    if (!(node->time < currentTime && currentTime < node->next->time)) return -1;
    return (currentTime - node->time) / (node->next->time - node->time);
}

// Colours are set per vertex and blend along a segment under smooth shading. The point reached now
// is therefore sent twice, first grey, then green, to make a sharp change. On a leg from x 0 at
// time 0 to x 1000 at time 100, time 25 splits it at x 250.
void NavigationPath::drawRoute(const kyrx::Point<double>& origin)
{
    const double z = zLevel;
    glBegin(GL_LINE_STRIP);
    for (TimeSequenceNode* node = seqHead(); node; node = node->next) {
        WaypointNode* w = waypointOf(node);
        if (node->time >= currentTime)
            glColor3f(0.1f, 0.7f, 0.1f);
        else
            glColor3f(0.5f, 0.5f, 0.5f);
        sendVertex(origin, w->x(), w->y(), z);
        const double f = fractionOfLeg(node);
        if (f >= 0) {
            WaypointNode* s = waypointOf(node->next);
            const double qx = w->x() + f * (s->x() - w->x()), qy = w->y() + f * (s->y() - w->y());
            glColor3f(0.5f, 0.5f, 0.5f);
            sendVertex(origin, qx, qy, z);
            glColor3f(0, 1, 0);
            sendVertex(origin, qx, qy, z + 0.1);
        }
    }
    glEnd();
}

// Splits the edge as drawRoute() splits the route, but interpolates between the corners of
// neighbouring waypoints, so the change of colour lies at the same fraction of the leg.
void NavigationPath::drawCorridorEdge(bool left, const kyrx::Point<double>& origin)
{
    const double z = zLevel;
    auto corner = [left](WaypointNode* w) { return left ? w->leftCorner : w->rightCorner; };
    glColor3f(1, 0, 1);
    glBegin(GL_LINE_STRIP);
    for (TimeSequenceNode* node = seqHead(); node; node = node->next) {
        WaypointNode* w = waypointOf(node);
        if (node->time >= currentTime)
            glColor3f(0.6f, 0.6f, 0.2f);
        else
            glColor3f(0.5f, 0.5f, 0.5f);
        const double* c = corner(w);
        sendVertex(origin, c[0], c[1], z);
        const double f = fractionOfLeg(node);
        if (f >= 0) {
            const double* d = corner(waypointOf(node->next));
            const double qx = c[0] + f * (d[0] - c[0]), qy = c[1] + f * (d[1] - c[1]);
            glColor3f(0.5f, 0.5f, 0.5f);
            sendVertex(origin, qx, qy, z);
            glColor3f(1, 0, 1);
            sendVertex(origin, qx, qy, z);
        }
    }
    glEnd();
}

int NavigationPath::DrawHighRes(int pass, const DrawContext& context)
{
    DrawLowRes(0, context);
    // There is nothing to refine, so the work counts as finished as soon as the dominant eye's
    // pass, or pass 2, has been drawn.
    if (pass == context.dominantEye() || pass == 2) highResDone = 1;
    return 1;
}

void NavigationPath::renderPickableObject(const DrawContext& context)
{
    // Selected, the path is drawn twice for picking: by the point handle,
    // which takes presses on the waypoint handles and drags the waypoint,
    // and under its own pick entry, which takes presses on the corridor
    // edges. Under its own entry its names are then one level deeper, as
    // the handle arranges them, so that they read alike either way.
    pickedByHandle = pointHandle && pointHandle->isPickRendering();
    // The decision is kept in a constant so that push and pop stay paired even if the selection
    // changes while drawing. DrawLowRes() then overwrites the pushed 0 with its own names.
    const bool deeper = selected && !pickedByHandle;
    if (deeper) glPushName(0);
    ObjectCollection::renderPickableObject(context);
    if (deeper) glPopName();
    pickedByHandle = false;
}

// names[0] is the number of names and the names follow from index 1. An edge of an unselected path
// arrives as 0, angle; for a selected path one more name comes first, so the 0 is looked for at 2
// and the angle at 3.
int NavigationPath::pickAction(unsigned short code, InputInfo* info, unsigned* names, int count)
{
    const unsigned n = (names && count > 0) ? names[0] : 0;
    // A missing name reads as 0, the same value that marks an edge, so the edge test below also
    // checks the count.
    auto name = [&](unsigned i) -> int { return n >= i ? static_cast<int>(names[i]) : 0; };
    auto selectWaypoint = [this](int index) {
        selectedIndex = index;
        selectedWaypoint = waypointAt(index);
    };
    // The waypoint's index travels inside the pointer argument of the event; receivers must cast
    // it back to an integer and not dereference it.
    auto fireSelected = [this]() {
        if (globalInputMediator)
            globalInputMediator->Trigger(Object::objectSelectedEvent(), posable,
                                         reinterpret_cast<void*>(static_cast<std::intptr_t>(selectedIndex)));
    };
    if (code == 1 && !selected) {
        Object::setSelectedObject(this, 0);
        if (editable && name(1) != selectedIndex) selectWaypoint(name(1));
        fireSelected();
        return 1;
    }
    if (code == 2 && editable) {
        const bool edge = selected ? (n > 2 && name(2) == 0) : (n > 1 && name(1) == 0);
        if (edge) {
            startCorridorDrag(static_cast<float>(name(selected ? 3 : 2)), info);
            return 1;
        }
        // Reached only when no edge was hit. The event is fired even if the same waypoint was
        // already selected, and the press then goes on to the base class.
        if (n > 1 && name(2) != selectedIndex) selectWaypoint(name(2));
        fireSelected();
    }
    return ObjectCollection::pickAction(code, info, names, count);
}
