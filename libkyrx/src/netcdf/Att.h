#ifndef KYRX_NETCDF_ATT_H
#define KYRX_NETCDF_ATT_H

#include "kyrx/netcdf/TypedComponent.h"

#include <boost/shared_ptr.hpp>

class NcAtt;

namespace kyrx {
namespace netcdf {

/// An attribute of a variable or a global attribute. The library hands
/// attribute objects over to their caller; the last copy of an Att deletes
/// it. Like every component it does not keep its file open.
class Att : public TypedComponent {
public:
    /// An invalid attribute.
    Att();
    /// Takes ownership of att (which may be null: an invalid attribute).
    /// A global attribute.
    Att(NcAtt* att, const boost::shared_ptr<NcFile>& file);
    /// An attribute of the variable with id holder, NC_GLOBAL (-1) for a
    /// global one.
    Att(NcAtt* att, const boost::weak_ptr<NcFile>& file, int holder = -1);

private:
    boost::shared_ptr<NcAtt> att_;
};

} // namespace netcdf
} // namespace kyrx

#endif
