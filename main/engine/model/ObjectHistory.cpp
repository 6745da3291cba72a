/*
 * Keeps the poses of one object as samples in time: positions go to the TimeLine base, orientation
 * and scale into a PoseSnapshotNode. Inserting adds a sample or, at the time of the last one,
 * overwrites that. The readers shift the asked time by the time offset, then blend the samples
 * around it or take a heading from them. Draw shows the samples as a line, which lineMade()
 * provides. The path words change visibility, offsets and colours and trigger objectChanged; the
 * HTML page shows the same values in forms.
 */
#include "engine/model/ObjectHistory.h"

#include "engine/event/InputMediator.h"
#include "engine/model/Object.h"
#include "engine/model/ObjectCollection.h"
#include "engine/model/ObjectScene.h"
#include "engine/model/Polyline.h"
#include "engine/model/SceneEvents.h"
#include "engine/pose/PoseSnapshotNode.h"
#include "utilities/CLocale.h"
#include "utilities/CommandTable.h"
#include "utilities/SmallMaths.h"

#include <GL/gl.h>
#include <tcl.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>

// The path starts hidden. The owner is a plain pointer that is not deleted here, and it may be
// null: the methods test it before use.
ObjectHistory::ObjectHistory(Object* owner)
    : TimeLine(LineWhenNeeded{}),
      visible(false),
      object(owner)
{
}

ObjectHistory::~ObjectHistory() = default;

void ObjectHistory::prepareOwnLine(Polyline& made)
{
    made.drawTube(false);
}

// A null node is ignored and answered with null. The scene is told of the new place before the
// sample is stored.
TimeSequence::TimeSequenceNode* ObjectHistory::insert(double t, PoseSnapshotNode* node, double x, double y, double z,
                                                      const OrientationInfo& o, double scale, bool oriented)
{
    if (!node) return nullptr;
    if (object) ObjectScene::installed().placedAt(*object, x, y);
    node->orientation = o;
    node->scale = static_cast<float>(scale);
    node->oriented = oriented;
    // The base gets the position only as x, y and z; orientation and scale must be put on the last
    // sample here, since at an equal time the new node does not replace it.
    if (tail && tail->time == t) turnLast(o, node->scale, oriented);
    return TimeLine::insert(t, node, x, y, z);
}

// Null is also the answer when the last sample was overwritten, so it does not mean failure: two
// calls with time 10 leave one sample, holding the second pose. Only an exactly equal time counts
// as the same.
TimeSequence::TimeSequenceNode* ObjectHistory::insert(double t, double x, double y, double z, const OrientationInfo& o,
                                                      float scale, bool oriented)
{
    if (tail && tail->time == t) {
        // No new snapshot: it would not be taken.
        if (object) ObjectScene::installed().placedAt(*object, x, y);
        turnLast(o, scale, oriented);
        moveLast(x, y, z);
        return nullptr;
    }
    return insert(t, new PoseSnapshotNode, x, y, z, o, scale, oriented);
}

// There must be a last sample; both callers test tail first. The cast relies on its payload being
// a PoseSnapshotNode, the kind that both inserts add.
void ObjectHistory::turnLast(const OrientationInfo& o, float scale, bool oriented)
{
    // The last sample moves: it takes the new orientation and scale too.
    PoseSnapshotNode* last = static_cast<PoseSnapshotNode*>(tail->payload);
    last->orientation = o;
    last->scale = scale;
    last->oriented = oriented;
}

// Points into the snapshot under the cursor, so writing through it changes the recorded sample;
// null while there is no cursor.
OrientationInfo* ObjectHistory::getOrientation()
{
    PoseSnapshotNode* at = cursor ? static_cast<PoseSnapshotNode*>(cursor->payload) : nullptr;
    return at ? &at->orientation : nullptr;
}

