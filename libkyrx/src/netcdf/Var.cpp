#include "kyrx/netcdf/Var.h"

#include "kyrx/netcdf/Exception.h"
#include "kyrx/netcdf/Library.h"

#include <netcdfcpp.h>

#include <limits>
#include <string>
#include <type_traits>

namespace kyrx {
namespace netcdf {

namespace {

// The class interface reads through five-entry corner and edge arrays.
const int maxReadDims = 5;

/// "Get failed", followed by the library's reason for the last call when
/// it gave one (a value out of range of the type read, for example).
std::string GetFailure()
{
    NcError reason(NcError::silent_nonfatal);
    const int status = reason.get_err();
    return status == NC_NOERR ? std::string("Get failed") : std::string("Get failed: ") + nc_strerror(status);
}

} // namespace

Var::Var() {}

Var::Var(NcVar* var, const boost::weak_ptr<NcFile>& file) : TypedComponent(var, file) {}

NcVar* Var::CheckValid() const
{
    TypedComponent::CheckValid();
    NcVar* var = dynamic_cast<NcVar*>(component());
    if (!var)
        throw Exception("Invalid variable");
    return var;
}

int Var::NumDims() const
{
    NcVar* var = CheckValid();
    Library::Guard guard;
    return var->num_dims();
}

int Var::NumAtts() const
{
    NcVar* var = CheckValid();
    Library::Guard guard;
    return var->num_atts();
}

Dim Var::GetDim(int index) const
{
    NcVar* var = CheckValid();
    Library::Guard guard;
    if (index < 0 || index >= var->num_dims())
        return Dim();
    return Dim(var->get_dim(index), file());
}

Att Var::GetAtt(const std::string& name) const
{
    NcVar* var = CheckValid();
    Library::Guard guard;
    return Att(var->get_att(name.c_str()), file(), var->id());
}

Att Var::GetAtt(int index) const
{
    NcVar* var = CheckValid();
    Library::Guard guard;
    if (index < 0 || index >= var->num_atts())
        return Att();
    return Att(var->get_att(index), file(), var->id());
}

void Var::SetCur(long p0, long p1, long p2, long p3, long p4)
{
    NcVar* var = CheckValid();
    Library::Guard guard;
    const long positions[] = {p0, p1, p2, p3, p4};
    for (long p : positions)
        if (p < -1)
            throw Exception("Set cursor failed");
    if (!var->set_cur(p0, p1, p2, p3, p4))
        throw Exception("Set cursor failed");
}

void Var::SetCur(const std::vector<long>& corner)
{
    NcVar* var = CheckValid();
    Library::Guard guard;
    // The library reads one position per dimension from the array it gets.
    if (corner.size() != static_cast<std::size_t>(var->num_dims()))
        throw Exception("Set cursor failed");
    for (long p : corner)
        if (p < 0)
            throw Exception("Set cursor failed");
    std::vector<long> copy(corner);
    if (!var->set_cur(copy.data()))
        throw Exception("Set cursor failed");
}

template <class T>
void Var::Get(T* values, long e0, long e1, long e2, long e3, long e4) const
{
    NcVar* var = CheckValid();
    Library::Guard guard;
    if (var->num_dims() > maxReadDims || e0 < 0 || e1 < 0 || e2 < 0 || e3 < 0 || e4 < 0)
        throw Exception("Get failed");
    NcError::set_err(NC_NOERR);
    if (var->get(values, e0, e1, e2, e3, e4))
        return;
    // The reason first: every call into the library sets it anew.
    const std::string failure = GetFailure();
    const bool outOfRange = NcError(NcError::silent_nonfatal).get_err() == NC_ERANGE;
    // Bytes of a netCDF-4 unsigned byte variable come over as they are
    // stored; the library only reports those above 127 as out of range.
    if (outOfRange && std::is_same<T, signed char>::value && static_cast<int>(var->type()) == NC_UBYTE)
        return;
    throw Exception(failure);
}

template <class T>
void Var::Get(std::vector<T>& values) const
{
    const long size = values.size() > static_cast<std::size_t>(std::numeric_limits<long>::max())
        ? std::numeric_limits<long>::max()
        : static_cast<long>(values.size());
    Get(values, size);
}

template <class T>
void Var::Get(std::vector<T>& values, long e0, long e1, long e2, long e3, long e4) const
{
    const int dims = NumDims();
    if (dims > maxReadDims)
        throw Exception("Get failed");
    // The library reads one edge per dimension of the variable, a scalar
    // one value.
    const long edges[] = {e0, e1, e2, e3, e4};
    unsigned long long needed = 1;
    for (int i = 0; i < dims; ++i) {
        if (edges[i] < 0)
            throw Exception("Get failed");
        const unsigned long long edge = static_cast<unsigned long long>(edges[i]);
        if (edge != 0 && needed > std::numeric_limits<unsigned long long>::max() / edge)
            throw Exception("Get failed");
        needed *= edge;
    }
    if (needed > values.size())
        throw Exception("Get failed");
    if (needed == 0)
        return;
    Get(values.data(), e0, e1, e2, e3, e4);
}

template void Var::Get<signed char>(signed char*, long, long, long, long, long) const;
template void Var::Get<short>(short*, long, long, long, long, long) const;
template void Var::Get<int>(int*, long, long, long, long, long) const;
template void Var::Get<float>(float*, long, long, long, long, long) const;
template void Var::Get<double>(double*, long, long, long, long, long) const;

template void Var::Get<double>(std::vector<double>&) const;
template void Var::Get<double>(std::vector<double>&, long, long, long, long, long) const;

} // namespace netcdf
} // namespace kyrx
