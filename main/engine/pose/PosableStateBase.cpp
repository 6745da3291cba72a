/*
 * Gives every pose its shared behaviour: the setters ask storageForSet for the record that the
 * mask names, write the selected components and pass the announced bits to NotifyPose. NotifyPose
 * is the single gate: while accumulating, bits gather in pendingMask; while holding, in heldMask;
 * otherwise they go to the followers hook, the user, the relationship manager and the recorder, in
 * that order. The base pointerForMask answers null, so reads and writes have no effect until a
 * derived class supplies storage. Listeners may delete the pose, so the notifying and flushing
 * code keeps a DeletionWatch to learn whether the object still exists.
 */
#include "engine/pose/PosableStateBase.h"

#include "engine/event/EventType.h"
#include "engine/event/InputMediator.h"
#include "engine/event/Interactor.h"
#include "engine/event/Neighborhood.h"
#include "engine/pose/PosableStateUser.h"
#include "engine/pose/RelationshipManager.h"
#include "engine/pose/SessionRecording.h"
#include "utilities/AddressLookup.h"
#include "utilities/CLocale.h"
#include "utilities/ClassName.h"
#include "utilities/DottedAddress.h"
#include "utilities/EngineContext.h"

#include <tcl.h>

#include <cmath>
#include <cstdio>
#include <vector>

// These names are references into engineContext: the state lives there, and an assignment through
// one of them changes it for whoever else uses the context.
bool& PosableStateBase::askingPointerForSet = engineContext.askingPointerForSet;
int& PosableStateBase::supressRecordingRequest = engineContext.recordingSuppressed;
EventType*& PosableStateBase::posableDeletedInputType = engineContext.lasting.posableDeletedType;
Addressable*& PosableNeighborhoodAnchor = engineContext.lasting.posableNeighborhoodAnchor;
DottedAddress*& PosableNeighborhood = engineContext.lasting.posableNeighborhood;

namespace {

// The single object below is constructed during static initialization, so the Posable node and the
// posableDeleted event type are made then. It must stay below the reference definitions, because
// within one source file initialization follows the order of definition.
struct StartupPoses {
    StartupPoses()
    {
        PosableStateBase::posableNeighborhood();
        PosableStateBase::PosableDeletedEvent();
    }
} startupPoses;

// A value of a recorded pose line: as "%f" writes it when that reads back
// the same value, else with every digit it needs (a view scale is often
// below 0.0001).
std::string recordedValue(double v)
{
    std::string text = formatC("%f", v);
    // 0.5 becomes "0.500000", which reads back equal and is kept; 0.00001234 becomes "0.000012",
    // which does not, so it is written again with 17 significant digits, enough for any double.
    if (parseDouble(text.c_str()) != v) text = formatC("%.17g", v);
    return text;
}

bool differs(double stored, double value)
{
    // A NaN on either side counts as a change.
    return !(stored == value);
}

} // namespace

DottedAddress* PosableStateBase::posableNeighborhood()
{
    if (!PosableNeighborhood)
        PosableNeighborhood = makeNeighborhood(PosableNeighborhoodAnchor, "Posable");
    return PosableNeighborhood;
}

unsigned PosableStateBase::PosableDeletedEvent()
{
    // The type is made once and kept in the context, so each call answers the same code.
    if (!posableDeletedInputType)
        posableDeletedInputType = Interactor::newEventType("posableDeleted", EventCode::AddressValue);
    return posableDeletedInputType->code;
}

// The serial number comes from registering with the relationship manager. A pose with an empty
// name is not published here, and without an address its changes are not recorded.
PosableStateBase::PosableStateBase(PosableStateUser* u, std::string name)
    : Addressable(static_cast<DottedAddress*>(nullptr)),
      accumulating(false),
      continuousChangeDepth(0),
      serialNumber(RelationshipManager::instance()->manage(this)),
      pendingMask(0),
      user(u),
      minimumPixelsPerMeter(0)
{
    // During construction this call reaches publishName of this class, not an override in a
    // derived class.
    if (!name.empty())
        publishName(name);
}

