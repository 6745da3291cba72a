/*
 * Tests Time, which converts to and from a double of seconds since 1970-01-01, and TimeSequence, a
 * container keyed by Time. The same instants are reached through text, calendar fields, plain
 * seconds and Windows file times, and the results are compared with known values. CivilFromDays
 * works out dates by a second method, so that the calendar is not checked against itself. Text
 * goes through the stream operator, so comparisons of text test the output as well.
 */
#include "kyrx/Time.h"
#include "kyrx/TimeSequence.h"

#include <gtest/gtest.h>

#include <boost/lexical_cast.hpp>

#include <cmath>
#include <locale>
#include <sstream>
#include <stdexcept>
#include <string>

namespace {

using kyrx::Time;

std::string Text(const Time& t)
{
    std::ostringstream os;
    os << t;
    return os.str();
}

/// A locale that groups thousands and uses a decimal comma.
struct CommaPunct : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    // Groups of three digits: under this locale a plain stream would write the year 2010 as 2.010.
    std::string do_grouping() const override { return "\3"; }
};

/// Civil date of a day count since 1970-01-01, computed independently of
/// the calendar tables (era arithmetic on a March-based year).
void CivilFromDays(long long z, long long& y, int& m, int& d)
{
    // Moves day 0 to 0000-03-01. With years starting in March the leap day comes last and does not
    // shift the months before it.
    z += 719468;
    // Division truncates toward zero, so negative days are moved down first: z = -1 gives -146097
    // / 146097 = -1, where plain division would give era 0.
    long long era = (z >= 0 ? z : z - 146096) / 146097;
    long long doe = z - era * 146097;
    // Takes out the leap days before dividing by 365. On the last day of an era, 146096 - 100 + 4
    // - 1 = 145999 gives year 399; without the last term it would be 400.
    long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = yoe + era * 400;
    long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Months count from March as 0, and five of them from March on make 153 days. For 1970-01-01
    // doy is 306, so mp is 10, the day is 1 and the month is 10 - 9 = 1.
    long long mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    // January and February close a year that began the March before, so their civil year is one
    // higher: 1969 becomes 1970 in the example above.
    if (m <= 2)
        ++y;
}

} // namespace

TEST(Time, TextFormWritesAndReadsBack)
{
    Time t(2010, 8, 10, 14, 5, 7.25);
    EXPECT_EQ(Text(t), "2010-08-10_14.05.07.250");

    Time back;
    std::istringstream is("2010-08-10_14.05.07.250 next");
    is >> back;
    EXPECT_EQ(static_cast<double>(back), static_cast<double>(t));
    std::string rest;
    is >> rest;
    EXPECT_EQ(rest, "next");

    EXPECT_EQ(static_cast<double>(Time(std::string("2010-08-10_14.05.07.250"))),
              static_cast<double>(t));
    for (const char* text : {"1000-01-01_00.00.00.000", "1600-02-29_12.30.00.500",
                             "9999-12-31_23.59.59.999", "1969-12-31_00.00.00.000"}) {
        EXPECT_EQ(Text(Time(std::string(text))), text);
    }
    EXPECT_EQ(Text(Time(0.0)), "1970-01-01_00.00.00.000");
    EXPECT_EQ(Text(Time(-0.5)), "1969-12-31_23.59.59.500");
    // The seconds are rounded to three places without a carry into the minute, so 59.9996 is
    // written as 60.000.
    EXPECT_EQ(Text(Time(31536000.0 + 59.9996)), "1971-01-01_00.00.60.000");
}

TEST(Time, InvalidTime)
{
    Time t;
    EXPECT_FALSE(t.IsValid());
    EXPECT_TRUE(std::isnan(static_cast<double>(t)));
    EXPECT_EQ(Text(t), "(Invalid Time)");
    EXPECT_TRUE(Time(0.0).IsValid());
}

