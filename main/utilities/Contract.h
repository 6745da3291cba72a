#ifndef KYRX_UTILITIES_CONTRACT_H
#define KYRX_UTILITIES_CONTRACT_H

#include <cstdio>
#include <cstdlib>

/// Stops the process when a caller breaks an internal contract (never
/// reachable from input), naming the broken condition. Unlike assert it is
/// kept in release builds.
#define KY_CONTRACT(condition)                                                          \
    do {                                                                                \
        if (!(condition)) {                                                             \
            std::fprintf(stderr, "%s:%d: Assertion `%s' failed.\n", __FILE__, __LINE__, \
                         #condition);                                                   \
            std::abort();                                                               \
        }                                                                               \
    } while (0)

#endif
