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

TEST(Stopwatch, MeasuresWallClockTimeWithoutThePauses)
{
    using std::chrono::milliseconds;
    Stopwatch w;
    EXPECT_EQ(w.read(), -1);
    EXPECT_EQ(w.sinceLastRead(1), -1);
    w.go();
    std::this_thread::sleep_for(milliseconds(200));
    EXPECT_NEAR(w.stop(), 0.2, 0.06);
    std::this_thread::sleep_for(milliseconds(400));
    EXPECT_NEAR(w.read(), 0.2, 0.06) << "a stopped watch keeps its time";
    EXPECT_NEAR(w.sinceLastRead(1), 0.2, 0.06);
    w.go();
    EXPECT_NEAR(w.read(), 0.2, 0.06) << "the pause is left out";
    std::this_thread::sleep_for(milliseconds(100));
    EXPECT_NEAR(w.read(), 0.3, 0.06);
    std::this_thread::sleep_for(milliseconds(100));
    EXPECT_NEAR(w.sinceLastRead(0), 0.1, 0.05);
    EXPECT_NEAR(w.sinceLastRead(1), 0.1, 0.05);
    EXPECT_NEAR(w.sinceLastRead(1), 0.0, 0.03);
    w.start();
    EXPECT_NEAR(w.read(), 0.0, 0.03);
}

} // namespace
