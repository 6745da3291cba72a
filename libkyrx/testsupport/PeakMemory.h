#ifndef KYRX_TESTSUPPORT_PEAKMEMORY_H
#define KYRX_TESTSUPPORT_PEAKMEMORY_H

#include <cstdint>

namespace kyrx {
namespace test {

/// The peak resident memory of this process (VmHWM), from a mark on: made
/// at construction, where the peak is brought down to what is resident
/// now. A test shows with it that work did not grow the process.
class PeakMemory {
public:
    PeakMemory();
    /// How far the peak rose above what was resident at the mark, in bytes.
    std::uint64_t growth() const;

    /// The peak resident bytes so far.
    static std::uint64_t peak();

private:
    std::uint64_t atMark_;
};

} // namespace test
} // namespace kyrx

#endif
