#include "kyrx/netcdf/Library.h"

#include "kyrx/RegularFile.h"
#include "kyrx/Reporting.h"

#include <netcdf.h>

#include <memory>
#include <new>
#include <vector>

extern "C" {

int __real_nc__open(const char* path, int mode, size_t* chunkSizeHint, int* id);

/// The file opening of the class interface, which is linked to come here
/// instead of to the netCDF library directly. NcFile keeps its dimensions
/// and variables in arrays of NC_MAX_DIMS and NC_MAX_VARS entries, limits
/// that netCDF itself no longer enforces, and fills them right after this
/// open: a file with more is closed again here and refused, so the class
/// interface reports it invalid instead of writing past its arrays.
int __wrap_nc__open(const char* path, int mode, size_t* chunkSizeHint, int* id)
{
    const int status = __real_nc__open(path, mode, chunkSizeHint, id);
    if (status != NC_NOERR)
        return status;
    int dims = 0, vars = 0;
    int refusal = nc_inq_ndims(*id, &dims);
    if (refusal == NC_NOERR)
        refusal = nc_inq_nvars(*id, &vars);
    if (refusal == NC_NOERR && (dims < 0 || dims > NC_MAX_DIMS))
        refusal = NC_EMAXDIMS;
    if (refusal == NC_NOERR && (vars < 0 || vars > NC_MAX_VARS))
        refusal = NC_EMAXVARS;
    if (refusal != NC_NOERR) {
        nc_close(*id);
        *id = -1;
    }
    return refusal;
}

} // extern "C"

namespace kyrx {
namespace netcdf {

namespace {

void closeFile(NcFile* file)
{
    Library::Guard guard;
    delete file;
}

// Whether a type code is one of the numeric types netCDF-4 added.
bool newerNumberCode(int code)
{
    switch (code) {
    case NC_UBYTE:
    case NC_USHORT:
    case NC_UINT:
    case NC_INT64:
    case NC_UINT64:
        return true;
    default:
        return false;
    }
}

// Room for every value of the attribute of that name of the variable with
// id holder, when it has an n-th value and a type the test accepts; false
// otherwise or when there is no room.
template <class Value, class TypeTest>
bool roomForAttribute(int fileId, int holder, const char* name, long n, TypeTest accepted, std::vector<Value>& values)
{
    nc_type type = NC_NAT;
    size_t count = 0;
    if (!name || n < 0 || nc_inq_att(fileId, holder, name, &type, &count) != NC_NOERR || !accepted(type) ||
        static_cast<unsigned long>(n) >= count)
        return false;
    try {
        values.assign(count, Value());
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

// The position of the n-th value (in file order) of a variable, one entry
// per dimension (one for a scalar); false when it lies outside.
bool indexOf(const NcVar& var, long n, std::vector<size_t>& index)
{
    if (n < 0)
        return false;
    const int dims = var.num_dims();
    index.assign(dims > 0 ? dims : 1, 0);
    for (int i = dims; i-- > 0;) {
        const NcDim* dim = var.get_dim(i);
        const long size = dim ? dim->size() : 0;
        if (size <= 0)
            return false;
        index[i] = static_cast<size_t>(n % size);
        n /= size;
    }
    return n == 0;
}

} // namespace

Library::Guard::Guard() : error_(NcError::silent_nonfatal) {}

boost::shared_ptr<NcFile> Library::OpenReadOnly(const boost::filesystem::path& path)
{
    // The library would wait on a named pipe, and read a device without end.
    std::string const refusal = RegularFile::Refusal(path);
    if (!refusal.empty()) {
        Report(Severity::Error, "netCDF file " + path.string() + ": " + refusal);
        return boost::shared_ptr<NcFile>();
    }
    Guard guard;
    return boost::shared_ptr<NcFile>(new NcFile(path.c_str(), NcFile::ReadOnly, nullptr, 0, NcFile::Classic),
                                     closeFile);
}

NcValues* Library::ReadValue(const NcFile& file, const NcVar& var, long n)
{
    Guard guard;
    std::vector<size_t> index;
    if (!indexOf(var, n, index))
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

bool Library::ReadNumber(const NcFile& file, const NcVar& var, long n, double& value)
{
    Guard guard;
    std::vector<size_t> index;
    if (!IsNewerNumberType(var.type()) || !indexOf(var, n, index))
        return false;
    return nc_get_var1_double(file.id(), var.id(), index.data(), &value) == NC_NOERR;
}

bool Library::ReadNumber(const NcFile& file, int holder, const char* name, long n, double& value)
{
    Guard guard;
    std::vector<double> values;
    if (!roomForAttribute(file.id(), holder, name, n, newerNumberCode, values) ||
        nc_get_att_double(file.id(), holder, name, values.data()) != NC_NOERR)
        return false;
    value = values[static_cast<size_t>(n)];
    return true;
}

bool Library::ReadString(const NcFile& file, int holder, const char* name, long n, std::string& text)
{
    Guard guard;
    std::vector<char*> strings;
    if (!roomForAttribute(file.id(), holder, name, n, [](int code) { return code == NC_STRING; }, strings) ||
        nc_get_att_string(file.id(), holder, name, strings.data()) != NC_NOERR)
        return false;
    const char* chosen = strings[static_cast<size_t>(n)];
    // An empty string may come back as no string at all.
    text = chosen ? std::string(chosen) : std::string();
    nc_free_string(strings.size(), strings.data());
    return true;
}

bool Library::IsStringType(NcType type) { return static_cast<int>(type) == NC_STRING; }

bool Library::IsNewerNumberType(NcType type) { return newerNumberCode(static_cast<int>(type)); }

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
