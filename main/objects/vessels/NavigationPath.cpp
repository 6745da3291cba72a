// The planned route: waypoints, legs, corridor, planned times, the marker
// that follows scene time, editing through pose wrappers, and its scene XML.
#include "objects/vessels/NavigationPath.h"

#include "kyrx/XmlBase.h"
#include "kyrx/XmlDoc.h"
#include "kyrx/XmlParseError.h"
#include "engine/clock/SceneClock.h"
#include "engine/event/InputMediator.h"
#include "engine/event/Interactor.h"
#include "engine/model/ObjectType.h"
#include "engine/model/ObjectViews.h"
#include "engine/pose/PosableStateBase.h"
#include "engine/pose/PosableStateWrapper.h"
#include "engine/scene/Scene3D.h"
#include "engine/scene/SceneFile.h"
#include "objects/vessels/Vessel.h"
#include "utilities/AttributeTable.h"
#include "utilities/CLocale.h"
#include "utilities/MarkupText.h"
#include "utilities/ProgramInterp.h"
#include "utilities/Report.h"
#include "utilities/XmlElement.h"

#include <cmath>
#include <limits>

namespace {

typedef kyrx::xml::Base<rapidxml::xml_attribute<char>> XmlAttribute;

// The answer for a place outside the corridor. NaN is unequal even to itself, so it has to be
// tested with std::isnan.
constexpr double noTime = std::numeric_limits<double>::quiet_NaN();

void objectChanged()
{
    if (globalInputMediator) globalInputMediator->Trigger(Scene3D::objectChangedEvent(), nullptr, nullptr);
}

// One whole-text number of an attribute; false (the value kept) otherwise.
template <class T>
bool attributeNumber(const XmlAttribute& a, T& value)
{
    try {
        value = a.Value<T>();
        return true;
    } catch (const std::exception&) {
        reportWarning("NavigationPath: " + std::string(a.Name()) + "=\"" + a.Value() + "\" is not a number");
        return false;
    }
}

} // namespace

NavigationPath::NavigationPath()
    : ObjectCollection(1, 259), TimeLine(nullptr), selectedWaypoint(nullptr), selectedIndex(0),
      vesselObject(nullptr), vessel(nullptr), vesselCourse(0), deleting(false), corridorWidth(100),
      defaultSpeed(2.57f), vesselX(0), vesselY(0), zLevel(0), totalTime(0), dayCostRate(0.3472f),
      fuelCostRate(0.01f), totalCost(0), totalDistance(0), currentTime(0), nextRow(1), changeCount(0),
      corridorDragged(false), pickedByHandle(false), corridorDrag(nullptr), tableInterp(nullptr), tableRequested(false),
      tableStale(true), idleCursor(nullptr)
{
    takeStartingFlags(NavigationPath::startingFlags());
    // The path's own parts are picked while it is selected; the single
    // handle at its base is not shown (its waypoints have handles).
    pickableWhenSelected = 1;
    allowBaseExternalEdit = 0;
    corridorDrag = makeCorridorDrag();
    if (Scene3D::mainScene) Scene3D::mainScene->SetNavPath(this);
    // Tcl_GetVar gives null for an unset variable, and vesselFile then stays as it is.
    if (Tcl_Interp* interp = programInterp())
        if (const char* file = Tcl_GetVar(interp, "vesselFile", TCL_GLOBAL_ONLY)) vesselFile = file;
    if (!vesselFile.empty()) loadVesselFile();
}

NavigationPath::~NavigationPath()
{
    delete corridorDrag;
    if (Scene3D::mainScene) Scene3D::mainScene->forgetNavPath(this);
}

void NavigationPath::registerType()
{
    ObjectType<NavigationPath>::registerAs("NavigationPath", "", defaultContextMenu);
}

