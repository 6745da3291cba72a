#ifndef KYRX_BENCH_BENCHTIMING_H
#define KYRX_BENCH_BENCHTIMING_H

#include <algorithm>
#include <chrono>
#include <vector>

/// Seconds on a steady clock.
inline double now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

/// The middle of the measurements.
inline double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

#endif
