/*
 * Draws random numbers from one block of state words in the engine context, which the uniform and
 * the normal draws share. Seeding only fills the words and marks them as used up; the next draw
 * then renews the whole block, and later draws take one word each until it runs out.
 */
#include "utilities/RealRand.h"

#include "utilities/EngineContext.h"

namespace RealRand {

namespace {

const int N = EngineState::randomWords;
const int M = 397;
const unsigned long upperMask = 0x80000000UL;
const unsigned long lowerMask = 0x7fffffffUL;

unsigned long (&mt)[N] = engineContext.randomState;
int& mti = engineContext.randomIndex; // N + 1: never seeded
bool& gaussFirstTime = engineContext.randomGaussFirst;

const double tbl[21] = {0.0, 0.06275, 0.125641, 0.189, 0.253333, 0.318684, 0.385405,
                        0.453889, 0.524412, 0.597647, 0.674375, 0.755333, 0.841482, 0.934615,
                        1.03652, 1.15048, 1.28167, 1.43933, 1.645, 1.96, 3.87};

void regenerate()
{
    static const unsigned long mag01[2] = {0x0UL, 0x9908b0dfUL};
    if (mti == N + 1)
        seedrand(4357UL);
    int kk = 0;
    unsigned long y;
    // Renews in place, so the order matters: these words mix with one M places ahead that is still
    // old, those of the next loop with one already renewed.
    for (; kk < N - M; ++kk) {
        y = (mt[kk] & upperMask) | (mt[kk + 1] & lowerMask);
        mt[kk] = mt[kk + M] ^ (y >> 1) ^ mag01[y & 0x1];
    }
    for (; kk < N - 1; ++kk) {
        y = (mt[kk] & upperMask) | (mt[kk + 1] & lowerMask);
        mt[kk] = mt[kk + (M - N)] ^ (y >> 1) ^ mag01[y & 0x1];
    }
    y = (mt[N - 1] & upperMask) | (mt[0] & lowerMask);
    mt[N - 1] = mt[M - 1] ^ (y >> 1) ^ mag01[y & 0x1];
    mti = 0;
}

} // namespace

void seedrand(unsigned long seed)
{
    // Each word takes the upper halves of two successive values of the
    // congruential sequence.
    seed &= 0xffffffffUL;
    for (int i = 0; i < N; ++i) {
        mt[i] = seed & 0xffff0000UL;
        seed = (69069 * seed + 1) & 0xffffffffUL;
        mt[i] |= (seed & 0xffff0000UL) >> 16;
        seed = (69069 * seed + 1) & 0xffffffffUL;
    }
    // Marks the block as used up, so that the next draw renews it before giving out a word.
    mti = N;
}

void seedrand(const unsigned long* state)
{
    for (int i = 0; i < N; ++i)
        mt[i] = state[i] & 0xffffffffUL;
    mti = N;
}

// Points at the live words, which later draws change; the position within the block is not part of
// them.
const unsigned long* saverand()
{
    return mt;
}

unsigned long intrand()
{
    if (mti >= N)
        regenerate();
    unsigned long y = mt[mti++];
    // Scrambles only the copy given out; the state word stays as it was for the next renewal.
    y ^= y >> 11;
    y ^= (y << 7) & 0x9d2c5680UL;
    y ^= (y << 15) & 0xefc60000UL;
    y ^= y >> 18;
    return y & 0xffffffffUL;
}

double realrand()
{
    return static_cast<double>(intrand()) * 2.3283064370807974e-10;
}

double gaussFromUniform(double mean, double sigma, double u)
{
    // Each half of the range of u covers the table once, with its own sign: 0.75 gives g = 10 and
    // +0.674 sigma, 0.2 gives g = 8 and -0.524 sigma. The result does not rise steadily with u, as
    // just under 0.5 lies near -3.87 sigma and 0.5 is the mean.
    double sign = 1, g;
    if (u >= 0.5) {
        g = (u - 0.5) * 40;
    } else {
        sign = -1;
        g = u * 40;
    }
    // A draw a hair above 1 (the scale divides by 2^32 - 1) stays in the table.
    if (g > 20)
        g = 20;
    const int h = static_cast<int>(g);
    // The last entry has no successor to interpolate towards.
    const double v = h >= 20 ? tbl[20] : tbl[h] + (tbl[h + 1] - tbl[h]) * (g - h);
    return mean + sigma * sign * v;
}

double gauss(double mean, double sigma, int seed)
{
    if (gaussFirstTime) {
        seedrand(static_cast<unsigned long>(seed));
        gaussFirstTime = false;
    }
    return gaussFromUniform(mean, sigma, realrand());
}

void reset()
{
    mti = N + 1;
    gaussFirstTime = true;
}

} // namespace RealRand