NavigationPath* NavigationPath::makeFromKey(Window3D* window)
{
    Scene3D* scene = Scene3D::mainScene;
    if (!scene) return nullptr;
    NavigationPath* path = new NavigationPath;
    // Labelled before it is added: the object list takes the label from
    // the announcement of the addition.
    path->SetLabel("navpath");
    scene->AddObject(path, programInterp());
    // The route starts under the middle of the window's view, where the
    // user looks; at the origin without a view.
    kyrx::Point<double> at(0, 0, 0);
    if (PosableStateBase* view = ObjectViews::installed().viewPose(window))
        at = view->getPosition(PoseMask::CurrentPosition);
    // The view gives the place alone; its height is replaced by 2. The present clock time becomes
    // the start of the route.
    path->insert(SceneClock::getKYTime(), at[0], at[1], 2);
    return path;
}

void NavigationPath::install()
{
    ObjectViews::newNavigationPath = [](Window3D* window) { makeFromKey(window); };
}

ObjectRegistrationEntry* NavigationPath::getRegistrationEntry() { return ObjectType<NavigationPath>::entry(); }

void NavigationPath::loadVesselFile()
{
    // The file's objects become children of the path; the last one is the
    // vessel that the path moves.
    const boost::filesystem::path file(vesselFile);
    SceneFile::Reading reading(file);
    if (reading.refused()) return;
    kyrx::xml::Doc doc;
    try {
        doc.ParseFile(file);
    } catch (const std::exception& e) {
        reportError("Error parsing " + file.string() + ": " + kyrx::xml::ParseError::Describe(e));
        return;
    }
    XmlNode root = doc.GetFirstNode("KY");
    if (!root) return;
    vesselObject = ObjectCollection::LoadXML(root.GetFirstNode(), file.parent_path(), kyrx::netcdf::File());
    // vessel is null when the last object is of another type, while vesselObject is set all the
    // same.
    vessel = dynamic_cast<Vessel*>(vesselObject);
}

// Both pointers name the same child, so they are dropped together; otherwise they would outlast
// it.
void NavigationPath::childLeft(Object* child)
{
    if (child != vesselObject) return;
    vesselObject = nullptr;
    vessel = nullptr;
}

// ---------------------------------------------------------------- waypoints

int NavigationPath::waypointCount() const
{
    int n = 0;
    for (TimeSequenceNode* node = seqHead(); node; node = node->next) ++n;
    return n;
}

// Positions count from 1. The lookup also leaves the sample it found in indexedNode, which
// insertValue and deleteValue read directly after this call.
WaypointNode* NavigationPath::waypointAt(int position)
{
    return position >= 1 ? static_cast<WaypointNode*>(indexNodeAt(position)) : nullptr;
}

WaypointNode* NavigationPath::insert(double t, double x, double y, double z)
{
    return insert(t, new WaypointNode, x, y, z, false);
}

// Takes w over: it is either linked into the line and returned, or deleted with null as the
// result, so a caller must not touch w after a null. The time t decides where the waypoint goes in
// the order; unless it becomes the head, updatePath then replaces that time by the planned one.
WaypointNode* NavigationPath::insert(double t, WaypointNode* w, double x, double y, double z, bool keepSpeed)
{
    if (!w) return nullptr;
    if (seqTail() && seqTail()->time == t) {
        // The time line moves its last sample there instead.
        TimeLine::insert(t, w, x, y, z);
        delete w;
        return nullptr;
    }
    if (!keepSpeed) w->speed = defaultSpeed;
    // Any label is cleared here, so a caller has to set its own after the insertion, as LoadXML
    // does.
    w->label.clear();
    w->elapsedTime = w->legLength = w->legTime = w->legCost = 0;
    w->row = nextRow;
    Tcl_Interp* interp = programInterp();
    if (!tableRequested) {
        // The table made by the first update brings the row along.
        ++nextRow;
    } else if (interp && !insertRow(interp, w)) {
        reportError("tcl evaluation failed: NavigationPath::insert()");
    }
    TimeSequenceNode* node = TimeLine::insert(t, w, x, y, z);
    zLevel = static_cast<float>(z);
    bbox.expand(kyrx::Point<double>(x, y, z));
    bbox.expandTime(t);
    updatePath(node);
    return w;
}

