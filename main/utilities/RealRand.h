#ifndef KYRX_UTILITIES_REALRAND_H
#define KYRX_UTILITIES_REALRAND_H

/// The one process-wide pseudo-random generator: the Mersenne twister
/// MT19937 in its 1998 form (seeding by the linear congruential sequence
/// x <- 69069 x + 1), with uniform numbers and normal deviates read from a
/// table of quantiles. Main thread only; nothing locks it.
namespace RealRand {

/// Fills the state from the seed and starts a new run of 624 words.
void seedrand(unsigned long seed);
/// Copies 624 words into the state (as saverand answered them).
void seedrand(const unsigned long* state);
/// The state words, for saving them.
const unsigned long* saverand();
/// The next 32-bit output; an unseeded generator is first seeded with 4357.
unsigned long intrand();
/// A uniform number in the closed interval [0, 1].
double realrand();
/// A normal deviate of the mean and standard deviation, read from a table
/// of quantiles; the first call in the process seeds the generator with
/// the seed, later seeds are ignored.
double gauss(double mean, double sigma, int seed);
/// The deviate gauss gives for the uniform draw u (its table lookup).
double gaussFromUniform(double mean, double sigma, double u);
/// The generator starts again as if never seeded, and gauss seeds it anew
/// on its next call (tests).
void reset();

} // namespace RealRand

#endif
