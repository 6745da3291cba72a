// Ruler posts: where they stand, what they say and where their ticks go.
#include "engine/model/ObjectCollection.h"
#include "objects/tools/RulerPost.h"
#include "testsupport/ReportCatcher.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(RulerPost, StandsAtThePointAtItsParentsHeightAndSaysWhere)
{
    ReportCatcher reports;
    ObjectCollection parent(1, 0);
    parent.SetPosition(0, 0, 0);
    RulerPost post(&parent, 10, 20, -35.5);
    EXPECT_EQ(post.getText(), " (   10.00,    20.00,   -35.50)");
    // The object model keeps labels to address-safe characters.
    EXPECT_EQ(post.GetLabel(), "ruler__(___10_00,____20_00,___-35_50)");
    EXPECT_DOUBLE_EQ(post.GetPosition(0), 10);
    EXPECT_DOUBLE_EQ(post.GetPosition(1), 20);
    EXPECT_DOUBLE_EQ(post.GetPosition(2), 0);
    EXPECT_DOUBLE_EQ(post.getTop(), 964.5);
    EXPECT_NE(reports.all().find("Position ruler  (   10.00,    20.00,   -35.50)"), std::string::npos)
        << reports.all();

    // Under a moved parent the label gives the scene's coordinates.
    ObjectCollection moved(1, 0);
    moved.SetPosition(100, 200, -10);
    RulerPost below(&moved, 1, 2, -1500);
    EXPECT_EQ(below.getText(), " (  101.00,   202.00, -1510.00)");
    EXPECT_DOUBLE_EQ(below.GetPosition(2), -10);
    EXPECT_DOUBLE_EQ(below.getTop(), 0) << "below -1000 the line ends at height 0";

    // Coordinates too long for a fixed field are written whole.
    RulerPost far(&parent, 3e8, 4e8, 5e8);
    EXPECT_EQ(far.getText(), " (300000000.00, 400000000.00, 500000000.00)");
}

TEST(RulerPost, TicksAreLongerOnRounderHeights)
{
    const std::pair<int, double> cases[] = {{-100, 10}, {-50, 10}, {0, 10}, {-40, 5}, {20, 5}, {-35, 1}, {15, 1}, {-33, 0.5}, {7, 0.5}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(RulerPost::tickHalfLength(c.first), c.second) << c.first;
}

TEST(RulerPost, LowResolutionTicksFollowThePixelSize)
{
    // A 100 pixel high view of pixels 0.5 around height -20: every 10 over
    // the window's height from the point up, every 1 over half of it.
    auto ticks = RulerPost::lowResTicks(-35.5, 964.5, 0.5, 100, -20);
    std::vector<int> tens, ones;
    for (const auto& t : ticks)
        (t.spacing == 10 ? tens : ones).push_back(t.height);
    EXPECT_EQ(tens, (std::vector<int>{-35, -25, -15, -5, 5})) << "from int(z), since z lies above the low end";
    ASSERT_FALSE(ones.empty());
    EXPECT_EQ(ones.front(), -32) << "the point lies below the window: from its low end";
    EXPECT_EQ(ones.back(), -9);
    // Pixels larger than 1 leave only the tens; larger than 10 nothing.
    for (const auto& t : RulerPost::lowResTicks(-35.5, 964.5, 2, 100, -20))
        EXPECT_EQ(t.spacing, 10);
    EXPECT_TRUE(RulerPost::lowResTicks(-35.5, 964.5, 11, 100, -20).empty());
    // Nothing above the top of a post standing below -1000.
    for (const auto& t : RulerPost::lowResTicks(-1500, 0, 1, 400, 0))
        EXPECT_LT(t.height, 0);
}

TEST(RulerPost, ARegistryPostHasNoPointAndLoadingOneFails)
{
    ReportCatcher reports;
    RulerPost post;
    EXPECT_FALSE(post.hasPoint());
    EXPECT_EQ(post.getText(), "");
    post.DrawLowRes(1, DrawContext());
    EXPECT_EQ(post.DrawHighRes(2, DrawContext()), 1);
    EXPECT_EQ(post.readFrom(nullptr), 1) << "a load that read nothing is no success";
    EXPECT_NE(reports.all().find("RulerPost::Load not implemented yet!"), std::string::npos);
}

} // namespace