// Works out the leg from a to b and stores it in a, so each waypoint holds the leg that leaves it.
// The heading is in degrees counter-clockwise from the x axis. For dx = 300, dy = 400 and speed
// 2.5 the length is 500, the cosine 0.6, the sine 0.8 and the time 200; at rates of 0.01 and
// 0.3472 the cost is 12.5 + 69.44 = 81.94.
void NavigationPath::computeLeg(WaypointNode* a, WaypointNode* b)
{
    const float dx = static_cast<float>(b->x() - a->x());
    const float dy = static_cast<float>(b->y() - a->y());
    a->legLength = std::sqrt(dx * dx + dy * dy);
    const double angle = std::atan2(dy, dx);
    a->heading = static_cast<float>(angle * 180.0 / M_PI);
    a->cosHeading = static_cast<float>(std::cos(angle));
    a->sinHeading = static_cast<float>(std::sin(angle));
    // A speed of 0 makes the time infinite, or NaN for a leg without length, and this runs on into
    // the times of the later waypoints.
    a->legTime = a->legLength / a->speed;
    a->legCost = fuelCostRate * a->legTime * a->speed * a->speed + dayCostRate * a->legTime;
}

// Brings everything derived up to date after one sample was added, moved or has lost a neighbour:
// the legs on both sides of it, the times of the samples behind it, the corridor around it and the
// totals. The head's time is the fixed point; with the head at 1000 and legs of 60 and 90 the
// others stand at 1060 and 1150.
void NavigationPath::updatePath(TimeSequenceNode* node)
{
    if (!node) return;
    // Done once, at the first update; until the flag is set, insert counts the rows itself.
    if (!tableRequested) {
        tellTclWeExist(programInterp());
        tableRequested = true;
    }
    WaypointNode* n = waypointOf(node);
    TimeSequenceNode* before = node->previous;
    TimeSequenceNode* after = node->next;
    if (before) {
        WaypointNode* p = waypointOf(before);
        computeLeg(p, n);
        n->elapsedTime = p->elapsedTime + p->legTime;
        node->time = seqHead()->time + n->elapsedTime;
    }
    // The last waypoint has no leg of its own and takes the direction of the leg that arrives,
    // which sets the corridor's end square to it. A single waypoint gets heading 0.
    if (!after) {
        n->legLength = n->legTime = n->legCost = 0;
        WaypointNode* p = waypointOf(before);
        n->heading = p ? p->heading : 0;
        n->sinHeading = p ? p->sinHeading : 0;
        n->cosHeading = p ? p->cosHeading : 1;
    } else {
        computeLeg(n, waypointOf(after));
        // A changed leg shifts each later waypoint, so the elapsed times are summed again up to
        // the tail.
        for (TimeSequenceNode* m = node->next; m; m = m->next) {
            WaypointNode* p = waypointOf(m->previous);
            WaypointNode* w = waypointOf(m);
            w->elapsedTime = p->elapsedTime + p->legTime;
            m->time = seqHead()->time + w->elapsedTime;
        }
    }
    // A corner depends on the legs on both sides of its waypoint, so a change here reaches the two
    // neighbours as well. A null neighbour means that end of the route.
    updateCorridor(before, after);
    totalDistance = 0;
    totalTime = totalCost = 0;
    for (TimeSequenceNode* m = seqHead(); m; m = m->next) {
        WaypointNode* w = waypointOf(m);
        totalDistance += w->legLength;
        totalTime += w->legTime;
        totalCost += w->legCost;
    }
    waypointOf(seqHead())->elapsedTime = 0;
    // The planned times belong to the route's span (the clock's range).
    bbox.expandTime(seqHead()->time);
    // An infinite time, left by a leg without speed, must not stretch the clock's range.
    if (std::isfinite(seqTail()->time)) bbox.expandTime(seqTail()->time);
    corridorDragged = false;
    // deleteValue refills the table itself, so a deletion does not mark it stale.
    if (tableRequested && !deleting) tableStale = true;
}