// With another pose given, manage() is not called; the registration moves over in replace(). A
// null pointer is treated like a new pose and registered at once.
PosableStateBase::PosableStateBase(PosableStateBase* other)
    : Addressable(static_cast<DottedAddress*>(nullptr)),
      accumulating(false),
      continuousChangeDepth(0),
      serialNumber(other ? other->getSerialNumber() : RelationshipManager::instance()->manage(this)),
      pendingMask(0),
      user(nullptr),
      minimumPixelsPerMeter(0)
{
}

PosableStateBase::~PosableStateBase()
{
    // The watches are told first, so that announcing code further up the call stack learns that it
    // must not touch the pose again.
    DeletionWatch::objectGone(watching);
    RelationshipManager::instance()->relinquish(this);
    // The user's pointer is cleared only if it still names this pose; after a replacement it names
    // the new one.
    if (user && user->getPosable() == this)
        user->posable = nullptr;
    user = nullptr;
    // Derived destructors have already run here, so a listener can use only the base part of the
    // pose, and getUser() already answers null.
    if (globalInputMediator)
        globalInputMediator->Trigger(PosableDeletedEvent(), static_cast<Addressable*>(this), nullptr);
}

void PosableStateBase::publishName(const std::string& name)
{
    Addressable::publishName(name);
}

// --- reading -------------------------------------------------------------

void PosableStateBase::getPoseInfo(kyrx::Point<double>& position, OrientationInfo& orientation, double& scale,
                                   long mask)
{
    if ((mask & PoseMask::Position) && (mask & PoseMask::Current)) {
        // The current position has its own lookup, with the mask cut down to its bits, so a
        // derived class may answer a different record for it than for orientation and scale. If
        // there is none, the call ends with those two untouched as well.
        PosableStateInfo* stored = pointerForMask(mask & PoseMask::CurrentPosition);
        if (!stored)
            return;
        if (mask & PoseMask::X)
            position[0] = stored->position[0];
        if (mask & PoseMask::Y)
            position[1] = stored->position[1];
        if (mask & PoseMask::Z)
            position[2] = stored->position[2];
    }
    PosableStateInfo* stored = pointerForMask(mask);
    if (!stored)
        return;
    if (mask & PoseMask::Orientation) {
        const OrientationInfo& o = stored->orientation;
        orientation.type = o.type;
        // For angles, axis holds pitch at 0, heading at 1 and roll at 2, and each can be taken
        // alone. The components of any other type belong together and are copied whole.
        if (o.type == OrientationInfo::YawPitchRoll) {
            if (mask & PoseMask::Heading)
                orientation.axis[1] = o.axis[1];
            if (mask & PoseMask::Pitch)
                orientation.axis[0] = o.axis[0];
            if (mask & PoseMask::Roll)
                orientation.axis[2] = o.axis[2];
        } else {
            orientation.axis = o.axis;
        }
        orientation.magnitude = o.magnitude;
    }
    if (mask & PoseMask::Scale)
        scale = stored->scale;
}

void PosableStateBase::getPoseInfo(PosableStateInfo& info, long mask)
{
    getPoseInfo(info.position, info.orientation, info.scale, mask);
}

PosableStateInfo PosableStateBase::getPoseInfo(long mask)
{
    // Components that the mask does not name, or that have no storage, keep the values a fresh
    // PosableStateInfo starts with.
    PosableStateInfo info;
    getPoseInfo(info, mask);
    return info;
}

kyrx::Point<double> PosableStateBase::getPosition(long mask)
{
    // Any one position bit yields the whole point; the caller picks the components it asked for.
    // Without storage or a position bit the answer is the invalid point, which callers test with
    // IsValid().
    PosableStateInfo* stored = pointerForMask(mask);
    if (stored && (mask & PoseMask::Position))
        return stored->position;
    return kyrx::Point<double>::Invalid();
}

double PosableStateBase::getOrientationMagnitude(long mask)
{
    PosableStateInfo* stored = pointerForMask(mask);
    // Angles answer 0 here whatever magnitude is stored, so 0 does not tell a missing orientation
    // from one given as angles.
    if (stored && (mask & PoseMask::Orientation) && stored->orientation.type != OrientationInfo::YawPitchRoll)
        return stored->orientation.magnitude;
    return 0;
}

