#ifndef KYRX_OBJECTS_VESSELS_VESSELPREDICTOR_H
#define KYRX_OBJECTS_VESSELS_VESSELPREDICTOR_H

#include "engine/model/Object.h"

#include <vector>

class BasicVessel;

/// Where a manoeuvring vessel will be in the next seconds: the vessel feeds
/// it the scene time, rudder angle, heading, course and speed over ground
/// and the water current; it keeps the recent fixes in a ring, takes rates
/// of turn against the fix about a second older, and draws (in the
/// vessel's frame) the track of up to ten one-second steps from a fixed
/// linear model of rudder and turn, a fan of tracks for fixed rudder
/// angles, and the vessel's flat outline at the end.
class VesselPredictor : public Object {
public:
    /// One fix of the ring.
    struct Fix {
        float rudder = 0;
        float referenceRudder = 0;
        float heading = 0;
        float headingChange = 0;
        /// Through the water (over ground when there is no current).
        float course = 0;
        float courseChange = 0;
        float courseChangeRate = 0;
        float speed = 0;
        float currentDirection = 0;
        float currentSpeed = 0;
        double time = 0;
    };
    static const int steps = 10;

    VesselPredictor(BasicVessel* vessel, int ringSize);
    ~VesselPredictor() override;
    /// No file of its own: its fixes come from the vessel that feeds it; a save
    /// of the object is refused rather than writing a file that brings no fixes
    /// back.
    bool writesOwnFormat() const override { return false; }

    static Object* instantiate();
    static void registerType();
    ObjectRegistrationEntry* getRegistrationEntry() override;
    void DrawLowRes(float detail, const DrawContext& context) override;

    void setInfo(double time, float rudder, float heading, float course, float speed, float currentDirection,
                 float currentSpeed);
    /// 0 to 10 steps ahead (more give 10); a negative value only answers.
    int setLookahead(int steps);
    /// Draws the fan of fixed-rudder tracks (a negative value only answers).
    int showRegularPredictors(int on);

    /// The predicted track of the newest fix, one point a second, in the
    /// vessel's frame; empty when there is nothing to predict.
    std::vector<kyrx::Point<double>> predictedTrack() const;
    /// The heading change predicted k seconds ahead (1 to 10).
    float predictedHeadingChange(int k) const;
    const Fix* newestFix() const { return newest < 0 ? nullptr : &fixes[newest]; }
    const Fix* referenceFix() const { return reference < 0 ? nullptr : &fixes[reference]; }
    int getLookahead() const { return lookahead; }
    float gain;

private:
    float courseAngle(int k, float x0, float x1, float x2) const;
    void inputs(float& x0, float& x1, float& x2, float& x3, float& x5) const;

    std::vector<Fix> fixes;
    int newest;
    int reference;
    int ringSize;
    bool wrapped;
    bool drawing;
    BasicVessel* vessel;
    int lookahead;
    int showRegular;
};

#endif
