#ifndef KYRX_OBJECTS_TOOLS_RUBBERBANDOBJECT_H
#define KYRX_OBJECTS_TOOLS_RUBBERBANDOBJECT_H

#include "engine/model/Object.h"
#include "engine/pose/PosableWrapperList.h"
#include "engine/pose/PosableWrapperSupport.h"

class TranslatableState;

/// An axis-aligned box between two corners, drawn as a band of its four
/// vertical walls, with a handle on each corner while it is selected.
/// Corner 0 is the object's own pose, corner 1 a second pose it owns. Pose
/// wrappers indexed 0 and 1 stand for the corners, and every move through
/// them passes the band's rules: an optional valid range that snaps x and y
/// to a grid spacing and clamps them, and an optional rule that keeps the
/// corner handles level with the upper corner.
class RubberBandObject : public Object, public PosableWrapperSupport {
public:
    RubberBandObject();
    ~RubberBandObject() override;

    static void registerType();
    ObjectRegistrationEntry* getRegistrationEntry() override;
    /// A new band is editable.
    StartingFlags startingFlags() const override
    {
        StartingFlags flags;
        flags.editable = 1;
        return flags;
    }
    void DrawLowRes(float detail, const DrawContext& context) override;
    int pickAction(unsigned short action, InputInfo* info, unsigned* names, int count) override;

    bool indexContentsModifiable(PosableStateWrapper* wrapper) override;
    void wrapperChangedValue(PosableStateWrapper* wrapper, long& mask) override;
    void updateWrapper(PosableStateWrapper* wrapper, long& mask) override;
    PosableWrapperList* findWrapperNode(PosableStateWrapper* wrapper, unsigned char existingOnly,
                                        unsigned char anyIndex) override;
    PosableStateBase* getPosable() override { return posable; }
    using Object::getAttribute;
    using Object::setAttribute;

    /// A negative spacing is stored unless one is stored already; after
    /// that spacings are ignored.
    void setValidRange(float minX, float maxX, float minY, float maxY, float spacing);
    void setKeepPointsOnTop(unsigned char on);
    void setCorner(int corner, float x, float y, float z);
    kyrx::Point<double> getCorner(int corner);
    int getActiveCorner() const { return activeCorner; }
    float getHeightDifference() const { return heightDifference; }
    /// The point a corner may take: snapped to the grid and clamped to the
    /// valid range in x and y (z as given).
    kyrx::Point<double> constrain(const kyrx::Point<double>& p) const;

private:
    PosableStateBase* cornerPose(int corner);

    TranslatableState* corner1;
    PosableWrapperList wrappers;
    int activeCorner;
    float validRange[4];
    float gridSpacing;
    float heightDifference;
    bool rangeSet;
    bool keepPointsOnTop;
};

#endif
