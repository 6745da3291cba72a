#ifndef KYRX_OBJECTS_VESSELS_BASICAISVESSEL_H
#define KYRX_OBJECTS_VESSELS_BASICAISVESSEL_H

#include "objects/vessels/BasicVessel.h"
#include "feeds/AisTarget.h"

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
    void setCourseMadeGood(float course, float speed) override { BasicVessel::setCourseMadeGood(course, speed); }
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
};

#endif
