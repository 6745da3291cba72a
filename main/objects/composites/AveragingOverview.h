#ifndef KYRX_OBJECTS_COMPOSITES_AVERAGINGOVERVIEW_H
#define KYRX_OBJECTS_COMPOSITES_AVERAGINGOVERVIEW_H

#include "engine/model/CompositeObject.h"

/// A composite object that stands for a group of poses by one wire-frame
/// box: its position is the mean of theirs or the centre of the box that
/// holds them, its pitch and heading their means, and its scale grows so
/// that its box encloses them all. New overviews are hidden.
class AveragingOverview : public CompositeObject {
public:
    enum AvovKeyword { Tracking = 8,
                       Average,
                       Mean,
                       MinMax };

    explicit AveragingOverview(void* creator);
    ~AveragingOverview() override;
    /// Writes its keyword file.
    bool writesOwnFormat() const override { return true; }
    /// A new overview is hidden.
    StartingFlags startingFlags() const override
    {
        StartingFlags flags;
        flags.visible = 0;
        return flags;
    }

    static Object* instantiate();
    /// Registers the type "AveragingOverview" (extension "avov"), once.
    static void registerType();
    ObjectRegistrationEntry* getRegistrationEntry() override;
    static const char* const AvovNames[];

    int manage(PosableStateBase* pose) override;
    void relinquish(PosableStateBase* pose) override;
    void PoseChanged(PosableStateBase* pose, long mask) override;
    int processField(int keyword, char** fields) override;
    int writeTo(std::FILE* file) override;
    void DrawLowRes(float detail, const DrawContext& context) override;
    int DrawHighRes(int pass, const DrawContext& context) override;

    /// Tracks the components of the mask as well (and the scale with any
    /// position component); disable stops tracking them.
    void enable(long mask);
    void disable(long mask);

    long getTracked() const { return twoWayType; }
    long getFollowType() const { return followType; }
    bool isMeanMode() const { return meanMode != 0; }
    void setMeanMode(bool on) { meanMode = on ? 1 : 0; }
    float getExtent() const { return extent; }
    double getMinimum(int axis) const { return minimum[axis]; }
    double getMaximum(int axis) const { return maximum[axis]; }
    PosableStateBase* getMinimumHolder(int axis) const { return minimumHolder[axis]; }
    PosableStateBase* getMaximumHolder(int axis) const { return maximumHolder[axis]; }

private:
    /// Brings the box, the centre and the scale up to date after p was
    /// added (or moved) or removed.
    void updateExtent(PosableStateBase* p, bool added);
    void completeTracking();
    bool ownPositionCounted() const { return (twoWayType & 0x1500) == 0; }

    double minimum[3];
    double maximum[3];
    PosableStateBase* minimumHolder[3];
    PosableStateBase* maximumHolder[3];
    float extent;
    unsigned char meanMode;
    unsigned char busy;
};

#endif
