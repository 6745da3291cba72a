#include "utilities/Stopwatch.h"

#include <gtest/gtest.h>

namespace {

TEST(Stopwatch, ReadsMarksStopsAndResumesWithoutTheStoppedTime)
{
    double now = 100.0;
    Stopwatch watch([&] { return now; });
    EXPECT_EQ(watch.read(), -1);
    EXPECT_EQ(watch.sinceLastRead(true), -1);
    EXPECT_EQ(watch.stop(), -1);
    EXPECT_FALSE(watch.hasStarted());

    watch.start();
    EXPECT_EQ(watch.read(), 0);
    now = 102.5;
    // A reading moves the mark; the time since the mark starts from there.
    EXPECT_DOUBLE_EQ(watch.read(), 2.5);
    now = 103.0;
    EXPECT_DOUBLE_EQ(watch.sinceLastRead(false), 0.5);
    now = 103.25;
    EXPECT_DOUBLE_EQ(watch.sinceLastRead(true), 0.75);
    EXPECT_DOUBLE_EQ(watch.sinceLastRead(false), 0.0);

    EXPECT_DOUBLE_EQ(watch.stop(), 3.25);
    now = 110.0;
    EXPECT_DOUBLE_EQ(watch.read(), 3.25);
    EXPECT_DOUBLE_EQ(watch.sinceLastRead(true), 3.25);
    watch.go();
    now = 111.0;
    EXPECT_DOUBLE_EQ(watch.read(), 4.25);
    // go on a running watch changes nothing.
    watch.go();
    EXPECT_DOUBLE_EQ(watch.read(), 4.25);

    Stopwatch fresh([&] { return now; });
    fresh.go();
    now = 112.0;
    EXPECT_DOUBLE_EQ(fresh.read(), 1.0);
}

TEST(Stopwatch, TheSystemClockIsInWholeMilliseconds)
{
    const double t = Stopwatch::systemTime();
    EXPECT_GT(t, 1.6e9);
    const double ms = t * 1000;
    EXPECT_NEAR(ms, static_cast<double>(static_cast<long long>(ms + 0.5)), 1e-3);
}

} // namespace
