// How an object presents itself and answers the mouse: the information
// panel, the HTML fragment, picking, the selection, context menus and
// visibility.
#include "engine/model/ObjectPresentation.h"

#include "engine/model/Object.h"

#include "engine/event/InputInfo.h"
#include "engine/event/InputMediator.h"
#include "engine/model/EditHandle.h"
#include "engine/model/InfoPanel.h"
#include "engine/model/ObjectCollection.h"
#include "engine/model/ObjectHistory.h"
#include "engine/model/ObjectScene.h"
#include "engine/model/ObjectViews.h"
#include "engine/model/SceneEvents.h"
#include "engine/pose/PosableStateBase.h"
#include "engine/texture/TextureMap.h"
#include "utilities/DottedAddress.h"
#include "utilities/EngineContext.h"
#include "utilities/MarkupText.h"
#include "utilities/ProgramInterp.h"
#include "utilities/SmartValue.h"

#include <GL/gl.h>

#include <cmath>
#include <locale>

namespace {

// The centre handed to range settings while a common range is open, and
// how many settings may still take it (negative: until stopped). Reset
// state of the engine context: a reset closes an open common range.
struct CommonRange {
    // Three doubles, x, y and z, shared by each range setting that takes them. Null while no
    // common range is open.
    boost::shared_ptr<double> handedCentre;
    // A positive count goes down by one with each setting that takes the centre, and a negative
    // one stays as it is.
    int handsLeft = 0;

    bool isFresh() const { return !handedCentre && handsLeft == 0; }
};

EngineContextValues<CommonRange> commonRange;
// References into the context values, not copies, so the functions below change the very state
// that a reset reaches.
boost::shared_ptr<double>& handedCentre = commonRange.values.handedCentre;
int& handsLeft = commonRange.values.handsLeft;

// Without a mediator the event is dropped silently.
void fire(InputMediator* mediator, unsigned code, void* first = nullptr, void* second = nullptr)
{
    if (mediator) mediator->Trigger(code, first, second);
}

// An object without a pose reads as the origin. The classic locale keeps the decimal point and
// leaves out digit grouping; the stream's default precision gives six significant digits, so
// 1234567 comes out as 1.23457e+06.
std::string positionText(PosableStateBase* pose)
{
    kyrx::Point<double> p = pose ? pose->getPosition(PoseMask::CurrentPosition) : kyrx::Point<double>(0, 0, 0);
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << p[0] << ", " << p[1] << ", " << p[2];
    return out.str();
}

} // namespace

namespace {

// Counts settings, not objects: after endCommonRange(2), an object given a heading and a distance
// range uses up both hands. The last hand drops the shared reference here, while the ranges that
// took the centre keep it alive. With nothing to hand out, the centre already held stays.
void takeHandedCentre(boost::shared_ptr<double>& centre)
{
    if (!handedCentre || handsLeft == 0) return;
    centre = handedCentre;
    if (handsLeft > 0 && --handsLeft == 0) handedCentre.reset();
}

} // namespace

/// The limits of visibility by heading, distance and scale, with an
/// optional centre shared between objects.
struct ObjectPresentation::Ranges {
    // Degrees. A minimum above the maximum means a range that passes through 0.
    float headingMin = 0, headingMax = 0;
    float scaleMin = 0, scaleMax = 0;
    float distanceMin = 0, distanceMax = 0;
    // Each limit is tested only when its flag is set, so the zeros above restrict nothing by
    // themselves.
    unsigned char useHeading = 0, useScale = 0, useDistance = 0;
    // When null, the object's own current position is the centre.
    boost::shared_ptr<double> commonCentre;
};

ObjectPresentation::ObjectPresentation() = default;
ObjectPresentation::~ObjectPresentation() = default;

// Made by the first range setting. An object without ranges passes inRanges at once.
ObjectPresentation::Ranges& ObjectPresentation::ensureRanges()
{
    if (!ranges) ranges.reset(new Ranges);
    return *ranges;
}

