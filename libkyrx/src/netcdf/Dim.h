#ifndef KYRX_NETCDF_DIM_H
#define KYRX_NETCDF_DIM_H

#include <boost/weak_ptr.hpp>

#include <string>

class NcDim;
class NcFile;

namespace kyrx {
namespace netcdf {

/// A dimension of an open netCDF file. The file owns the dimension; the
/// handle does not keep the file open and turns invalid once it closes.
class Dim {
public:
    /// An invalid dimension.
    Dim();
    Dim(NcDim* dim, const boost::weak_ptr<NcFile>& file);

    /// The file is still open and the dimension exists. Never throws.
    bool IsValid() const;
    explicit operator bool() const { return IsValid(); }
    /// Throws "Invalid Dimension" unless valid.
    void CheckValid() const;

    std::string Name() const;
    /// The current length; for the unlimited dimension the number of records.
    long Size() const;
    bool IsUnlimited() const;

private:
    NcDim* dim_;
    boost::weak_ptr<NcFile> file_;
};

} // namespace netcdf
} // namespace kyrx

#endif
