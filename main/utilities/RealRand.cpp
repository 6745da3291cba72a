#include "utilities/RealRand.h"

#include <memory>
#include <random>

namespace RealRand {

namespace {

std::mt19937& uniformSource()
{
    static std::mt19937 source(4357u);
    return source;
}

std::unique_ptr<std::mt19937>& normalSource()
{
    static std::unique_ptr<std::mt19937> source;
    return source;
}

} // namespace

double realrand()
{
    return static_cast<double>(uniformSource()()) / 4294967295.0;
}

double gauss(double mean, double deviation, unsigned seed)
{
    std::unique_ptr<std::mt19937>& source = normalSource();
    if (!source)
        source.reset(new std::mt19937(seed));
    std::normal_distribution<double> normal(mean, deviation > 0 ? deviation : 0.0);
    return deviation > 0 ? normal(*source) : mean;
}

void reset()
{
    uniformSource().seed(4357u);
    normalSource().reset();
}

} // namespace RealRand