// Brings the start into 0 up to but not including 360, and the end into above 0 up to 360, so that
// an end of 360 is not folded to 0. For example, -30 to 30 becomes 330 to 30, which inRanges reads
// as passing through 0.
void ObjectPresentation::setHeadingRange(float from, float to)
{
    Ranges& r = ensureRanges();
    while (from < 0.0f) from += 360.0f;
    while (from >= 360.0f) from -= 360.0f;
    while (to <= 0.0f) to += 360.0f;
    while (to > 360.0f) to -= 360.0f;
    // Ends that meet after the folding stand for the full circle, as with 90 to 450, which becomes
    // 90 to 90. Left equal, the half-open test would let no heading through.
    if (from == to) {
        from = 0.0f;
        to = 360.0f;
    }
    r.headingMin = from;
    r.headingMax = to;
    r.useHeading = 1;
    takeHandedCentre(r.commonCentre);
}

namespace {

// Negative ends are made positive; the smaller becomes the minimum.
void orderedRange(float a, float b, float& minimum, float& maximum, unsigned char& use)
{
    a = std::fabs(a);
    b = std::fabs(b);
    minimum = std::min(a, b);
    maximum = std::max(a, b);
    use = 1;
}

} // namespace

// The maximum itself lies outside the range, so two equal ends show the object at no distance,
// unlike equal headings, which mean the full circle.
void ObjectPresentation::setDistanceRange(float a, float b)
{
    Ranges& r = ensureRanges();
    orderedRange(a, b, r.distanceMin, r.distanceMax, r.useDistance);
    takeHandedCentre(r.commonCentre);
}

void ObjectPresentation::setScaleRange(float a, float b)
{
    Ranges& r = ensureRanges();
    orderedRange(a, b, r.scaleMin, r.scaleMax, r.useScale);
    takeHandedCentre(r.commonCentre);
}

// Does nothing for an object without ranges, so one of its ranges has to be set first. That object
// takes the centre here without using a hand; later settings on other objects get it through
// takeHandedCentre.
void ObjectPresentation::startCommonRange(const double centre[3])
{
    if (!ranges || !centre) return;
    // The memory comes from an array new, so the pointer needs a deleter with delete[]. The values
    // are copied, and the caller's array may go afterwards.
    boost::shared_ptr<double> made(new double[3], [](double* p) { delete[] p; });
    for (int i = 0; i < 3; ++i) made.get()[i] = centre[i];
    ranges->commonCentre = made;
    handedCentre = made;
    handsLeft = -1;
}

// Zero or less stops the handing out at once; a positive n leaves the centre for n more settings.
// Ranges that took it earlier keep it either way.
void ObjectPresentation::endCommonRange(int n)
{
    if (n <= 0) {
        handedCentre.reset();
        handsLeft = 0;
    } else {
        handsLeft = n;
    }
}

// Every limit in use must hold. Only x and y count: height plays no part in heading or distance.
bool ObjectPresentation::inRanges(const Object& owner, double eyeX, double eyeY, double scale) const
{
    const Ranges* r = ranges.get();
    if (!r) return true;
    double cx, cy;
    // Objects that share a centre are measured from the same point, so those with equal limits
    // appear and vanish together, wherever each one stands.
    if (r->commonCentre) {
        cx = r->commonCentre.get()[0];
        cy = r->commonCentre.get()[1];
    } else {
        PosableStateBase* posable = owner.posable;
        kyrx::Point<double> p = posable ? posable->getPosition(PoseMask::CurrentPosition) : kyrx::Point<double>(0, 0, 0);
        cx = p[0];
        cy = p[1];
    }
    if (r->useHeading) {
        // The heading from the eye to the centre. With x as the first argument, 0 lies along +y
        // and 90 along +x: an eye at (0, 0) and a centre at (10, 0) give 90. atan2 answers -180 to
        // 180, hence the turn added to negative angles.
        float angle = static_cast<float>(std::atan2(cx - eyeX, cy - eyeY) * 180.0 / M_PI);
        if (angle < 0.0f) angle += 360.0f;
        // For 330 to 30 the second form applies: 350 passes by its first half, 10 by its second,
        // and 180 by neither.
        bool inside = r->headingMin <= r->headingMax ? (r->headingMin <= angle && angle < r->headingMax)
                                                     : (angle >= r->headingMin || angle < r->headingMax);
        if (!inside) return false;
    }
    if (r->useDistance) {
        // The subtraction is done in double before narrowing, so large coordinates that lie close
        // together keep their difference.
        float dx = static_cast<float>(cx - eyeX), dy = static_cast<float>(cy - eyeY);
        float d = std::sqrt(dx * dx + dy * dy);
        // Written as a negated test so that a distance that is not a number counts as outside.
        if (!(r->distanceMin <= d && d < r->distanceMax)) return false;
    }
    if (r->useScale) {
        float s = static_cast<float>(scale);
        if (!(r->scaleMin <= s && s < r->scaleMax)) return false;
    }
    return true;
}