// Sets the two corridor corners of each waypoint from one sample to another, null meaning the head
// or the tail. The corners lie on the line that halves the turn, far enough out that both edges
// keep corridorWidth from their legs.
void NavigationPath::updateCorridor(TimeSequenceNode* from, TimeSequenceNode* to)
{
    if (!from) from = seqHead();
    if (!to) to = seqTail();
    for (TimeSequenceNode* node = from; node; node = node->next) {
        WaypointNode* w = waypointOf(node);
        float a, b;
        // Without an arriving leg the corners stand square to the leaving one: b = -90 makes r =
        // -corridorWidth.
        if (!node->previous) {
            a = w->heading + 90;
            b = -90;
        } else {
            // a is the direction of the line through both corners, b its angle to the arriving leg
            // looked at backwards. For a turn from heading 0 to 90, a = 135 and b = -45, so r is
            // -1.414 widths; the left corner lies at (-1, 1) widths from the waypoint and the
            // right one at (1, -1). Straight on, b is -90 and the corners lie one width to each
            // side.
            const float h = waypointOf(node->previous)->heading;
            a = (h + 180 + w->heading) / 2;
            b = a - (h + 180);
        }
        a *= 0.017453292f;
        b *= 0.017453292f;
        const double r = corridorWidth / std::sin(b);
        const double ox = std::cos(a) * r, oy = std::sin(a) * r;
        w->leftCorner[0] = w->x() - ox;
        w->leftCorner[1] = w->y() - oy;
        w->rightCorner[0] = w->x() + ox;
        w->rightCorner[1] = w->y() + oy;
        if (node == to) break;
    }
    // Each corridor change gets a new number, by which updateTimes sees that a grid is out of
    // date.
    ++changeCount;
    if (changeCount < 0) changeCount = 0;
}

void NavigationPath::updateEntirePath()
{
    // Goes backwards so that the head comes last: by then the later legs are fresh, and the head's
    // update sums the times of the whole route from them.
    for (TimeSequenceNode* node = seqTail(); node; node = node->previous) updatePath(node);
}

void NavigationPath::setCorridorWidth(float width)
{
    corridorWidth = width;
    // Two nulls mean the whole route, since the width enters each corner.
    updateCorridor(nullptr, nullptr);
    // No leg has changed; this is called for its closing work, which ends the drag state and marks
    // the table stale.
    updatePath(seqTail());
}

void NavigationPath::corridorDraggedTo(float width)
{
    // A drag across the centre line gives a negative width, of which the size counts. The corners
    // are left alone here and follow with the next updateCorridor.
    corridorWidth = std::fabs(width);
    corridorDragged = true;
}

// Looks for the first leg whose corridor holds the point and gives the planned time there; where
// legs overlap, the earlier one wins. Points outside every leg, and any point on a route of fewer
// than two waypoints, give noTime.
double NavigationPath::getTimeAt(const kyrx::Point<double>& p) const
{
    for (TimeSequenceNode* node = seqHead(); node && node->next; node = node->next) {
        const WaypointNode* w = waypointOf(node);
        const double dx = p[0] - w->x(), dy = p[1] - w->y();
        // The point is turned into the leg's own frame: along runs from its waypoint towards the
        // next, across is positive to the left.
        const float across = static_cast<float>(w->cosHeading * dy - w->sinHeading * dx);
        const float along = static_cast<float>(w->cosHeading * dx + w->sinHeading * dy);
        // The strip begins one width before the waypoint, which covers the outside of a turn.
        if (-corridorWidth <= across && across <= corridorWidth && -corridorWidth <= along &&
            along < w->legLength) {
            // Points before the waypoint get its own time. Past this line along lies between 0 and
            // legLength, so the division below cannot be by zero. Along 40 of a leg of 100 that
            // lasts 50 gives 20 after the waypoint's time.
            if (along <= 0) return node->time;
            return node->time + (along / w->legLength) * (node->next->time - node->time);
        }
    }
    return noTime;
}

