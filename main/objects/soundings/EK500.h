#ifndef KYRX_SOUNDINGS_EK500_H
#define KYRX_SOUNDINGS_EK500_H

#include "engine/model/Object.h"

#include <vector>

/// The single targets of an echo-sounder channel shown as points in the
/// water column: each target shows from its own time over the span that
/// the object's time zones give, so that a moving scene clock shows the
/// targets of the recent past.
class EK500 : public Object {
public:
    struct Target {
        float time;
        float x;
        float y;
        float z;
        float value;
    };
    struct Attributes {
        float time = 0;
        float r = 1, g = 1, b = 1, a = 1;
        float size = 0.1f;
    };
    struct TimeZone {
        Attributes start;
        Attributes end;
        TimeZone() { end.time = 3600; }
    };

    EK500();
    ~EK500() override;
    /// No file of its own: its targets come from Tcl and the program that feeds
    /// it; a save of the object is refused rather than writing a file that
    /// brings no targets back.
    bool writesOwnFormat() const override { return false; }

    /// Registers the type "EK500" (no extension), once.
    static void registerType();
    ObjectRegistrationEntry* getRegistrationEntry() override;

    int perform(int argc, const char** argv, Tcl_Interp* interp) override;
    void getHtmlInfo(std::stringstream& out, short level) override;
    void DrawLowRes(float detail, const DrawContext& context) override;
    /// Keeps the scene time the targets are shown at.
    void Idle(double t) override;
    /// What its idle work shows follows the scene time.
    bool idleFollowsTime() const override { return true; }

    void addTarget(double time, double x, double y, double z, double value);
    /// The targets shown at the object's current time.
    std::vector<Target> shownTargets() const;

    std::vector<Target> targets;
    std::vector<TimeZone> zones;
    double baseTime;
    double baseX;
    double baseY;
    /// The scene time of the last idle cycle (NaN before the first).
    double currentTime;
};

#endif