kyrx::Point<double> PosableStateBase::getOrientationAxis(long mask)
{
    PosableStateInfo* stored = pointerForMask(mask);
    if (stored && (mask & PoseMask::Orientation))
        return stored->orientation.axis;
    return kyrx::Point<double>::Invalid();
}

OrientationInfo* PosableStateBase::getOrientation(long mask)
{
    PosableStateInfo* stored = pointerForMask(mask);
    // The pointer leads into the pose's own storage: writing through it announces nothing, and
    // callers that go on to set a pose copy the value first.
    if (stored && (mask & PoseMask::Orientation))
        return &stored->orientation;
    return nullptr;
}

double PosableStateBase::getScale(long mask)
{
    PosableStateInfo* stored = pointerForMask(mask);
    if (stored && (mask & PoseMask::Scale))
        return stored->scale;
    return 0;
}

// By default the arguments stay as they came. The overloads that take a record forward to these
// two, so overriding these serves both forms.
void PosableStateBase::getFocusInfoUsing(kyrx::Point<double>&, OrientationInfo&, double&) {}
void PosableStateBase::getContextInfoUsing(kyrx::Point<double>&, OrientationInfo&, double&) {}

void PosableStateBase::getFocusInfoUsing(PosableStateInfo& info)
{
    getFocusInfoUsing(info.position, info.orientation, info.scale);
}

void PosableStateBase::getContextInfoUsing(PosableStateInfo& info)
{
    getContextInfoUsing(info.position, info.orientation, info.scale);
}

// An override can read askingPointerForSet to learn that the storage is wanted for writing; the
// flag is lowered here even though there is no storage to give.
PosableStateInfo* PosableStateBase::pointerForMask(long)
{
    askingPointerForSet = false;
    return nullptr;
}

// --- attributes ----------------------------------------------------------

void PosableStateBase::makeAwaitedChildren(DottedAddress* node)
{
    if (user) user->makeAwaitedAddresses(node);
}

int PosableStateBase::getNumAttributes()
{
    // Without a user the pose has no attributes: the count is 0, an index lookup answers -1, and
    // getting or setting answers 1 with the value untouched.
    return user ? user->getNumAttributes() : 0;
}

int PosableStateBase::getAttributeIndex(std::string name)
{
    return user ? user->getAttributeIndex(name) : -1;
}

std::string PosableStateBase::getAttributeName(int index)
{
    return user ? user->getAttributeName(index) : std::string();
}

int PosableStateBase::getAttribute(SmartValue& value, int index)
{
    return user ? user->getAttribute(value, index) : 1;
}

int PosableStateBase::setAttribute(SmartValue& value, int index)
{
    return user ? user->setAttribute(value, index) : 1;
}

// --- writing -------------------------------------------------------------

void PosableStateBase::setPosition(const kyrx::Point<double>& p, long mask)
{
    setPosition(p[0], p[1], p[2], mask);
}

void PosableStateBase::setPosition(const double* xyz, long mask)
{
    setPosition(xyz[0], xyz[1], xyz[2], mask);
}

void PosableStateBase::setPosition(double x, double y, double z, long mask)
{
    PosableStateInfo* stored = storageForSet(mask);
    if (!stored)
        return;
    // Starts with the class bits alone; a component bit joins only where the value differs. With
    // (1, 2, 3) stored, setting (1, 5, 3) for all three writes and announces only Y, and setting
    // (1, 2, 3) again announces nothing.
    long changed = mask & PoseMask::Classes;
    const double values[3] = {x, y, z};
    const long bits[3] = {PoseMask::X, PoseMask::Y, PoseMask::Z};
    for (int i = 0; i < 3; ++i)
        if ((mask & bits[i]) && differs(stored->position[i], values[i])) {
            stored->position[i] = values[i];
            changed |= bits[i];
        }
    if (changed & PoseMask::Position)
        NotifyPose(changed);
}

// The zeros are fillers that the mask keeps from being written. The mask names no value class, so
// pointerForMask decides which record is meant.
void PosableStateBase::setX(double x) { setPosition(x, 0, 0, PoseMask::X); }
void PosableStateBase::setY(double y) { setPosition(0, y, 0, PoseMask::Y); }
void PosableStateBase::setZ(double z) { setPosition(0, 0, z, PoseMask::Z); }

