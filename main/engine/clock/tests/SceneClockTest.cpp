#include "engine/clock/SceneClock.h"
#include "utilities/BBox.h"
#include "utilities/EngineContext.h"

#include <gtest/gtest.h>

namespace {

// The layers below the windows know the clock only as a SceneClock: the one
// made last and still alive is the one they reach, and it keeps scene time
// as the time control does, without a window or an interpreter.
TEST(SceneClock, TheClockMadeIsTheOneTheLowerLayersReachUntilItGoes)
{
    ASSERT_EQ(SceneClock::current(), nullptr);
    double now = 1000.0;
    {
        SceneClock clock;
        EXPECT_EQ(SceneClock::current(), &clock);
        EXPECT_EQ(engineContext.sceneClock, &clock);
        clock.clockSource = [&now] { return now; };

        BBox box;
        box.expandTime(1300000000.0, 1300000100.0);
        clock.setBBox(&box);
        clock.setKYTime(1300000010.0, 0);
        EXPECT_DOUBLE_EQ(SceneClock::getKYTime(), 1300000010.0);
        now += 5;
        clock.updateCurrentTime(0);
        EXPECT_DOUBLE_EQ(SceneClock::getKYTime(), 1300000015.0);
        // Past the end of the range a repeating clock wraps to its start.
        now += 100;
        clock.updateCurrentTime(0);
        EXPECT_DOUBLE_EQ(SceneClock::getKYTime(), 1300000000.0);
        clock.stop();
        now += 7;
        clock.updateCurrentTime(0);
        EXPECT_DOUBLE_EQ(SceneClock::getKYTime(), 1300000000.0);
        clock.setBBox(nullptr);
    }
    EXPECT_EQ(SceneClock::current(), nullptr);
    EXPECT_TRUE(engineContext.isFresh());
}

} // namespace
