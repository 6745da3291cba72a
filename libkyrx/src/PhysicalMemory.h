#ifndef KYRX_PHYSICALMEMORY_H
#define KYRX_PHYSICALMEMORY_H

#include <cstdint>

namespace kyrx {

/// The bytes of physical memory of this machine, the bound of what a file's
/// declared sizes may make the program allocate; when the system does not
/// tell, the largest number (no bound).
std::uint64_t PhysicalMemory();

/// A quarter of the physical memory, the default share that one file's
/// pictures or grids may take; a gigabyte when the system does not tell.
std::uint64_t QuarterOfPhysicalMemory();

} // namespace kyrx

#endif