TEST(Time, WritingLeavesTheStreamFormatSet)
{
    std::ostringstream os;
    // The zero fill, fixed notation and three decimals used for a Time stay on the stream, so 7
    // comes out as 0007 and 1.5 as 1.500. Code that writes other numbers afterwards has to set its
    // own format.
    os << Time(0.0) << ' ' << std::setw(4) << 7 << ' ' << 1.5;
    EXPECT_EQ(os.str(), "1970-01-01_00.00.00.000 0007 1.500");
}

TEST(Time, CalendarFieldsOfKnownDates)
{
    struct Case {
        Time time;
        double seconds; // NaN: not checked
        long long year;
        int month, day, dayOfYear, dayOfWeek;
    };
    const double any = std::nan("");
    // Days of the week count from Monday as 0, so Thursday 1970-01-01 is 3. In the two-argument
    // form the second value is a count of days into the year: 0.5 is noon on January 1st, 43200
    // seconds after 1262304000.
    const Case cases[] = {
        {Time(0.0), 0.0, 1970, 1, 1, 1, 3},
        {Time(1971, 1, 1, 0, 0, 0.0), 31536000.0, 1971, 1, 1, 1, 4},
        {Time(31535999.0), any, 1970, 12, 31, 365, 3},
        {Time(2000, 2, 29, 0, 0, 0.0), 951782400.0, 2000, 2, 29, 60, 1},
        {Time(2000, 2, 29, 0, 0, 86400.0), any, 2000, 3, 1, 61, 2},
        {Time(1900, 3, 1, 0, 0, 0.0), any, 1900, 3, 1, 60, 3},
        {Time(1969, 12, 31, 0, 0, 0.0), -86400.0, 1969, 12, 31, 365, 2},
        {Time(1600, 12, 31, 0, 0, 0.0), any, 1600, 12, 31, 366, 6},
        {Time(2010, 8, 10, 14, 5, 7.25), 1281449107.25, 2010, 8, 10, 222, 1},
        {Time(2010, 0.5), 1262347200.0, 2010, 1, 1, 1, 4},
        {Time(2010, 3, 0, 0, 0, 0.0), any, 2010, 2, 28, 59, 6},  // day 0
        {Time(2010, 14, 1, 0, 0, 0.0), any, 2011, 2, 1, 32, 1},  // month past December
        {Time(2010, 1, 1, 25, 61, 61.0), any, 2010, 1, 2, 2, 5}, // fields add up
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Text(c.time));
        if (!std::isnan(c.seconds)) {
            EXPECT_EQ(static_cast<double>(c.time), c.seconds);
        }
        EXPECT_EQ(c.time.GetYear(), c.year);
        EXPECT_EQ(c.time.GetMonth(), c.month);
        EXPECT_EQ(c.time.GetDay(), c.day);
        EXPECT_EQ(c.time.GetDayOfYear(), c.dayOfYear);
        EXPECT_EQ(c.time.GetDayOfWeek(), c.dayOfWeek);
    }
    // 61 seconds are 1 minute and 1 second, 61 + 1 minutes are 1 hour and 2 minutes, and 25 + 1
    // hours are 2 o'clock on the next day.
    Time t(2010, 1, 1, 25, 61, 61.0);
    EXPECT_EQ(t.GetHour(), 2);
    EXPECT_EQ(t.GetMinute(), 2);
    EXPECT_DOUBLE_EQ(t.GetSecond(), 1.0);
}

