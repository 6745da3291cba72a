#include "kyrx/netcdf/Exception.h"

namespace kyrx {
namespace netcdf {

Exception::Exception(const std::string& message) : kyrx::Exception(message) {}

} // namespace netcdf
} // namespace kyrx