// The time offset is added to the asked time: with an offset of -5, time 100 reads the track at
// 95. Null means no sample was found, and then o, scale and next are left as they were. Otherwise
// the base must have set the later sample too, as its values are read without a test.
PoseSnapshotNode* ObjectHistory::getPositionOrientation(double t, double& fraction, PoseSnapshotNode*& next,
                                                        kyrx::Point<double>& position, OrientationInfo& o,
                                                        double& scale)
{
    TimeLineNode* later = nullptr;
    PoseSnapshotNode* a = static_cast<PoseSnapshotNode*>(TimeLine::getPosition(t + getTimeOffset(), fraction, later, position));
    if (!a) return nullptr;
    PoseSnapshotNode* b = static_cast<PoseSnapshotNode*>(later);
    next = b;
    // A negative scale stands for none given. Scales 1 and 3 at fraction 0.25 give 1.5; with 2 and
    // -1 the answer is 2 whatever the fraction, because blending in the -1 would falsify it. With
    // neither given the answer is -1.
    if (a->scale >= 0 && b->scale >= 0)
        scale = a->scale + (b->scale - a->scale) * fraction;
    else if (a->scale >= 0)
        scale = a->scale;
    else if (b->scale >= 0)
        scale = b->scale;
    else
        scale = -1.0;
    // The earlier sample's type decides how both are read: three angles blended one by one for
    // YawPitchRoll, the magnitude alone for the others.
    o.type = a->orientation.type;
    if (o.type == OrientationInfo::YawPitchRoll) {
        for (int i = 0; i < 3; ++i)
            o.axis[i] = static_cast<float>(interpolateDegrees(a->orientation.axis[i], b->orientation.axis[i], fraction));
    } else {
        o.magnitude =
            static_cast<float>(interpolateDegrees(a->orientation.magnitude, b->orientation.magnitude, fraction));
    }
    return a;
}

bool ObjectHistory::getPositionOrientation(double t, kyrx::Point<double>& position, OrientationInfo& o, double& scale)
{
    double fraction = 0;
    PoseSnapshotNode* next = nullptr;
    return getPositionOrientation(t, fraction, next, position, o, scale) != nullptr;
}

// Answers degrees from the +y axis towards +x, between -180 and 180, and leaves heading untouched
// when it answers false.
bool ObjectHistory::headingAlongTrack(double t, double& heading)
{
    TimeSequenceNode* after = nullptr;
    const double time = t + getTimeOffset();
    TimeSequenceNode* at = find(time, after);
    if (!at) return false;
    TimeSequenceNode* from = at;
    TimeSequenceNode* to = after;
    // With samples at 0, 10 and 20, time 10 takes the step from 0 to 10. Time 0 takes the same
    // step, as none comes before it. A lone sample has no step: to stays null and there is no
    // heading.
    if (at->time == time || !to) {
        // On a sample: the step that reached it, else the one that leaves it.
        from = at->previous ? at->previous : at;
        to = at->previous ? at : at->next;
    }
    if (!to || from == to) return false;
    const kyrx::Point<double>* a = positionAt(from->payload);
    const kyrx::Point<double>* b = positionAt(to->payload);
    if (!a || !b) return false;
    const double dx = (*b)[0] - (*a)[0];
    const double dy = (*b)[1] - (*a)[1];
    // Without movement in x and y there is no direction; a change of height alone does not count.
    if (dx == 0 && dy == 0) return false;
    // The arguments are dx, dy rather than the usual y, x, which puts zero on +y: a step of (1, 0)
    // gives 90, (0, 1) gives 0 and (-1, 0) gives -90.
    heading = std::atan2(dx, dy) * 180.0 / M_PI;
    return true;
}

// Counts by walking the list, so the cost grows with the number of samples.
std::size_t ObjectHistory::size() const
{
    std::size_t n = 0;
    for (TimeSequenceNode* at = head; at; at = at->next) ++n;
    return n;
}

void ObjectHistory::setColor(const float rgb[3])
{
    // Starts from the present colour because only red, green and blue are replaced; the alpha
    // stays. The call to lineMade() has to come before line is used.
    kyrx::Color c = lineMade()->getColor();
    for (int i = 0; i < 3; ++i) c[i] = rgb[i];
    line->setColor(c);
}

void ObjectHistory::setHighlightColor(const float rgb[3])
{
    kyrx::Color c = lineMade()->getHighlightColor();
    for (int i = 0; i < 3; ++i) c[i] = rgb[i];
    line->setHighlightColor(c);
}

