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
/// blank between them, the zone Z, UTC or an offset such as +01:00 (after
/// a time also without its sign, ahead of UTC, as udunits reads it). A
/// variable without such units counts seconds since 1970-01-01 00:00:00.
///
/// The date and the counting follow the variable's "calendar" attribute
/// (any case): "standard" or "gregorian" (Julian dates up to 1582-10-04,
/// Gregorian ones from 1582-10-15), "proleptic_gregorian", "julian", and
/// the model calendars "noleap" or "365_day", "all_leap" or "366_day" and
/// "360_day". Times of the first three are the instants they name. A time
/// of a model calendar is counted in that calendar and its date taken as
/// the same date of the proleptic Gregorian calendar; where the real month
/// is shorter than the model's (February of the 360-day calendar, February
/// 29 of the all-leap one in a common year), its last real day holds the
/// model's days from that day on, squeezed evenly, so that the times keep
/// their order. Without a calendar the dates are proleptic Gregorian.
class TimeUnits {
public:
    /// Seconds since 1970-01-01 00:00:00.
    TimeUnits();
    /// The units of the text in the calendar (empty: none given); throws
    /// the netCDF exception, quoting the text, when it holds "since" and
    /// cannot be read as above or names a date the calendar does not have,
    /// and, quoting the calendar, when the calendar is not one of the above.
    explicit TimeUnits(const std::string& units, const std::string& calendar = std::string());
    /// The units of the variable's "units" and "calendar" attributes (the
    /// default for a variable without units, or whose text does not hold
    /// "since").
    explicit TimeUnits(const Var& var);

    /// A value of the variable as seconds since 1970-01-01 00:00:00.
    double ToSeconds(double value) const;

    /// Unpacks times read from the variable into doubles in place (as
    /// Packing::UnpackAll) and turns them into seconds since 1970; answers
    /// the index of the first empty one (NaN), or the number of values when
    /// none is.
    static std::size_t Convert(const Var& var, std::vector<double>& values);

    /// How dates are counted.
    enum class Calendar { Unnamed, Standard, ProlepticGregorian, Julian, NoLeap, AllLeap, Days360 };

private:
    double unit_;
    /// Seconds since 1970 of the reference; in a model calendar, seconds
    /// since 0000-01-01 of that calendar.
    double reference_;
    Calendar calendar_;
};

} // namespace netcdf
} // namespace kyrx

#endif
