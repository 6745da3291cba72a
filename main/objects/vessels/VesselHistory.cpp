/*
 * Keeps a vessel's snapshots in a map ordered by time and reads them back interpolated between
 * neighbours. Each insert fills a snapshot and passes the same pose to the base history, so the
 * two records stay in step; the readings that follow a fix are added by the caller through
 * getLast(). Every interpolated read goes through find(), which picks the samples on either side
 * of the time and remembers the earlier one. The plain getters then answer from that remembered
 * sample, so they depend on the read made before them.
 */
#include "objects/vessels/VesselHistory.h"

#include "utilities/SmallMaths.h"

#include <cmath>
#include <iterator>

// Both pointers only borrow from the map: insert moves last, find moves current. Adding samples
// does not invalidate them, as each snapshot is held by its own unique_ptr.
VesselHistory::VesselHistory(Object* owner) : ObjectHistory(owner), last(nullptr), current(nullptr) {}

void VesselHistory::insert(double time, float x, float y, float z, OrientationInfo& orientation, float scale,
                           bool oriented)
{
    // A fix at the time of an earlier sample is that sample again (a track
    // loaded with the scene, replayed): it keeps its place in the track.
    auto known = snapshots.find(time);
    // Only a sample with another after it is left alone; the newest may be filled again. With
    // samples at 10 and 20, a fix at 10 just moves last, one at 20 overwrites that pose, and one
    // at 15 makes a new sample between them.
    if (known != snapshots.end() && std::next(known) != snapshots.end()) {
        last = known->second.get();
        return;
    }
    if (snapshots.empty() || snapshots.rbegin()->first != time) {
        std::unique_ptr<VesselSnapshotNode>& slot = snapshots[time];
        if (!slot) slot.reset(new VesselSnapshotNode);
        last = slot.get();
    } else {
        last = snapshots.rbegin()->second.get();
    }
    // Only the pose and time are overwritten, so a newest sample that is filled again keeps its
    // rudder, depth and other readings.
    last->position = kyrx::Point<double>(x, y, z);
    last->orientation = orientation;
    last->scale = scale;
    last->time = time;
    ObjectHistory::insert(time, x, y, z, orientation, scale, oriented);
}

VesselSnapshotNode* VesselHistory::find(double time, double& fraction, VesselSnapshotNode*& later)
{
    later = nullptr;
    fraction = 0.0;
    // A NaN compares false with every key, so without this test upper_bound would reach the end
    // and the newest sample would be answered.
    if (snapshots.empty() || std::isnan(time)) return nullptr;
    // upper_bound gives the first sample strictly after the time, so a time that matches a sample
    // finds that sample itself. With samples at 10 and 20, time 15 gives the first with fraction
    // 0.5, time 20 the second with no later one, and time 5 null.
    auto after = snapshots.upper_bound(time);
    if (after == snapshots.begin()) return nullptr;
    auto at = std::prev(after);
    if (after != snapshots.end()) {
        later = after->second.get();
        const double span = after->first - at->first;
        fraction = span > 0.0 ? (time - at->first) / span : 0.0;
    }
    // Reached only when a sample was found: after a failed read the plain getters still answer
    // from the previous one.
    current = at->second.get();
    return current;
}

VesselSnapshotNode* VesselHistory::getInterpolatedRudderOrientation(double time, double& fraction,
                                                                    VesselSnapshotNode*& later, OrientationInfo& out)
{
    VesselSnapshotNode* earlier = find(time, fraction, later);
    // A rudder reading in the earlier sample is required, even if the later one has it; without it
    // out stays untouched, though find has already moved current.
    std::shared_ptr<OrientationInfo> a = earlier ? earlier->getRudderOrientation() : nullptr;
    if (!a) return nullptr;
    // A later sample without a rudder reading holds the earlier angle.
    std::shared_ptr<OrientationInfo> b = later ? later->getRudderOrientation() : nullptr;
    if (!b) b = a;
    out.type = a->type;
    out.magnitude = static_cast<float>(interpolateDegrees(a->magnitude, b->magnitude, fraction));
    for (int i = 0; i < 3; ++i) out.axis[i] = static_cast<float>(interpolateDegrees(a->axis[i], b->axis[i], fraction));
    return earlier;
}

