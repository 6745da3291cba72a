// The live vessel's idle work: polling its sources in a fixed order,
// recording each new GPS fix with the readings gathered around it,
// reading course, speed, rudder, depth and cross-track error back from
// the history at the scene time, and the cross-track search along the
// reference path.
#include "objects/vessels/Vessel.h"

#include "engine/clock/SceneClock.h"
#include "engine/model/LineNodeType.h"
#include "engine/pose/PosableStateBase.h"
#include "engine/pose/PoseSnapshotNode.h"
#include "engine/scene/Scene3D.h"
#include "objects/data/DataLines.h"
#include "objects/vessels/VesselHistory.h"
#include "objects/vessels/VesselPredictor.h"
#include "feeds/Gps.h"
#include "utilities/SmallMaths.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// The predictor's ring takes a fix at most this often (scene seconds), so
// that it spans the seconds its rates of turn are taken over.
const double predictorInterval = 0.25;

float wrapDegrees(float d)
{
    if (!std::isfinite(d)) return d;
    d = static_cast<float>(fewerTurns(d));
    while (d > 180.0f) d -= 360.0f;
    while (d <= -180.0f) d += 360.0f;
    return d;
}

} // namespace

bool Vessel::drivesClock(const Gps& gps)
{
    const SceneClock* clock = SceneClock::current();
    return clock && clock->isRT() && clock->getRTsource() == &gps && gps.GetTickCount() > 0;
}

kyrx::Point<double> Vessel::project(double latitude, double longitude)
{
    autoProjection(longitude, latitude);
    Scene3D* scene = Scene3D::mainScene;
    kyrx::ogr::SpatialReference target = scene ? scene->getSpatialReference() : kyrx::ogr::SpatialReference();
    // The projection is made again only when either reference changes.
    Receivers& made = receiversMade();
    if (!made.fixProjection || made.projectionFrom != spatialReference.get() || made.projectionTo != target.get()) {
        made.fixProjection = kyrx::geo::Projection(spatialReference, target);
        made.projectionFrom = spatialReference.get();
        made.projectionTo = target.get();
    }
    return made.fixProjection(latitude, longitude, 0.0);
}

void Vessel::takeFix(Gps& gps)
{
    if (gps.getFixCount() != fixesSeen()) {
        recordFix(gps);
        return;
    }
    Receivers& made = receiversMade();
    if (gps.getMotionCount() == made.motionsSeen) return;
    made.motionsSeen = gps.getMotionCount();
    // A course or speed of a later cycle (sent before its fix) waits for
    // that fix; one of the newest fix's own cycle came after it.
    if (!lastSnapshot || gps.getMotionCycle() != made.recordedCycle) return;
    OrientationInfo orientation = lastSnapshot->orientation;
    float course = 0, speed = 0;
    motionOf(gps, orientation, course, speed);
    // A heading the fix was recorded with stays its own.
    if (gps.haveHeading()) orientation.axis[1] = lastSnapshot->orientation.axis[1];
    if (orientation.axis[1] != lastSnapshot->orientation.axis[1]) {
        // The course that stands in for the heading turns the fix.
        const kyrx::Point<double> at = lastSnapshot->position;
        SetVesselPositionOrientation(at[0], at[1], at[2], orientation, lastSnapshot->time);
    }
    completeSnapshot(course, speed);
}

void Vessel::motionOf(Gps& gps, OrientationInfo& orientation, float& course, float& speed)
{
    Receivers& made = receiversMade();
    course = speed = 0;
    if (gps.haveHeading()) {
        const double heading = gps.getHeading();
        orientation.axis[1] = heading;
        if (gps.haveCog()) {
            course = static_cast<float>(gps.getCOG());
            setCourse(course, false);
        }
    } else if (gps.haveCog()) {
        course = static_cast<float>(gps.getCOG());
        setCourse(course, false);
        orientation.axis[1] = course;
    }
    if (gps.haveSog()) {
        // Each reading is judged once, however many fixes it goes with. A
        // single zero reading while under way is taken for a dropout; a
        // second zero in a row is the speed.
        if (gps.getSpeedCount() != made.speedsJudged) {
            made.speedsJudged = gps.getSpeedCount();
            const float sog = static_cast<float>(gps.getSOG());
            if (sog == 0.0f && made.lastSpeed > 1.0f && !made.zeroPassedOver) {
                made.zeroPassedOver = true;
            } else {
                made.zeroPassedOver = false;
                made.lastSpeed = sog;
            }
        }
        speed = made.lastSpeed;
        setSpeed(speed, Gps::knotsPerMetrePerSecond);
    }
}