namespace {

// The innermost collection whose visibility is known while it lives.
thread_local ObjectPresentation::ShownCollection* innermostShown = nullptr;

} // namespace

// The visibility is worked out before this entry becomes the innermost, so the walk can still use
// the outer entry's answer but never this unfinished one.
ObjectPresentation::ShownCollection::ShownCollection(const Object& collection, const DrawContext& context)
    : collection_(&collection), window_(context.window()),
      visible_(ObjectPresentation::isVisible(collection, context)), outer_(innermostShown)
{
    innermostShown = this;
}

ObjectPresentation::ShownCollection::~ShownCollection()
{
    // Entries must end in the reverse order of their making, on the same thread, or the pointer
    // would lead to an entry that is gone.
    innermostShown = outer_;
}

// Walks from the object up through its parents, and one hidden, foreign to the window or out of
// its ranges hides the object. The eye is asked for only where an ancestor or the object has
// ranges; when it answers false, those ranges are passed over.
template <class Eye>
bool ObjectPresentation::isVisibleFrom(const Object& object, const void* window, Eye eye)
{
    const ShownCollection* shown = innermostShown;
    for (const Object* o = &object; o; o = o->parent) {
        // The stored answer covers the collection and everything above it, so the walk can stop
        // here. It holds for one window only, hence the comparison.
        if (shown && o == shown->collection_ && window == shown->window_) return shown->visible_;
        if (!o->visible) return false;
        const ObjectPresentation& part = o->presentationPart;
        // An object tied to a window is hidden in the others; without a window to compare, the tie
        // is ignored.
        if (window && part.renderWindow && part.renderWindow != window) return false;
        double eyeX, eyeY, scale;
        if (part.ranges && window && eye(eyeX, eyeY, scale)) {
            if (!part.inRanges(*o, eyeX, eyeY, scale)) return false;
        }
    }
    return true;
}

// Without a view or a valid eye point the ranges cannot be judged, and only the visible flags and
// window ties decide.
bool ObjectPresentation::isVisible(const Object& object, const DrawContext& context)
{
    return isVisibleFrom(object, context.window(), [&context](double& x, double& y, double& scale) {
        if (!context.hasView() || !context.eyePoint().IsValid()) return false;
        x = context.eyePoint()[0];
        y = context.eyePoint()[1];
        scale = context.viewScale();
        return true;
    });
}

void ObjectPresentation::showInfo(Object& object)
{
    if (ObjectViews::installed().interfaceType() == 2) return;
    ObjectScene& scene = ObjectScene::installed();
    if (!scene.present()) return;
    std::string file = object.filename.empty() ? std::string("<none>") : object.filename.string();
    scene.appendInfo("Type:\t" + object.getClassName() + "\n", false);
    scene.appendInfo("Name:\t" + object.label + "\n", false);
    scene.appendInfo("File:\t" + file, true);
    scene.appendInfo("Base Position:\t" + positionText(object.posable) + "\n", false);
    scene.appendInfo("Texture:" + (object.customTexture ? object.customTexture->GetLabel() : std::string("<default>")), true);
    scene.appendInfo("--------------------\n", false);
}

