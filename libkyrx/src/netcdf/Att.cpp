#include "kyrx/netcdf/Att.h"

#include <netcdfcpp.h>

namespace kyrx {
namespace netcdf {

Att::Att() {}

Att::Att(NcAtt* att, const boost::shared_ptr<NcFile>& file) : Att(att, boost::weak_ptr<NcFile>(file)) {}

Att::Att(NcAtt* att, const boost::weak_ptr<NcFile>& file) : TypedComponent(att, file), att_(att) {}

} // namespace netcdf
} // namespace kyrx
