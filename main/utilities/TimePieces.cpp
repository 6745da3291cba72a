/*
 * Turns seconds since 1970 into Gregorian calendar fields and back by arithmetic on whole days,
 * and prints the fields. The constructor fills tables of day sums, shared by all instances, which
 * decompose and compose index. The recorded time doubles as a cache key: decompose skips its work
 * when given the same value, and the setters store NaN there. After a setter, compose has to run
 * before getString, which would otherwise find NaN and reset the fields to 1970-01-01.
 */
#include "utilities/TimePieces.h"

#include "utilities/CLocale.h"

#include <cmath>
#include <cstdio>
#include <cstring>

const char* const TimePieces::months[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
// Starts with Thursday so that a day number since 1970-01-01, taken modulo 7, is the index.
const char* const TimePieces::dow[7] = {"Thu", "Fri", "Sat", "Sun", "Mon", "Tue", "Wed"};
const int TimePieces::days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
const int TimePieces::ldays[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
int TimePieces::tdays[12] = {0};
int TimePieces::tldays[12] = {0};
int TimePieces::cumulativeDays[400] = {0};

namespace {
// The calendar repeats after 400 years: 400 * 365 + 97 leap days = 146097 days.
const int cycleDays = 146097;
}

void TimePieces::buildTables()
{
    // Entry 0 is 365 once the tables are built, so 0 there means they are still empty.
    if (cumulativeDays[0] != 0)
        return;
    cumulativeDays[0] = 365;
    // A running sum: 365 after 1970, 730 after 1971, 1096 after the leap year 1972.
    for (int k = 1; k < 400; ++k)
        cumulativeDays[k] = cumulativeDays[k - 1] + (isLeap(1970 + k) ? 366 : 365);
    tdays[0] = tldays[0] = 0;
    // Days before month m in a common and in a leap year: 59 and 60 for March (m = 2).
    for (int m = 1; m < 12; ++m) {
        tdays[m] = tdays[m - 1] + days[m - 1];
        tldays[m] = tldays[m - 1] + ldays[m - 1];
    }
}

TimePieces::TimePieces(double t)
    : seconds(0), minutes(0), hour(0), dayOfMonth(1), month(0), year(1970), dayOfWeek(0), dayOfYear(0), time(t)
{
    buildTables();
}

bool TimePieces::isLeap(long year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int TimePieces::daysInMonth(int month, long year)
{
    if (month < 0 || month > 11)
        return 0;
    return isLeap(year) ? ldays[month] : days[month];
}

const char* TimePieces::getMonthStr(int i)
{
    return i >= 0 && i < 12 ? months[i] : "";
}

const char* TimePieces::getDayStr(int i)
{
    return i >= 0 && i < 7 ? dow[i] : "";
}

void TimePieces::decompose(double t, float hourOffset)
{
    // NaN equals nothing, itself included, so a recorded or given NaN always gets past this test.
    if (t == time)
        return;
    time = t;
    double T = t + hourOffset * 3600.0;
    // NaN and infinity have no date, and converting them to int is undefined; the fields take the
    // epoch instead.
    if (!std::isfinite(T)) {
        seconds = 0;
        minutes = hour = dayOfWeek = dayOfYear = month = 0;
        dayOfMonth = 1;
        year = 1970;
        return;
    }
    // floor, not truncation, keeps the second of the day in 0 to 86400 before 1970 too: T = -1
    // gives day -1 and s = 86399, which is 23:59:59.
    double day = std::floor(T / 86400.0);
    double s = T - day * 86400.0;
    double whole = std::floor(s);
    long w = static_cast<long>(whole);
    hour = static_cast<int>(w / 3600);
    w %= 3600;
    minutes = static_cast<int>(w / 60);
    seconds = static_cast<double>(w % 60) + (s - whole);

    // fmod keeps the sign of day: day -1 gives -1, raised to 6, a Wednesday.
    double weekday = std::fmod(day, 7.0);
    if (weekday < 0)
        weekday += 7.0;
    dayOfWeek = static_cast<int>(weekday);

    // Shifts the day into one 400-year cycle so that the table covers any year. Day -1 gives cycle
    // -1 and d = 146096; the search stops at i = 399, and the year is 1970 - 400 + 399 = 1969.
    double cycles = std::floor(day / cycleDays);
    double d = day - cycles * cycleDays;
    int i = 0;
    while (i < 399 && d >= cumulativeDays[i])
        ++i;
    year = static_cast<int>(1970 + 400 * cycles + i);
    if (i > 0)
        d -= cumulativeDays[i - 1];
    dayOfYear = static_cast<int>(d);

    const int* lengths = isLeap(year) ? ldays : days;
    // Takes off whole months until the rest lies within one: d = 59 ends as 1 March in a common
    // year and as 29 February in a leap year.
    int m = 0;
    while (m < 11 && d >= lengths[m]) {
        d -= lengths[m];
        ++m;
    }
    month = m;
    dayOfMonth = static_cast<int>(d) + 1;
}

double TimePieces::compose()
{
    double s = seconds + 60.0 * minutes + 3600.0 * hour;
    long span = static_cast<long>(year) - 1970;
    // Rounding down keeps k within 0 to 399 for years before 1970: 1969 gives cycles -1 and k =
    // 399.
    long cycles = static_cast<long>(std::floor(span / 400.0));
    long k = span - 400 * cycles;
    bool leap = isLeap(year);
    // The clamp guards the table index alone; the month field keeps its value. The day is not
    // limited, so 32 January counts as 1 February.
    int m = month < 0 ? 0 : (month > 11 ? 11 : month);
    dayOfYear = (leap ? tldays : tdays)[m] + dayOfMonth - 1;
    double yearLength = leap ? 366 : 365;
    // The table holds days to the end of the year, so the year's own length comes off first: 1
    // February 1971 is 730 - 365 + 31 = 396 days.
    time = (cumulativeDays[k] - yearLength + dayOfYear) * 86400.0 + static_cast<double>(cycles) * cycleDays * 86400.0 + s;
    return time;
}

void TimePieces::setYearMonthDay(int y, int m, int d)
{
    year = y;
    month = m;
    dayOfMonth = d;
    time = NAN;
}

void TimePieces::setHourMinuteSecond(int h, int m, double s)
{
    hour = h;
    minutes = m;
    seconds = s;
    time = NAN;
}

void TimePieces::getString(char* buffer, float hourOffset, double span)
{
    if (!buffer)
        return;
    // The time passed is the recorded one, so fields already computed stay as they are and
    // hourOffset has no effect on them.
    decompose(time, hourOffset);
    CLocaleScope c;
    const double a = std::fabs(span);
    const char* dn = getDayStr(dayOfWeek);
    const char* mn = getMonthStr(month);
    const long y = year;
    // Has to stay within the buffer size the header asks of callers.
    const int size = 126;
    // The wider the span, the fewer parts are printed: a span of 3600 shows hours and minutes, one
    // of a million just the date. A NaN span fails each comparison and gets the last form,
    // thousands of years.
    if (a < 0.01)
        std::snprintf(buffer, size, "%s %s %2i %02i:%02i:%09.6f %4i", dn, mn, dayOfMonth, hour, minutes, seconds, year);
    else if (a < 0.5)
        std::snprintf(buffer, size, "%s %s %2i %02i:%02i:%06.3f %4i", dn, mn, dayOfMonth, hour, minutes, seconds, year);
    else if (a < 1)
        std::snprintf(buffer, size, "%s %s %2i %02i:%02i:%04.1f %4i", dn, mn, dayOfMonth, hour, minutes, seconds, year);
    else if (a < 100)
        std::snprintf(buffer, size, "%s %s %2i %02i:%02i:%02i %4li", dn, mn, dayOfMonth, hour, minutes,
                      static_cast<int>(seconds), y);
    else if (a < 6000)
        std::snprintf(buffer, size, "%s %s %2i %02i:%02i %4li", dn, mn, dayOfMonth, hour, minutes, y);
    else if (a < 360000)
        std::snprintf(buffer, size, "%s %s %2i %02ih %4li", dn, mn, dayOfMonth, hour, y);
    else if (a < 2000000)
        std::snprintf(buffer, size, "%s %s %2i %4li", dn, mn, dayOfMonth, y);
    else if (a < 10000000)
        std::snprintf(buffer, size, "%s %2i %4li", mn, dayOfMonth, y);
    else if (a < 300000000)
        std::snprintf(buffer, size, "%s %4li", mn, y);
    else if (a < 100000000000.0)
        std::snprintf(buffer, size, "%4li", y);
    else
        std::snprintf(buffer, size, "%lik", y / 1000);
}