void Vessel::recordFix(Gps& gps)
{
    Receivers& made = receiversMade();
    made.fixesSeen = gps.getFixCount();
    made.motionsSeen = gps.getMotionCount();
    OrientationInfo orientation;
    float course = 0, speed = 0;
    motionOf(gps, orientation, course, speed);
    const kyrx::Point<double> p = project(gps.getLat(), gps.getLon());
    if (!p.IsValid()) return;
    // A fix before the receiver knows the date has no time: it places the
    // vessel, but goes into no history.
    if (gps.GetTickCount() <= 0) {
        if (!vesselHistory) {
            posable->setPosition(kyrx::Point<double>(p[0], p[1], 0), PoseMask::CurrentPosition);
            posable->setOrientation(orientation, PoseMask::CurrentOrientation);
        }
        return;
    }
    SetVesselPositionOrientation(p[0], p[1], 0, orientation, gps.GetTickCount());
    made.recordedCycle = gps.getFixCycle();
    completeSnapshot(course, speed);
}

void Vessel::completeSnapshot(float course, float speed)
{
    if (!lastSnapshot) return;
    lastSnapshot->setCourseAndSpeed(course, speed);
    float ex, ey, eh;
    if (getCrosstrackPath() &&
        calculateTrackLocation(static_cast<float>(lastSnapshot->position[0]), static_cast<float>(lastSnapshot->position[1]),
                               static_cast<float>(lastSnapshot->orientation.axis[1]), ex, ey, eh))
        lastSnapshot->setCrosstrackError(ex, ey, eh);
}

void Vessel::SetVesselPositionOrientation(double x, double y, double z, OrientationInfo orientation, double time)
{
    if (!vesselHistory) {
        // The track the vessel was loaded with opens the history of its
        // fixes: the first fix does not throw it away, nor what its samples
        // carry besides their poses.
        boost::shared_ptr<VesselHistory> fixes(new VesselHistory(this));
        if (ObjectHistory* loaded = getHistory())
            for (TimeSequence::TimeSequenceNode* n = loaded->getHead(); n; n = n->next) {
                const PoseSnapshotNode* sample = static_cast<const PoseSnapshotNode*>(n->payload);
                const kyrx::Point<double>* kept = ObjectHistory::positionOf(sample);
                if (!kept) continue;
                const kyrx::Point<double>& at = *kept;
                OrientationInfo turned = sample->orientation;
                fixes->insert(n->time, static_cast<float>(at[0]), static_cast<float>(at[1]), static_cast<float>(at[2]),
                              turned, sample->scale, sample->oriented);
            }
        vesselHistory = fixes;
        history = vesselHistory;
    }
    // Fixes carry the vessel's heading: it turns by them, not along its track.
    setAlongTrack(false);
    std::FILE* dumpLog = aidsRead().dumpLog;
    VesselSnapshotNode* previous = dumpLog ? lastSnapshot : nullptr;
    vesselHistory->insert(time, static_cast<float>(x), static_cast<float>(y), static_cast<float>(z), orientation);
    lastSnapshot = vesselHistory->getLast();
    // The pose follows the history at the next idle, also when the scene
    // time has not moved: a fix at the time already shown moves it.
    historyChanged = true;
    // A snapshot is written once the next fix completes it, with the
    // readings gathered after its own fix.
    if (dumpLog && previous && previous != lastSnapshot && !previous->writeData(previous->time, dumpLog))
        particularsMade().telemetryFaults.report("dump", Severity::Error, "Writing the dump log of " + GetLabel() + " failed");
    tick = time;
    expandBBoxTime(time);
}

bool Vessel::idleEveryCycleWanted() const
{
    if (BasicVessel::idleEveryCycleWanted()) return true;
    if (receivers)
        for (const auto& record : receivers->sources)
            if (record.second.source && !record.second.preload) return true;
    return false;
}

