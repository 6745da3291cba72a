#ifndef KYRX_OBJECTS_VESSELS_BASICAISVESSEL_H
#define KYRX_OBJECTS_VESSELS_BASICAISVESSEL_H

#include "objects/vessels/BasicVessel.h"
#include "feeds/AisTarget.h"

#include <vector>

/// A ship known only from AIS reports: a vessel that the AIS receiver
/// makes for a new MMSI, labels with it and keeps in "AIS_Targets", and
/// moves, turns and names by its reports. It is drawn, told and shown as
/// any vessel; its type is the vessel's.
class BasicAisVessel : public BasicVessel, public AisTarget {
public:
    BasicAisVessel();
    ~BasicAisVessel() override;

    /// Lets the AIS receiver make its targets of this kind.
    static void install();

    Object* targetObject() override { return this; }
    void calculateOffsets(float bridgeNudge) override { BasicVessel::calculateOffsets(bridgeNudge); }
    void setCourse(float course, bool alsoVessel) override { BasicVessel::setCourse(course, alsoVessel); }
    void setSpeed(float speed) override { BasicVessel::setSpeed(speed); }
    void setCourseMadeGood(double time, float course, float speed) override;
    void beginReport() override { beginCourseMadeGoodChange(); }
    void endReport() override { endCourseMadeGoodChange(); }
    void setAisName(const std::string& name) override { BasicVessel::setAisName(name); }
    void setCallsign(const std::string& text) override { BasicVessel::setCallsign(text); }
    void setDestination(const std::string& text) override { BasicVessel::setDestination(text); }
    void touchAhead() const override;

protected:
    /// Nothing but a look at a target can attach anything to its course
    /// made good: the pose is made then.
    bool cmgWaitsUnlooked() const override { return true; }
    /// Shows the course and speed the reports give for the time (between
    /// two reports, as far between them as the pose): the vessel's turn
    /// to the ship's heading and its wake have no say in them.
    void poseFromHistory(double historyTime) override;

private:
    /// The course and speed of each report, at its time, in the order of
    /// time (a report at the time of one before it takes its place).
    struct Motion {
        double time;
        float course;
        float speed;
    };
    std::vector<Motion> motions;
};

#endif
