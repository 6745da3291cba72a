#ifndef KYRX_OBJECTS_VESSELS_VESSELSNAPSHOTNODE_H
#define KYRX_OBJECTS_VESSELS_VESSELSNAPSHOTNODE_H

#include "engine/pose/OrientationInfo.h"
#include "kyrx/math/Point.h"

#include <cstdio>
#include <memory>

/// One sample of a live vessel's history: the pose of a fix, and what the
/// vessel's sources said around it (rudder angle, sounder depth, course
/// and speed, cross-track error), for replay at any scene time and for the
/// column log.
class VesselSnapshotNode {
public:
    VesselSnapshotNode() = default;
    virtual ~VesselSnapshotNode();

    /// The rudder angle (degrees) as the yaw of an orientation, and the
    /// rudder's mounting offset.
    void setRudder(float angle, const float* offset);
    void setDepthSounder(float depth, const float* offset);
    void setCourseAndSpeed(float course, float speed);
    /// The error vector and the heading change; the magnitude follows.
    void setCrosstrackError(float x, float y, float headingChange);

    virtual std::shared_ptr<OrientationInfo> getRudderOrientation() const { return rudderOrientation; }
    virtual float getSounderDepth() const { return sounderDepth; }
    virtual float getCourse() const { return course; }
    virtual float getSpeed() const { return speed; }
    float getCrosstrackError() const { return crosstrackError; }
    float getCrosstrackErrorX() const { return crosstrackErrorX; }
    float getCrosstrackErrorY() const { return crosstrackErrorY; }
    float getHeadingChange() const { return headingChange; }
    const float* getRudderOffset() const { return rudderOffset; }
    const float* getSounderOffset() const { return sounderOffset; }

    /// One log line of the sample at the time; false when it could not be
    /// written.
    bool writeData(double time, std::FILE* file) const;
    /// The log's column header.
    static bool writeDataHeader(std::FILE* file);

    // The pose of the fix.
    kyrx::Point<double> position = kyrx::Point<double>(0, 0, 0);
    OrientationInfo orientation;
    double scale = -1.0;
    double time = 0.0;

private:
    std::shared_ptr<OrientationInfo> rudderOrientation;
    float rudderOffset[3] = {0, 0, 0};
    float sounderDepth = 0;
    float sounderOffset[3] = {0, 0, 0};
    float course = 0;
    float speed = 0;
    float crosstrackErrorX = 0;
    float crosstrackErrorY = 0;
    float crosstrackError = 0;
    float headingChange = 0;
};

#endif