// Fills a grid of nx by ny times, row after row, with its first point at the origin; times must
// have room for all of them. The caller keeps the stamp, and a grid already made for this
// changeCount is left as it is. A negative stamp forces a fill, as changeCount is kept at 0 or
// above.
void NavigationPath::updateTimes(double* times, const double*, float spacing, int nx, int ny, int& stamp) const
{
    if (!times || stamp == changeCount) return;
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i)
            times[static_cast<std::size_t>(j) * nx + i] =
                getTimeAt(kyrx::Point<double>(i * spacing, j * spacing, 0));
    stamp = changeCount;
}

// Fills the caller's waypoint as if it stood on the route at time t. It needs a lineNode of its
// own to take the position; on false it is unchanged.
bool NavigationPath::getWaypoint(double t, WaypointNode* w)
{
    if (!w || !w->lineNode) return false;
    double fraction = 0;
    TimeLineNode* next = nullptr;
    kyrx::Point<double> at;
    WaypointNode* before = static_cast<WaypointNode*>(TimeLine::getPosition(t, fraction, next, at));
    if (!before) return false;
    w->lineNode->position = at;
    w->heading = before->heading;
    w->sinHeading = before->sinHeading;
    w->cosHeading = before->cosHeading;
    w->speed = before->speed;
    // What remains of the leg: a quarter of the way along a leg of 200 it is 150.
    w->legLength = static_cast<float>(before->legLength * (1 - fraction));
    // Both corners fall on the position itself, so this waypoint has no corridor width.
    w->leftCorner[0] = w->rightCorner[0] = at[0];
    w->leftCorner[1] = w->rightCorner[1] = at[1];
    w->label.clear();
    return true;
}

// ---------------------------------------------------------------- the marker

void NavigationPath::Idle(double t)
{
    ObjectCollection::Idle(t);
    const double previousTime = currentTime;
    currentTime = t;
    if (t == previousTime || !seqHead()) return;
    const float oldX = vesselX, oldY = vesselY;
    // Written as a negation so that a NaN time also ends here, at the first waypoint, and not in
    // the search below.
    if (!(t > seqHead()->time)) {
        WaypointNode* first = waypointOf(seqHead());
        vesselX = static_cast<float>(first->x());
        vesselY = static_cast<float>(first->y());
        // Turns the angle from the x axis into a course clockwise from the y axis: heading 0 gives
        // 90.
        vesselCourse = 90 - first->heading;
    } else if (t >= seqTail()->time) {
        WaypointNode* last = waypointOf(seqTail());
        vesselX = static_cast<float>(last->x());
        vesselY = static_cast<float>(last->y());
    } else {
        // The cursor stays where the last call left it, so small clock steps cost few moves. The
        // loops go back and then forward until it rests on the first sample at or after t: with
        // samples at 0, 60 and 120 and t = 70 it is the one at 120, and the marker stands a sixth
        // of the way from 60.
        if (!idleCursor) idleCursor = seqHead();
        while (idleCursor->time >= t && idleCursor->previous) idleCursor = idleCursor->previous;
        while (idleCursor->next && idleCursor->time < t) idleCursor = idleCursor->next;
        TimeSequenceNode* before = idleCursor->previous;
        if (!before) return;
        WaypointNode* p = waypointOf(before);
        WaypointNode* c = waypointOf(idleCursor);
        vesselCourse = 90 - p->heading;
        const double f = (t - before->time) / (idleCursor->time - before->time);
        vesselX = static_cast<float>(p->x() + f * (c->x() - p->x()));
        vesselY = static_cast<float>(p->y() + f * (c->y() - p->y()));
        objectChanged();
        return;
    }
    if (vesselX != oldX || vesselY != oldY) objectChanged();
}