// An orientation that did not change is still announced, with the full mask, when the mask names a
// value class; a mask of angle bits alone stays silent in that case.
static inline void notifyOrientation(PosableStateBase* pose, long changed, long mask)
{
    if (changed & PoseMask::Orientation)
        pose->NotifyPose(changed);
    else if (mask & PoseMask::Classes)
        pose->NotifyPose(mask);
}

void PosableStateBase::setOrientation(const OrientationInfo& o, long mask)
{
    if (!(mask & PoseMask::Orientation))
        return;
    PosableStateInfo* stored = storageForSet(mask);
    if (!stored)
        return;
    const long changed = (mask & PoseMask::Classes) | turnOrientation(stored->orientation, o, mask);
    notifyOrientation(this, changed, mask);
}

long PosableStateBase::turnOrientation(OrientationInfo& s, const OrientationInfo& o, long mask)
{
    long changed = 0;
    s.type = o.type;
    if (o.type == OrientationInfo::YawPitchRoll) {
        // The order of the bits must match the order of the angles in axis: pitch, heading, roll.
        const long bits[3] = {PoseMask::Pitch, PoseMask::Heading, PoseMask::Roll};
        for (int i = 0; i < 3; ++i)
            if ((mask & bits[i]) && differs(s.axis[i], o.axis[i])) {
                s.axis[i] = o.axis[i];
                changed |= bits[i];
            }
    } else {
        // Another type is not compared: it is copied whole and reported as a change of the entire
        // orientation, even if it equals what was stored.
        s.axis = o.axis;
        changed |= PoseMask::Orientation;
    }
    s.magnitude = o.magnitude;
    return changed;
}

void PosableStateBase::setOrientation(double pitch, double heading, long mask)
{
    if (!(mask & PoseMask::Orientation))
        return;
    PosableStateInfo* stored = storageForSet(mask);
    if (!stored)
        return;
    const long changed = (mask & PoseMask::Classes) | turnOrientation(stored->orientation, pitch, heading, mask);
    notifyOrientation(this, changed, mask);
}

long PosableStateBase::turnOrientation(OrientationInfo& s, double pitch, double heading, long mask)
{
    if (s.type != OrientationInfo::YawPitchRoll) {
        s.type = OrientationInfo::YawPitchRoll;
        // The third component was part of another type's axis, not a roll angle, so it must not
        // survive the switch to angles.
        s.axis[2] = 0;
    }
    long changed = 0;
    if ((mask & PoseMask::Pitch) && differs(s.axis[0], pitch)) {
        s.axis[0] = pitch;
        changed |= PoseMask::Pitch;
    }
    if ((mask & PoseMask::Heading) && differs(s.axis[1], heading)) {
        s.axis[1] = heading;
        changed |= PoseMask::Heading;
    }
    return changed;
}

void PosableStateBase::setScale(double scale, long mask)
{
    if (!(mask & PoseMask::Scale))
        return;
    PosableStateInfo* stored = storageForSet(mask);
    if (!stored)
        return;
    // Unlike a position, the scale is not compared first, so setting the same value again is
    // announced too.
    stored->scale = scale;
    NotifyPose((mask & PoseMask::Classes) | PoseMask::Scale);
}

void PosableStateBase::moveBy(const kyrx::Point<double>& d, long mask)
{
    moveBy(d[0], d[1], d[2], mask);
}

void PosableStateBase::moveBy(double dx, double dy, double dz, long mask)
{
    PosableStateInfo* stored = storageForSet(mask);
    if (!stored)
        return;
    // The deltas are added in place without a comparison, so a zero delta goes on to NotifyPose
    // like any other.
    if (mask & PoseMask::X)
        stored->position[0] += dx;
    if (mask & PoseMask::Y)
        stored->position[1] += dy;
    if (mask & PoseMask::Z)
        stored->position[2] += dz;
    NotifyPose(mask & 0xc0ffc0);
}

