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

/// Whether the arguments ask for the small size: --small, taken out of
/// them (argc and argv then hold the others). At the small size each
/// benchmark runs every path it measures, with its program where it has
/// one, on so little that it ends in seconds: a check that it still runs to
/// its end and prints its tables, whose figures mean nothing.
inline bool smallSize(int& argc, char** argv)
{
    bool small = false;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--small")
            small = true;
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    argv[argc] = nullptr;
    return small;
}

/// A side of the benchmark that did not run or gave no figure: said on the
/// error stream; the benchmark then ends with status 1 (exitStatus()),
/// after the tables of the others.
inline bool& anySideFailed()
{
    static bool failed = false;
    return failed;
}

inline void sideFailed(const std::string& what)
{
    std::fflush(stdout);
    std::fprintf(stderr, "%s\n", what.c_str());
    anySideFailed() = true;
}

/// 1 when a side failed, else 0.
inline int exitStatus() { return anySideFailed() ? 1 : 0; }

} // namespace bench

#endif
