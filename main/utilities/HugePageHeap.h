#ifndef KYRX_UTILITIES_HUGEPAGEHEAP_H
#define KYRX_UTILITIES_HUGEPAGEHEAP_H

#include <string>

/// The program's heap on transparent huge pages. A scene of many objects
/// touches hundreds of megabytes of fresh heap as it loads and draws, and
/// taking them a small page at a time was the largest single cost of a
/// big load. glibc's allocator asks the kernel for huge pages only when
/// its tunables say so, and reads them only as a process starts, so the
/// program, when nobody said otherwise, starts itself again once with
/// them set, before anything else runs.
class HugePageHeap {
public:
    /// The tunable that asks the allocator for huge pages.
    static const char* const tunable;

    /// True when the tunables given already say whether the heap takes
    /// huge pages: then they are left as they are, whatever they say.
    static bool decided(const char* tunables);
    /// The tunables given (none: null or empty) with the huge-page one added.
    static std::string with(const char* tunables);
    /// True when the kernel hands out transparent huge pages only for
    /// memory marked for them (its setting is "madvise"). Set to "always",
    /// it gives them to the heap unasked; set to "never", to nobody.
    static bool onlyWhenAsked();

    /// Called first thing in main. Unless the environment's tunables
    /// already decide it, or the kernel gives huge pages to all or none, runs the
    /// program again in this process with the tunable added to the
    /// environment, with the same arguments. Returns only when it does not
    /// do that or the restart fails; the program then goes on with the heap
    /// it has, which changes nothing but its speed and the layout of its
    /// memory.
    static void restartWithHugePages(char** argv);
};

#endif
