#ifndef KYRX_PHYSICALMEMORY_H
#define KYRX_PHYSICALMEMORY_H

#include <cstdint>

namespace kyrx {

/// The bytes of physical memory of this machine, the bound of what a file's
/// declared sizes may make the program allocate; when the system does not
/// tell, the largest number (no bound).
std::uint64_t PhysicalMemory();

} // namespace kyrx

#endif
