/*
 * Finds the closest pair among the operands, places and scales its own pose around that pair, and
 * fires events as their distance passes the threshold and half of it. Operand changes reach
 * updateMinTable, in full or for one index, which refreshes a table of distances and hands the
 * winning pair to updatePose. That moves the pose first and then steps alarmLevel, which picks the
 * event to fire. The table, the pair and the minimum distance are shared state indexed by operand
 * number, so they must be refreshed when operands come or go. Functions that fire return false
 * once a handler has deleted the object.
 */
#include "objects/composites/ProximityHighlighter.h"

#include "engine/event/EventType.h"
#include "engine/event/InputMediator.h"
#include "engine/event/Interactor.h"
#include "engine/model/ObjectType.h"
#include "engine/pose/PosableStateBase.h"
#include "utilities/CLocale.h"
#include "utilities/CommandTable.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <limits>

// Word indices double as keyword numbers; processField relies on OFF being number 6.
const char* const ProximityHighlighter::ProximityNames[] = {"PROJECT", "SPATIAL_REFERENCE", "LOCAL_ORIGIN",
                                                            "REVERSED_XY", "DEGRADATION", "ON", "OFF",
                                                            "N_RECORDS", "THRESHOLD", "TRACKING", ""};

namespace {

const long CurrentPosition = 0x803f00;
// Marks entries not measured yet; any real distance is smaller.
const float unknown = std::numeric_limits<float>::infinity();

double between(const kyrx::Point<double>& a, const kyrx::Point<double>& b)
{
    const double dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

} // namespace

// The minimum distance starts as NaN, which fails every comparison, so setThreshold fires nothing
// before a pair has been measured.
ProximityHighlighter::ProximityHighlighter(void* creator)
    : CompositeObject(creator, 1, 1), tableCapacity(0), pairFirst(-1), pairSecond(-1), threshold(60),
      minimumDistance(std::numeric_limits<float>::quiet_NaN()), radius(1), alarmLevel(0), suspended(0), debug(0),
      distanceCount(0)
{
    SetTypeAndVersion("PROXIMITY_HIGHLIGHTER", 1, 0);
    SetKeywordTable(ProximityNames);
    followType = 0x10001500;
    twoWayType = 0x10001515;
    visible = 1;
}

ProximityHighlighter::~ProximityHighlighter() = default;

Object* ProximityHighlighter::instantiate()
{
    return new ProximityHighlighter(nullptr);
}

void ProximityHighlighter::registerType()
{
    const bool made = ObjectType<ProximityHighlighter>::registerAs("ProximityHighlighter", "proximity",
                                                                  defaultContextMenu, instantiate);
    if (!made) return;
    inProximityInputType();
    inCloseProximityInputType();
    outOfProximityInputType();
    outOfCloseProximityInputType();
    proximityHighlightChangeInputType();
}

ObjectRegistrationEntry* ProximityHighlighter::getRegistrationEntry()
{
    return ObjectType<ProximityHighlighter>::entry();
}

EventType* ProximityHighlighter::inProximityInputType()
{
    static EventType* type = Interactor::newEventType("inProximity", 4);
    return type;
}

EventType* ProximityHighlighter::inCloseProximityInputType()
{
    static EventType* type = Interactor::newEventType("inCloseProximity", 4);
    return type;
}

EventType* ProximityHighlighter::outOfProximityInputType()
{
    static EventType* type = Interactor::newEventType("outOfProximity", 4);
    return type;
}

EventType* ProximityHighlighter::outOfCloseProximityInputType()
{
    static EventType* type = Interactor::newEventType("outOfCloseProximity", 4);
    return type;
}

EventType* ProximityHighlighter::proximityHighlightChangeInputType()
{
    static EventType* type = Interactor::newEventType("proximityHighlightChange", 4);
    return type;
}

// Switches just the 0x1500 bits; the rest of twoWayType is kept.
void ProximityHighlighter::trackPosition(unsigned char on)
{
    if (on)
        twoWayType |= 0x1500;
    else
        twoWayType &= ~0x1500L;
}

// Returns true also when there is nothing to fire. False means that this object is gone, and the
// caller must return without touching a member.
bool ProximityHighlighter::fire(EventType* type)
{
    if (!highLevelEventMediator || pairFirst < 0 || pairSecond < 0 || pairFirst >= count || pairSecond >= count)
        return true;
    DeletionWatch watch(watching);
    highLevelEventMediator->Trigger(type->code, operands[pairFirst], operands[pairSecond]);
    return !watch.gone();
}

bool ProximityHighlighter::soundAlarm()
{
    if (pairFirst < 0 || pairSecond < 0) return true;
    // Picks the event from the level just entered, so alarmLevel must be raised before the call.
    return fire(alarmLevel == 2 ? inCloseProximityInputType() : inProximityInputType());
}

bool ProximityHighlighter::cancelAlarm()
{
    if (pairFirst < 0 || pairSecond < 0) return true;
    // Here the level has already been lowered: 1 means the close range was left, 0 that proximity
    // ended.
    return fire(alarmLevel == 1 ? outOfCloseProximityInputType() : outOfProximityInputType());
}

// Fires only if the stored minimum distance lies strictly between the old and new thresholds. At
// distance 50, going from 60 to 40 cancels and from 40 to 60 sounds.
void ProximityHighlighter::setThreshold(float t)
{
    const float old = threshold;
    threshold = t;
    if (minimumDistance < old && t < minimumDistance)
        cancelAlarm();
    else if (old < minimumDistance && minimumDistance < t)
        soundAlarm();
}

float ProximityHighlighter::distance(int i, int j)
{
    ++distanceCount;
    return static_cast<float>(
        between(operands[i]->getPosition(CurrentPosition), operands[j]->getPosition(CurrentPosition)));
}

// Measures every pair once. Row i covers the operands after i; its diagonal entry holds the row's
// minimum and nearest[i] the operand that gives it.
void ProximityHighlighter::updateMinTable()
{
    if (tableCapacity <= count) {
        while (tableCapacity <= count) tableCapacity += 5;
        distances.assign(static_cast<std::size_t>(tableCapacity) * tableCapacity, unknown);
        nearest.assign(tableCapacity, -1);
    }
    // Pairs at this distance or beyond don't qualify; with threshold 60 the limit is 3600. If no
    // pair is closer, the pair becomes -1 and the minimum distance takes the limit.
    const float bound = 60 * threshold;
    float best = bound;
    int bestRow = -1;
    for (int i = 0; i < count; ++i) {
        float rowMinimum = bound;
        // The default is the next index even where no such operand exists yet. With 3 operands,
        // row 2 points to 3, so adding operand 3 later matches the nearest[i] == k test and fills
        // that row.
        int near = i + 1;
        for (int j = i + 1; j < count; ++j) {
            const float d = D(i, j) = distance(i, j);
            if (d < rowMinimum) {
                rowMinimum = d;
                near = j;
            }
        }
        D(i, i) = rowMinimum;
        nearest[i] = near;
        if (rowMinimum < best) {
            best = rowMinimum;
            bestRow = i;
        }
    }
    for (int i = count; i < tableCapacity; ++i) {
        nearest[i] = -1;
        D(i, i) = unknown;
    }
    minimumDistance = best;
    pairFirst = bestRow;
    pairSecond = bestRow >= 0 ? nearest[bestRow] : -1;
    updatePose();
}

// Refreshes the table after operand k was added or moved, measuring only pairs that include k.
// Other distances are reused, so this needs count - 1 measurements instead of one for each pair.
void ProximityHighlighter::updateMinTable(int k)
{
    if (k < 0 || k >= count) return;
    if (tableCapacity <= count) {
        updateMinTable();
        return;
    }
    const int oldFirst = pairFirst, oldSecond = pairSecond;
    // The first strictly smallest distance of row i over its later operands.
    auto searchRow = [&](int i) {
        int near = -1;
        float least = unknown;
        for (int j = i + 1; j < count; ++j)
            if (near < 0 || D(i, j) < least) {
                least = D(i, j);
                near = j;
            }
        D(i, i) = least;
        nearest[i] = near;
    };
    for (int i = 0; i < k; ++i) {
        const float d = D(i, k) = distance(i, k);
        if (nearest[i] == k || nearest[i] == -1) {
            // k was this row's nearest and has moved away, so another may now be closer. If k goes
            // from 10 to 30 while another operand is at 20, the search finds 20 among the stored
            // distances.
            if (D(i, i) < d) {
                searchRow(i);
            } else {
                D(i, i) = d;
                nearest[i] = k;
            }
        } else if (d < D(i, nearest[i])) {
            D(i, i) = d;
            nearest[i] = k;
        }
    }
    if (k < count - 1) {
        for (int j = k + 1; j < count; ++j) D(k, j) = distance(k, j);
        searchRow(k);
    }
    pairFirst = pairSecond = -1;
    // The first row is taken without comparison, which replaces a minimum distance that is out of
    // date or NaN. Ties keep the earlier row. With fewer than two operands no pair is set.
    for (int i = 0; i < count - 1; ++i)
        if (pairFirst < 0 || D(i, i) < minimumDistance) {
            pairFirst = i;
            pairSecond = nearest[i];
            minimumDistance = D(i, i);
        }
    // The alarm events come before the change event, and a false answer means that even the old
    // pair must not be compared any more.
    if (!updatePose()) return;
    if ((pairFirst != oldFirst || pairSecond != oldSecond) && pairSecond >= 0) fire(proximityHighlightChangeInputType());
}

bool ProximityHighlighter::updatePose()
{
    if (pairFirst < 0 || pairSecond < 0 || pairFirst >= count || pairSecond >= count || !posable) return true;
    // Position and scale are set under accumulation, so listeners hear of them together when
    // notification resumes.
    posable->AccumulateNotifications();
    const kyrx::Point<double> A = operands[pairFirst]->getPosition(CurrentPosition);
    const kyrx::Point<double> B = operands[pairSecond]->getPosition(CurrentPosition);
    if (isTracking()) {
        // When tracking, the pose sits midway between the pair and half their distance reaches
        // both. Otherwise it stays put and the radius reaches the farther of the two.
        posable->setPosition((A[0] + B[0]) / 2, (A[1] + B[1]) / 2, (A[2] + B[2]) / 2, CurrentPosition);
        radius = minimumDistance / 2;
    } else {
        const kyrx::Point<double> own = posable->getPosition(CurrentPosition);
        radius = static_cast<float>(std::max(between(own, A), between(own, B)));
    }
    if (radius < 1) radius = 1;
    // A pair 20 apart gives radius 10 and scale 40. The radius is kept at 1 or more, so the scale
    // doesn't fall below 4.
    posable->setScale(radius / 0.25, 0x80003f);
    {
        DeletionWatch watch(watching);
        posable->ResumeSingularNotification(false);
        if (watch.gone()) return false;
    }

    // Local copies keep the steps below on one pair of values, even if a handler changes the
    // members.
    const float d = minimumDistance, T = threshold;
    // At threshold 60, proximity starts below 60 but ends only above about 66, so a pair hovering
    // near the limit doesn't fire repeatedly. A jump from 20 to 70 leaves both levels in turn,
    // each with its own event.
    if (d > 1.1f * T) {
        if (alarmLevel == 2) {
            alarmLevel = 1;
            if (!cancelAlarm()) return false;
        }
        if (alarmLevel >= 1) {
            alarmLevel = 0;
            if (!cancelAlarm()) return false;
        }
    } else if (T / 2 <= d && d < T) {
        if (alarmLevel == 0) {
            alarmLevel = 1;
            if (!soundAlarm()) return false;
        } else if (alarmLevel == 2 && d > 0.55f * T) {
            alarmLevel = 1;
            if (!cancelAlarm()) return false;
        }
    } else if (d < T / 2) {
        // A pair that comes straight in from afar passes through level 1, so listeners get
        // inProximity before inCloseProximity.
        if (alarmLevel == 0) {
            alarmLevel = 1;
            if (!soundAlarm()) return false;
        }
        if (alarmLevel == 1) {
            alarmLevel = 2;
            if (!soundAlarm()) return false;
        }
    }
    return true;
}

int ProximityHighlighter::manage(PosableStateBase* pose)
{
    const int answer = CompositeObject::manage(pose);
    if (!answer || suspended) return answer;
    // With room in the table only the new last operand is measured; a full table must grow, which
    // means a rebuild.
    if (count < tableCapacity)
        updateMinTable(count - 1);
    else
        updateMinTable();
    return answer;
}

void ProximityHighlighter::relinquish(PosableStateBase* pose)
{
    CompositeObject::relinquish(pose);
    // Rows are keyed by operand number, and a removal can renumber operands, so the table is
    // rebuilt.
    updateMinTable();
}

int ProximityHighlighter::readFrom(std::FILE* file)
{
    // While suspended, manage leaves the table alone, so loading costs one rebuild, made with the
    // threshold from the file.
    suspended = 1;
    const int answer = CompositeObject::readFrom(file);
    updateMinTable();
    suspended = 0;
    return answer;
}

void ProximityHighlighter::PoseChanged(PosableStateBase* pose, long mask)
{
    if (!(mask & 0x800000)) return;
    if (pose == posable) {
        // updatePose moves this very pose, so its changes must not lead back to the table; that
        // would loop.
        Object::PoseChanged(pose, mask);
        return;
    }
    const int k = indexOf(pose);
    if (k >= 0) updateMinTable(k);
}

int ProximityHighlighter::processField(int keyword, char** fields)
{
    switch (keyword) {
    case Threshold:
        threshold = ConvertFloatAt(1);
        return 0;
    case Tracking: {
        const char* word = getNumFields() > 1 && fields[1] ? fields[1] : "";
        // Only OFF stops tracking, and it hides the object as well. Any other result turns
        // tracking on and leaves visibility as it was.
        if (Lookup(word, 1, 0) == 6) {
            trackPosition(0);
            visible = 0;
        } else {
            trackPosition(1);
        }
        return 0;
    }
    default:
        return CompositeObject::processField(keyword, fields);
    }
}

int ProximityHighlighter::writeTo(std::FILE* file)
{
    CLocaleScope scope;
    std::fprintf(file, "%s %d\n", Keyword(NRecords), count);
    std::fprintf(file, "%s %f\n", Keyword(Threshold), threshold);
    std::fprintf(file, "%s %s\n", Keyword(Tracking), isTracking() ? "ON" : "OFF");
    return CompositeObject::writeTo(file);
}

const CommandTable<ProximityHighlighter>& ProximityHighlighter::proximityWords()
{
    static const CommandTable<ProximityHighlighter> table{
        {"threshold", 0, -1, "threshold [<distance>]",
         [](ProximityHighlighter& p, const CommandWords& w) {
             // Goes through setThreshold, so the command may fire an event, unlike the threshold
             // keyword in a file.
             if (w.count() >= 1) p.setThreshold(static_cast<float>(w.real(1)));
             return w.answer(formatC("%f", p.threshold));
         }},
        {"debug", 0, -1, "debug [<level>]",
         [](ProximityHighlighter& p, const CommandWords& w) {
             // Keeps the low 8 bits only: 256 becomes 0 and turns debug off.
             if (w.count() >= 1) p.debug = static_cast<unsigned char>(w.integer(1));
             return w.answer(formatC("%i", p.debug));
         }},
    };
    return table;
}

// Enrols the table during static initialisation; the variable exists only to make that call
// happen.
[[maybe_unused]] const bool proximityWordsListed = enrolWords("ProximityHighlighter", &ProximityHighlighter::proximityWords);

int ProximityHighlighter::perform(int argc, const char** argv, Tcl_Interp* interp)
{
    int code = TCL_OK;
    if (proximityWords().run(*this, argc, argv, 0, interp, code)) return code;
    return CompositeObject::perform(argc, argv, interp);
}

int ProximityHighlighter::list(Tcl_Interp* interp)
{
    Tcl_AppendResult(interp, proximityWords().list().c_str(), (char*)nullptr);
    return CompositeObject::list(interp);
}

void ProximityHighlighter::DrawLowRes(float, const DrawContext& context)
{
    // Nothing is drawn without an alarm unless debug is on. In that case the level is 0, and max
    // keeps the argument below from becoming -1.
    if (alarmLevel == 0 && !debug) return;
    drawWireCube(context, std::max(0, alarmLevel - 1), 1, 1, static_cast<float>(alarmLevel));
}

int ProximityHighlighter::DrawHighRes(int, const DrawContext& context)
{
    DrawLowRes(0, context);
    return 1;
}
