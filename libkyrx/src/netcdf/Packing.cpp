#include "kyrx/netcdf/Packing.h"

#include "kyrx/netcdf/Att.h"

#include <netcdf.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace kyrx {
namespace netcdf {

namespace {

/// The library's fill value of the variable's type, as a float, into fill;
/// false for bytes and text, which have none that marks no data.
bool defaultFill(const Var& var, float& fill)
{
    if (var.Type<short>()) fill = static_cast<float>(NC_FILL_SHORT);
    else if (var.Type<int>()) fill = static_cast<float>(NC_FILL_INT);
    else if (var.Type<float>()) fill = NC_FILL_FLOAT;
    else if (var.Type<double>()) fill = static_cast<float>(NC_FILL_DOUBLE);
    else if (var.Type<unsigned short>()) fill = static_cast<float>(NC_FILL_USHORT);
    else if (var.Type<unsigned int>()) fill = static_cast<float>(NC_FILL_UINT);
    else if (var.Type<long long>()) fill = static_cast<float>(NC_FILL_INT64);
    else if (var.Type<unsigned long long>()) fill = static_cast<float>(NC_FILL_UINT64);
    else return false;
    return true;
}

} // namespace

Packing::Packing() : scale_(1), offset_(0), packed_(false) {}

Packing::Packing(const Var& var) : Packing()
{
    bool ownFill = false;
    for (const char* name : {"_FillValue", "missing_value"}) {
        const Att att = var.GetAtt(name);
        if (!att || att.IsText()) continue;
        if (std::string(name) == "_FillValue") ownFill = true;
        for (long k = 0; k < att.NumVals(); ++k) marks_.push_back(static_cast<float>(att.As<double>(k)));
    }
    float fill = 0;
    if (!ownFill && defaultFill(var, fill)) marks_.push_back(fill);
    for (const char* name : {"scale_factor", "add_offset"}) {
        const Att att = var.GetAtt(name);
        if (!att || att.IsText() || att.NumVals() < 1) continue;
        (std::string(name) == "scale_factor" ? scale_ : offset_) = att.As<double>(0);
        packed_ = true;
    }
}

bool Packing::IsEmpty(float stored) const
{
    return !std::isfinite(stored) || std::find(marks_.begin(), marks_.end(), stored) != marks_.end();
}

float Packing::Unpack(float stored) const
{
    if (IsEmpty(stored)) return std::numeric_limits<float>::quiet_NaN();
    if (!packed_) return stored;
    const double value = stored * scale_ + offset_;
    return std::fabs(value) <= std::numeric_limits<float>::max() ? static_cast<float>(value)
                                                                  : std::numeric_limits<float>::quiet_NaN();
}

} // namespace netcdf
} // namespace kyrx
