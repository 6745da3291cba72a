/*
 * Turns the values of a CF time variable into seconds since 1970-01-01 00:00:00 by way of a unit
 * length, a reference and a calendar. The constructor splits the text at " since ", looks up the
 * unit word and the calendar name, parses the date and fixes the reference once; ToSeconds then
 * scales a value and adds it. In the noleap, all_leap and 360_day calendars that sum counts from
 * the calendar's own year 0, so a further step breaks it into a date and places it on the real
 * time line. Convert takes an array read from a variable along the whole path, undoing the packing
 * first.
 */
#include "kyrx/netcdf/TimeUnits.h"

#include "kyrx/Time.h"
#include "kyrx/netcdf/Att.h"
#include "kyrx/netcdf/Exception.h"
#include "kyrx/netcdf/Packing.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <sstream>

namespace kyrx {
namespace netcdf {

namespace {

std::string lower(std::string text)
{
    // The lambda takes an unsigned char because std::tolower is undefined for negative values
    // other than EOF, which a plain char above 127 can be. The length stays the same, so a
    // position found in the lowered text also holds in the original.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

/// Seconds per unit of the word; 0 for a word that names no unit.
double secondsPer(const std::string& word)
{
    const std::string w = lower(word);
    for (const char* s : {"seconds", "second", "secs", "sec", "s"})
        if (w == s) return 1;
    for (const char* s : {"minutes", "minute", "mins", "min"})
        if (w == s) return 60;
    for (const char* s : {"hours", "hour", "hrs", "hr", "h"})
        if (w == s) return 3600;
    for (const char* s : {"days", "day", "d"})
        if (w == s) return 86400;
    // Months and years end up here too; the constructor turns the 0 into an exception.
    return 0;
}

/// Reads a whole number of at least one digit at text[at], moving at past
/// it; false when there is none.
bool number(const std::string& text, std::size_t& at, long& value)
{
    const std::size_t start = at;
    while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) ++at;
    // At most nine digits are taken, so the value (up to 999999999) fits even a 32-bit long and
    // strtol cannot overflow.
    if (at == start || at - start > 9) return false;
    value = std::strtol(text.substr(start, at - start).c_str(), nullptr, 10);
    return true;
}

// Steps over c if it stands at text[at]. On a mismatch at stays put, so the caller can also use
// this to probe for an optional character.
bool expect(const std::string& text, std::size_t& at, char c)
{
    if (at >= text.size() || text[at] != c) return false;
    ++at;
    return true;
}

void skipBlanks(const std::string& text, std::size_t& at)
{
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
}

/// The fields of a reference "date[ time][ zone]"; the zone in seconds
/// ahead of UTC.
struct Reference {
    // The zeros stand for what the text leaves out: a bare date is midnight UTC.
    long year = 0, month = 0, day = 0, hour = 0, minute = 0;
    double second = 0, zone = 0;
};

/// Reads the reference "date[ time][ zone]"; false when the text is not of
/// that form.
bool readReference(const std::string& text, Reference& r)
{
    std::size_t at = 0;
    skipBlanks(text, at);
    // number() takes digits only, so a minus before the year has to be picked up here and applied
    // after the date is read.
    const bool negativeYear = expect(text, at, '-');
    if (!number(text, at, r.year) || !expect(text, at, '-') || !number(text, at, r.month) ||
        !expect(text, at, '-') || !number(text, at, r.day) || r.month < 1 || r.month > 12 || r.day < 1 || r.day > 31)
        return false;
    if (negativeYear) r.year = -r.year;
    if (at < text.size() && (text[at] == 'T' || text[at] == 't')) ++at;
    skipBlanks(text, at);
    // Remembered for the zone below: a bare digit there counts as an offset only if a time came
    // before it.
    const bool timed = at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]));
    if (timed) {
        // Hour 24 passes, as does a second of 60 and a fraction further down, which leaves room
        // for a leap second.
        if (!number(text, at, r.hour) || !expect(text, at, ':') || !number(text, at, r.minute) || r.hour > 24 ||
            r.minute > 59)
            return false;
        if (expect(text, at, ':')) {
            const std::size_t start = at;
            while (at < text.size() && (std::isdigit(static_cast<unsigned char>(text[at])) || text[at] == '.')) ++at;
            if (at == start) return false;
            std::istringstream in(text.substr(start, at - start));
            if (!(in >> r.second) || r.second >= 61) return false;
        }
    }
    skipBlanks(text, at);
    const std::string rest = lower(text.substr(at));
    if (rest == "z" || rest == "utc" || rest == "gmt") {
        at = text.size();
    } else if (at < text.size() &&
               (text[at] == '+' || text[at] == '-' || (timed && std::isdigit(static_cast<unsigned char>(text[at]))))) {
        // After a time, an offset without a sign is ahead of UTC, as
        // udunits reads it ("00:00:00.0 0:00").
        const double sign = text[at] == '-' ? -1 : 1;
        if (!std::isdigit(static_cast<unsigned char>(text[at]))) ++at;
        long zoneHours = 0, zoneMinutes = 0;
        const std::size_t start = at;
        if (!number(text, at, zoneHours)) return false;
        // Four digits in a row hold hours and minutes together: "+0530" reads as 530, giving 30
        // minutes and 5 hours, so the zone is 19800 seconds. With one or two digits the minutes
        // are 0 unless a colon follows, and then digits must follow the colon.
        if (at - start == 4) {
            // +hhmm
            zoneMinutes = zoneHours % 100;
            zoneHours /= 100;
        } else if (expect(text, at, ':') && !number(text, at, zoneMinutes)) {
            return false;
        }
        if (zoneHours > 23 || zoneMinutes > 59) return false;
        r.zone = sign * (zoneHours * 3600.0 + zoneMinutes * 60.0);
    }
    skipBlanks(text, at);
    // Anything left over, such as an unknown zone name, makes the whole reference unreadable
    // instead of being dropped.
    return at == text.size();
}

