// Terrain coloured by its depth below the tide: the water level comes from
// the scene's tide (a time-varying object of water-level grids) or from a
// tide model attached to the grid, taken at the planned time the scene's
// route passes the vertex when that lies ahead.
#include "objects/terrain/Tarn.h"

#include "engine/clock/SceneClock.h"
#include "engine/model/PlannedRoute.h"
#include "engine/scene/Scene3D.h"
#include "objects/terrain/DynamicTides.h"
#include "objects/terrain/TimeVaryingObject.h"

#include <cmath>
#include <limits>

// Gathers once what tideColourHeight needs for every vertex, so it must run first. When neither
// tide source exists, the frame returns with on false and no placement.
Tarn::TideFrame Tarn::prepareTides()
{
    TideFrame frame;
    Scene3D* scene = Scene3D::mainScene;
    frame.tides = getDynamicTides();
    frame.tide = scene ? scene->GetTide() : nullptr;
    frame.on = frame.tides || frame.tide;
    if (!frame.on) return frame;
    frame.at = placement();
    // The table depends on the tide model, so it is rebuilt when a different one is attached.
    if (frame.tides && frame.tides != tideTableTides) createTideOffsetTable();
    frame.path = scene ? scene->GetNavPath() : nullptr;
    frame.pathMode = frame.path != nullptr;
    if (frame.pathMode) frame.now = SceneClock::getKYTime();
    return frame;
}

double Tarn::tideColourHeight(const TideFrame& frame, int c, int r, float v) const
{
    const double g = frame.at.z + v;
    const double qx = frame.at.x + c * cellSize, qy = frame.at.y + r * cellSize;
    double t = std::numeric_limits<double>::quiet_NaN();
    if (frame.pathMode) t = frame.path->getTimeAt(kyrx::Point<double>(qx, qy, 0));
    // Without a route t is NaN, which compares false, so the present level is used, as for a time
    // already passed.
    const bool ahead = frame.pathMode && t > frame.now;
    double level = 0;
    if (frame.tides) {
        const std::size_t i = index(c, r);
        // A multiplier of 0 marks a cell the table skipped; its level stays 0.
        if (i < tideMultipliers.size() && tideMultipliers[i] != 0)
            level = frame.tides->getTideOffsetGiven(tideTimeOffsets[i], tideMultipliers[i],
                                                    ahead ? t : std::numeric_limits<double>::quiet_NaN());
    } else if (frame.tide) {
        Object* child = ahead ? frame.tide->GetCurrent(t) : frame.tide->GetCurrent();
        if (Tarn* water = dynamic_cast<Tarn*>(child)) level = water->GetValue(qx, qy);
    }
    // Submerged ground becomes a negative depth: height 12 under level 15 gives -3, while level 10
    // leaves 12. A level of 0 returns the height unchanged either way.
    return level > g ? g - level : g;
}

void Tarn::createTideOffsetTable()
{
    DynamicTides* tides = getDynamicTides();
    if (!tides || !hasGrid()) return;
    // Recorded only past the grid check, so a call without a grid leaves the table due for another
    // try.
    tideTableTides = tides;
    const Placement at = placement();
    const std::size_t n = static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols);
    tideTimeOffsets.assign(n, 0.0f);
    tideMultipliers.assign(n, 0.0f);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            // Cells without data keep the zeros assigned above, which tideColourHeight reads as no
            // tide.
            if (GetValue(c, r) <= 0) continue;
            const std::size_t i = index(c, r);
            tides->getTimeOffsetAndMultiplier(at.x + c * cellSize, at.y + r * cellSize, tideTimeOffsets[i],
                                              tideMultipliers[i]);
        }
}
