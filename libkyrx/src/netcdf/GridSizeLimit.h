#ifndef KYRX_NETCDF_GRIDSIZELIMIT_H
#define KYRX_NETCDF_GRIDSIZELIMIT_H

#include <cstdint>

namespace kyrx {
namespace netcdf {

/// How much memory the grids read from a netCDF file may take. Their sizes
/// come from the file's dimensions, which are untrusted until the values
/// are read: a netCDF-4 file stores nothing for values never written, so a
/// few kilobytes can declare more cells than any memory holds. Every reader
/// of a grid asks here before it allocates, against the bound the picture
/// readers ask (image::PictureSizeLimit, by default a quarter of the
/// machine's memory): setting that bound sets this one.
class GridSizeLimit {
public:
    /// The largest number of bytes one load of grids may take.
    static std::uint64_t Get();
    /// Whether grids of that many bytes stay within the limit.
    static bool Allows(double bytes);
};

} // namespace netcdf
} // namespace kyrx

#endif
