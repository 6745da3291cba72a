#include "kyrx/image/LargePages.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace kyrx {
namespace image {

void LargePages::Advise(void* begin, std::size_t bytes)
{
#ifdef MADV_HUGEPAGE
    if (begin == nullptr || bytes < kLeast)
        return;
    // The advice goes by whole pages; the kernel itself puts huge pages
    // only where a whole aligned block lies in the advised range.
    const std::uintptr_t page = std::uintptr_t(sysconf(_SC_PAGESIZE));
    const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(begin);
    const std::uintptr_t first = (start + page - 1) / page * page, end = (start + bytes) / page * page;
    if (end > first)
        madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
#else
    (void)begin;
    (void)bytes;
#endif
}

} // namespace image
} // namespace kyrx
