#include "utilities/TimePieces.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <string>

namespace {

struct Calendar {
    double t;
    int year, month, day, hour, minutes, weekday, yearDay;
    double seconds;
};

TEST(TimePieces, DecomposesAndComposesCalendarDates)
{
    const Calendar cases[] = {
        {0, 1970, 0, 1, 0, 0, 0, 0, 0},
        {-86400, 1969, 11, 31, 0, 0, 6, 364, 0},
        {951782400, 2000, 1, 29, 0, 0, 5, 59, 0},
        {4102444800.0, 2100, 0, 1, 0, 0, 1, 0, 0},
        {1281398400.5, 2010, 7, 10, 0, 0, 5, 221, 0.5},
        {-2208988800.0 + 3723.25, 1900, 0, 1, 1, 2, 4, 0, 3.25},
        {13569465600.0 - 1, 2399, 11, 31, 23, 59, 1, 364, 59},
    };
    for (const Calendar& c : cases) {
        TimePieces p(NAN);
        p.decompose(c.t, 0);
        SCOPED_TRACE(c.t);
        EXPECT_EQ(p.getYear(), c.year);
        EXPECT_EQ(p.getMonth(), c.month);
        EXPECT_EQ(p.getDayOfMonth(), c.day);
        EXPECT_EQ(p.getHour(), c.hour);
        EXPECT_EQ(p.getMinutes(), c.minutes);
        EXPECT_DOUBLE_EQ(p.getSeconds(), c.seconds);
        EXPECT_EQ(p.getDayOfYear(), c.yearDay);
        EXPECT_STREQ(TimePieces::getDayStr(p.getDayOfWeek()), TimePieces::getDayStr(c.weekday));

        // Against the C library's calendar for whole seconds.
        std::time_t whole = static_cast<std::time_t>(std::floor(c.t));
        std::tm tm{};
        gmtime_r(&whole, &tm);
        EXPECT_EQ(p.getYear(), tm.tm_year + 1900);
        EXPECT_EQ(p.getMonth(), tm.tm_mon);
        EXPECT_EQ(p.getDayOfWeek(), (tm.tm_wday + 3) % 7);

        TimePieces q(NAN);
        q.setYearMonthDay(c.year, c.month, c.day);
        q.setHourMinuteSecond(c.hour, c.minutes, c.seconds);
        EXPECT_DOUBLE_EQ(q.compose(), c.t);
    }
}

TEST(TimePieces, SameTimeIsNotDecomposedAgainWhateverTheOffset)
{
    TimePieces p(NAN);
    p.decompose(0, 0);
    p.decompose(0, 5.0f);
    EXPECT_EQ(p.getHour(), 0);
    p.decompose(1, 5.0f);
    EXPECT_EQ(p.getHour(), 5);
}

TEST(TimePieces, TextPrecisionFollowsTheSpan)
{
    const std::pair<double, const char*> spans[] = {
        {0.001, "Tue Aug 10 00:00:00.500000 2010"},
        {0.1, "Tue Aug 10 00:00:00.500 2010"},
        {0.7, "Tue Aug 10 00:00:00.5 2010"},
        {-50, "Tue Aug 10 00:00:00 2010"},
        {500, "Tue Aug 10 00:00 2010"},
        {7000, "Tue Aug 10 00h 2010"},
        {1e6, "Tue Aug 10 2010"},
        {5e6, "Aug 10 2010"},
        {1e8, "Aug 2010"},
        {1e10, "2010"},
        {1e12, "2k"},
    };
    for (const auto& s : spans) {
        TimePieces p(NAN);
        p.decompose(1281398400.5, 0);
        char buffer[126];
        p.getString(buffer, 0, s.first);
        EXPECT_EQ(std::string(buffer), s.second) << s.first;
    }
    TimePieces epoch(NAN);
    epoch.decompose(0, 0);
    char buffer[126];
    epoch.getString(buffer, 0, 50);
    EXPECT_STREQ(buffer, "Thu Jan  1 00:00:00 1970");
}

TEST(TimePieces, LeapYearsAndMonthLengths)
{
    EXPECT_TRUE(TimePieces::isLeap(2000));
    EXPECT_TRUE(TimePieces::isLeap(2024));
    EXPECT_FALSE(TimePieces::isLeap(2100));
    EXPECT_FALSE(TimePieces::isLeap(2023));
    EXPECT_EQ(TimePieces::daysInMonth(1, 2000), 29);
    EXPECT_EQ(TimePieces::daysInMonth(1, 2100), 28);
    TimePieces p(NAN);
    EXPECT_EQ(TimePieces::cumulativeDays[0], 365);
    EXPECT_EQ(TimePieces::cumulativeDays[399], 146097);
}

} // namespace
