/*
 * Takes the grid limit from the picture limit; byte counts are doubles, and NaN is refused.
 */
#include "kyrx/netcdf/GridSizeLimit.h"

#include "kyrx/image/PictureSizeLimit.h"

namespace kyrx {
namespace netcdf {

std::uint64_t GridSizeLimit::Get() { return image::PictureSizeLimit::Get(); }

bool GridSizeLimit::Allows(double bytes) { return bytes <= static_cast<double>(Get()); }

} // namespace netcdf
} // namespace kyrx
