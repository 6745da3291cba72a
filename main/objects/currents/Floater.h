#ifndef KYRX_OBJECTS_CURRENTS_FLOATER_H
#define KYRX_OBJECTS_CURRENTS_FLOATER_H

#include "engine/model/Object.h"

#include <array>
#include <vector>

class CurrentLayer;

/// A virtual drifter released into a current layer. At its release it
/// works out its whole drift path through the layer's field up to the
/// model's last time (999 forward Euler steps); from then on it shows its
/// place on that path at the scene time, with a coloured tail behind it.
class Floater : public Object {
public:
    static constexpr int trackLength = 1000;
    /// One track point: offsets from the floater's position and the
    /// absolute height.
    typedef std::array<double, 3> TrackPoint;

    Floater();
    ~Floater() override;

    static void registerType();
    static const char* const FloaterAttributeNames[];

    int getAttribute(SmartValue& value, int index) override;
    int setAttribute(SmartValue& value, int index) override;
    ObjectRegistrationEntry* getRegistrationEntry() override;
    /// Its keyword file places it (the common keywords alone): one without
    /// a keyword line fails.
    int readFrom(std::FILE* file) override;
    void DrawLowRes(float detail, const DrawContext& context) override;
    void Idle(double time) override;
    /// Its idle work runs every cycle.
    bool idleEveryCycleWanted() const override { return true; }

    /// Computes the drift path from the floater's position at the time.
    void setCurrent(CurrentLayer* layer, double startTime);
    void setTailLength(int n) { tailLength = n; }
    int getTailLength() const { return tailLength; }

    const std::vector<TrackPoint>& getTrack() const { return track; }
    double getDt() const { return dt; }
    double getStartTime() const { return bbox.start; }
    double getEndTime() const { return bbox.end; }
    double getCurrentTime() const { return currentTime; }
    CurrentLayer* getLayer() const { return layer; }
    /// Whether the floater shows at its current time.
    bool isShowing() const;
    /// The floater's place (local x, y and absolute z) at its current time;
    /// false when it does not show.
    bool placeNow(TrackPoint& place, int* index = nullptr) const;

private:
    std::vector<TrackPoint> track;
    int tailLength;
    double dt;
    CurrentLayer* layer;
    double currentTime;
};

#endif
