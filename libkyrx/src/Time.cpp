#include "kyrx/Time.h"

#include "kyrx/FromText.h"

#include <chrono>
#include <cmath>
#include <iomanip>
#include <istream>
#include <iterator>
#include <limits>
#include <locale>
#include <map>
#include <ostream>
#include <sstream>
#include <thread>

namespace kyrx {

namespace {

const int kDaysOfMonth[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
const int kDaysOfLeapMonth[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
const long kDaysOfBlock = 146097; // days of 400 Gregorian years
const double kSecondsOfDay = 86400.0;

/// The calendar tables: for each year index i of a 400-year block that
/// starts on 1970-01-01, the days from the start of the block through the
/// end of year 1970 + i; for each month of a common and of a leap year, the
/// days from 1 January through the end of that month. Each map goes from
/// that day count to the index or month number; the arrays give the day
/// count of an index or month.
struct Tables {
    std::map<long, int> yearOfBlock;
    std::map<long, int> monthOfYear;
    std::map<long, int> monthOfLeapYear;
    long endOfYear[400];
    long endOfMonth[2][12];

    Tables()
    {
        long n = 0;
        for (int i = 0; i < 400; ++i) {
            n += 365;
            if (Time::IsLeap(1970 + i))
                n += 1;
            yearOfBlock[n] = i;
            endOfYear[i] = n;
        }
        long common = 0;
        long leap = 0;
        for (int m = 0; m < 12; ++m) {
            common += kDaysOfMonth[m];
            leap += kDaysOfLeapMonth[m];
            monthOfYear[common] = m + 1;
            monthOfLeapYear[leap] = m + 1;
            endOfMonth[0][m] = common;
            endOfMonth[1][m] = leap;
        }
    }
};

// Built on first use; the initialisation of a local static is thread-safe.
const Tables& CalendarTables()
{
    static const Tables tables;
    return tables;
}

long long FloorDiv(long long a, long long b)
{
    long long q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

long long FloorMod(long long a, long long b) { return a - b * FloorDiv(a, b); }

/// floor(x) as an integer; NaN gives 0 and values beyond the range of a
/// day count are held at its ends, so that meaningless times stay harmless.
long long FloorToInteger(double x)
{
    const double limit = 4.0e18;
    if (std::isnan(x))
        return 0;
    double f = std::floor(x);
    if (f > limit)
        f = limit;
    if (f < -limit)
        f = -limit;
    return static_cast<long long>(f);
}

/// Days from 1970-01-01 to 1 January of the year.
long long DaysBeforeYear(long long year)
{
    const Tables& tables = CalendarTables();
    long long y = year - 1970;
    long long block = FloorDiv(y, 400);
    long long r = y - 400 * block;
    long long days = kDaysOfBlock * block;
    if (r > 0)
        days += tables.endOfYear[r - 1];
    return days;
}

} // namespace

struct Time::YearPosition {
    long long year;
    int dayOfYear; // 1-based
};

Time::Time() : seconds_(std::numeric_limits<double>::quiet_NaN()) { CalendarTables(); }

Time::Time(double seconds) : seconds_(seconds) { CalendarTables(); }

Time::Time(const Time& other) : seconds_(other.seconds_) { CalendarTables(); }

Time::Time(long long year, double day)
    : seconds_((static_cast<double>(DaysBeforeYear(year)) + day) * kSecondsOfDay)
{
}

Time::Time(long long year, unsigned char month, unsigned char day,
           unsigned char hour, unsigned char minute, double second)
{
    const Tables& tables = CalendarTables();
    // The month tables end with December: later months count on into the
    // following years, as the other fields do.
    int m = month;
    if (m > 12) {
        year += (m - 1) / 12;
        m = (m - 1) % 12 + 1;
    }
    long long days = DaysBeforeYear(year);
    if (m > 1)
        days += tables.endOfMonth[IsLeap(static_cast<long>(year)) ? 1 : 0][m - 2];
    days += static_cast<long long>(day) - 1;
    seconds_ = static_cast<double>(days) * kSecondsOfDay + hour * 3600.0 + minute * 60.0 + second;
}

Time::Time(const std::string& text) : Time()
{
    std::istringstream stream(text);
    stream >> *this;
}

Time Time::Now()
{
    using namespace std::chrono;
    auto sinceStart = steady_clock::now().time_since_epoch();
    return Time(duration_cast<duration<double>>(sinceStart).count());
}

void Time::Sleep(double seconds)
{
    // Whole milliseconds, truncated; nothing to wait for below one.
    double ms = std::floor(seconds * 1000.0);
    if (!(ms >= 1.0))
        return;
    const double longest = 4294967295.0;
    if (ms > longest)
        ms = longest;
    std::this_thread::sleep_for(std::chrono::milliseconds(static_cast<long long>(ms)));
}

void Time::Sleep(Time duration) { Sleep(duration.seconds_); }

Time Time::FromNT(unsigned long long fileTime)
{
    const unsigned long long epoch = 116444736000000000ULL; // 1970-01-01 as a file time
    // The difference in 64 bits, negative for file times before 1970.
    long long ticks = static_cast<long long>(fileTime - epoch);
    return Time(static_cast<double>(ticks) / 10000000.0);
}

Time Time::FromNT(unsigned int low, unsigned int high)
{
    return FromNT((static_cast<unsigned long long>(high) << 32) | low);
}

bool Time::IsValid() const { return !std::isnan(seconds_); }

double Time::GetSecond() const
{
    double s = std::fmod(seconds_, 60.0);
    if (s < 0.0)
        s += 60.0;
    if (s >= 60.0 || s == 0.0) // a tiny negative remainder rounds up to 60; no -0
        s = 0.0;
    return s;
}

int Time::GetMinute() const
{
    return static_cast<int>(FloorMod(FloorToInteger(seconds_ / 60.0), 60));
}

int Time::GetHour() const
{
    return static_cast<int>(FloorMod(FloorToInteger(seconds_ / 3600.0), 24));
}

int Time::GetDaysSinceEpoch() const
{
    long long d = FloorToInteger(seconds_ / kSecondsOfDay);
    if (d > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (d < std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return static_cast<int>(d);
}

int Time::GetDayOfWeek() const
{
    return static_cast<int>(FloorMod(static_cast<long long>(GetDaysSinceEpoch()) + 3, 7));
}

long long Time::GetBlock() const { return FloorDiv(GetDaysSinceEpoch(), kDaysOfBlock); }

int Time::GetDayOfBlock() const
{
    return static_cast<int>(FloorMod(GetDaysSinceEpoch(), kDaysOfBlock));
}

Time::YearPosition Time::Locate() const
{
    const Tables& tables = CalendarTables();
    long long d = GetDaysSinceEpoch();
    long long block = FloorDiv(d, kDaysOfBlock);
    long b = static_cast<long>(d - block * kDaysOfBlock);
    auto it = tables.yearOfBlock.upper_bound(b);
    long before = it == tables.yearOfBlock.begin() ? 0 : std::prev(it)->first;
    YearPosition position;
    position.year = 1970 + 400 * block + it->second;
    position.dayOfYear = static_cast<int>(b - before + 1);
    return position;
}

long long Time::GetYear() const { return Locate().year; }

int Time::GetDayOfYear() const { return Locate().dayOfYear; }

int Time::GetMonth() const
{
    YearPosition position = Locate();
    const std::map<long, int>& months = IsLeap(static_cast<long>(position.year))
        ? CalendarTables().monthOfLeapYear
        : CalendarTables().monthOfYear;
    return months.lower_bound(position.dayOfYear)->second;
}

int Time::GetDay() const
{
    YearPosition position = Locate();
    const std::map<long, int>& months = IsLeap(static_cast<long>(position.year))
        ? CalendarTables().monthOfLeapYear
        : CalendarTables().monthOfYear;
    auto it = months.lower_bound(position.dayOfYear);
    long before = it == months.begin() ? 0 : std::prev(it)->first;
    return static_cast<int>(position.dayOfYear - before);
}

bool Time::IsLeap(long year)
{
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

std::ostream& operator<<(std::ostream& os, const Time& time)
{
    if (!time.IsValid())
        return os << "(Invalid Time)";
    std::ostringstream text;
    text.imbue(std::locale::classic());
    text << time.GetYear() << '-' << std::setfill('0')
         << std::setw(2) << time.GetMonth() << '-'
         << std::setw(2) << time.GetDay() << '_'
         << std::setw(2) << time.GetHour() << '.'
         << std::setw(2) << time.GetMinute() << '.'
         << std::fixed << std::setw(6) << std::setprecision(3) << time.GetSecond();
    os << text.str();
    os.fill('0');
    os.setf(std::ios::fixed, std::ios::floatfield);
    os.precision(3);
    return os;
}

namespace {

/// A field of the text form, with one leading '0' removed when more follows.
std::string Field(const std::string& word, std::string::size_type at, std::string::size_type length)
{
    std::string field = word.substr(at, length);
    if (field.size() > 1 && field[0] == '0')
        field.erase(0, 1);
    return field;
}

} // namespace

std::istream& operator>>(std::istream& is, Time& time)
{
    std::string word;
    is >> word;
    unsigned long long year = FromText<unsigned long long>(word.substr(0, 4));
    unsigned month = FromText<unsigned>(Field(word, 5, 2));
    unsigned day = FromText<unsigned>(Field(word, 8, 2));
    unsigned hour = FromText<unsigned>(Field(word, 11, 2));
    unsigned minute = FromText<unsigned>(Field(word, 14, 2));
    double second = FromText<double>(Field(word, 17, std::string::npos));
    time = Time(static_cast<long long>(year), static_cast<unsigned char>(month),
                static_cast<unsigned char>(day), static_cast<unsigned char>(hour),
                static_cast<unsigned char>(minute), second);
    return is;
}

} // namespace kyrx