void ObjectPresentation::htmlInfo(Object& object, std::stringstream& out, short level)
{
    // Turned into text once, outside the stream, so a locale set on the stream cannot put grouping
    // marks into the links.
    const std::string id = std::to_string(object.GetId());
    DottedAddress* address = object.getAddress();
    const std::string where = address ? escapeMarkup(address->getAddress()) : std::string();
    out << "<h" << level << ">Object:</h" << level << ">";
    if (address) out << "<a href=\"/address/" << where << "\">" << where << "</a><br>";
    out << "<a href=\"/object/" << id << "\">Object: " << id << "</a><br>";
    if (object.visible)
        out << "Currently shown: <a href=\"/command/ky/tellObject/" << id << "/hide\">hide</a><br>";
    else
        out << "Currently hidden: <a href=\"/command/ky/tellObject/" << id << "/show\">show</a><br>";
    if (PosableStateBase* posable = object.posable) {
        if (address)
            out << "Pose:  <a href=\"/address/" << where << "\">" << where << "</a><br>";
        else
            out << "Pose:  No address!<br>";
        // A stream of its own gives the form field a decimal point without changing the locale of
        // the caller's stream.
        std::ostringstream pixels;
        pixels.imbue(std::locale::classic());
        pixels << posable->getMinimumPixelsPerMeter();
        out << "<form action=\"/command/ky/tellObject/" << id
            << "/minimumPixelsPerMeter/i\">Minimum Pixels per Meter: <input type=\"text\" name=\"i\" value=\""
            << pixels.str() << "\"/>(Set to 0 to dissable)<input type=\"submit\" value=\"Set\"/></form>";
    } else {
        out << "Pose:  NULL<br>";
    }
    if (object.history) object.history->getHtmlInfo(out, level);
    out << "<table><tr><th>Type</th><th>Name</th><th>File</th><th>Base Position</th><th>Texture</th></tr><tr>";
    out << "<td>" << escapeMarkup(object.getClassName()) << "</td>";
    out << "<td>" << escapeMarkup(object.label) << "</td>";
    out << "<td>" << (object.filename.empty() ? std::string("&lt;none&gt;") : escapeMarkup(object.filename.string())) << "</td>";
    out << "<td>" << positionText(object.posable) << "</td>";
    out << "<td>" << (object.customTexture ? escapeMarkup(object.customTexture->GetLabel()) : std::string("&lt;default&gt;"))
        << "</td></tr></table>";
    const int count = object.getNumAttributes();
    if (count > 0 && object.attributeNames) {
        // The heading ranks two above the level passed in, so a level of 3 gives h1.
        out << "<h" << level - 2 << ">Attributes</h" << level - 2 << "><table>";
        // Each row of names is followed by its row of values, five to a row: 7 attributes give 0
        // to 4, then 5 and 6.
        for (int row = 0; row <= count / 5; ++row) {
            out << "<tr>";
            for (int i = 5 * row; i < 5 * row + 5 && i < count; ++i)
                out << "<th>" << escapeMarkup(object.getAttributeName(i)) << "</th>";
            out << "</tr><tr>";
            for (int i = 5 * row; i < 5 * row + 5 && i < count; ++i) {
                SmartValue value;
                object.getAttribute(value, i);
                out << "<td>" << escapeMarkup(value.asString() ? value.asString() : "") << "</td>";
            }
            out << "</tr>";
        }
        out << "</table>";
    }
}

// Answers 1 when the action was used and 0 when it was not, except where the edit handle takes
// over and its answer is passed on.
int ObjectPresentation::pickAction(Object& object, unsigned short action, InputInfo* info, unsigned* names, int count)
{
    if (action == 1 || (action == 2 && object.respondToPress)) {
        if (action == 2) ObjectScene::installed().resetInfo();
        // The first entry of names is the number of names that follow it, so the panel gets the
        // list from the second entry on.
        InfoPanel::explain(object, names && count > 0 ? names + 1 : nullptr, names && count > 0 ? static_cast<int>(names[0]) : 0);
        EditHandle* handle = EditHandle::current();
        // A press on the object already selected belongs to its handle, and returns before the
        // selection and its events.
        if (action == 2 && object.selected && handle) return handle->pickAction(action, info, names, count);
        // Fired before the selection changes, so listeners to the click still find the previous
        // object selected; the selected event follows the change.
        if (action == 1) fire(highLevelEventMediator, Object::objectClickedEvent(), object.posable, reinterpret_cast<void*>(-1L));
        select(&object, 0);
        fire(highLevelEventMediator, Object::objectSelectedEvent(), object.posable, reinterpret_cast<void*>(-1L));
        // The current handle is asked for again because the selection and its listeners have run
        // since. It takes up the drag only when the window is known.
        if (action == 2 && (handle = EditHandle::current()))
            if (Window3D* window = info ? ObjectViews::installed().window3D(info->window) : nullptr)
                handle->dragObject(&object, window);
        if (action == 2) Pickable::forgetClick();
        return 1;
    }
    if (action == 32) {
        ObjectViews& views = ObjectViews::installed();
        // A refused lock leaves the frame of reference as it was.
        if (!views.lockViewTo(info ? views.window3D(info->window) : nullptr, &object)) return 0;
        Object::frameOfReference = &object;
        return 1;
    }
    if (action == 512) {
        select(&object, 1);
        return 1;
    }
    return 0;
}

