/*
 * Sets the soft RLIMIT_AS to the current size from /proc plus a margin, and puts the saved limits
 * back on destruction.
 */
#include "kyrx/testsupport/AddressSpaceCap.h"

#include <unistd.h>

#include <fstream>

namespace kyrx {
namespace test {

AddressSpaceCap::AddressSpaceCap(std::uint64_t margin)
{
    getrlimit(RLIMIT_AS, &previous_);
    std::ifstream statm("/proc/self/statm");
    std::uint64_t pages = 0;
    statm >> pages;
    rlimit cap = previous_;
    cap.rlim_cur = pages * std::uint64_t(sysconf(_SC_PAGESIZE)) + margin;
    // setrlimit refuses a soft limit above the hard one.
    if (previous_.rlim_max != RLIM_INFINITY && cap.rlim_cur > previous_.rlim_max)
        cap.rlim_cur = previous_.rlim_max;
    setrlimit(RLIMIT_AS, &cap);
}

AddressSpaceCap::~AddressSpaceCap() { setrlimit(RLIMIT_AS, &previous_); }

} // namespace test
} // namespace kyrx
