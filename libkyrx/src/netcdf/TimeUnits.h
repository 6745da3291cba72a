#ifndef KYRX_NETCDF_TIMEUNITS_H
#define KYRX_NETCDF_TIMEUNITS_H

#include "kyrx/netcdf/Var.h"

#include <string>
#include <vector>

namespace kyrx {
namespace netcdf {

/// What the values of a time variable count, as its "units" attribute says
/// in the CF form "<unit> since <date>[ <time>][ <zone>]": the unit one of
/// seconds, minutes, hours or days (singular, plural or abbreviated, any
/// case), the date year-month-day, the time hours:minutes[:seconds], T or a
/// blank between them, the zone Z, UTC or an offset such as +01:00. A
/// variable without such units counts seconds since 1970-01-01 00:00:00.
class TimeUnits {
public:
    /// Seconds since 1970-01-01 00:00:00.
    TimeUnits();
    /// The units of the text; throws the netCDF exception, quoting the text,
    /// when it holds "since" and cannot be read as above.
    explicit TimeUnits(const std::string& units);
    /// The units of the variable's "units" attribute (the default for a
    /// variable without one, or whose text does not hold "since").
    explicit TimeUnits(const Var& var);

    /// A value of the variable as seconds since 1970-01-01 00:00:00.
    double ToSeconds(double value) const { return reference_ + value * unit_; }

    /// Unpacks times read from the variable into doubles in place (as
    /// Packing::UnpackAll) and turns them into seconds since 1970; answers
    /// the index of the first empty one (NaN), or the number of values when
    /// none is.
    static std::size_t Convert(const Var& var, std::vector<double>& values);

private:
    double unit_;
    double reference_;
};

} // namespace netcdf
} // namespace kyrx

#endif