TEST(Time, CalendarAgreesWithEraArithmeticOverManyCenturies)
{
    // About 1100 years either side of 1970, every 7th day plus the days
    // around the edges of a 400-year block.
    for (long long days = -400000; days <= 400000; days += 7) {
        long long y;
        int m, d;
        CivilFromDays(days, y, m, d);
        // 3723.5 seconds are 01:02:03.5, a time of day that must read the same before and after
        // 1970.
        Time t(static_cast<double>(days) * 86400.0 + 3723.5);
        ASSERT_EQ(t.GetYear(), y) << days;
        ASSERT_EQ(t.GetMonth(), m) << days;
        ASSERT_EQ(t.GetDay(), d) << days;
        ASSERT_EQ(t.GetDaysSinceEpoch(), days);
        // The second remainder keeps the result in 0 to 6 for negative days: for -4, -1 % 7 is -1,
        // which becomes 6, a Sunday.
        ASSERT_EQ(t.GetDayOfWeek(), ((days + 3) % 7 + 7) % 7);
        ASSERT_EQ(t.GetHour(), 1);
        ASSERT_EQ(t.GetMinute(), 2);
        ASSERT_DOUBLE_EQ(t.GetSecond(), 3.5);
        Time built(y, static_cast<unsigned char>(m), static_cast<unsigned char>(d), 1, 2, 3.5);
        ASSERT_EQ(static_cast<double>(built), static_cast<double>(t)) << days;
    }
    // A block is 400 years, or 146097 days. Day -146097 is day 0 of block -1, while -146098 is day
    // 146096 of block -2.
    for (long long days : {146096LL, 146097LL, 146098LL, -1LL, -146097LL, -146098LL}) {
        Time t(static_cast<double>(days) * 86400.0);
        EXPECT_EQ(t.GetDayOfBlock(), ((days % 146097) + 146097) % 146097);
        const long long block = days >= 146097 ? 1 : days >= 0 ? 0
            : days >= -146097                                  ? -1
                                                               : -2;
        EXPECT_EQ(t.GetBlock(), block);
    }
}

TEST(Time, NegativeTimesUseFloorRemainders)
{
    // 1.25 seconds before midnight is 23:59:58.75 on Wednesday 1969-12-31; truncating remainders
    // would give negative fields instead.
    Time t(-1.25);
    EXPECT_DOUBLE_EQ(t.GetSecond(), 58.75);
    EXPECT_EQ(t.GetMinute(), 59);
    EXPECT_EQ(t.GetHour(), 23);
    EXPECT_EQ(t.GetDaysSinceEpoch(), -1);
    EXPECT_EQ(t.GetDayOfWeek(), 2);
}

TEST(Time, LeapYears)
{
    // Century years are leap years only when 400 divides them, and the rule goes on below year 0.
    EXPECT_FALSE(Time::IsLeap(1900));
    EXPECT_TRUE(Time::IsLeap(2000));
    EXPECT_TRUE(Time::IsLeap(2004));
    EXPECT_FALSE(Time::IsLeap(2010));
    EXPECT_TRUE(Time::IsLeap(-4));
}

TEST(Time, MalformedTextThrowsAndLeavesTheTargetUnchanged)
{
    const Time original(1234.5);
    {
        Time t = original;
        std::istringstream is("2010-08-10"); // ten characters
        EXPECT_THROW(is >> t, std::out_of_range);
        EXPECT_EQ(static_cast<double>(t), 1234.5);
    }
    // These are long enough to reach the seconds but have a field that is no number, which gives a
    // different exception from text that stops too early.
    const char* notNumbers[] = {
        "2010-0x-10_14.05.07.250",
        "2010-08-10_14.05.07,250",
        "20a0-08-10_14.05.07.250",
        "2010-08-10_14.05.", // no seconds at all
        "2010-08-10_14.05.1e",
    };
    for (const char* text : notNumbers) {
        SCOPED_TRACE(text);
        Time t = original;
        std::istringstream is(text);
        EXPECT_THROW(is >> t, boost::bad_lexical_cast);
        EXPECT_EQ(static_cast<double>(t), 1234.5);
    }
    Time t = original;
    // Blank input throws too, so a caller cannot rely on the stream state alone to notice it.
    std::istringstream empty("   ");
    EXPECT_THROW(empty >> t, boost::bad_lexical_cast);
    EXPECT_EQ(static_cast<double>(t), 1234.5);
    EXPECT_THROW(Time(std::string("2010-08")), std::out_of_range);
    EXPECT_THROW(Time(std::string("garbage")), boost::bad_lexical_cast);
}