void PosableStateBase::rotateBy(double dpitch, double dheading, double droll, long mask)
{
    if (!(mask & PoseMask::Orientation))
        return;
    PosableStateInfo* stored = storageForSet(mask);
    // Angles can only be added to angles; another stored type is refused.
    if (!stored || stored->orientation.type != OrientationInfo::YawPitchRoll)
        return;
    OrientationInfo& s = stored->orientation;
    if (mask & PoseMask::Pitch)
        s.axis[0] += dpitch;
    if (mask & PoseMask::Heading)
        s.axis[1] += dheading;
    if (mask & PoseMask::Roll)
        s.axis[2] += droll;
    NotifyPose(mask & 0xffc0c0);
}

void PosableStateBase::rotateBy(const OrientationInfo& o, long mask)
{
    if (!(mask & PoseMask::Orientation))
        return;
    PosableStateInfo* stored = storageForSet(mask);
    if (!stored || stored->orientation.type != o.type || o.type != OrientationInfo::YawPitchRoll)
        return;
    // The overload looks the storage up again and makes the one announcement.
    rotateBy(o.axis[0], o.axis[1], o.axis[2], mask);
}

void PosableStateBase::scaleBy(double factor, long mask)
{
    if (!(mask & PoseMask::Scale))
        return;
    PosableStateInfo* stored = storageForSet(mask);
    if (!stored)
        return;
    stored->scale *= factor;
    NotifyPose(mask & 0xc0c0ff);
}

void PosableStateBase::unsetPoseInfo(long) {}

// --- batches -------------------------------------------------------------

void PosableStateBase::AccumulateNotifications()
{
    // This is a flag, not a count: a batch inside another, such as a setPoseInfo call, ends the
    // outer one as well when it resumes, and later changes are then announced singly.
    accumulating = true;
}

void PosableStateBase::FlushNotifications()
{
    if (accumulating && pendingMask != 0) {
        long pending = pendingMask;
        // The mask is taken out and the flag lowered before announcing; otherwise NotifyPose would
        // put the bits straight back into pendingMask. Changes that listeners make meanwhile are
        // not batched.
        pendingMask = 0;
        accumulating = false;
        DeletionWatch deleted(watching);
        NotifyPose(pending);
        // Flushing does not end the batch: the flag goes up again, unless a listener deleted the
        // pose.
        if (!deleted.gone())
            accumulating = true;
    }
}

void PosableStateBase::PurgeNotifications()
{
    pendingMask = 0;
}

void PosableStateBase::ResumeSingularNotification(bool purge)
{
    DeletionWatch deleted(watching);
    if (purge)
        PurgeNotifications();
    else
        FlushNotifications();
    // Lowered last because a flush raises the flag again, and only if the pose outlived the flush.
    if (!deleted.gone())
        accumulating = false;
}

void PosableStateBase::holdNotifications()
{
    holding = true;
}

void PosableStateBase::releaseNotifications()
{
    if (!holding)
        return;
    // The hold must end before the announcement, or the bits would return to heldMask. If nothing
    // changed, the mask is 0 and NotifyPose ignores it; if a batch is open, the bits join
    // pendingMask.
    holding = false;
    const long held = heldMask;
    heldMask = 0;
    NotifyPose(held);
}

void PosableStateBase::dropHeldNotifications()
{
    holding = false;
    heldMask = 0;
}

void PosableStateBase::setPoseInfo(const PosableStateInfo& info, long mask)
{
    // Each setter below only adds its bits to pendingMask, so listeners hear of one change, after
    // all the parts are written.
    AccumulateNotifications();
    if (mask & PoseMask::Position)
        setPosition(info.position[0], info.position[1], info.position[2], mask);
    if (mask & PoseMask::Orientation)
        setOrientation(info.orientation, mask);
    if (mask & PoseMask::Scale)
        setScale(info.scale, mask);
    ResumeSingularNotification(false);
}

void PosableStateBase::setPoseInfoFromTo(long fromMask, long toMask)
{
    // Only components named in both masks are copied: from Home with X, Y and scale to Current
    // with X and Y, x and y move over and the scale stays.
    long common = fromMask & toMask;
    if ((fromMask & PoseMask::Classes) == (toMask & PoseMask::Classes))
        return;
    AccumulateNotifications();
    long source = (fromMask & PoseMask::Classes) | common;
    long target = (toMask & PoseMask::Classes) | common;
    if (common & PoseMask::Position)
        setPosition(getPosition(source), target);
    if (common & PoseMask::Orientation)
        if (OrientationInfo* o = getOrientation(source)) {
            // The pointer leads into live storage, so the copy keeps the value steady while the
            // target is looked up and written.
            OrientationInfo copy = *o;
            setOrientation(copy, target);
        }
    if (common & PoseMask::Scale)
        setScale(getScale(source), target);
    ResumeSingularNotification(false);
}

