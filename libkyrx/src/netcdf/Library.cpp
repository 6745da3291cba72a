#include "netcdf/Library.h"

#include <netcdf.h>

#include <memory>
#include <vector>

namespace kyrx {
namespace netcdf {

namespace {

void closeFile(NcFile* file)
{
    Library::Guard guard;
    delete file;
}

/// NcFile keeps its dimensions and variables in arrays of NC_MAX_DIMS and
/// NC_MAX_VARS entries, limits that netCDF itself no longer enforces; a
/// file with more would overrun them. Files netCDF cannot open pass: the
/// class interface then reports them invalid on its own.
bool countsFit(const char* path)
{
    int id = -1;
    if (nc_open(path, NC_NOWRITE, &id) != NC_NOERR)
        return true;
    int dims = 0, vars = 0, atts = 0, unlimited = -1;
    const int status = nc_inq(id, &dims, &vars, &atts, &unlimited);
    nc_close(id);
    return status == NC_NOERR && dims >= 0 && dims <= NC_MAX_DIMS && vars >= 0 && vars <= NC_MAX_VARS && atts >= 0;
}

} // namespace

Library::Guard::Guard() : error_(NcError::silent_nonfatal) {}

boost::shared_ptr<NcFile> Library::OpenReadOnly(const boost::filesystem::path& path)
{
    Guard guard;
    const char* native = path.c_str();
    if (!countsFit(native))
        return boost::shared_ptr<NcFile>();
    return boost::shared_ptr<NcFile>(new NcFile(native, NcFile::ReadOnly, nullptr, 0, NcFile::Classic),
                                     closeFile);
}

NcValues* Library::ReadValue(const NcFile& file, const NcVar& var, long n)
{
    Guard guard;
    if (n < 0)
        return nullptr;
    const int dims = var.num_dims();
    std::vector<size_t> index(dims > 0 ? dims : 1, 0);
    for (int i = dims; i-- > 0;) {
        const NcDim* dim = var.get_dim(i);
        const long size = dim ? dim->size() : 0;
        if (size <= 0)
            return nullptr;
        index[i] = static_cast<size_t>(n % size);
        n /= size;
    }
    if (n != 0)
        return nullptr;
    const int fileId = file.id(), varId = var.id();
    std::unique_ptr<NcValues> value;
    int status = NC_EBADTYPE;
    switch (var.type()) {
    case ncByte:
        value.reset(new NcValues_ncbyte(1));
        status = nc_get_var1_schar(fileId, varId, index.data(), static_cast<signed char*>(value->base()));
        break;
    case ncShort:
        value.reset(new NcValues_short(1));
        status = nc_get_var1_short(fileId, varId, index.data(), static_cast<short*>(value->base()));
        break;
    case ncInt:
        value.reset(new NcValues_int(1));
        status = nc_get_var1_int(fileId, varId, index.data(), static_cast<int*>(value->base()));
        break;
    case ncFloat:
        value.reset(new NcValues_float(1));
        status = nc_get_var1_float(fileId, varId, index.data(), static_cast<float*>(value->base()));
        break;
    case ncDouble:
        value.reset(new NcValues_double(1));
        status = nc_get_var1_double(fileId, varId, index.data(), static_cast<double*>(value->base()));
        break;
    default:
        break;
    }
    return status == NC_NOERR ? value.release() : nullptr;
}

bool Library::IsClassicType(NcType type)
{
    switch (type) {
    case ncByte:
    case ncChar:
    case ncShort:
    case ncInt:
    case ncFloat:
    case ncDouble:
        return true;
    default:
        return false;
    }
}

} // namespace netcdf
} // namespace kyrx
