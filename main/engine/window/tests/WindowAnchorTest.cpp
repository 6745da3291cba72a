// The proxy's measures and settings.
#include "engine/window/WindowAnchor.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(WindowAnchor, TheFarLayerLiftsWithTheScaleRatio)
{
    EXPECT_NEAR(WindowAnchor::lift(2, 1), 0.1628, 1e-9);
    EXPECT_NEAR(WindowAnchor::lift(20, 1), std::log(std::log(20.0)) * 0.33 + 0.1, 1e-12);
    EXPECT_NEAR(WindowAnchor::lift(20, 1), 0.4621, 1e-4);
    EXPECT_NEAR(WindowAnchor::lift(4.9, 1), 4.9 * 0.0314 + 0.1, 1e-12);
}

TEST(WindowAnchor, TethersLeaveTheFrameOnTheSideFacingThePoint)
{
    // A 100 by 50 frame at (200, 100); {point, first end, second end}.
    struct Case {
        float rx, ry;
        float ends[4];
    };
    // The frame covers x 200 to 300 and y 100 to 150, with y growing downwards, so the point (250,
    // 0) lies above it and both ends sit on the edge y = 100.
    const Case cases[] = {
        {250, 0, {300, 100, 200, 100}},   // above: top right, top left
        {250, 300, {200, 150, 300, 150}}, // below: bottom left, bottom right
        {0, 125, {200, 150, 200, 100}},   // left: bottom left, top left
        {500, 125, {300, 100, 300, 150}}, // right: top right, bottom right
    };
    for (const Case& c : cases) {
        float ends[4];
        WindowAnchor::tetherEnds(200, 100, 100, 50, c.rx, c.ry, ends);
        for (int i = 0; i < 4; ++i)
            EXPECT_FLOAT_EQ(ends[i], c.ends[i]) << c.rx << " " << c.ry << " end value " << i;
    }
}

// A setter returns the value in force after the call, so an argument below the range serves as a
// query. For the strength, 0 is still in range and is stored, while -0.5 reads 0.3.
TEST(WindowAnchor, SettingsBelowTheirRangeOnlyRead)
{
    WindowAnchor anchor(nullptr, nullptr);
    EXPECT_EQ(anchor.showProxy(-2), 1);
    EXPECT_EQ(anchor.showProxy(2), 2);
    EXPECT_EQ(anchor.showTethers(-1), 255) << "-1 in an 8-bit flag: tethers only while dragging";
    EXPECT_EQ(anchor.showTethers(-2), 255);
    EXPECT_FLOAT_EQ(anchor.proxyStrength(-0.5f), 0.3f);
    EXPECT_FLOAT_EQ(anchor.proxyStrength(0), 0);
    EXPECT_FLOAT_EQ(anchor.tetherStrength(-1), 0.4f);
    EXPECT_FLOAT_EQ(anchor.flagpoleStrength(-1), 0.5f);
    EXPECT_FLOAT_EQ(anchor.centerStrength(-1), 0.5f);
    EXPECT_FLOAT_EQ(anchor.proxyLineWidth(3), 3);
    EXPECT_EQ(anchor.pickProxy(0), 0);
    EXPECT_EQ(anchor.showFlagpole(-2), 1);
    EXPECT_EQ(anchor.showEyepoint(0), 0);
    EXPECT_EQ(anchor.showCenter(-2), 1);
}

} // namespace
