#ifndef KYRX_OBJECTS_TOOLS_CURSOROBJECT_H
#define KYRX_OBJECTS_TOOLS_CURSOROBJECT_H

#include "engine/event/InputInfo.h"
#include "engine/window/LinkageCursor.h"

class PosableStateLock;

/// Shows where the mouse points into the scene: a marked point on the
/// surface under the mouse with a vertical line through it, the mouse ray
/// and a row line across the window at the surface's depth, and the
/// distance from the viewpoint. Made for stereo and multi-window viewing,
/// where the ray and lines are seen from the side. Hidden when made.
class CursorObject : public LinkageCursor {
public:
    CursorObject();
    ~CursorObject() override;

    static void registerType();
    ObjectRegistrationEntry* getRegistrationEntry() override;
    /// A new cursor is hidden.
    StartingFlags startingFlags() const override
    {
        StartingFlags flags;
        flags.visible = 0;
        return flags;
    }
    void PoseChanged(PosableStateBase* pose, long mask) override;
    void DrawLowRes(float detail, const DrawContext& context) override;
    int DrawHighRes(int pass, const DrawContext& context) override;
    int pickAction(unsigned short action, InputInfo* info, unsigned* names, int count) override;

    /// With an event: the next draw recomputes from its window and
    /// position. Null freezes the cursor and hides the ray and row lines.
    void updateUsing(InputInfo* event) override;
    void computeEdges();
    /// Follows the translations of the pose (null: none).
    void coupleTo(PosableStateBase* pose) override;
    bool toggleShowDistance() override;

    PosableStateBase* getCoupledPose() const { return coupledPose; }
    bool isOnSurface() const { return onSurface; }
    bool areEdgesValid() const { return edgesValid; }
    bool areEdgesShown() const { return edgesShown; }
    bool showsDistance() const { return showDistance; }
    const kyrx::Point<double>& getEdge(int i) const { return edges[i & 3]; }
    /// The read-out for a distance: two decimals below 100 m, none above.
    static std::string distanceText(double distance);

private:
    void draw(const DrawContext& context);

    kyrx::Point<double> edges[4];
    InputInfo mouse;
    bool edgesValid;
    bool onSurface;
    bool edgesShown;
    bool showDistance;
    PosableStateBase* coupledPose;
    PosableStateLock* lock;
};

#endif
