/*
 * Counts nested pieces of work in engineContext.loadDepth and trims the glibc heap once the count
 * is back at 0; with other C libraries nothing is trimmed.
 */
#include "engine/scene/FreedMemoryRelease.h"

#include "utilities/EngineContext.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

FreedMemoryRelease::FreedMemoryRelease() : FreedMemoryRelease(std::chrono::steady_clock::now()) {}

FreedMemoryRelease::FreedMemoryRelease(std::chrono::steady_clock::time_point since) : start(since)
{
    ++engineContext.loadDepth;
}

FreedMemoryRelease::~FreedMemoryRelease()
{
    // Lowered before the release, which does nothing above 0.
    --engineContext.loadDepth;
    if (std::chrono::steady_clock::now() - start > std::chrono::milliseconds(20)) releaseOutsideLoads();
}

void FreedMemoryRelease::releaseOutsideLoads()
{
#ifdef __GLIBC__
    if (engineContext.loadDepth == 0) malloc_trim(0);
#endif
}
