#ifndef KYRX_BENCH_BENCHTIMING_H
#define KYRX_BENCH_BENCHTIMING_H

// The clock, the median and the silencing the speed measurements share.

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

namespace bench {

/// Seconds on a steady clock.
inline double now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

/// The machine's load averages over 1, 5 and 15 minutes, as /proc/loadavg
/// gives them ("?" where it cannot be read).
inline std::string loadAverages()
{
    std::FILE* f = std::fopen("/proc/loadavg", "r");
    if (!f) return "?";
    double a = 0, b = 0, c = 0;
    const int n = std::fscanf(f, "%lf %lf %lf", &a, &b, &c);
    std::fclose(f);
    if (n != 3) return "?";
    char text[64];
    std::snprintf(text, sizeof text, "%.2f %.2f %.2f", a, b, c);
    return text;
}

inline double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

/// The machine's load average over 1, 5 and 15 minutes, as a line for the
/// figures' table ("load average 1.00 2.00 3.00 (1, 5, 15 min)").
inline std::string loadAverage()
{
    double load[3] = {0, 0, 0};
    if (std::FILE* l = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(l, "%lf %lf %lf", &load[0], &load[1], &load[2]) != 3) load[0] = load[1] = load[2] = 0;
        std::fclose(l);
    }
    char text[96];
    std::snprintf(text, sizeof text, "load average %.2f %.2f %.2f (1, 5, 15 min)", load[0], load[1], load[2]);
    return text;
}

/// Runs f with the given streams (1 standard output, 2 the error stream)
/// going nowhere: the messages of the code measured.
template <class F>
void quietly(F f, std::initializer_list<int> streams = {1})
{
    auto flush = [] {
        std::fflush(stdout);
        std::fflush(stderr);
        std::cout.flush();
        std::cerr.flush();
    };
    flush();
    std::vector<std::pair<int, int>> saved;
    const int null = open("/dev/null", O_WRONLY);
    for (int stream : streams) {
        saved.emplace_back(stream, dup(stream));
        dup2(null, stream);
    }
    close(null);
    f();
    flush();
    for (const auto& s : saved) {
        dup2(s.second, s.first);
        close(s.second);
    }
}

} // namespace bench

#endif
