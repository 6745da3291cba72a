#ifndef KYRX_UTILITIES_REALRAND_H
#define KYRX_UTILITIES_REALRAND_H

/// The process-wide random numbers of the procedural textures: a Mersenne
/// twister (MT19937) seeded with 4357, and normal deviates from a second
/// one seeded on its first use. Main thread only.
namespace RealRand {

/// A uniform number in [0, 1].
double realrand();
/// A normal deviate of the mean and standard deviation; the generator is
/// seeded with the seed the first time.
double gauss(double mean, double deviation, unsigned seed);
/// Both generators start again (tests).
void reset();

} // namespace RealRand

#endif
