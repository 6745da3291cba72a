#ifndef KYRX_NETCDF_EXCEPTION_H
#define KYRX_NETCDF_EXCEPTION_H

#include "kyrx/Exception.h"

#include <string>

namespace kyrx {
namespace netcdf {

/// A misuse of a netCDF file or of one of its components, or a read the
/// netCDF library refused.
class Exception : public kyrx::Exception {
public:
    explicit Exception(const std::string& message);
};

} // namespace netcdf
} // namespace kyrx

#endif
