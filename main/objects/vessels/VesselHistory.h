#ifndef KYRX_OBJECTS_VESSELS_VESSELHISTORY_H
#define KYRX_OBJECTS_VESSELS_VESSELHISTORY_H

#include "engine/model/ObjectHistory.h"
#include "objects/vessels/VesselSnapshotNode.h"

#include <map>
#include <memory>

/// The time-indexed record of a live vessel's track: the pose samples of
/// an object history, each with a snapshot that carries the rudder angle,
/// sounder depth, course and speed and cross-track error gathered around
/// its fix, read back interpolated at any time. The history owns its
/// snapshots.
class VesselHistory : public ObjectHistory {
public:
    explicit VesselHistory(Object* owner);

    /// A fix at the time: a second fix at the newest sample's time fills
    /// that sample again; one at the time of an older sample leaves that
    /// sample as it is and makes it the latest insert. The sample keeps the
    /// height above the terrain (scale, -1 for none) and whether it turns
    /// the vessel (oriented), as an object history's samples do.
    void insert(double time, float x, float y, float z, OrientationInfo& orientation, float scale = -1.0f,
                bool oriented = true);
    /// The snapshot of the latest insert (null before any).
    VesselSnapshotNode* getLast() const { return last; }
    std::size_t getSnapshotCount() const { return snapshots.size(); }

    // Interpolated at the time; false (and the outputs untouched) before
    // the first sample. The longer forms also give the fraction between
    // the samples and the later one, and answer the earlier one.
    bool getInterpolatedRudderOrientation(double time, OrientationInfo& out);
    bool getInterpolatedSounderDepth(double time, double& out);
    bool getInterpolatedCourseAndSpeed(double time, float& course, float& speed);
    bool getInterpolatedCrosstrackErrorXY(double time, float& x, float& y);
    VesselSnapshotNode* getInterpolatedRudderOrientation(double time, double& fraction, VesselSnapshotNode*& later,
                                                         OrientationInfo& out);
    VesselSnapshotNode* getInterpolatedSounderDepth(double time, double& fraction, VesselSnapshotNode*& later,
                                                    double& out);
    VesselSnapshotNode* getInterpolatedCourseAndSpeed(double time, double& fraction, VesselSnapshotNode*& later,
                                                      float& course, float& speed);
    VesselSnapshotNode* getInterpolatedCrosstrackErrorXY(double time, double& fraction, VesselSnapshotNode*& later,
                                                         float& x, float& y);

    // The sample the last interpolated read found (0 and empty without one).
    std::shared_ptr<OrientationInfo> getRudderOrientation() const;
    float getSounderDepth() const;
    float getCourse() const;
    float getSpeed() const;
    float getCrosstrackError() const;
    float getCrosstrackErrorX() const;
    float getCrosstrackErrorY() const;

private:
    /// The sample at or before the time, the one after it and the
    /// fraction between; the earlier is null before the first.
    VesselSnapshotNode* find(double time, double& fraction, VesselSnapshotNode*& later);

    std::map<double, std::unique_ptr<VesselSnapshotNode>> snapshots;
    VesselSnapshotNode* last;
    VesselSnapshotNode* current;
};

#endif
