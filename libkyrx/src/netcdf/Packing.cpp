#include "kyrx/netcdf/Packing.h"

#include "kyrx/netcdf/Att.h"
#include "kyrx/netcdf/Exception.h"

#include <netcdf.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <string>

namespace kyrx {
namespace netcdf {

namespace {

/// The library's fill value of the variable's type, as a double, into
/// fill; false for bytes and text, which have none that marks no data.
bool defaultFill(const Var& var, double& fill)
{
    if (var.Type<short>()) fill = NC_FILL_SHORT;
    else if (var.Type<int>()) fill = NC_FILL_INT;
    else if (var.Type<float>()) fill = NC_FILL_FLOAT;
    else if (var.Type<double>()) fill = NC_FILL_DOUBLE;
    else if (var.Type<unsigned short>()) fill = NC_FILL_USHORT;
    else if (var.Type<unsigned int>()) fill = NC_FILL_UINT;
    else if (var.Type<long long>()) fill = static_cast<double>(NC_FILL_INT64);
    else if (var.Type<unsigned long long>()) fill = static_cast<double>(NC_FILL_UINT64);
    else return false;
    return true;
}

/// The number of values of the variable's integer type (2 to the power of
/// its bits) when its _Unsigned attribute says "true" (any case), as GDAL
/// and other netCDF-3 writers mark unsigned bytes; 0 otherwise.
double unsignedRange(const Var& var)
{
    const Att att = var.GetAtt("_Unsigned");
    if (!att || !att.IsText() || att.NumVals() < 1) return 0;
    std::string text = att.As<std::string>(0);
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (text != "true") return 0;
    if (var.Type<signed char>()) return 256.0;
    if (var.Type<short>()) return 65536.0;
    if (var.Type<int>()) return 4294967296.0;
    if (var.Type<long long>()) return 18446744073709551616.0;
    return 0;
}

/// A bound as a float: beyond a float's range, the infinity of its side.
float asFloat(double bound)
{
    const double most = std::numeric_limits<float>::max();
    if (bound < -most) return -std::numeric_limits<float>::infinity();
    if (bound > most) return std::numeric_limits<float>::infinity();
    return static_cast<float>(bound);
}

} // namespace

Packing::Packing()
    : scale_(1), offset_(0), range_(0), lowest_(-std::numeric_limits<double>::infinity()),
      highest_(std::numeric_limits<double>::infinity()), packed_(false)
{
}

Packing::Packing(const Var& var) : Packing()
{
    range_ = unsignedRange(var);
    bool ownFill = false;
    for (const char* name : {"_FillValue", "missing_value"}) {
        const Att att = var.GetAtt(name);
        if (!att || att.IsText()) continue;
        if (std::string(name) == "_FillValue") ownFill = true;
        for (long k = 0; k < att.NumVals(); ++k) marks_.push_back(att.As<double>(k));
    }
    double fill = 0;
    if (!ownFill && defaultFill(var, fill)) marks_.push_back(fill);
    // The marks of an unsigned variable are stored as its values are.
    for (double& mark : marks_) mark = Stored(mark);
    // The valid range, in stored values: valid_range, else valid_min and
    // valid_max, each alone or both.
    const Att range = var.GetAtt("valid_range");
    if (range && !range.IsText() && range.NumVals() >= 2) {
        lowest_ = Stored(range.As<double>(0));
        highest_ = Stored(range.As<double>(1));
    } else {
        for (const char* name : {"valid_min", "valid_max"}) {
            const Att att = var.GetAtt(name);
            if (!att || att.IsText() || att.NumVals() < 1) continue;
            (std::string(name) == "valid_min" ? lowest_ : highest_) = Stored(att.As<double>(0));
        }
    }
    lowestFloat_ = asFloat(lowest_);
    highestFloat_ = asFloat(highest_);
    // Every value of the variable goes through the packing: one that is
    // text or no finite number would unpack them all into nothing.
    for (const char* name : {"scale_factor", "add_offset"}) {
        const Att att = var.GetAtt(name);
        if (!att || att.NumVals() < 1) continue;
        const std::string where = std::string("the ") + name + " of the variable \"" + var.Name() + "\"";
        if (att.IsText()) throw Exception(where + " is text (\"" + att.As<std::string>(0) + "\"), not a number");
        const double value = att.As<double>(0);
        if (!std::isfinite(value)) throw Exception(where + " is " + att.As<std::string>(0) + ", not a finite number");
        (std::string(name) == "scale_factor" ? scale_ : offset_) = value;
        packed_ = true;
    }
}

double Packing::Stored(double stored) const
{
    return range_ > 0 && stored < 0 ? stored + range_ : stored;
}

bool Packing::IsEmpty(float stored) const
{
    if (range_ > 0 && stored < 0) return IsEmpty(Stored(static_cast<double>(stored)));
    // A float read of the variable holds each mark, and each bound, as a
    // float.
    return !std::isfinite(stored) || stored < lowestFloat_ || stored > highestFloat_ ||
        std::any_of(marks_.begin(), marks_.end(), [stored](double mark) { return static_cast<float>(mark) == stored; });
}

bool Packing::IsEmpty(double stored) const
{
    stored = Stored(stored);
    return !std::isfinite(stored) || stored < lowest_ || stored > highest_ ||
        std::find(marks_.begin(), marks_.end(), stored) != marks_.end();
}

float Packing::Unpack(float stored) const
{
    if (IsEmpty(stored)) return std::numeric_limits<float>::quiet_NaN();
    if (!packed_ && !(range_ > 0 && stored < 0)) return stored;
    const double value = Stored(stored) * scale_ + offset_;
    return std::fabs(value) <= std::numeric_limits<float>::max() ? static_cast<float>(value)
                                                                  : std::numeric_limits<float>::quiet_NaN();
}

double Packing::Unpack(double stored) const
{
    if (IsEmpty(stored)) return std::numeric_limits<double>::quiet_NaN();
    stored = Stored(stored);
    if (!packed_) return stored;
    const double value = stored * scale_ + offset_;
    return std::isfinite(value) ? value : std::numeric_limits<double>::quiet_NaN();
}

std::size_t Packing::UnpackAll(std::vector<double>& values) const
{
    std::size_t firstEmpty = values.size();
    for (std::size_t i = 0; i < values.size(); ++i)
        if (std::isnan(values[i] = Unpack(values[i])) && firstEmpty == values.size()) firstEmpty = i;
    return firstEmpty;
}

} // namespace netcdf
} // namespace kyrx
