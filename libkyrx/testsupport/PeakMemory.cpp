#include "kyrx/testsupport/PeakMemory.h"

#include <fstream>
#include <string>

namespace kyrx {
namespace test {

namespace {

// A "Vm...: <n> kB" line of /proc/self/status, in bytes.
std::uint64_t statusBytes(const std::string& field)
{
    std::ifstream status("/proc/self/status");
    std::string word;
    while (status >> word) {
        if (word == field + ":") {
            std::uint64_t kilobytes = 0;
            status >> kilobytes;
            return kilobytes * 1024;
        }
    }
    return 0;
}

} // namespace

PeakMemory::PeakMemory()
{
    // Writing 5 to clear_refs sets the peak to what is resident now.
    std::ofstream("/proc/self/clear_refs") << "5";
    atMark_ = peak();
}

std::uint64_t PeakMemory::growth() const
{
    const std::uint64_t now = peak();
    return now > atMark_ ? now - atMark_ : 0;
}

std::uint64_t PeakMemory::peak() { return statusBytes("VmHWM"); }

} // namespace test
} // namespace kyrx
