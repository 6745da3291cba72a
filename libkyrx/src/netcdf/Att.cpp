/*
 * Builds attribute handles: the base gets the file and holder id, while att_ shares ownership of
 * the library object.
 */
#include "kyrx/netcdf/Att.h"

#include <netcdfcpp.h>

namespace kyrx {
namespace netcdf {

Att::Att() {}

Att::Att(NcAtt* att, const boost::shared_ptr<NcFile>& file) : Att(att, boost::weak_ptr<NcFile>(file), NC_GLOBAL) {}

Att::Att(NcAtt* att, const boost::weak_ptr<NcFile>& file, int holder) : TypedComponent(att, file, holder), att_(att)
{
}

} // namespace netcdf
} // namespace kyrx
