/*
 * Answers queries about a netCDF dimension. Each query checks validity first, then takes the
 * library guard and asks the NcDim, which lives only as long as its file.
 */
#include "kyrx/netcdf/Dim.h"

#include "kyrx/netcdf/Exception.h"
#include "kyrx/netcdf/Library.h"

namespace kyrx {
namespace netcdf {

Dim::Dim() : dim_(nullptr) {}

Dim::Dim(NcDim* dim, const boost::weak_ptr<NcFile>& file) : dim_(dim), file_(file) {}

bool Dim::IsValid() const
{
    // Holding the locked pointer keeps the file, and with it the dimension, alive until is_valid
    // returns.
    const boost::shared_ptr<NcFile> file = file_.lock();
    if (!file || !dim_)
        return false;
    Library::Guard guard;
    return dim_->is_valid();
}

void Dim::CheckValid() const
{
    if (!IsValid())
        throw Exception("Invalid Dimension");
}

std::string Dim::Name() const
{
    CheckValid();
    Library::Guard guard;
    const char* name = dim_->name();
    // Constructing a std::string from a null pointer is undefined, so a missing name becomes
    // empty.
    return name ? std::string(name) : std::string();
}

long Dim::Size() const
{
    CheckValid();
    Library::Guard guard;
    return dim_->size();
}

bool Dim::IsUnlimited() const
{
    CheckValid();
    Library::Guard guard;
    return dim_->is_unlimited();
}

} // namespace netcdf
} // namespace kyrx