void PosableStateBase::offsetPoseInfoBy(const PosableStateInfo& info, long mask)
{
    AccumulateNotifications();
    if (mask & PoseMask::Position)
        moveBy(info.position, mask);
    if (mask & PoseMask::Orientation)
        rotateBy(info.orientation, mask);
    // The scale in the record is a factor: 2 doubles the stored scale and 1 leaves it, whereas
    // position and angles are added.
    if (mask & PoseMask::Scale)
        scaleBy(info.scale, mask);
    ResumeSingularNotification(false);
}

void (*PosableStateBase::followersHook)(PosableStateBase*) = nullptr;

// --- announcing ----------------------------------------------------------

void PosableStateBase::NotifyPose(long mask)
{
    if (mask == 0)
        return;
    // Accumulating is tested before holding, so a pose in both states gathers in pendingMask
    // first, and the flush then moves the bits to heldMask.
    if (accumulating) {
        pendingMask |= mask;
        return;
    }
    if (holding) {
        heldMask |= mask;
        return;
    }
    DeletionWatch deleted(watching);
    if (followersWaiting && followersHook)
        followersHook(this);
    if (user)
        user->PoseChanged(this, mask);
    // If the user deleted the pose, not even listedInRelationships may be read any more.
    if (deleted.gone())
        return;
    if (listedInRelationships) {
        RelationshipManager::instance()->poseChanged(this, mask);
        if (deleted.gone())
            return;
    }
    // Recording comes last and reads the values as they are now, so a batch or a hold yields one
    // line with the final values.
    recordChange(mask);
}

void PosableStateBase::recordChange(long mask)
{
    // The tests of the pose first: most changes are of poses that no line
    // could name, and asking the recorder costs more.
    DottedAddress* node = getAddress();
    if (!node || supressRecordingRequest > 0 || !(mask & PoseMask::Components))
        return;
    if (!SessionRecording::recording())
        return;
    std::string address = node->getAddress();
    if (address.empty())
        return;
    // Addresses below the Posable neighbourhood are written relative to it;
    // anything else is written in full, which the command reads from the root.
    static const std::string prefix = ".Posable.";
    // ".Posable.cube" is written as "cube", while ".Other.cube" keeps its full form.
    if (address.compare(0, prefix.size(), prefix) == 0)
        address = address.substr(prefix.size());

    std::string letters;
    std::vector<double> values;
    // The first matching class gives the leading letter, and a mask with none of these four gets
    // no letter. Letters and values must grow in the same order: Home with X and Y at (1, 2) gives
    // "Hxy" followed by 1.000000 and 2.000000.
    if (mask & PoseMask::Home)
        letters += 'H';
    else if (mask & PoseMask::Minimum)
        letters += 'm';
    else if (mask & PoseMask::Maximum)
        letters += 'M';
    else if (mask & PoseMask::Preferred)
        letters += 'P';
    if (mask & PoseMask::Scale) {
        letters += 's';
        values.push_back(getScale(mask));
    }
    kyrx::Point<double> position = getPosition(mask);
    if (position.IsValid()) {
        const long bits[3] = {PoseMask::X, PoseMask::Y, PoseMask::Z};
        for (int i = 0; i < 3; ++i)
            if (mask & bits[i]) {
                letters += "xyz"[i];
                values.push_back(position[i]);
            }
    }
    kyrx::Point<double> angles = getOrientationAxis(mask);
    if (!std::isnan(angles[0])) {
        const long bits[3] = {PoseMask::Pitch, PoseMask::Heading, PoseMask::Roll};
        for (int i = 0; i < 3; ++i)
            if (mask & bits[i]) {
                letters += "phr"[i];
                values.push_back(angles[i]);
            }
    }

    std::vector<std::string> words = {"ky", "posable", "set", address, letters};
    for (double v : values)
        words.push_back(recordedValue(v));
    // argv points into the strings of words, so words must be complete before this loop and stay
    // unchanged until the command is recorded.
    std::vector<const char*> argv;
    for (const std::string& w : words)
        argv.push_back(w.c_str());
    SessionRecording::current()->recordCommand(static_cast<int>(argv.size()), argv.data());
}

