#include "kyrx/netcdf/Exception.h"
#include "kyrx/netcdf/File.h"
#include "kyrx/netcdf/TimeUnits.h"
#include "kyrx/netcdf/tests/NetcdfFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using kyrx::netcdf::TimeUnits;

namespace {

const double newYear2026 = 1767225600; // 2026-01-01 00:00:00 UTC

} // namespace

TEST(NetcdfTimeUnits, TheUnitWordAndTheReferenceDateGiveSecondsSince1970)
{
    struct Case {
        const char* units;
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
        // No "since": the values are already seconds since 1970.
        {"", 5, 5},
        {"s", 5, 5},
        {"seconds", 5, 5},
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(c.seconds, TimeUnits(c.units).ToSeconds(c.value)) << c.units;
    EXPECT_DOUBLE_EQ(7, TimeUnits().ToSeconds(7));
}

TEST(NetcdfTimeUnits, UnitsThatSaySinceButCannotBeReadAreRefused)
{
    for (const char* units : {"fortnights since 2026-01-01", "seconds since yesterday", "seconds since",
                              "since 2026-01-01", "seconds since 2026-13-01", "seconds since 2026-01-01 12",
                              "seconds since 2026-01-01 00:00:00 and more"}) {
        try {
            TimeUnits unused(units);
            ADD_FAILURE() << units << " was read";
        } catch (const kyrx::netcdf::Exception& e) {
            EXPECT_NE(std::string(e.what()).find(std::string("\"") + units + "\""), std::string::npos) << e.what();
        }
    }
}

TEST(NetcdfTimeUnits, ConvertUnpacksAndShiftsTheTimesOfAVariable)
{
    kyrx_test::NetcdfFolder folder;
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
    EXPECT_EQ(2u, TimeUnits::Convert(file.GetVar("time"), times));
    EXPECT_DOUBLE_EQ(newYear2026, times[0]);
    EXPECT_DOUBLE_EQ(newYear2026 + 1.5 * 3600, times[1]);
    EXPECT_TRUE(std::isnan(times[2]));
    std::vector<double> plain(3);
    file.GetVar("plain").Get(plain);
    EXPECT_EQ(3u, TimeUnits::Convert(file.GetVar("plain"), plain));
    EXPECT_EQ((std::vector<double>{0, 10, 20}), plain);
}