TEST(Time, TextFormIgnoresTheLocale)
{
    // The locale owns the facet and deletes it with its last user, so there is no delete here.
    std::locale comma(std::locale::classic(), new CommaPunct);
    std::ostringstream os;
    os.imbue(comma);
    os << Time(2010, 8, 10, 14, 5, 7.25);
    EXPECT_EQ(os.str(), "2010-08-10_14.05.07.250");

    // The global locale is changed as well because streams made inside the parser would start with
    // it. EXPECT_NO_THROW keeps a failure from skipping the line that restores it.
    std::locale previous = std::locale::global(comma);
    Time t;
    std::istringstream is("2010-08-10_14.05.07.250");
    is.imbue(comma);
    EXPECT_NO_THROW(is >> t);
    std::locale::global(previous);
    EXPECT_EQ(static_cast<double>(t), static_cast<double>(Time(2010, 8, 10, 14, 5, 7.25)));
}

TEST(Time, FromWindowsFileTime)
{
    // File times count steps of 100 ns from 1601-01-01, and this number of them reaches
    // 1970-01-01. Ten million steps make one second.
    EXPECT_EQ(static_cast<double>(Time::FromNT(116444736000000000ULL)), 0.0);
    EXPECT_EQ(static_cast<double>(Time::FromNT(116444736000000000ULL - 10000000ULL)), -1.0);
    EXPECT_EQ(static_cast<double>(Time::FromNT(0ULL)), -11644473600.0);
    const unsigned long long ft = 116444736000000000ULL + 12345678ULL;
    // The two-part form takes the low 32 bits first, then the high ones.
    EXPECT_DOUBLE_EQ(static_cast<double>(Time::FromNT(static_cast<unsigned int>(ft),
                                                      static_cast<unsigned int>(ft >> 32))),
                     1.2345678);
}

TEST(Time, NowIsMonotonicAndSleepWaits)
{
    Time before = Time::Now();
    EXPECT_TRUE(before.IsValid());
    Time::Sleep(0.05);
    Time after = Time::Now();
    // One millisecond of slack below the 0.05 seconds asked for.
    EXPECT_GE(static_cast<double>(after) - static_cast<double>(before), 0.049);
    Time::Sleep(Time(0.01));
    EXPECT_GE(static_cast<double>(Time::Now()), static_cast<double>(after) + 0.009);
    // Nothing to wait for: returns at once.
    Time start = Time::Now();
    Time::Sleep(-5.0);
    // An invalid time is NaN and must not turn into an endless wait.
    Time::Sleep(Time());
    Time::Sleep(0.0004);
    EXPECT_LT(static_cast<double>(Time::Now()) - static_cast<double>(start), 0.5);
}

TEST(TimeSequence, LatestEntryNotAfter)
{
    kyrx::TimeSequence<float> seq;
    EXPECT_TRUE(seq.empty());
    EXPECT_TRUE(seq.GetLatest(Time(15.0)) == seq.end());
    // Inserted latest first, so the lookups below show that entries are ordered by time and not by
    // insertion.
    seq[Time(20.0)] = 2.0f;
    seq[Time(10.0)] = 1.0f;
    EXPECT_FALSE(seq.empty());
    EXPECT_EQ(seq.GetLatest(Time(15.0))->second, 1.0f);
    EXPECT_EQ(seq.GetLatest(Time(10.0))->second, 1.0f);
    EXPECT_EQ(seq.GetLatest(Time(25.0))->second, 2.0f);
    EXPECT_TRUE(seq.GetLatest(Time(5.0)) == seq.end());
    EXPECT_EQ(seq[Time(30.0)], 0.0f); // absent: inserted with T()
    const kyrx::TimeSequence<float>& constSeq = seq;
    // The entry just added at 30 is later than 29, so the one at 20 is still the answer.
    EXPECT_EQ(constSeq.GetLatest(Time(29.0))->second, 2.0f);
}
