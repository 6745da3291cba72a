// What a drawing context answers from the view a window filled it with,
// and what it answers without one.
#include "engine/draw/DrawContext.h"

#include <gtest/gtest.h>

namespace {

// A view looking down the z axis from (0, 0, 100) onto the screen plane at
// z = 90, with pixels of 0.5 units there and a 200 by 100 window whose
// matrices are the identity.
DrawContext::View downTheZAxis(bool perspective)
{
    DrawContext::View v;
    v.perspective = perspective;
    v.eyePoint = kyrx::Point<double>(0, 0, 100);
    v.screenCentre = kyrx::Point<double>(0, 0, 90);
    v.distanceToScreen = 10;
    v.pixelSize = 0.5;
    v.hasMatrices = true;
    v.viewport[2] = v.width = 200;
    v.viewport[3] = v.height = 100;
    return v;
}

TEST(DrawContext, WithoutAViewThereIsNoProjection)
{
    DrawContext c;
    EXPECT_FALSE(c.hasView());
    EXPECT_EQ(c.referencePoint(), kyrx::Point<double>(0, 0, 0));
    EXPECT_EQ(c.viewScale(), 1);
    EXPECT_EQ(c.heightExaggeration(), 1);
    EXPECT_FALSE(c.eyePoint().IsValid());
    kyrx::Point<double> p;
    EXPECT_FALSE(c.worldToWindow(kyrx::Point<double>(0, 0, 0), p));
    EXPECT_EQ(c.textPainter(), nullptr);
    EXPECT_EQ(c.window(), nullptr);
}

TEST(DrawContext, APixelGrowsWithItsDistanceFromTheEyeInPerspective)
{
    const struct {
        bool perspective;
        kyrx::Point<double> at;
        double size;
    } cases[] = {
        {true, {0, 0, 90}, 0.5},      // on the screen plane
        {true, {0, 0, 80}, 1.0},      // twice as far along the line of sight
        {true, {30, -20, 80}, 1.0},   // off the line: its depth along it counts
        {false, {0, 0, 80}, 0.5},     // orthographic: the same everywhere
    };
    for (const auto& c : cases) {
        DrawContext context;
        context.setView(downTheZAxis(c.perspective));
        EXPECT_DOUBLE_EQ(context.pixelSizeAt(c.at), c.size) << c.at[0] << " " << c.at[1] << " " << c.at[2];
    }
    DrawContext lost;
    DrawContext::View v = downTheZAxis(true);
    v.eyePoint = kyrx::Point<double>::Invalid();
    lost.setView(v);
    EXPECT_DOUBLE_EQ(lost.pixelSizeAt(kyrx::Point<double>(0, 0, 80)), 0.5) << "without an eye, the screen's size";
}

TEST(DrawContext, AScenePointShowsWhereTheMatricesPutItRelativeToTheReferencePoint)
{
    DrawContext context;
    DrawContext::View v = downTheZAxis(false);
    v.referencePoint = kyrx::Point<double>(1000, 2000, 0);
    context.setView(v);
    kyrx::Point<double> at;
    // Device (0.5, 0.5) of a 200 by 100 viewport, counted from the top.
    ASSERT_TRUE(context.worldToWindow(kyrx::Point<double>(1000.5, 2000.5, 0), at));
    EXPECT_DOUBLE_EQ(at[0], 150);
    EXPECT_DOUBLE_EQ(at[1], 25);
    EXPECT_DOUBLE_EQ(at[2], 0.5);
    EXPECT_TRUE(context.pointIsOnScreen(kyrx::Point<double>(1000.5, 2000.5, 0), 0));
    EXPECT_FALSE(context.pointIsOnScreen(kyrx::Point<double>(1003, 2000, 0), 10)) << "beyond the margin";
    EXPECT_TRUE(context.pointIsOnScreen(kyrx::Point<double>(1001.05, 2000, 0), 10)) << "within it";
}

TEST(DrawContext, ACopyAtAnotherLevelKeepsEverythingElse)
{
    DrawContext context;
    context.setView(downTheZAxis(true));
    context.setTransparencyLevel(2);
    context.setPass(DrawContext::Pass::Refinement, 1);
    context.setRecording(true);
    const DrawContext copy = context.atTransparencyLevel(0);
    EXPECT_EQ(copy.transparencyLevel(), 0);
    EXPECT_EQ(context.transparencyLevel(), 2);
    EXPECT_EQ(copy.pass(), DrawContext::Pass::Refinement);
    EXPECT_EQ(copy.refinementPass(), 1);
    EXPECT_TRUE(copy.isRecording());
    EXPECT_EQ(copy.eyePoint(), context.eyePoint());
}

} // namespace