void NavigationPath::forgetNode(TimeSequenceNode* node)
{
    TimeLine::forgetNode(node);
    // A removed sample must not stay under the cursor; from null the next Idle starts again at the
    // head.
    if (idleCursor == node) idleCursor = nullptr;
}

// ---------------------------------------------------------------- wrapper editing

bool NavigationPath::insertValue(PosableStateWrapper* wrapper, unsigned char before, int)
{
    if (!wrapper) return false;
    const int index = wrapper->getIntegerIndex(0);
    WaypointNode* n = waypointAt(index);
    // Valid because waypointAt has just set it; the lookup must come first.
    TimeSequenceNode* node = indexedNode;
    if (!n || !node) return false;
    const WaypointNode* s = waypointOf(node->next);
    const WaypointNode* p = waypointOf(node->previous);
    // A lone waypoint gives no direction, so the new one is set diagonally from it, 60 seconds of
    // travel away; 1.414 is the square root of two. At speed 2.57 that is about 109 in x and in y.
    const double d = n->speed * 60 / 1.414;
    double t, x, y;
    if (!before) {
        if (s) {
            t = (node->time + node->next->time) / 2;
            x = (n->x() + s->x()) / 2;
            y = (n->y() + s->y()) / 2;
        } else if (p) {
            // Behind the last waypoint the last leg is repeated: times 40 and 100 give 160, and
            // the place is mirrored in the same way.
            t = 2 * node->time - node->previous->time;
            x = 2 * n->x() - p->x();
            y = 2 * n->y() - p->y();
        } else {
            t = node->time + 60;
            x = n->x() + d;
            y = n->y() + d;
        }
        // The new waypoint comes behind n, so n keeps its index and the selection stays right.
        selectedIndex = index;
        selectedWaypoint = n;
    } else if (p) {
        t = (node->previous->time + node->time) / 2;
        x = (p->x() + n->x()) / 2;
        y = (p->y() + n->y()) / 2;
    } else if (s) {
        // Ahead of the first waypoint the first leg is repeated backwards, in time and in place.
        t = 2 * node->time - node->next->time;
        x = 2 * n->x() - s->x();
        y = 2 * n->y() - s->y();
    } else {
        t = node->time - 60;
        x = n->x() + d;
        y = n->y() + d;
    }
    insert(t, x, y, zLevel);
    // The positions behind the insertion have shifted, so a remembered lookup would name the wrong
    // sample.
    resetIndexedNode();
    return true;
}

bool NavigationPath::deleteValue(PosableStateWrapper* wrapper, int)
{
    if (!wrapper) return false;
    WaypointNode* n = waypointAt(wrapper->getIntegerIndex(0));
    TimeSequenceNode* node = indexedNode;
    if (!n || !node) return false;
    TimeSequenceNode* neighbour = node->next ? node->next : node->previous;
    // A route keeps at least one waypoint: the last one left cannot be deleted.
    if (!neighbour) return false;
    // Set around the update so that it does not mark the table stale; fillTclArray below brings it
    // up to date.
    deleting = true;
    removeFromLine(node);
    TimeSequence::remove(node);
    // Joins the gap: the update works out the leg between the samples that are now neighbours and
    // re-times what follows.
    updatePath(neighbour);
    resetIndexedNode();
    deleting = false;
    Tcl_Interp* interp = programInterp();
    if (interp) {
        fillTclArray(interp);
        if (!deleteRow(interp, n->row)) reportError("tcl evaluation failed: NavigationPath::deleteValue()");
    } else {
        --nextRow;
    }
    // n is still needed for its row above and for this comparison, so it is deleted after the
    // selection has let go of it.
    if (selectedWaypoint == n) {
        selectedWaypoint = nullptr;
        selectedIndex = 0;
    }
    delete n;
    objectChanged();
    return true;
}

void NavigationPath::wrapperChangedValue(PosableStateWrapper* wrapper, long& mask)
{
    // The base class goes first because it may change mask; when mask is 0 afterwards, nothing is
    // worked out again.
    TimeLine::wrapperChangedValue(wrapper, mask);
    if (mask) updatePath(indexedNode);
}

