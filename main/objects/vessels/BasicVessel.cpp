// The ship object: construction, the keyword file, the hull's distances
// along the keel, the course-made-good and offset poses, and the wake fed
// by the vessel's moves.
#include "objects/vessels/BasicVessel.h"

#include <algorithm>

#include "engine/command/SessionRecorder.h"
#include "engine/event/InputMediator.h"
#include "engine/model/ObjectType.h"
#include "engine/pose/ObjectPoseState.h"
#include "engine/pose/PosableStateLock.h"
#include "engine/pose/PoseDeletedWatch.h"
#include "engine/pose/RelationshipManager.h"
#include "engine/pose/RelationshipQueryResult.h"
#include "utilities/DottedAddress.h"

#include <cmath>

const char* const BasicVessel::VesselNames[] = {"PROJECT", "SPATIAL_REFERENCE", "LOCAL_ORIGIN", "REVERSED_XY",
                                                "DEGRADATION", "ON", "OFF", "BOW_SIZE", "HULL_SIZE",
                                                "STERN_SIZE", "BRIDGE_SIZE", "SHADOW", ""};

namespace {

enum Keyword { BowSize = 7,
               HullSize,
               SternSize,
               BridgeSize,
               Shadow };

// Target follows owner, offsets held in the owner's frame, x, y and z
// relative, heading absolute.
const long couplingMask = 0xA042A00;

kyrx::Point<double> atOrigin()
{
    return kyrx::Point<double>(0, 0, 0);
}

// Whether the pose is a vessel's as made: scale 1, at the origin and
// unturned (every zero a positive one).
bool atRest(const PosableStateLock::OwnerPose& pose)
{
    auto zero = [](double v) { return v == 0 && !std::signbit(v); };
    for (int i = 0; i < 3; ++i)
        if (!zero(pose.position[i]) || !zero(pose.angles[i])) return false;
    return pose.scale == 1.0;
}

} // namespace

BasicVessel::BasicVessel()
    : ObjectCollection(0, 513), tail(60, 0.5f), cmgOffsetsTaken(false), cmgScaleTaken(false),
      cmgTurnTaken(false), cmgFollowed(false), cmgChangesWaited(false), cmgReportHeld(false), holdingCmg(false),
      cmgFromWake(true), speedFromWake(true), speedAvailable(true), courseAvailable(true),
      geographicPositions(false), drawTail(false), drawCMG(false), showDepth(false), cmgStandIn(this)
{
    const float sizes[4][3] = {{2, 30, 3}, {25, 75, 18}, {5, 20, 15}, {20, 40, 18}};
    for (int i = 0; i < 4; ++i) {
        partWidth[i] = sizes[i][0];
        partLength[i] = sizes[i][1];
        partHeight[i] = sizes[i][2];
    }
    const float hull[3] = {0.5f, 0.55f, 0.6f};
    for (int i = 0; i < 3; ++i) color[i] = hull[i];
    // A vessel draws itself once a frame, in the first transparency pass.
    transparencyLevel = 0;
    // Shown always until a position record limits it to its track's span.
    showTimeBounds = 0;
    posable = new ObjectPoseState(this, "", OrientationInfo::YawPitchRoll);
    // The course-made-good pose and its coupling wait until first needed;
    // its address is held at once. Its coupling does nothing until the
    // offsets are known, so the vessel's pose may change until then.
    awaitOwnFollowers(false);
    SetTypeAndVersion("BASICVESSEL", 1, 0);
    SetKeywordTable(VesselNames);
    // Distances of the default sizes until the loaded ones are known.
    hullStart = partLength[Stern];
    bowStart = hullStart + partLength[Hull];
    bridgePosition = bowStart / 4;
    bowReach = partLength[Bow] + partLength[Hull];
}

void BasicVessel::setShadowObject(Object* object)
{
    object = object && object->getPosable() ? object : nullptr;
    if (!object && !particulars) return;
    Particulars& p = particularsMade();
    p.shadowWatch.reset();
    p.shadowObject = object;
    if (object)
        p.shadowWatch =
            std::make_unique<PoseDeletedWatch>(object->getPosable(), [this] { particulars->shadowObject = nullptr; });
}

