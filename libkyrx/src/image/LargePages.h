#ifndef KYRX_IMAGE_LARGEPAGES_H
#define KYRX_IMAGE_LARGEPAGES_H

#include <cstddef>

namespace kyrx {
namespace image {

/// Large pixel buffers on huge pages. Where the kernel gives huge pages to
/// the memory that asks for them, one fault brings in 2 MB instead of one
/// small page; a fresh picture buffer of tens of megabytes otherwise costs
/// thousands of faults, which on a virtual machine take longer than
/// decoding the picture. The advice is given before the buffer's pages are
/// first written; it changes no byte and, where the kernel does not have
/// it, nothing at all. Small buffers are left as they are.
class LargePages {
public:
    /// Buffers from this size on are advised.
    static const std::size_t kLeast = std::size_t(4) << 20;

    /// Asks for huge pages under the whole 2 MB blocks of the buffer.
    static void Advise(void* begin, std::size_t bytes);
};

} // namespace image
} // namespace kyrx

#endif