void Vessel::Idle(double time)
{
    DataSource* gpsRecord = find("gps");
    Gps* gps = gpsRecord && !gpsRecord->preload ? dynamic_cast<Gps*>(gpsRecord->source) : nullptr;
    if (gps) {
        // Every receive waiting is taken, and each new fix recorded as its
        // sentence is read (a course or speed that follows its fix
        // completes it); a replay gives one line a cycle. Only a fix that
        // moved the receiver is recorded: the values it starts with, or
        // the same fix again, are not.
        gps->Idle(0);
        // The scene clock that runs on the receiver shows its newest time
        // once this cycle ends: the vessel is shown at its history's pose
        // for that time now, not a fix late.
        if (drivesClock(*gps)) time = gps->GetTickCount();
    }
    const int paced = gpsRecord && gpsRecord->source && dynamic_cast<Gps*>(gpsRecord->source) &&
            static_cast<Gps*>(gpsRecord->source)->isRmcClock()
        ? 0
        : 1;
    if (DataSource* ais = find("ais"))
        if (!ais->preload && ais->source) poll(*ais->source, paced);
    if (DataSource* sounder = find("sounder"))
        if (!sounder->preload && sounder->source) {
            poll(*sounder->source, paced);
            const float reading = receivers->sounderReading;
            if (lastSnapshot && std::isfinite(reading)) lastSnapshot->setDepthSounder(reading, sounder->offset);
        }
    DataSource* rudder = find("rudder");
    if (rudder && !rudder->preload && rudder->source) {
        poll(*rudder->source, paced);
        if (lastSnapshot && std::isfinite(receivers->rudderReading)) lastSnapshot->setRudder(receivers->rudderReading, rudder->offset);
    }

    BasicVessel::Idle(time);

    if (!vesselHistory) return;
    OrientationInfo o;
    if (rudder && vesselHistory->getInterpolatedRudderOrientation(time, o))
        receivers->shownRudderAngle = static_cast<float>(o.axis[1]);
    double depth;
    if (find("sounder") && vesselHistory->getInterpolatedSounderDepth(time, depth))
        receivers->shownDepth = static_cast<float>(depth);
    if (getCrosstrackPath()) vesselHistory->getInterpolatedCrosstrackErrorXY(time, aids->crosstrackX, aids->crosstrackY);
    float course = 0, speed = 0;
    vesselHistory->getInterpolatedCourseAndSpeed(time, course, speed);
    setCourse(course, false);
    setSpeed(speed, Gps::knotsPerMetrePerSecond);
    VesselPredictor* predictor = getPredictor();
    if (rudder && predictor && (time - aids->predictorTime >= predictorInterval || time < aids->predictorTime)) {
        aids->predictorTime = time;
        const float shownHeading = static_cast<float>(posable->getOrientationAxis(PoseMask::CurrentOrientation)[1]);
        const float angle = receivers->shownRudderAngle;
        predictor->setInfo(time, std::isfinite(angle) ? angle : 0.0f, shownHeading, course,
                           speed, aids->currentDirection, aids->currentStrength);
    }
}

DataLines* Vessel::getCrosstrackPath()
{
    // The path belongs to the scene, which may have deleted it.
    if (!aids) return nullptr;
    if (aids->crosstrackPath) {
        Scene3D* scene = Scene3D::mainScene;
        Object* found = scene ? scene->getRootCollection()->GetObjectPtr(aids->crosstrackPathId) : nullptr;
        if (found != aids->crosstrackPath) aids->crosstrackPath = nullptr;
    }
    return aids->crosstrackPath;
}

void Vessel::setCrosstrackPath(DataLines* path)
{
    if (!path && !aids) return;
    Aids& a = aidsMade();
    a.crosstrackPath = path;
    a.crosstrackPathId = path ? path->GetId() : -1;
    a.crosstrackSegment = 0;
}

bool Vessel::calculateTrackLocation(float x, float y, float heading, float& errorX, float& errorY,
                                    float& headingError)
{
    DataLines* path = getCrosstrackPath();
    const DataLines::Points* points = path ? path->getPointArray(0) : nullptr;
    const int n = points ? static_cast<int>(points->size()) : 0;
    if (n < 2) {
        errorX = errorY = 0;
        return false;
    }
    const DataLines::Points& P = *points;
    int i = std::max(0, std::min(aids->crosstrackSegment, n - 2));
    bool found = false;
    float best = 0;
    bool finished = false;
    while (i < n - 1) {
        const float ax = static_cast<float>(P[i][0]), ay = static_cast<float>(P[i][1]);
        const float dx = static_cast<float>(P[i + 1][0]) - ax, dy = static_cast<float>(P[i + 1][1]) - ay;
        const float L = dx * dx + dy * dy;
        if (L < 0.0001f) {
            ++i;
            continue;
        }
        const float t = ((x - ax) * dx + (y - ay) * dy) / L;
        if (t < 0) {
            // Before the segment's start: the start is the nearest point,
            // unless the foot found on the segment before is nearer.
            const float d2 = (x - ax) * (x - ax) + (y - ay) * (y - ay);
            if (!found || best > d2) {
                errorX = x - ax;
                errorY = y - ay;
            } else {
                --i;
            }
            found = finished = true;
            break;
        }
        if (t < 1) {
            const float fx = x - (ax + t * dx), fy = y - (ay + t * dy), d2 = fx * fx + fy * fy;
            if (!found) {
                errorX = fx;
                errorY = fy;
                best = d2;
                found = true;
                ++i;
                continue;
            }
            if (best > d2) {
                errorX = fx;
                errorY = fy;
            } else {
                --i;
            }
            finished = true;
            break;
        }
        ++i;
    }
    if (!finished) --i;
    aids->crosstrackSegment = std::max(0, std::min(i, n - 2));
    // Beyond the last segment, with no foot on any: no error to give.
    if (!found) return false;
    headingError = wrapDegrees(heading - static_cast<float>(std::atan2(errorX, errorY) * 180.0 / M_PI));
    return true;
}

void Vessel::forgetHistory()
{
    vesselHistory.reset();
    history.reset();
    lastSnapshot = nullptr;
}
