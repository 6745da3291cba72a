#ifndef KYRX_TIME_H
#define KYRX_TIME_H

#include <iosfwd>
#include <string>

namespace kyrx {

/// A point in time: seconds since 1970-01-01 00:00:00 in a double, in the
/// proleptic Gregorian calendar, without time zones or leap seconds. NaN is
/// "no time" (invalid).
class Time {
public:
    /// An invalid time (NaN).
    Time();
    Time(double seconds);
    Time(const Time& other);
    /// 00:00:00 of 1 January of the year plus a fractional, 0-based day of the year.
    Time(long long year, double day);
    /// A calendar date and time; month 1 .. 12, day 1 .. 31. Fields beyond
    /// their ranges add up (day 0 is the last day of the previous month).
    Time(long long year, unsigned char month, unsigned char day,
         unsigned char hour, unsigned char minute, double second);
    /// Reads the text form YYYY-MM-DD_hh.mm.ss.sss (see operator>>).
    explicit Time(const std::string& text);

    Time& operator=(const Time& other) = default;

    /// A monotonic time stamp in seconds for ordering and measuring
    /// intervals; its origin is not 1970.
    static Time Now();
    /// Suspends the calling thread for the duration, truncated to whole milliseconds.
    static void Sleep(double seconds);
    static void Sleep(Time duration);
    /// Converts a Windows file time (100 ns intervals since 1601-01-01).
    static Time FromNT(unsigned long long fileTime);
    static Time FromNT(unsigned int low, unsigned int high);

    operator double() const { return seconds_; }
    bool IsValid() const;

    double GetSecond() const;
    int GetMinute() const;
    int GetHour() const;
    int GetDaysSinceEpoch() const;
    /// 0 is Monday, 6 is Sunday.
    int GetDayOfWeek() const;
    /// Number of the 400-year block since 1970 (negative before 1970).
    long long GetBlock() const;
    int GetDayOfBlock() const;
    long long GetYear() const;
    /// 1-based day of the year, 1 .. 366.
    int GetDayOfYear() const;
    int GetMonth() const;
    /// 1-based day of the month.
    int GetDay() const;

    static bool IsLeap(long year);

private:
    struct YearPosition;
    YearPosition Locate() const;

    double seconds_;
};

/// Writes YYYY-MM-DD_hh.mm.ss.sss, or "(Invalid Time)". The stream keeps
/// the fill character '0', fixed notation and precision 3 afterwards.
std::ostream& operator<<(std::ostream& os, const Time& time);

/// Reads one white-space-delimited word and takes the fields by position
/// (year 0..3, month 5..6, day 8..9, hour 11..12, minute 14..15, seconds
/// from 17 on). A word too short for a field throws std::out_of_range; a
/// field that is not a number throws boost::bad_lexical_cast. The target
/// is unchanged when reading fails.
std::istream& operator>>(std::istream& is, Time& time);

} // namespace kyrx

#endif
