/*
 * Checks that TimeUnits turns netCDF time values into seconds since 1970, given a units text and
 * optionally a calendar name. Table-driven tests build a TimeUnits from text alone and compare
 * ToSeconds with known instants, or expect a kyrx::netcdf::Exception from the constructor. The
 * file-based tests generate a netCDF file from CDL text, read a variable with Get, then pass the
 * same vector to Convert, which rewrites it in place from the variable's attributes. Get has to
 * come first because Convert works on the values already in the vector. The last test takes its
 * expected dates from the ncdump program.
 */
#include "kyrx/Time.h"
#include "kyrx/netcdf/Exception.h"
#include "kyrx/netcdf/File.h"
#include "kyrx/netcdf/TimeUnits.h"
#include "kyrx/netcdf/tests/NetcdfFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

using kyrx::netcdf::TimeUnits;

namespace {

// 56 years from 1970 hold 56 * 365 + 14 leap days = 20454 days, and 20454 * 86400 = 1767225600.
const double newYear2026 = 1767225600; // 2026-01-01 00:00:00 UTC

} // namespace

// The result is the reference instant in UTC plus value times the unit's length. A zone offset is
// subtracted from the reference: 00:00 at -0130 is 01:30 UTC, hence + 5400, while 01:00 at +01:00
// is midnight UTC.
TEST(NetcdfTimeUnits, TheUnitWordAndTheReferenceDateGiveSecondsSince1970)
{
    struct Case {
        const char* units;
        // The value counts in the unit of the text and may be negative or fractional; seconds is
        // the expected time since 1970.
        double value, seconds;
    } cases[] = {
        {"seconds since 2026-01-01 00:00:00", 1000, newYear2026 + 1000},
        {"Seconds Since 2026-1-1", 1, newYear2026 + 1},
        {"s since 2026-01-01T00:00:00Z", 2.5, newYear2026 + 2.5},
        {"minutes since 2026-01-01 00:30", 2, newYear2026 + 1800 + 120},
        {"hours since 1970-01-01 00:00:00", 24, 86400},
        {"hrs since 1970-01-01", -1, -3600},
        {"days since 2000-01-01 12:00:00.5 UTC", 0, 946728000.5},
        {"day since 2026-01-01", 1.5, newYear2026 + 1.5 * 86400},
        {"hours since 2026-01-01 01:00:00 +01:00", 0, newYear2026},
        {"hours since 2026-01-01 00:00 -0130", 0, newYear2026 + 5400},
        // An offset without a sign after a time, as udunits reads it.
        {"Days since 2026-01-01 00:00:00.0 0:00", 1, newYear2026 + 86400},
        {"hours since 2026-01-01 01:00 1:00", 0, newYear2026},
        {"hours since 2026-01-01 01:00:00 0100", 0, newYear2026},
        // No "since": the values are already seconds since 1970.
        {"", 5, 5},
        {"s", 5, 5},
        {"seconds", 5, 5},
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(c.seconds, TimeUnits(c.units).ToSeconds(c.value)) << c.units;
    // A default-constructed TimeUnits acts like an empty units text and returns the value
    // unchanged.
    EXPECT_DOUBLE_EQ(7, TimeUnits().ToSeconds(7));
}

// Once the text says "since", a part that cannot be read is an error and not a reason to take the
// values as plain seconds. The cases cover an unknown or absent unit word, an unreadable or absent
// date, month 13, an hour without minutes and trailing words.
TEST(NetcdfTimeUnits, UnitsThatSaySinceButCannotBeReadAreRefused)
{
    for (const char* units : {"fortnights since 2026-01-01", "seconds since yesterday", "seconds since",
                              "since 2026-01-01", "seconds since 2026-13-01", "seconds since 2026-01-01 12",
                              "seconds since 2026-01-01 00:00:00 and more"}) {
        try {
            TimeUnits unused(units);
            // ADD_FAILURE neither throws nor returns, so the remaining strings are still tried.
            ADD_FAILURE() << units << " was read";
        } catch (const kyrx::netcdf::Exception& e) {
            // The message must quote the whole units text, so that a user can find the offending
            // attribute.
            EXPECT_NE(std::string(e.what()).find(std::string("\"") + units + "\""), std::string::npos) << e.what();
        }
    }
}

TEST(NetcdfTimeUnits, ConvertUnpacksAndShiftsTheTimesOfAVariable)
{
    kyrx_test::NetcdfFolder folder;
    // The underscore in the data stands for the variable's fill value, here -1, so the third time
    // is a missing one.
    const std::string path = folder.generate("netcdf t {\ndimensions: time = 3 ;\nvariables:\n"
                                             "  short time(time) ;\n    time:units = \"hours since 2026-01-01\" ;\n"
                                             "    time:scale_factor = 0.5 ;\n    time:_FillValue = -1s ;\n"
                                             "  double plain(time) ;\n"
                                             "data:\n  time = 0, 3, _ ;\n  plain = 0, 10, 20 ;\n}\n",
                                             "t.nc");
    ASSERT_FALSE(path.empty());
    kyrx::netcdf::File file(path);
    std::vector<double> times(3);
    file.GetVar("time").Get(times);
    // The return value counts the usable times: two of three, as the fill value is left out.
    EXPECT_EQ(2u, TimeUnits::Convert(file.GetVar("time"), times));
    EXPECT_DOUBLE_EQ(newYear2026, times[0]);
    // The stored 3 is scaled first, 3 * 0.5 = 1.5 hours, and only then shifted by the reference
    // date.
    EXPECT_DOUBLE_EQ(newYear2026 + 1.5 * 3600, times[1]);
    // A missing time becomes NaN, which is unequal even to itself, so a plain comparison could not
    // check it.
    EXPECT_TRUE(std::isnan(times[2]));
    std::vector<double> plain(3);
    file.GetVar("plain").Get(plain);
    // Without a units attribute the values stay as they are, and all three count.
    EXPECT_EQ(3u, TimeUnits::Convert(file.GetVar("plain"), plain));
    EXPECT_EQ((std::vector<double>{0, 10, 20}), plain);
}

namespace {

// Seconds since 1970 of a proleptic Gregorian UTC date, also before 1582. The casts match the
// narrow parameters of kyrx::Time and check no range.
double at(long long year, int month, int day, int hour = 0, int minute = 0, double second = 0)
{
    return static_cast<double>(kyrx::Time(year, static_cast<unsigned char>(month), static_cast<unsigned char>(day),
                                          static_cast<unsigned char>(hour), static_cast<unsigned char>(minute), second));
}

} // namespace

// A time is first dated in its own calendar, and that date is then placed on the real time line,
// so the result is not always reference plus elapsed seconds. Ten noleap years of 3650 days from
// 2001 end on 2011-01-01, although 3652 real days pass.
TEST(NetcdfTimeUnits, TheCalendarCountsTheDaysAndPlacesTheReferenceDate)
{
    // Surplus February days divide the last real day evenly. In 360_day 2001 the 28th, 29th and
    // 30th get 8 hours each of the real 28th, so day 58.5, noon of the 29th, falls at 8 + 4 =
    // 12:00.
    struct Case {
        const char *calendar, *units;
        double value, seconds;
    } cases[] = {
        // Without a calendar, and in the Gregorian ones since 1582-10-15,
        // the dates are proleptic Gregorian.
        {"", "days since 2000-01-01", 59, at(2000, 2, 29)},
        {"", "days since 2001-02-29", 0, at(2001, 3, 1)},
        {"standard", "days since 2000-01-01", 59, at(2000, 2, 29)},
        {"Gregorian", "hours since 1900-01-01 00:00:00", 24 * 59, at(1900, 3, 1)},
        {"proleptic_gregorian", "days since 1582-10-01", 4, at(1582, 10, 5)},
        // The standard calendar is Julian up to 1582-10-04, whose next day
        // is 1582-10-15.
        {"standard", "days since 1582-10-01", 4, at(1582, 10, 15)},
        {"gregorian", "days since 1582-10-04 12:00", 0.5, at(1582, 10, 15)},
        {" STANDARD ", "days since 1500-03-01", 0, at(1500, 3, 11)},
        // The Julian calendar: 2000-01-01 is Gregorian 2000-01-14, and its
        // 1900 has a February 29.
        {"julian", "days since 2000-01-01", 0, at(2000, 1, 14)},
        {"julian", "days since 1900-02-28", 1, at(1900, 3, 13)},
        {"julian", "days since 1582-10-04", 1, at(1582, 10, 15)},
        // noleap: no February 29, so day 59 of 2000 is March 1.
        {"noleap", "days since 2000-01-01", 59, at(2000, 3, 1)},
        {"365_day", "days since 2000-01-01", 365, at(2001, 1, 1)},
        {"noleap", "hours since 2001-01-01 06:00", 24 * 3650, at(2011, 1, 1, 6)},
        {"noleap", "seconds since 1970-01-01", 365 * 86400.0 * 30 + 3600, at(2000, 1, 1, 1)},
        {"noleap", "days since 2000-01-01 00:00 +01:00", 0, at(1999, 12, 31, 23)},
        // all_leap: every February has 29 days; in a common year the 29th
        // shares the 28th.
        {"all_leap", "days since 2000-01-01", 366, at(2001, 1, 1)},
        {"366_day", "days since 2001-01-01", 58, at(2001, 2, 28)},
        {"all_leap", "days since 2001-01-01", 59, at(2001, 2, 28, 12)},
        {"all_leap", "days since 2001-01-01", 60, at(2001, 3, 1)},
        {"all_leap", "days since 2004-01-01", 59, at(2004, 2, 29)},
        // 360_day: months of 30 days; February's 29th and 30th share its
        // last real day.
        {"360_day", "days since 2000-01-01", 30, at(2000, 2, 1)},
        {"360_day", "days since 2000-01-01", 58, at(2000, 2, 29)},
        {"360_day", "days since 2000-01-01", 59, at(2000, 2, 29, 12)},
        {"360_day", "days since 2000-01-01", 60, at(2000, 3, 1)},
        {"360_day", "days since 2001-01-01", 58.5, at(2001, 2, 28, 12)},
        {"360_day", "days since 2001-01-01", 59, at(2001, 2, 28, 16)},
        {"360_day", "days since 2000-01-01", 359.5, at(2000, 12, 30, 12)},
        {"360_day", "days since 2000-01-01", 360, at(2001, 1, 1)},
        {"360_day", "days since 2000-02-30", 1, at(2000, 3, 1)},
        {"360_day", "hours since 2000-01-01", -24, at(1999, 12, 30)},
        {"360_day", "days since 0001-01-01", 2000 * 360 - 360, at(2000, 1, 1)},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(c.seconds, TimeUnits(c.units, c.calendar).ToSeconds(c.value))
            << c.calendar << ": " << c.units << " " << c.value;
}

// With a calendar named, the reference date must exist in it: 2001-02-29 is refused here, though
// it rolls over to March 1 when no calendar is given. Calendar names must match in full, so "360"
// is not taken for "360_day".
TEST(NetcdfTimeUnits, CalendarsAndDatesThatCannotBeReadAreRefusedByName)
{
    struct Case {
        // The last field is a part of the message that must appear, naming the calendar or the
        // reason.
        const char *calendar, *units, *says;
    } cases[] = {
        {"none", "days since 2000-01-01", "\"none\""},
        {"360", "days since 2000-01-01", "\"360\""},
        {"noleap_calendar", "days since 2000-01-01", "\"noleap_calendar\""},
        {"noleap", "days since 2000-02-29", "noleap calendar does not have"},
        {"360_day", "days since 2000-01-31", "360_day calendar does not have"},
        {"proleptic_gregorian", "days since 2001-02-29", "does not have"},
        {"julian", "days since 1900-02-30", "does not have"},
        {"standard", "days since 1582-10-10", "1582-10-04 is followed by 1582-10-15"},
    };
    for (const Case& c : cases) {
        try {
            TimeUnits unused(c.units, c.calendar);
            ADD_FAILURE() << c.calendar << ": " << c.units << " was read";
        } catch (const kyrx::netcdf::Exception& e) {
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
        }
    }
    // Values that are no times (no "since") take no calendar.
    EXPECT_DOUBLE_EQ(5, TimeUnits("seconds", "none").ToSeconds(5));
}

// The 1600 values cover 400 days, so each calendar passes through February 2004 and into January
// 2005.
TEST(NetcdfTimeUnits, ModelCalendarTimesReadAsNcdumpDatesThemAndKeepTheirOrder)
{
    kyrx_test::NetcdfFolder folder;
    // Six-hourly times over two model years from 2003-12-01 (2004 is a
    // leap year), one variable per calendar.
    const int count = 4 * 400;
    std::string cdl = "netcdf m {\ndimensions: time = " + std::to_string(count) + " ;\nvariables:\n";
    // The order matters: the position gives the variable its name, t0 to t4, and the checks below
    // pick calendars by index.
    const char* calendars[] = {"noleap", "all_leap", "360_day", "julian", "standard"};
    for (int k = 0; k < 5; ++k)
        cdl += std::string("  double t") + std::to_string(k) + "(time) ;\n    t" + std::to_string(k) +
            ":units = \"hours since 2003-12-01 00:00:00\" ;\n    t" + std::to_string(k) + ":calendar = \"" +
            calendars[k] + "\" ;\n";
    cdl += "data:\n";
    for (int k = 0; k < 5; ++k) {
        cdl += "  t" + std::to_string(k) + " = ";
        for (int i = 0; i < count; ++i) cdl += std::to_string(6 * i) + (i + 1 < count ? ", " : " ;\n");
    }
    cdl += "}\n";
    const std::string path = folder.generate(cdl, "m.nc");
    ASSERT_FALSE(path.empty());
    kyrx::netcdf::File file(path);
    for (int k = 0; k < 5; ++k) {
        const std::string name = "t" + std::to_string(k);
        SCOPED_TRACE(calendars[k]);
        std::vector<double> times(count);
        file.GetVar(name).Get(times);
        ASSERT_EQ(static_cast<std::size_t>(count), TimeUnits::Convert(file.GetVar(name), times));
        // Strictly rising, so squeezed February days may not collapse onto one instant.
        for (int i = 1; i < count; ++i) ASSERT_LT(times[i - 1], times[i]) << i;
        // ncdump -t prints each time as its date in the file's calendar,
        // "yyyy-mm-dd hh" (the hour left out at midnight).
        int status = 0;
        const std::string text =
            kyrx::test::commandOutput("ncdump -t -v " + name + " '" + path + "'", &status);
        ASSERT_EQ(0, status);
        // The header holds quoted attribute texts too, so the search for dates starts at the data
        // section.
        std::size_t quote = text.find("\ndata:");
        int compared = 0;
        for (int i = 0; i < count; ++i) {
            quote = text.find('"', quote + 1);
            ASSERT_NE(std::string::npos, quote);
            const std::size_t end = text.find('"', quote + 1);
            const std::string date = text.substr(quote + 1, end - quote - 1);
            quote = end;
            // The hour starts at 0 because at midnight only three numbers are read.
            int year = 0, month = 0, day = 0, hour = 0;
            ASSERT_GE(std::sscanf(date.c_str(), "%d-%d-%d %d", &year, &month, &day, &hour), 3) << date;
            const int realDays[] = {31, kyrx::Time::IsLeap(year) ? 29 : 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
            // For all_leap and 360_day the limit is one day lower, because the last real day may
            // be shared. In 360_day 2004, February 29 06:00 lands at 03:00 and cannot match
            // ncdump's hour.
            if (day > realDays[month - 1] - (k == 1 || k == 2 ? 1 : 0) && month == 2)
                continue; // squeezed into the month's last real day
            if (k == 3)
                continue; // Julian dates are not Gregorian ones; below
            const kyrx::Time t(times[i]);
            EXPECT_EQ(std::to_string(year) + "-" + std::to_string(month) + "-" + std::to_string(day) + " " +
                          std::to_string(hour),
                      std::to_string(t.GetYear()) + "-" + std::to_string(t.GetMonth()) + "-" +
                          std::to_string(t.GetDay()) + " " + std::to_string(t.GetHour()))
                << name << "[" << i << "] = " << date;
            ++compared;
        }
        if (k != 3) {
            // Guards against skipping too much: 360_day leaves out eight values, two days of four,
            // and still compares 1592, above the limit of 1440.
            EXPECT_GT(compared, count * 9 / 10);
        }
    }
    // The Julian times are the Gregorian ones 13 days later.
    std::vector<double> julian(count), standard(count);
    file.GetVar("t3").Get(julian);
    file.GetVar("t4").Get(standard);
    TimeUnits::Convert(file.GetVar("t3"), julian);
    TimeUnits::Convert(file.GetVar("t4"), standard);
    // The gap stays at 13 days because both calendars have a February 29 in 2004; it changes only
    // in century years such as 1900.
    for (int i = 0; i < count; ++i) EXPECT_DOUBLE_EQ(standard[i] + 13 * 86400.0, julian[i]) << i;
}
