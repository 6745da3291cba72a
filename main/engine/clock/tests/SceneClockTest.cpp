#include "engine/clock/SceneClock.h"
#include "engine/pose/RTSource.h"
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

// A live feed stamps its samples with scene time: a clock that wrapped
// round past the newest would play the scene backwards and stamp the next
// samples before those it has. Past a range that ends with a live sample,
// scene time runs on, with repeat on or off; a range that ends otherwise
// keeps its rules.
TEST(SceneClock, PastTheNewestLiveSampleTheClockRunsOn)
{
    double now = 2000.0;
    for (bool repeat : {true, false}) {
        SCOPED_TRACE(repeat ? "repeat" : "no repeat");
        SceneClock clock;
        clock.clockSource = [&now] { return now; };
        if (!repeat) clock.dontRepeat();
        BBox box;
        clock.setBBox(&box);
        // Reports a second apart, each stamped with the time then.
        double last = 0;
        for (int report = 0; report < 4; ++report) {
            clock.updateCurrentTime(0);
            EXPECT_GE(SceneClock::getKYTime(), last) << "report " << report;
            last = SceneClock::getKYTime();
            clock.liveSampleAt(last);
            box.expandTime(last);
            now += 0.5;
            clock.updateCurrentTime(0);
            EXPECT_DOUBLE_EQ(SceneClock::getKYTime(), last + 0.5) << "report " << report;
            now += 0.5;
        }
        EXPECT_FALSE(clock.isPaused());
        // A range that ends after the live samples wraps (or stops) as ever.
        box.expandTime(box.end + 10);
        now += 20;
        clock.updateCurrentTime(0);
        EXPECT_DOUBLE_EQ(SceneClock::getKYTime(), repeat ? box.start : box.end);
        clock.setBBox(nullptr);
    }
}

// A real-time source whose time the test sets.
struct Feed : RTSource {
    void at(double t) { tick = t; }
};

// In real time scene time is the source's time, from the switch on. A
// source that has had no time yet (a replay before its first fix) holds
// scene time where it is, and the clock waits for it. Setting the time
// leaves real time: scene time runs on from the time set on the system
// clock.
TEST(SceneClock, InRealTimeTheClockWaitsForItsSourceAndASetTimeRunsOnFromItself)
{
    double now = 1700000000.0;
    SceneClock clock;
    clock.clockSource = [&now] { return now; };
    BBox box;
    clock.setBBox(&box);
    clock.updateCurrentTime(0);
    ASSERT_DOUBLE_EQ(SceneClock::getKYTime(), now);

    Feed feed;
    clock.setRTsource(&feed);
    clock.useRT();
    EXPECT_TRUE(clock.waitsForSource());
    now += 2;
    clock.updateCurrentTime(1);
    EXPECT_DOUBLE_EQ(SceneClock::getKYTime(), 1700000000.0);
    EXPECT_TRUE(clock.isRT());

    feed.at(1553791518.0);
    EXPECT_FALSE(clock.waitsForSource());
    clock.updateCurrentTime(0);
    EXPECT_DOUBLE_EQ(SceneClock::getKYTime(), 1553791518.0);
    box.expandTime(1553791510.0, 1553791530.0);
    feed.at(1553791528.0);
    clock.updateCurrentTime(0);
    EXPECT_DOUBLE_EQ(SceneClock::getKYTime(), 1553791528.0);

    // Switching to real time with a source that has a time takes it at once.
    clock.play();
    clock.updateCurrentTime(0);
    feed.at(1553791520.0);
    clock.useRT();
    EXPECT_DOUBLE_EQ(SceneClock::getKYTime(), 1553791520.0);

    clock.setTimeAndScale(1553791515.0, 1.0);
    EXPECT_DOUBLE_EQ(SceneClock::getKYTime(), 1553791515.0);
    EXPECT_FALSE(clock.isRT());
    now += 3;
    feed.at(1553791529.0);
    clock.updateCurrentTime(0);
    EXPECT_DOUBLE_EQ(SceneClock::getKYTime(), 1553791518.0);
    clock.setRTsource(nullptr);
    clock.setBBox(nullptr);
}

} // namespace