BasicVessel::CmgStandIn::CmgStandIn(BasicVessel* owner) : Addressable(static_cast<DottedAddress*>(nullptr)), vessel(owner)
{
}

Addressable* BasicVessel::CmgStandIn::itemStoodFor() { return vessel->courseMadeGood(); }

DottedAddress* BasicVessel::cmgNode() { return cmgPose ? cmgPose->getAddress() : cmgStandIn.getAddress(); }

bool BasicVessel::hasCmgNode() { return cmgStandIn.getAddress() || (cmgPose && cmgPose->getAddress()); }

DottedAddress* BasicVessel::cmgStandInNode()
{
    if (DottedAddress* node = cmgStandIn.getAddress()) return node;
    // Under the vessel's node, which awaits it once the vessel is labelled;
    // before that on a node of its own.
    if (DottedAddress* home = getAddress()) home->childrenNeeded();
    if (DottedAddress* node = cmgStandIn.getAddress()) return node;
    return newCmgStandInNode();
}

DottedAddress* BasicVessel::newCmgStandInNode()
{
    cmgStandIn.publishName("courseMadeGood");
    DottedAddress* node = cmgStandIn.getAddress();
    if (node) node->holdStandIn(&cmgStandIn);
    return node;
}

void BasicVessel::makeAwaitedAddresses(DottedAddress* node)
{
    // The course-made-good pose's node, held by the stand-in (or by the
    // pose, once made), comes last under the vessel's node, as it would
    // have come when the vessel was labelled.
    if (hasCmgNode() || !node || node != getAddress()) return;
    if (cmgPose) cmgPose->publishName("courseMadeGood");
    if (DottedAddress* made = cmgPose ? cmgPose->getAddress() : newCmgStandInNode()) node->addChild(made);
}

// Whether anything could tell a change of the course-made-good pose from
// none: a recorded session, or a taker of the pose events.
bool BasicVessel::cmgChangesSeen()
{
    return (sessionRecorder && sessionRecorder->getRecordingState() == 1) ||
        (highLevelEventMediator && highLevelEventMediator->takesEvent(objectPoseChangedEvent()));
}

void BasicVessel::makeOwnFollowers()
{
    if (cmgPose) return;
    cmgPose = new ObjectPoseState(this, "", OrientationInfo::YawPitchRoll);
    // The pose takes the stand-in's node; a vessel's node that awaits it
    // still does, and makes it for the pose when first looked at.
    DottedAddress* home = getAddress();
    if (cmgStandIn.getAddress() || !home || !home->awaitsChildren())
        if (DottedAddress* node = cmgStandInNode()) node->substituteItem(cmgPose);
    cmgLock = new PosableStateLock(this, posable, cmgPose, 0);
    cmgLock->setDeleteThreshold(0);
    // Scaled, placed and coupled as the wake and calculateOffsets left it;
    // its listeners heard of that then.
    cmgPose->holdNotifications();
    if (cmgScaleTaken) cmgPose->setScale(cmgScale, PoseMask::CurrentScale);
    const PosableStateLock::OwnerPose owner = cmgOwnerPose();
    if (cmgOffsetsTaken) {
        const kyrx::Point<double>& p = owner.position;
        cmgPose->setPosition(p[0], p[1] + cmgReach, p[2], PoseMask::CurrentPosition);
    }
    if (cmgOffsetsTaken) {
        // Coupled with the offsets of then, and left where it stood then,
        // so that a change of the vessel since reaches it as a change.
        // A pose that waited through the vessel's moves stands where its
        // coupling has put it, turned as the wake, the coupling and the
        // courses given left it.
        PosableStateInfo placed = cmgPose->getPoseInfo(PoseMask::AllCurrent);
        cmgLock->lockAgainst(owner, couplingMask, cmgPose);
        if (cmgFollowed) placed.position = cmgPose->getPosition(PoseMask::CurrentPosition);
        if (cmgTurnTaken) placed.orientation = cmgTurn;
        cmgPose->setPoseInfo(placed, PoseMask::AllCurrent);
    }
    cmgPose->dropHeldNotifications();
    if (cmgReportHeld) {
        // Made within a report whose changes it would have held: it holds
        // the rest, and what was held so far is announced with them.
        cmgReportHeld = false;
        holdingCmg = true;
        cmgPose->holdNotifications();
        if (cmgReportMask) cmgPose->setScale(cmgPose->getScale(PoseMask::CurrentScale), PoseMask::CurrentScale);
        cmgReportMask = 0;
    }
}