// Reading a colour may have to make the line first, hence the cast: even this const call can
// change the history.
const kyrx::Color& ObjectHistory::getColor() const
{
    return const_cast<ObjectHistory*>(this)->lineMade()->getColor();
}

const kyrx::Color& ObjectHistory::getHighlightColor() const
{
    return const_cast<ObjectHistory*>(this)->lineMade()->getHighlightColor();
}

void ObjectHistory::Draw(double t, float detail, const DrawContext& context)
{
    if (!visible) return;
    // The line keeps its points relative to its own position.
    const kyrx::Point<double> origin = lineMade()->GetPosition();
    const double time = t + getTimeOffset();
    const double startShow = getStartShow(), endShow = getEndShow();
    // The offsets count from the drawn time: a start of -30 at time 100 begins at the sample got
    // for 70. An offset of 0 does not mean the present moment; it passes a null node instead of a
    // sample.
    LineNodeType* first = startShow != 0 ? lineNodeOf(get(time + startShow)) : nullptr;
    LineNodeType* last = endShow != 0 ? lineNodeOf(get(time + endShow)) : nullptr;
    glPushMatrix();
    glTranslated(origin[0], origin[1], origin[2]);
    line->DrawLowResSection(detail, context, first, last);
    glPopMatrix();
}

namespace {

using Words = const CommandWords&;

// A number as a stream writes it, in the "C" locale.
std::string written(double value)
{
    // The stream's default precision applies, six significant digits: 0.1234567 is answered as
    // 0.123457.
    CLocaleScope scope;
    std::ostringstream out;
    out << value;
    return out.str();
}

} // namespace

int ObjectHistory::pathAnswer(const CommandWords& w, const std::string& text, bool changed)
{
    Tcl_SetObjResult(w.interp, Tcl_NewStringObj(text.c_str(), -1));
    // Only a setting triggers the event, so that a mere query does not announce a change; without
    // a mediator the setting still holds.
    if (changed && globalInputMediator) globalInputMediator->Trigger(SceneEvents::objectChanged(), nullptr, nullptr);
    return TCL_OK;
}

int ObjectHistory::offsetWord(const CommandWords& w, double Offsets::*which)
{
    // The count leaves out the word itself, so a single value stands at index 1. The answer is
    // read back after the setting and shows what is now held.
    const bool changed = w.count() == 1;
    if (changed) offsetsMade().*which = w.real(1);
    return pathAnswer(w, written(offset(which)), changed);
}

int ObjectHistory::colorWord(const CommandWords& w, bool path)
{
    Polyline* made = lineMade();
    kyrx::Color c = path ? made->getColor() : made->getHighlightColor();
    const bool changed = w.count() == 4;
    if (changed) {
        // Unlike setColor(), this takes the alpha as well. All four values are gathered in the
        // copy before the line gets them, and the answer reads like "1, 0.5, 0, 1".
        for (int i = 0; i < 4; ++i) c[i] = static_cast<float>(w.real(i + 1));
        if (path)
            line->setColor(c);
        else
            line->setHighlightColor(c);
    }
    std::string text;
    for (int i = 0; i < 4; ++i) text += (i ? ", " : "") + written(c[i]);
    return pathAnswer(w, text, changed);
}

// The table is built on the first call and shared by all histories, so its entries get the history
// they act on as an argument.
const CommandTable<ObjectHistory>& ObjectHistory::pathWords()
{
    // Each sets with exactly its values, and answers the value with any
    // other count.
    static const CommandTable<ObjectHistory> table{
        {"visible", 0, -1, "visible [<flag>]",
         [](ObjectHistory& h, Words w) {
             const bool changed = w.count() == 1;
             if (changed) h.visible = isTrue(w[1]);
             return h.pathAnswer(w, h.visible ? "1" : "0", changed);
         }},
        {"start", 0, -1, "start [<seconds>]", [](ObjectHistory& h, Words w) { return h.offsetWord(w, &Offsets::startShow); }},
        {"end", 0, -1, "end [<seconds>]", [](ObjectHistory& h, Words w) { return h.offsetWord(w, &Offsets::endShow); }},
        {"timeOffset", 0, -1, "timeOffset [<seconds>]",
         [](ObjectHistory& h, Words w) {
             // A new offset changes which pose belongs to a given time, so the boxes computed from
             // the old one no longer hold. They are marked before offsetWord() triggers the change
             // event, whose receivers may ask for them.
             if (w.count() == 1 && h.object) {
                 // The object's box (a collection keeps its own) and its parents'.
                 if (ObjectCollection* self = dynamic_cast<ObjectCollection*>(h.object)) self->setBBoxStale();
                 if (h.object->getParent()) h.object->getParent()->setBBoxStale();
             }
             return h.offsetWord(w, &Offsets::timeOffset);
         }},
        {"color", 0, -1, "color [<red> <green> <blue> <alpha>]",
         [](ObjectHistory& h, Words w) { return h.colorWord(w, true); }},
        {"highlightColor", 0, -1, "highlightColor [<red> <green> <blue> <alpha>]",
         [](ObjectHistory& h, Words w) { return h.colorWord(w, false); }},
    };
    return table;
}

