#ifndef KYRX_UTILITIES_CONTRACT_H
#define KYRX_UTILITIES_CONTRACT_H

/// Stops the process when a caller breaks an internal contract (never
/// reachable from input), naming the broken condition. Unlike assert it is
/// kept in release builds.
#define KY_CONTRACT(condition)                                    \
    do {                                                          \
        if (!(condition)) {                                       \
            contractBroken(__FILE__, __LINE__, #condition);       \
        }                                                         \
    } while (0)

/// Writes "<file>:<line>: Assertion `<condition>' failed." to the error
/// stream and aborts.
[[noreturn]] void contractBroken(const char* file, int line, const char* condition);

#endif