PosableStateLock::OwnerPose BasicVessel::cmgOwnerPose() const
{
    return cmgOwnerMoved ? *cmgOwnerMoved : PosableStateLock::OwnerPose{1.0, atOrigin(), atOrigin()};
}

bool BasicVessel::cmgStaysUnmade() const
{
    return !cmgPose && cmgOffsetsTaken && cmgWaitsUnlooked() && !cmgChangesSeen();
}

void BasicVessel::cmgChangedUnmade(long mask)
{
    cmgChangesWaited = true;
    if (cmgReportHeld)
        cmgReportMask |= static_cast<int>(mask);
    else
        Object::PoseChanged(nullptr, mask);
}

void BasicVessel::vesselChangedCmgUnmade(long mask)
{
    if (mask & PoseMask::Position) {
        if (cmgFromWake) {
            const double s = posable->getScale(PoseMask::CurrentScale);
            double pitch = 0, heading = 0;
            const float v = tail.motionMadeGood(3, &pitch, &heading);
            if (v > 0.0f) PosableStateBase::turnOrientation(cmgTurn, pitch, heading, PoseMask::CurrentOrientation);
            cmgTurnTaken = true;
            cmgScale = v * s * s;
            cmgScaleTaken = true;
            cmgChangedUnmade(PoseMask::CurrentScale | PoseMask::CurrentOrientation);
        } else if (speedFromWake) {
            cmgScale = tail.getAverageCourse(3, nullptr);
            cmgScaleTaken = true;
            cmgChangedUnmade(PoseMask::CurrentScale);
        }
    }
    Object::PoseChanged(posable, mask);
    // The coupling then carries the vessel's heading, when it changed, and
    // its position to the pose.
    const long carried = couplingMask & mask;
    if (carried & PoseMask::Orientation)
        if (OrientationInfo* o = posable->getOrientation(PoseMask::CurrentOrientation)) {
            PosableStateBase::turnOrientation(cmgTurn, *o, carried);
            cmgTurnTaken = true;
        }
    cmgFollowed = true;
    cmgChangedUnmade(PoseMask::CurrentPosition | (carried & PoseMask::Orientation));
}

PosableStateBase* BasicVessel::courseMadeGood()
{
    if (!cmgPose) {
        ownFollowersMade();
        makeOwnFollowers();
    }
    return cmgPose;
}

BasicVessel::~BasicVessel()
{
    // A taker of deleted poses hears of the course-made-good pose too.
    if (!cmgPose && globalInputMediator && globalInputMediator->takesEvent(PosableStateBase::PosableDeletedEvent()))
        courseMadeGood();
    // The course-made-good pose's address, not yet made, goes with the vessel.
    if (!hasCmgNode())
        if (DottedAddress* home = getAddress()) home->awaitChildren(false);
    ownFollowersMade();
    // The couplings go before the poses they hold.
    delete cmgLock;
    if (particulars) {
        delete particulars->gpsLock;
        delete particulars->bridgeLock;
        delete particulars->sternLock;
    }
    delete cmgPose;
    if (particulars) {
        delete particulars->gpsPose;
        delete particulars->bridgePose;
        delete particulars->sternPose;
    }
}

BasicVessel::Particulars& BasicVessel::particularsMade()
{
    if (!particulars) particulars = std::make_unique<Particulars>();
    return *particulars;
}

