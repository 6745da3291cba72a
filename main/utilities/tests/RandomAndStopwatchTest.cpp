#include "utilities/RealRand.h"
#include "utilities/Stopwatch.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <random>
#include <sstream>
#include <thread>
#include <vector>

namespace {

TEST(RealRand, TheTwisterRunsItsRecurrenceFromAnyState)
{
    // The standard library's generator shares the recurrence and tempering
    // (not the seeding): loaded with its state, ours gives its outputs.
    std::mt19937 reference(20260101u);
    // 1248 draws leave it at the end of a run, where ours starts.
    for (int i = 0; i < 1248; ++i) reference();
    std::stringstream text;
    text << reference;
    std::vector<unsigned long> state(624);
    for (unsigned long& word : state) text >> word;
    RealRand::seedrand(state.data());
    for (int i = 0; i < 2000; ++i) ASSERT_EQ(RealRand::intrand(), reference()) << i;
}

TEST(RealRand, UnseededItStartsFromTheSeed4357OfThe1998Form)
{
    RealRand::reset();
    const unsigned long first = RealRand::intrand();
    RealRand::reset();
    RealRand::seedrand(4357UL);
    EXPECT_EQ(first, RealRand::intrand());
    // The 1998 seeding: the first word holds the upper halves of 4357 and
    // 69069 * 4357 + 1.
    RealRand::seedrand(4357UL);
    const unsigned long x1 = (69069UL * 4357UL + 1) & 0xffffffffUL;
    EXPECT_EQ(RealRand::saverand()[0], (4357UL & 0xffff0000UL) | (x1 >> 16));
}

TEST(RealRand, GaussReadsTheQuantileTable)
{
    const struct {
        double u, expected;
    } cases[] = {{0.5, 10}, {0.975, 10 + 1.96 * 2}, {1.0, 10 + 3.87 * 2}, {0.0, 10}, {0.75, 10 + 0.674375 * 2}};
    for (const auto& c : cases) EXPECT_NEAR(RealRand::gaussFromUniform(10, 2, c.u), c.expected, 1e-12) << c.u;
    EXPECT_NEAR(RealRand::gaussFromUniform(10, 2, 0.5 - 1e-12), 10 - 3.87 * 2, 1e-6);
    // The scale of the uniform draws reaches 1 itself.
    EXPECT_GE(4294967295.0 * 2.3283064370807974e-10, 1.0);
}

TEST(RealRand, DrawsAreUniformAndNormalAndReproducibleFromASeed)
{
    RealRand::reset();
    const int n = 100000;
    double sum = 0, sumSq = 0, low = 1, high = 0;
    for (int i = 0; i < n; ++i) {
        const double u = RealRand::realrand();
        sum += u;
        sumSq += u * u;
        low = std::min(low, u);
        high = std::max(high, u);
    }
    EXPECT_NEAR(sum / n, 0.5, 0.005);
    EXPECT_NEAR(sumSq / n - (sum / n) * (sum / n), 1.0 / 12, 0.002);
    EXPECT_GE(low, 0.0);
    EXPECT_LE(high, 1.0);

    // gauss seeds the one generator on its first call only.
    RealRand::reset();
    std::vector<double> first;
    double gSum = 0, gSq = 0;
    for (int i = 0; i < n; ++i) {
        const double g = RealRand::gauss(5, 3, 111);
        if (i < 10) first.push_back(g);
        gSum += g;
        gSq += g * g;
    }
    const double mean = gSum / n, variance = gSq / n - mean * mean;
    EXPECT_NEAR(mean, 5, 0.05);
    // The last step of the table runs straight from the 0.975 quantile to
    // 3.87, which makes the variance 1.1655 sigma squared.
    EXPECT_NEAR(variance / 9, 1.1655, 0.03);
    RealRand::reset();
    for (double g : first) EXPECT_EQ(g, RealRand::gauss(5, 3, 111));
    RealRand::reset();
    EXPECT_NE(first[0], RealRand::gauss(5, 3, 222));
    // Later seeds are ignored.
    RealRand::reset();
    RealRand::gauss(0, 1, 111);
    const double after = RealRand::gauss(0, 1, 999);
    RealRand::reset();
    RealRand::gauss(0, 1, 111);
    EXPECT_EQ(after, RealRand::gauss(0, 1, 111));
}

// Seconds on the steady clock, against which the watch's readings are held.
double steadyNow()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Expects a reading to lie between the least and the most time that can
// have passed: the system clock the watch reads is cut to milliseconds.
void expectBetween(double reading, double least, double most, const char* what)
{
    const double slack = 0.002;
    EXPECT_GE(reading, least - slack) << what;
    EXPECT_LE(reading, most + slack) << what;
}

TEST(Stopwatch, MeasuresWallClockTimeWithoutThePauses)
{
    // Each reading is held against the steady clock read just before and
    // after the calls it spans, so that a busy machine waking the test late
    // moves the expected time with it.
    using std::chrono::milliseconds;
    Stopwatch w;
    EXPECT_EQ(w.read(), -1);
    EXPECT_EQ(w.sinceLastRead(1), -1);
    const double goBefore = steadyNow();
    w.go();
    const double goAfter = steadyNow();
    std::this_thread::sleep_for(milliseconds(200));
    const double stopBefore = steadyNow();
    const double ran = w.stop();
    const double stopAfter = steadyNow();
    EXPECT_GE(ran, 0.2 - 0.002);
    expectBetween(ran, stopBefore - goAfter, stopAfter - goBefore, "the running time");
    std::this_thread::sleep_for(milliseconds(400));
    EXPECT_EQ(w.read(), ran) << "a stopped watch keeps its time";
    EXPECT_EQ(w.sinceLastRead(1), ran);

    const double resumeBefore = steadyNow();
    w.go();
    const double resumeAfter = steadyNow();
    const double resumed = w.read();
    expectBetween(resumed - ran, 0, steadyNow() - resumeBefore, "the pause is left out");
    std::this_thread::sleep_for(milliseconds(100));
    const double readBefore = steadyNow();
    const double reading = w.read();
    const double readAfter = steadyNow();
    expectBetween(reading - ran, readBefore - resumeAfter, readAfter - resumeBefore, "the time since resuming");
    std::this_thread::sleep_for(milliseconds(100));
    // The reading moved the mark.
    const double sinceBefore = steadyNow();
    const double since = w.sinceLastRead(0);
    const double sinceMarked = w.sinceLastRead(1);
    const double sinceAfter = steadyNow();
    EXPECT_GE(since, 0.1 - 0.002);
    expectBetween(since, sinceBefore - readAfter, sinceAfter - readBefore, "the time since the reading");
    expectBetween(sinceMarked, sinceBefore - readAfter, sinceAfter - readBefore, "the time since the reading");
    const double sinceNext = w.sinceLastRead(1);
    expectBetween(sinceNext, 0, steadyNow() - sinceBefore, "the time since the marking read");

    const double startBefore = steadyNow();
    w.start();
    const double restarted = w.read();
    expectBetween(restarted, 0, steadyNow() - startBefore, "a restarted watch");
}

} // namespace
