#ifndef KYRX_TESTSUPPORT_ADDRESSSPACECAP_H
#define KYRX_TESTSUPPORT_ADDRESSSPACECAP_H

#include <cstdint>
#include <sys/resource.h>

namespace kyrx {
namespace test {

/// Keeps the process's address space within a margin above what it uses
/// now while it lives, so that an attempt to allocate gigabytes fails at
/// once instead of growing the process; the previous limit comes back at
/// the end.
class AddressSpaceCap {
public:
    explicit AddressSpaceCap(std::uint64_t margin);
    ~AddressSpaceCap();
    AddressSpaceCap(AddressSpaceCap const&) = delete;
    AddressSpaceCap& operator=(AddressSpaceCap const&) = delete;

private:
    rlimit previous_;
};

} // namespace test
} // namespace kyrx

#endif
