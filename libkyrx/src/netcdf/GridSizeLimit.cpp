#include "kyrx/netcdf/GridSizeLimit.h"

#include "kyrx/PhysicalMemory.h"

#include <atomic>

namespace kyrx {
namespace netcdf {

namespace {

std::atomic<std::uint64_t>& Limit()
{
    static std::atomic<std::uint64_t> limit(QuarterOfPhysicalMemory());
    return limit;
}

} // namespace

std::uint64_t GridSizeLimit::Get() { return Limit().load(); }

void GridSizeLimit::Set(std::uint64_t bytes) { Limit().store(bytes); }

std::uint64_t GridSizeLimit::Default() { return QuarterOfPhysicalMemory(); }

bool GridSizeLimit::Allows(double bytes) { return bytes <= static_cast<double>(Get()); }

} // namespace netcdf
} // namespace kyrx
