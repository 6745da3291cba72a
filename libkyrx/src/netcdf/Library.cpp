#include "netcdf/Library.h"

#include <netcdf.h>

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
    return status == NC_NOERR && dims >= 0 && dims <= NC_MAX_DIMS && vars >= 0 && vars <= NC_MAX_VARS
        && atts >= 0;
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