bool BasicVessel::TargetMarks::operator==(const TargetMarks& other) const
{
    return innerSize == other.innerSize && outerSize == other.outerSize &&
        std::equal(innerColor, innerColor + 3, other.innerColor) &&
        std::equal(outerColor, outerColor + 3, other.outerColor);
}

const BasicVessel::TargetMarks& BasicVessel::targetMarks() const
{
    static const TargetMarks defaults;
    return particulars ? particulars->targetMarks : defaults;
}

void BasicVessel::setTargetMarks(const TargetMarks& marks)
{
    if (particulars || !(marks == targetMarks())) particularsMade().targetMarks = marks;
}

const std::string& BasicVessel::noText()
{
    static const std::string none;
    return none;
}

void BasicVessel::registerType() { ObjectType<BasicVessel>::registerAs("BasicVessel", "bvessel", defaultContextMenu); }

ObjectRegistrationEntry* BasicVessel::getRegistrationEntry() { return ObjectType<BasicVessel>::entry(); }

int BasicVessel::readFrom(std::FILE* file)
{
    if (Object::readFrom(file) != 0) return 1;
    calculateOffsets(0);
    return 0;
}

// Every size the file reads comes back: a float in nine digits reads back
// as itself.
int BasicVessel::writeTo(std::FILE* file)
{
    for (int part = 0; part < 4; ++part)
        std::fprintf(file, "%s %.9g %.9g %.9g\n", Keyword(BowSize + part), static_cast<double>(partWidth[part]),
                     static_cast<double>(partLength[part]), static_cast<double>(partHeight[part]));
    return Object::writeTo(file);
}

int BasicVessel::processField(int keyword, char** fields)
{
    if (keyword >= BowSize && keyword <= BridgeSize) {
        // A size no float holds leaves the part as it was.
        if (refusesHeaderNumbers(1, 3, "a size")) return 0;
        const int part = keyword - BowSize;
        int index = 1;
        partWidth[part] = ConvertFloat(index);
        partLength[part] = ConvertFloat(index);
        partHeight[part] = ConvertFloat(index);
        return 0;
    }
    if (keyword == Shadow) return 0;
    return Object::processField(keyword, fields);
}

void BasicVessel::calculateOffsets(float bridgeNudge)
{
    hullStart = sternStart + partLength[Stern];
    bowStart = hullStart + partLength[Hull];
    bridgePosition = bowStart / 4 + bridgeNudge;
    bowReach = partLength[Bow] + partLength[Hull];
    if (!cmgPose && !cmgChangesSeen() && !cmgChangesWaited) {
        // The pose waits: the vessel hears now what placing the pose (when
        // it moves) and coupling it would have announced, and the pose is
        // placed when made.
        const kyrx::Point<double> before = cmgOwnerPose().position;
        const kyrx::Point<double> was = cmgOffsetsTaken
            ? kyrx::Point<double>(before[0], before[1] + cmgReach, before[2])
            : kyrx::Point<double>(0, 0, 0);
        cmgOffsetsTaken = true;
        cmgReach = bowReach;
        const PosableStateLock::OwnerPose taken = PosableStateLock::poseOf(posable);
        if (atRest(taken))
            cmgOwnerMoved.reset();
        else
            cmgOwnerMoved = std::make_unique<PosableStateLock::OwnerPose>(taken);
        const kyrx::Point<double>& p = taken.position;
        // A pose that may wait through the vessel's moves is not made by
        // the first.
        awaitOwnFollowers(!cmgWaitsUnlooked());
        if (!(was[0] == p[0] && was[1] == p[1] + bowReach && was[2] == p[2]))
            Object::PoseChanged(nullptr, PoseMask::CurrentPosition);
        Object::PoseChanged(nullptr, PoseMask::CurrentPosition);
        return;
    }
    courseMadeGood();
    const kyrx::Point<double> p = posable->getPosition(PoseMask::CurrentPosition);
    cmgPose->setPosition(p[0], p[1] + bowReach, p[2], PoseMask::CurrentPosition);
    cmgLock->lock(couplingMask, cmgPose);
}