typedef TimeUnits::Calendar Calendar;

const double secondsOfDay = 86400;

/// The calendar the attribute's text names (any case, blanks around it
/// ignored; empty: Unnamed); false for a text that names none.
bool calendarNamed(const std::string& text, Calendar& calendar)
{
    std::string name = lower(text);
    // For a text of blanks alone both searches give npos: the first erase empties the string, and
    // npos + 1 wraps to 0, which is a valid position for the second.
    name.erase(0, name.find_first_not_of(" \t"));
    name.erase(name.find_last_not_of(" \t") + 1);
    static const struct {
        const char* name;
        Calendar calendar;
    } names[] = {{"", Calendar::Unnamed},
                 {"standard", Calendar::Standard},
                 {"gregorian", Calendar::Standard},
                 {"proleptic_gregorian", Calendar::ProlepticGregorian},
                 {"julian", Calendar::Julian},
                 {"noleap", Calendar::NoLeap},
                 {"365_day", Calendar::NoLeap},
                 {"all_leap", Calendar::AllLeap},
                 {"366_day", Calendar::AllLeap},
                 {"360_day", Calendar::Days360}};
    for (const auto& n : names)
        if (name == n.name) {
            calendar = n.calendar;
            return true;
        }
    return false;
}

// Division rounded down, where C++ rounds toward zero: -1 by 4 gives -1, not 0. Dates before year
// 0 need this to land in the right year.
long long floorDivide(long long a, long long b)
{
    return a / b - (a % b != 0 && (a < 0) != (b < 0) ? 1 : 0);
}