// The variable exists for its initializer, which enrols the words during static initialisation.
// The function is handed over, not the table, so nothing depends on the table having been built
// before.
[[maybe_unused]] const bool pathWordsListed = enrolWords("ObjectHistory", &ObjectHistory::pathWords);

int ObjectHistory::perform(int argc, const char** argv, Tcl_Interp* interp)
{
    Tcl_ResetResult(interp);
    int code = TCL_OK;
    // The run tells whether it dealt with the words, and code then holds their outcome, which may
    // itself be an error. Null argv or words it did not take end in TCL_ERROR.
    if (argv && pathWords().run(*this, argc, argv, 0, interp, code)) return code;
    return TCL_ERROR;
}

void ObjectHistory::getHtmlInfo(std::stringstream& out, short level)
{
    CLocaleScope scope;
    const std::string id = std::to_string(object ? object->GetId() : 0);
    const std::string action = "<form action=\"/command/ky/tellObject/" + id;
    // Begins with the quote that closes the input's value, so the label given to valueForm must
    // end inside that open attribute.
    const char* const modify = "\"/><input type=\"submit\" value=\"Modify\"/></form><br>";
    out << "<h" << level << ">ObjectHistory</h" << level << ">";
    if (visible)
        out << "Path is on, turn <a href=\"/command/ky/tellObject/" << id << "/path/visible/off\">off</a><br>";
    else
        out << "Path is off, turn <a href=\"/command/ky/tellObject/" << id << "/path/visible/on\">on</a><br>";
    auto valueForm = [&](const char* tail, const char* label, double value) {
        out << action << tail << label << value << modify;
    };
    auto colorForm = [&](const char* tail, const kyrx::Color& c) {
        out << action << tail;
        const char* names[4] = {" r:", " g:", " b:", " a:"};
        // These names must match those at the end of the action's path, from rValue to aValue, in
        // the order in which the color words take their values.
        const char* fields[4] = {"rValue", "gValue", "bValue", "aValue"};
        for (int i = 0; i < 4; ++i)
            out << names[i] << "<input type=\"text\" name=\"" << fields[i] << "\" value=\"" << c[i] << "\"/>";
        out << "<input type=\"submit\" value=\"Modify\"/></form><br>";
    };
    valueForm("/path/start/sTime\">", "Path start offset <input type=\"text\" name=\"sTime\" value=\"", getStartShow());
    valueForm("/path/end/eTime\">", "Path end offset <input type=\"text\" name=\"eTime\" value=\"", getEndShow());
    valueForm("/path/timeOffset/tOffset\">", "Path time offset <input type=\"text\" name=\"tOffset\" value=\"",
              getTimeOffset());
    colorForm("/path/color/rValue/gValue/bValue/aValue\">Path color", getColor());
    valueForm("/path/startHighlight/sTime\">", "Path start highlight <input type=\"text\" name=\"sTime\" value=\"",
              getStartHighlight());
    valueForm("/path/endHighlight/eTime\">", "Path end offset <input type=\"text\" name=\"eTime\" value=\"",
              getEndHighlight());
    colorForm("/path/highlightColor/rValue/gValue/bValue/aValue\">Highlight color", getHighlightColor());
    TimeLine::getHtmlInfo(out, level);
}