void BasicVessel::setSpeed(float speed, double knotsPerUnit)
{
    const double scale = takeSpeed(speed, knotsPerUnit);
    if (cmgStaysUnmade()) {
        cmgScale = scale;
        cmgScaleTaken = true;
        cmgChangedUnmade(PoseMask::CurrentScale);
    } else {
        courseMadeGood()->setScale(scale, PoseMask::CurrentScale);
    }
    speedFromWake = false;
}

void BasicVessel::setCourse(float course, bool alsoVessel)
{
    courseAvailable = std::isfinite(course);
    if (!courseAvailable) return;
    if (alsoVessel) posable->setOrientation(0.0, course, PoseMask::CurrentOrientation);
    if (cmgStaysUnmade()) {
        turnUnmade(course);
        cmgChangedUnmade(PoseMask::CurrentOrientation);
        return;
    }
    courseMadeGood()->setOrientation(0.0, course, PoseMask::CurrentOrientation);
}

double BasicVessel::takeSpeed(float speed, double knotsPerUnit)
{
    speedAvailable = std::isfinite(speed);
    speedInKnots = static_cast<float>(speed * knotsPerUnit);
    return speedAvailable ? 10.0 * speed : 0.0;
}

void BasicVessel::turnUnmade(float course)
{
    PosableStateBase::turnOrientation(cmgTurn, 0.0, course, PoseMask::CurrentOrientation);
    cmgTurnTaken = true;
}

void BasicVessel::setCourseMadeGood(float course, float speed)
{
    if (cmgStaysUnmade()) {
        // The course, then the speed, reach the vessel as one change.
        courseAvailable = std::isfinite(course);
        if (courseAvailable) turnUnmade(course);
        cmgScale = takeSpeed(speed, 1.0);
        cmgScaleTaken = true;
        speedFromWake = false;
        cmgChangedUnmade(PoseMask::CurrentScale | (courseAvailable ? PoseMask::CurrentOrientation : 0));
        return;
    }
    courseMadeGood()->AccumulateNotifications();
    setCourse(course, false);
    setSpeed(speed);
    cmgPose->ResumeSingularNotification(false);
}

void BasicVessel::beginCourseMadeGoodChange()
{
    // A pose not yet made has nothing attached that could tell its
    // changes apart.
    if (cmgStaysUnmade()) {
        cmgReportHeld = true;
        cmgReportMask = 0;
        return;
    }
    courseMadeGood();
    // The couplings that wait to be made (of children to their
    // collections, of other vessels' poses to theirs) cannot concern this
    // pose, made now: they are not made for the question.
    RelationshipQueryResult* concerning = RelationshipManager::instance()->getConcerningMade(cmgPose);
    const bool unseen = (!sessionRecorder || sessionRecorder->getRecordingState() != 1) &&
        !(highLevelEventMediator && highLevelEventMediator->takesEvent(objectPoseChangedEvent())) &&
        concerning && concerning->numResults() == 1 && concerning->newest() == cmgLock;
    holdingCmg = unseen && !cmgPose->isHolding();
    if (holdingCmg) cmgPose->holdNotifications();
}

void BasicVessel::endCourseMadeGoodChange()
{
    if (cmgReportHeld) {
        cmgReportHeld = false;
        const long held = cmgReportMask;
        cmgReportMask = 0;
        if (held) Object::PoseChanged(nullptr, held);
        return;
    }
    if (!holdingCmg) return;
    holdingCmg = false;
    cmgPose->releaseNotifications();
}