// --- continuous change ---------------------------------------------------

void PosableStateBase::setContinuousChange(unsigned char on)
{
    if (on) {
        // Calls nest, and the user hears only the outermost pair: on, on, off, off takes the depth
        // through 1, 2, 1, 0 and tells the user at the first and the last call.
        if (user && continuousChangeDepth <= 0)
            user->PoseContinuouslyChanging(this, 1);
        ++continuousChangeDepth;
    } else {
        --continuousChangeDepth;
        if (user && continuousChangeDepth == 0)
            user->PoseContinuouslyChanging(this, 0);
        else if (continuousChangeDepth < 0)
            continuousChangeDepth = 0;
    }
}

bool PosableStateBase::isInContinuousChange()
{
    return continuousChangeDepth > 0;
}

// --- replacing -----------------------------------------------------------

void PosableStateBase::replace(PosableStateBase* old)
{
    // Replacing a pose by itself must stop here, because the end of this method deletes old.
    if (!old || old == this)
        return;
    user = nullptr;
    if (old->getAddress())
        old->getAddress()->substituteItem(this);
    followersWaiting = followersWaiting || old->followersWaiting;

    // Values move over class by class, each kind with a mask that both pose
    // classes keep, so that a converted pose keeps its place. The copy only
    // moves existing values into the new pose: nothing is announced for it.
    AccumulateNotifications();
    static const long classes[4] = {PoseMask::Current, PoseMask::Home, PoseMask::Maximum, PoseMask::Minimum};
    for (long c : classes) {
        // Only components that both classes support are copied: if old keeps x, y and z but this
        // pose keeps x and y, z is left out.
        long kept = supportMask(c | PoseMask::Components) & old->supportMask(c | PoseMask::Components);
        long position = kept & PoseMask::Position;
        long orientation = kept & PoseMask::Orientation;
        long scale = kept & PoseMask::Scale;
        if (position) {
            kyrx::Point<double> p = old->getPosition(c | position);
            if (p.IsValid())
                setPosition(p, c | position);
        }
        if (orientation)
            if (OrientationInfo* o = old->getOrientation(c | orientation)) {
                OrientationInfo copy = *o;
                setOrientation(copy, c | orientation);
            }
        if (scale)
            setScale(old->getScale(c | scale), c | scale);
    }
    // Purging discards the bits the setters gathered above and ends the batch.
    ResumeSingularNotification(true);

    minimumPixelsPerMeter = old->minimumPixelsPerMeter;
    user = old->user;
    // The user is attached only after the values are in place, and it hears of the replacement
    // while old still exists, so it can read both poses.
    if (user) {
        user->setPosable(this);
        user->PoseReplaced(old, this);
    }
    old->user = nullptr;
    // The couplings must move before the delete, since old's destructor relinquishes whatever is
    // still registered for it. Old must come from new, and callers may not use it afterwards. The
    // serial number is not copied here; the constructor that takes the replaced pose does that.
    RelationshipManager::instance()->replace(old, this);
    delete old;
}

std::string PosableStateBase::patternClassName() const
{
    if (PosableStateUser* owner = getUser()) return classNameOf(*owner);
    return Addressable::patternClassName();
}

int PosableStateBase::findPosable(std::string name, Addressable*& found, PosableStateBase*& pose,
                                  unsigned char report, DottedAddress* base)
{
    // Cleared first, so a failed lookup leaves no stale pose. Without report, an item that is no
    // pose still answers TCL_OK with a null pose, so callers must test the pointer as well as the
    // code.
    pose = nullptr;
    int code = AddressLookup::findAddressIn(name, base, found, nullptr);
    if (code != TCL_OK)
        return code;
    pose = dynamic_cast<PosableStateBase*>(found);
    if (!pose && report) {
        AddressLookup::appendMessage("Invalid posable: ", name);
        return TCL_ERROR;
    }
    return TCL_OK;
}