// Holds for year 0 and negative years as well, since it only tests remainders for zero: 2000 and 0
// are leap years, 1900 is not.
bool gregorianLeap(long long year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

/// Days of the month in the calendar (the standard one as Gregorian).
int daysOfMonth(Calendar calendar, long long year, long month)
{
    // The month is used as an index, so it must be 1 to 12; readReference and realSeconds both
    // keep to that.
    static const int common[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (calendar == Calendar::Days360) return 30;
    if (month != 2) return common[month - 1];
    switch (calendar) {
    case Calendar::NoLeap: return 28;
    case Calendar::AllLeap: return 29;
    case Calendar::Julian: return year % 4 == 0 ? 29 : 28;
    default: return gregorianLeap(year) ? 29 : 28;
    }
}

/// Days from 1970-01-01 of the date in the Julian calendar.
long long julianDays(long long year, long month, long day)
{
    // The year is taken to start in March (m = 0), which puts the leap day at its end; January and
    // February belong to the year before (a = 1). For 1582-10-04, y is 6382 and m is 7, the day
    // number is 2299160 and the result -141428, one day before the Gregorian 1582-10-15.
    const long long a = (14 - month) / 12, y = year + 4800 - a, m = month + 12 * a - 3;
    const long long julianDayNumber = day + (153 * m + 2) / 5 + 365 * y + floorDivide(y, 4) - 32083;
    return julianDayNumber - 2440588;
}

/// Days from 0000-01-01 of the date in a model calendar.
long long modelDays(Calendar calendar, long long year, long month, long day)
{
    // In the 360-day calendar 2000-03-01 gives 0 + 30 + 30 days into the year, plus 2000 x 360:
    // 720060. realSeconds takes this count apart again, so the two must agree on year and month
    // lengths.
    long long days = static_cast<long long>(day) - 1;
    for (long m = 1; m < month; ++m) days += daysOfMonth(calendar, year, m);
    const int daysOfYear = calendar == Calendar::NoLeap ? 365 : calendar == Calendar::AllLeap ? 366 : 360;
    return year * daysOfYear + days;
}

bool modelCalendar(Calendar calendar)
{
    return calendar == Calendar::NoLeap || calendar == Calendar::AllLeap || calendar == Calendar::Days360;
}

/// Seconds since 1970 of a time counted in seconds since 0000-01-01 of a
/// model calendar: its date as the same proleptic Gregorian date, the
/// model's days past the real month's last one squeezed into that day.
double realSeconds(Calendar calendar, double modelSeconds)
{
    if (!std::isfinite(modelSeconds)) return modelSeconds;
    const double wholeDays = std::floor(modelSeconds / secondsOfDay);
    // Within this limit a double holds whole days exactly and the cast to long long is defined;
    // beyond it the time becomes NaN.
    if (std::fabs(wholeDays) > 1e15) return std::numeric_limits<double>::quiet_NaN();
    const long long days = static_cast<long long>(wholeDays);
    const double ofDay = modelSeconds - wholeDays * secondsOfDay;
    const int daysOfYear = calendar == Calendar::NoLeap ? 365 : calendar == Calendar::AllLeap ? 366 : 360;
    // Rounding down keeps dayOfYear from 0 to daysOfYear - 1, also for times before year 0.
    const long long year = floorDivide(days, daysOfYear);
    long long dayOfYear = days - year * daysOfYear;
    long month = 1;
    for (; month < 12 && dayOfYear >= daysOfMonth(calendar, year, month); ++month)
        dayOfYear -= daysOfMonth(calendar, year, month);
    const int modelLength = daysOfMonth(calendar, year, month);
    const int realLength = daysOfMonth(Calendar::ProlepticGregorian, year, month);
    const double monthStart = static_cast<double>(Time(year, static_cast<unsigned char>(month), 1, 0, 0, 0));
    // Up to the day before the real month's last one, model and real days match one to one, time
    // of day included.
    if (modelLength <= realLength || dayOfYear < realLength - 1)
        return monthStart + static_cast<double>(dayOfYear) * secondsOfDay + ofDay;
    const double intoTail = static_cast<double>(dayOfYear - (realLength - 1)) * secondsOfDay + ofDay;
    // The last real day is shared by the model's days from there on. For February 30, 12:00 of
    // 2001 in the 360-day calendar, intoTail is 2.5 days and three days share February 28, so the
    // time falls 20 hours into it. The quotient stays below one day, so March 1 is not reached.
    return monthStart + (realLength - 1) * secondsOfDay + intoTail / (modelLength - realLength + 1);
}

} // namespace

// The other constructors delegate here first, so their early returns leave these defaults
// standing.
TimeUnits::TimeUnits() : unit_(1), reference_(0), calendar_(Calendar::Unnamed) {}

TimeUnits::TimeUnits(const std::string& units, const std::string& calendar) : TimeUnits()
{
    const std::size_t at = lower(units).find(" since ");
    if (at == std::string::npos) {
        // Text without "since" keeps the defaults, and the calendar is then not looked at. "since"
        // without a blank on both sides is refused, not ignored.
        if (lower(units).find("since") == std::string::npos) return;
        throw Exception("the time units \"" + units + "\" are not \"<unit> since <date>\"");
    }
    if (!calendarNamed(calendar, calendar_))
        throw Exception("the calendar \"" + calendar +
                        "\" is not one of standard, gregorian, proleptic_gregorian, julian, noleap, 365_day, "
                        "all_leap, 366_day and 360_day");
    std::string unitWord = units.substr(0, at);
    unitWord.erase(0, unitWord.find_first_not_of(" \t"));
    unitWord.erase(unitWord.find_last_not_of(" \t") + 1);
    unit_ = secondsPer(unitWord);
    if (unit_ == 0)
        throw Exception("the time units \"" + units + "\" count \"" + unitWord +
                        "\", not seconds, minutes, hours or days");
    Reference r;
    if (!readReference(units.substr(at + 7), r))
        throw Exception("the time units \"" + units + "\" have no date of the form year-month-day [hh:mm[:ss]]");
    // A named calendar has only the days it names; without one a day past
    // the month's end counts on into the next month.
    Calendar dates = calendar_;
    // The standard calendar changes over in 1582. The date as one number, 15821004 for October 4,
    // makes the comparison simple; dates then says which rule both the day check and the day count
    // use.
    if (calendar_ == Calendar::Standard) {
        const long date = r.year * 10000 + r.month * 100 + r.day;
        if (r.year == 1582 && date > 15821004 && date < 15821015)
            throw Exception("the time units \"" + units + "\" name a date that the " + calendar +
                            " calendar does not have (1582-10-04 is followed by 1582-10-15)");
        if (date <= 15821004) dates = Calendar::Julian;
    }
    if (calendar_ != Calendar::Unnamed && r.day > daysOfMonth(dates, r.year, r.month))
        throw Exception("the time units \"" + units + "\" name a date that the " + calendar +
                        " calendar does not have");
    // The zone is already taken off, so this can be negative: 00:00 at +01:00 gives -3600, which
    // is 23:00 of the day before.
    const double ofDay = r.hour * 3600.0 + r.minute * 60.0 + r.second - r.zone;
    // This reference counts from year 0 of the model calendar, not from 1970, so it means nothing
    // without calendar_. ToSeconds makes the same test before it uses the sum.
    if (modelCalendar(calendar_))
        reference_ = static_cast<double>(modelDays(calendar_, r.year, r.month, r.day)) * secondsOfDay + ofDay;
    else if (dates == Calendar::Julian)
        reference_ = static_cast<double>(julianDays(r.year, r.month, r.day)) * secondsOfDay + ofDay;
    else
        // A time in a zone ahead of UTC happened that much earlier in UTC.
        reference_ = static_cast<double>(Time(r.year, static_cast<unsigned char>(r.month),
                                              static_cast<unsigned char>(r.day), static_cast<unsigned char>(r.hour),
                                              static_cast<unsigned char>(r.minute), r.second)) -
            r.zone;
    if (!std::isfinite(reference_))
        throw Exception("the time units \"" + units + "\" have no date of the form year-month-day [hh:mm[:ss]]");
}

// A calendar attribute that is missing, empty or not text counts as none given, and without usable
// units it is not read.
TimeUnits::TimeUnits(const Var& var) : TimeUnits()
{
    const Att att = var.GetAtt("units");
    if (!att || !att.IsText() || att.NumVals() == 0) return;
    std::string calendar;
    const Att named = var.GetAtt("calendar");
    if (named && named.IsText() && named.NumVals() > 0) calendar = named.As<std::string>(0);
    *this = TimeUnits(att.As<std::string>(0), calendar);
}

// With "days since 2001-02-01" in the 360-day calendar, 29.5 is February 30, 12:00 there and comes
// out as 2001-02-28 20:00. NaN stays NaN in every calendar.
double TimeUnits::ToSeconds(double value) const
{
    const double seconds = reference_ + value * unit_;
    return modelCalendar(calendar_) ? realSeconds(calendar_, seconds) : seconds;
}

std::size_t TimeUnits::Convert(const Var& var, std::vector<double>& values)
{
    // Unpacking comes first because units count unpacked values. Empty values turn into NaN here
    // and stay so through ToSeconds, which keeps the index valid. If reading the units throws,
    // values has already been unpacked in place.
    const std::size_t empty = Packing(var).UnpackAll(values);
    const TimeUnits units(var);
    for (double& value : values) value = units.ToSeconds(value);
    return empty;
}

} // namespace netcdf
} // namespace kyrx