void BasicVessel::establishOffset(PosableStateBase*& pose, const std::string& name, PosableStateLock*& lock,
                                  const std::string& lockName, const float offset[3])
{
    // The course-made-good coupling comes first among the vessel's.
    courseMadeGood();
    delete lock;
    delete pose;
    pose = new ObjectPoseState(nullptr, name, OrientationInfo::YawPitchRoll);
    DottedAddress* home = getAddress();
    if (home && pose->getAddress()) home->addChild(pose->getAddress());
    const kyrx::Point<double> p = posable->getPosition(PoseMask::CurrentPosition);
    pose->setPosition(p[0] + offset[0], p[1] + offset[1], p[2] + offset[2], PoseMask::CurrentPosition);
    // The hull follows its antenna; bridge and stern follow the hull.
    const bool followsAntenna = name.size() > 1 && name[1] == 'P';
    if (followsAntenna)
        lock = new PosableStateLock(this, pose, posable, 0);
    else
        lock = new PosableStateLock(this, posable, pose, 0);
    // The coupling keeps the name lockName for when couplings have
    // addresses of their own; the vessel deletes it.
    lock->setDeleteThreshold(0);
    const OrientationInfo* now = posable->getOrientation(PoseMask::CurrentOrientation);
    const OrientationInfo turned = now ? *now : OrientationInfo();
    lock->lock(couplingMask, nullptr);
    // The new antenna stands unturned: a hull turned before it came (as a
    // scene's orientation turns it before the offsets are read) stays
    // turned, and takes the antenna's heading once the antenna turns.
    now = posable->getOrientation(PoseMask::CurrentOrientation);
    if (followsAntenna && now && now->axis[1] != turned.axis[1])
        posable->setOrientation(turned, PoseMask::CurrentOrientation);
}

void BasicVessel::initializingLabel()
{
    DottedAddress* home = getAddress();
    if (!home) return;
    if (DottedAddress* node = cmgNode()) {
        if (node->getParent() != home) node->reparent(home);
    } else {
        // The course-made-good pose's address is made when the vessel's
        // node is first looked at.
        home->awaitChildren();
    }
}

void BasicVessel::extendTail()
{
    const kyrx::Point<double> p = posable->getPosition(PoseMask::CurrentPosition);
    tail.newPosition(cogPitch ? p : kyrx::Point<double>(p[0], p[1], 0));
}

void BasicVessel::PoseChanged(PosableStateBase* pose, long mask)
{
    if (pose && pose == posable && !cmgPose && cmgOffsetsTaken && cmgWaitsUnlooked()) {
        // A coupling that would move the pose at once is told over; one
        // whose move would wait for a context is made now, as the pose
        // stands, and takes the change as it would have.
        if (cmgStaysUnmade() && RelationshipManager::instance()->couplingsMoveAtOnce()) {
            if (mask & PoseMask::Position) extendTail();
            vesselChangedCmgUnmade(mask);
            return;
        }
        courseMadeGood();
    }
    if (pose && pose == posable && (mask & PoseMask::Position)) {
        extendTail();
        // The wake's speed is asked for here only while the pose waits; a
        // pose that exists is turned and scaled by the branches below.
        double pitch = 0, heading = 0;
        const float v = tail.motionMadeGood(3, cmgFromWake ? &pitch : nullptr, cmgFromWake ? &heading : nullptr);
        if (!cmgPose && (cmgFromWake || speedFromWake) && !cmgChangesSeen() && !(v > 0.0f)) {
            // A wake without motion turns nothing: the waiting pose keeps
            // the scale, and the vessel hears of the change as it would.
            const double s = posable->getScale(PoseMask::CurrentScale);
            cmgScale = cmgFromWake ? v * s * s : v;
            cmgScaleTaken = true;
            Object::PoseChanged(nullptr, PoseMask::CurrentScale);
        } else if (cmgFromWake) {
            courseMadeGood();
            const double s = posable->getScale(PoseMask::CurrentScale);
            cmgPose->AccumulateNotifications();
            if (v > 0.0f) cmgPose->setOrientation(pitch, heading, PoseMask::CurrentOrientation);
            cmgPose->setScale(v * s * s, PoseMask::CurrentScale);
            cmgPose->ResumeSingularNotification(false);
        } else if (speedFromWake) {
            courseMadeGood()->setScale(v, PoseMask::CurrentScale);
        }
    }
    Object::PoseChanged(pose, mask);
}

int BasicVessel::pickAction(unsigned short action, InputInfo* info, unsigned* names, int count)
{
    // Unlike a plain collection, a vessel lets the view lock onto it.
    return Object::pickAction(action, info, names, count);
}