VesselSnapshotNode* VesselHistory::getInterpolatedSounderDepth(double time, double& fraction,
                                                               VesselSnapshotNode*& later, double& out)
{
    VesselSnapshotNode* earlier = find(time, fraction, later);
    if (!earlier) return nullptr;
    // Past the newest sample both ends are the same, so the last depth is held, not extrapolated.
    const VesselSnapshotNode* b = later ? later : earlier;
    out = interpolateValues(earlier->getSounderDepth(), b->getSounderDepth(), fraction);
    return earlier;
}

VesselSnapshotNode* VesselHistory::getInterpolatedCourseAndSpeed(double time, double& fraction,
                                                                 VesselSnapshotNode*& later, float& course,
                                                                 float& speed)
{
    VesselSnapshotNode* earlier = find(time, fraction, later);
    if (!earlier) return nullptr;
    const VesselSnapshotNode* b = later ? later : earlier;
    // The course is blended as an angle and the speed as a plain number. Before the first sample
    // neither is written, so the caller's starting values stand.
    course = static_cast<float>(interpolateDegrees(earlier->getCourse(), b->getCourse(), fraction));
    speed = static_cast<float>(interpolateValues(earlier->getSpeed(), b->getSpeed(), fraction));
    return earlier;
}

VesselSnapshotNode* VesselHistory::getInterpolatedCrosstrackErrorXY(double time, double& fraction,
                                                                    VesselSnapshotNode*& later, float& x, float& y)
{
    VesselSnapshotNode* earlier = find(time, fraction, later);
    if (!earlier) return nullptr;
    const VesselSnapshotNode* b = later ? later : earlier;
    x = static_cast<float>(interpolateValues(earlier->getCrosstrackErrorX(), b->getCrosstrackErrorX(), fraction));
    y = static_cast<float>(interpolateValues(earlier->getCrosstrackErrorY(), b->getCrosstrackErrorY(), fraction));
    return earlier;
}

bool VesselHistory::getInterpolatedRudderOrientation(double time, OrientationInfo& out)
{
    // Left unset because find gives both a value before anything else happens; the short forms
    // discard them.
    double f;
    VesselSnapshotNode* later;
    return getInterpolatedRudderOrientation(time, f, later, out) != nullptr;
}

bool VesselHistory::getInterpolatedSounderDepth(double time, double& out)
{
    double f;
    VesselSnapshotNode* later;
    return getInterpolatedSounderDepth(time, f, later, out) != nullptr;
}

bool VesselHistory::getInterpolatedCourseAndSpeed(double time, float& course, float& speed)
{
    double f;
    VesselSnapshotNode* later;
    return getInterpolatedCourseAndSpeed(time, f, later, course, speed) != nullptr;
}

bool VesselHistory::getInterpolatedCrosstrackErrorXY(double time, float& x, float& y)
{
    double f;
    VesselSnapshotNode* later;
    return getInterpolatedCrosstrackErrorXY(time, f, later, x, y) != nullptr;
}

std::shared_ptr<OrientationInfo> VesselHistory::getRudderOrientation() const
{
    // This is the reading as stored in the earlier sample, not the interpolated one.
    return current ? current->getRudderOrientation() : nullptr;
}

// A zero from these getters can also mean that no read has found a sample yet.
float VesselHistory::getSounderDepth() const { return current ? current->getSounderDepth() : 0.0f; }
float VesselHistory::getCourse() const { return current ? current->getCourse() : 0.0f; }
float VesselHistory::getSpeed() const { return current ? current->getSpeed() : 0.0f; }
float VesselHistory::getCrosstrackError() const { return current ? current->getCrosstrackError() : 0.0f; }
float VesselHistory::getCrosstrackErrorX() const { return current ? current->getCrosstrackErrorX() : 0.0f; }
float VesselHistory::getCrosstrackErrorY() const { return current ? current->getCrosstrackErrorY() : 0.0f; }