// ---------------------------------------------------------------- scene XML

Object* NavigationPath::LoadXML(XmlNode node, const boost::filesystem::path& dir, kyrx::netcdf::File file)
{
    if (!Object::LoadXML(node, dir, file)) return nullptr;
    if (!node) return this;
    // What the attributes set: the path's own fields, and when it starts.
    struct Read {
        NavigationPath& path;
        double startTime = 0;
    };
    using A = const XmlAttribute&;
    static const AttributeTable<Read, XmlAttribute> attributes{
        {"corridorWidth", [](Read& r, A a) { attributeNumber(a, r.path.corridorWidth); }},
        {"defaultSpeed", [](Read& r, A a) { attributeNumber(a, r.path.defaultSpeed); }},
        {"zLevel", [](Read& r, A a) { attributeNumber(a, r.path.zLevel); }},
        {"dayCostRate", [](Read& r, A a) { attributeNumber(a, r.path.dayCostRate); }},
        {"fuelCostRate", [](Read& r, A a) { attributeNumber(a, r.path.fuelCostRate); }},
        {"startTime", [](Read& r, A a) { attributeNumber(a, r.startTime); }},
    };
    Read read{*this};
    // All attributes are read before the first waypoint, since each insertion uses the speeds and
    // cost rates.
    for (XmlAttribute a = node.GetFirstAttribute(); a; ++a) attributes.read(read, a.Name(), a);
    const double startTime = read.startTime;
    for (XmlNode child = node.GetFirstNode("Waypoint"); child; child = child.Next("Waypoint")) {
        // A waypoint without a position stands where the one before it
        // stands (at the origin when it is the first).
        double p[3] = {0, 0, 0};
        if (seqTail()) {
            p[0] = waypointOf(seqTail())->x();
            p[1] = waypointOf(seqTail())->y();
            p[2] = waypointOf(seqTail())->z();
        }
        if (XmlAttribute a = child.GetFirstAttribute("position")) a.GetValue<double[3]>(p, 3);
        WaypointNode* w = new WaypointNode;
        // The default is set first because an unreadable speed attribute leaves the value alone;
        // keepSpeed then stops insert from overwriting what was read.
        w->speed = defaultSpeed;
        if (XmlAttribute a = child.GetFirstAttribute("speed")) attributeNumber(a, w->speed);
        std::string label;
        if (XmlAttribute a = child.GetFirstAttribute("label")) label = a.Value();
        // The 60 seconds merely put the waypoint behind the tail; insert replaces them by the
        // leg's planned time, which for 300 at speed 2.5 is 120.
        const double t = seqTail() ? seqTail()->time + 60 : startTime;
        // The label comes after the insertion because insert clears it, and only for a result that
        // is not null because w is deleted otherwise.
        if (insert(t, w, p[0], p[1], p[2], true) && !label.empty()) w->label = label;
    }
    tableStale = true;
    return this;
}

void NavigationPath::SaveXMLattributes(XmlElement& element, const boost::filesystem::path& dir)
{
    Object::SaveXMLattributes(element, dir);
    element.set("corridorWidth", corridorWidth);
    element.set("defaultSpeed", defaultSpeed);
    element.set("zLevel", zLevel);
    element.set("dayCostRate", dayCostRate);
    element.set("fuelCostRate", fuelCostRate);
    // The start is the one time written; the others follow from the positions and speeds when the
    // route is loaded.
    element.set("startTime", seqHead() ? seqHead()->time : 0.0);
    for (TimeSequenceNode* node = seqHead(); node; node = node->next)
        SaveXMLnodeAttributes(element.add("Waypoint"), waypointOf(node));
}

void NavigationPath::SaveXMLnodeAttributes(XmlElement& element, WaypointNode* w)
{
    element.setNumbers("position", {w->x(), w->y(), w->z()});
    element.set("speed", w->speed);
    if (w->hasLabel()) element.set("label", w->label);
}