// Without force, an object that is not editable is treated as null, which clears the selection.
// Selecting the object already selected ends early, with no event and no change to the handle.
void ObjectPresentation::select(Object* object, unsigned char force)
{
    Object*& selectedObject = Object::selectedObject;
    if (object && !object->editable && !force) object = nullptr;
    if (object == selectedObject) return;
    if (selectedObject) {
        selectedObject->selected = 0;
        selectedObject->internalHandle = 0;
    }
    selectedObject = object;
    if (object) object->selected = 1;
    // The handle lets go of the old object's pose, so that its keys never
    // move an object that is no longer selected; a drag or layout under
    // way has chosen its pose for the new one already.
    EditHandle* handle = EditHandle::current();
    if (handle && (!object || (!handle->isActive() && !handle->isInLayout()))) handle->reset();
    // A forced selection of null or of an object that is not editable changes the selection
    // without the event.
    if (!force || (object && object->editable)) fire(globalInputMediator, SceneEvents::objectChanged());
}

void ObjectPresentation::renderForPicking(Object& object, const DrawContext& context)
{
    if (!object.isVisible(context) || object.garbage) return;
    object.picking = 1;
    // Saved and put back at the end, so drawing for the pick leaves no trace in the state of the
    // normal drawing.
    int wasDone = object.highResDone;
    PosableStateBase* posable = object.posable;
    // The body of a selected object is normally left out, so that a pick there reaches its handle,
    // drawn below.
    if ((!object.selected || object.pickableWhenSelected) && posable) {
        // Puts the body one level deeper in the name stack. Both stacks must be popped again
        // before the handle is drawn.
        glPushName(0);
        glPushMatrix();
        // The object's transforms start from the identity, so the matrix in force at the call does
        // not enter into them.
        glLoadIdentity();
        posable->applyTransforms(context);
        object.DrawLowRes(0.5f, context);
        glPopMatrix();
        glPopName();
    }
    EditHandle* handle = EditHandle::current();
    if (object.selected && object.allowBaseExternalEdit && object.posable && handle)
        handle->drawIn(context, object.posable->getPosition(PoseMask::Current | PoseMask::Preferred | PoseMask::Position),
                       object.internalHandle ? 2 : 1, 0, 5.0f);
    object.picking = 0;
    object.highResDone = wasDone;
}

void ObjectPresentation::postContextMenu(Object& object, InputInfo* info)
{
    ToglWindow* window = info ? info->window : nullptr;
    Tcl_Interp* interp = programInterp();
    if (interp) {
        evalWords(interp, {"postObjectMenu", window ? ObjectViews::installed().widgetPath(window) : std::string(), object.getClassName(), object.label, std::to_string(info ? info->x.intValue : 0), std::to_string(info ? info->y.intValue : 0), ""});
    }
    // Forced, so that the menu's object becomes the selected one even when it is not editable, and
    // also when there is no interpreter to post the menu.
    select(&object, 1);
}

void ObjectPresentation::postMenu(Object& object)
{
    if (Tcl_Interp* interp = programInterp()) {
        // The variable may be unset, and the widget path then begins at .objects.
        const char* frame = Tcl_GetVar(interp, "objframe", TCL_GLOBAL_ONLY);
        evalWords(interp, {"postObjectMenu", std::string(frame ? frame : "") + ".objects.listframe.objTree", object.getClassName(), object.label, "0", "0", ""});
    }
    select(&object, 1);
}
