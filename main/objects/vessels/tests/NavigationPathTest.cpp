// A navigation path becomes the scene's path.
#include "testsupport/SceneTestSupport.h"

#include "objects/vessels/NavigationPath.h"

#include <gtest/gtest.h>

namespace {

class SceneNavigationPath : public SceneFixture {};

TEST_F(SceneNavigationPath, APathRegistersItselfKeepsWaypointsInTimeOrderAndIsForgotten)
{
    {
        NavigationPath path;
        EXPECT_EQ(scene->GetNavPath(), &path);
        path.insert(20, 2, 0, 0);
        path.insert(10, 1, 0, 0);
        ASSERT_EQ(path.getWaypoints().size(), 2u);
        EXPECT_EQ(path.getWaypoints()[0].time, 10);
        testing::internal::CaptureStderr();
        NavigationPath other;
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "Uh-oh! A navigation path is already present, but the new ones will replace it...\n");
        EXPECT_EQ(scene->GetNavPath(), &other);
    }
    EXPECT_EQ(scene->GetNavPath(), nullptr);
}

} // namespace
