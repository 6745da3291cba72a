/*
 * Multiplies the system's page count by its page size, and quarters the product for a default
 * limit.
 */
#include "kyrx/PhysicalMemory.h"

#include <unistd.h>

#include <limits>

namespace kyrx {

std::uint64_t PhysicalMemory()
{
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0) return std::numeric_limits<std::uint64_t>::max();
    return std::uint64_t(pages) * std::uint64_t(pageSize);
}

std::uint64_t QuarterOfPhysicalMemory()
{
    const std::uint64_t memory = PhysicalMemory();
    // Caught before the division, since a quarter of the largest number would still be no real
    // bound.
    if (memory == std::numeric_limits<std::uint64_t>::max()) return std::uint64_t(1) << 30;
    return memory / 4;
}

} // namespace kyrx
