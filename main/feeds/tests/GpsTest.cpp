// The GPS receiver: sentence by sentence, and real receiver logs replayed
// fix by fix against the decodes of a reference decoder.
#include "feeds/Gps.h"

#include "engine/clock/SceneClock.h"
#include "utilities/TimePieces.h"

#include "testsupport/NmeaSentence.h"
#include "testsupport/ReportCatcher.h"

#include "kyrx/testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <boost/filesystem.hpp>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

// A receiver fed sentence by sentence.
class Receiver : public Gps {
public:
    Receiver() : Gps(boost::filesystem::path()) {}
    int feed(std::string sentence) { return process(&sentence[0]); }
    double tickTime() const { return tick; }
};

double epoch(int y, int mo, int d, int h, int mi, double s)
{
    TimePieces t(NAN);
    t.setYearMonthDay(y, mo - 1, d);
    t.setHourMinuteSecond(h, mi, s);
    return t.compose();
}

TEST(Gps, GgaGivesAPositionOnlyForARealFix)
{
    ReportCatcher messages;
    Receiver gps;
    EXPECT_EQ(13, gps.feed("$GPZDA,123519,04,07,2010,00,00"));
    EXPECT_EQ(10, gps.feed("$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,"));
    EXPECT_NEAR(48.1173, gps.getLat(), 1e-9);
    EXPECT_NEAR(11.516666666, gps.getLon(), 1e-8);
    EXPECT_DOUBLE_EQ(545.4, gps.getAltitude());
    EXPECT_DOUBLE_EQ(epoch(2010, 7, 4, 12, 35, 19), gps.tickTime());
    EXPECT_EQ(1, gps.getFixCount());
    EXPECT_EQ(10, gps.feed("$GPGGA,123520,4807.038,S,01131.000,W,1,08,0.9,545.4,M,46.9,M,,"));
    EXPECT_NEAR(-48.1173, gps.getLat(), 1e-9);
    EXPECT_NEAR(-11.516666666, gps.getLon(), 1e-8);

    // Without a fix the position stays where it was, and the receiver
    // says so once until a fix comes back.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(-1, gps.feed("$GPGGA,123521,0100.000,N,07000.000,E,0,00,,,M,,M,,"));
    EXPECT_NEAR(-11.516666666, gps.getLon(), 1e-8) << "70 W does not jump to 70 E";
    EXPECT_EQ(1, messages.count("received invalid GPS fix"));
    EXPECT_EQ(2, gps.getFixCount());
    // Positions out of range and malformed fields are refused.
    EXPECT_EQ(-1, gps.feed("$GPGGA,123522,9107.000,N,01131.000,E,1,08,0.9,1,M,,M,,"));
    EXPECT_EQ(-1, gps.feed("$GPGGA,123522,4807.000,N,18131.000,E,1,08,0.9,1,M,,M,,"));
    EXPECT_EQ(-1, gps.feed("$GPGGA,123522,4870.000,N,01131.000,E,1,08,0.9,1,M,,M,,"));
    EXPECT_EQ(2, gps.getFixCount());
    // Longitudes with fewer degree digits read alike.
    EXPECT_EQ(10, gps.feed("$GPGGA,123523,4807.038,N,1131.000,E,1,08,0.9,,M,,M,,"));
    EXPECT_NEAR(11.516666666, gps.getLon(), 1e-8);
    EXPECT_DOUBLE_EQ(545.4, gps.getAltitude()) << "an empty altitude keeps the last";
    EXPECT_EQ(1, messages.count("received invalid GPS fix"));
    EXPECT_EQ(-1, gps.feed("$GPGGA,123524,0100.000,N,07000.000,E,0,00,,,M,,M,,"));
    EXPECT_EQ(2, messages.count("received invalid GPS fix"));
}

TEST(Gps, HeadingCourseAndSpeedSentences)
{
    Receiver gps;
    EXPECT_EQ(11, gps.feed("$HEHDT,123.4,T"));
    EXPECT_EQ(1, gps.haveHeading());
    EXPECT_DOUBLE_EQ(123.4, gps.getHeading());
    EXPECT_EQ(11, gps.feed("$HEHDT,,T"));
    EXPECT_DOUBLE_EQ(123.4, gps.getHeading()) << "an empty heading keeps the last";

    EXPECT_EQ(12, gps.feed("$GPVTG,054.7,T,034.4,M"));
    EXPECT_EQ(1, gps.haveCog());
    EXPECT_EQ(0, gps.haveSog()) << "four fields give the course only";
    EXPECT_EQ(12, gps.feed("$GPVTG,054.7,T,034.4,M,005.5,N,010.2,K"));
    EXPECT_EQ(1, gps.haveSog());
    EXPECT_NEAR(2.8294442, gps.getSOG(), 1e-6);
    EXPECT_NEAR(5.5, gps.getSOGinKnots(), 1e-5);
    EXPECT_DOUBLE_EQ(54.7, gps.getCOG());
    EXPECT_EQ(12, gps.feed("$GPVTG,,T,,M,,N,,K"));
    EXPECT_DOUBLE_EQ(54.7, gps.getCOG()) << "an empty course is no course of 0";
    EXPECT_NEAR(2.8294442, gps.getSOG(), 1e-6);
}

// A course, speed, heading or altitude that no float holds keeps the value
// before it, and says so once for each kind.
TEST(Gps, ValuesBeyondAFloatKeepTheOnesBefore)
{
    ReportCatcher messages;
    Receiver gps;
    gps.feed("$HEHDT,123.4,T");
    gps.feed("$GPVTG,054.7,T,034.4,M,005.5,N,010.2,K");
    gps.feed("$GPZDA,123519,04,07,2010,00,00");
    gps.feed("$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,");
    for (int i = 0; i < 2; ++i) {
        gps.feed("$HEHDT,1e39,T");
        gps.feed("$GPVTG,-1e39,T,034.4,M,1e300,N,010.2,K");
        gps.feed("$GPGGA,123520,4807.038,N,01131.000,E,1,08,0.9,4e38,M,46.9,M,,");
    }
    EXPECT_DOUBLE_EQ(123.4, gps.getHeading());
    EXPECT_DOUBLE_EQ(54.7, gps.getCOG());
    EXPECT_NEAR(5.5, gps.getSOGinKnots(), 1e-5);
    EXPECT_DOUBLE_EQ(545.4, gps.getAltitude());
    EXPECT_EQ(3, gps.getFixCount()) << "the position of a fix still counts";
    // A speed that is no number keeps the one before as it is, in RMC and
    // in VTG sentences.
    Receiver rmc;
    rmc.feed("$GPRMC,123519,A,4807.038,N,01131.000,E,005.5,054.7,040710,,");
    for (const char* sentence : {"$GPRMC,123520,A,4807.038,N,01131.000,E,nan,054.7,040710,,",
                                 "$GPVTG,054.7,T,034.4,M,1e39,N,010.2,K", "$GPVTG,054.7,T,034.4,M,nan,N,010.2,K"}) {
        rmc.feed(sentence);
        EXPECT_NEAR(5.5, rmc.getSOGinKnots(), 1e-5) << sentence;
    }
    for (const char* text : {"GPS: heading 1e+39 does not fit a float; the value before stays.",
                             "GPS: course -1e+39 does not fit a float; the value before stays.",
                             "GPS: speed 1e+300 does not fit a float; the value before stays.",
                             "GPS: altitude 4e+38 does not fit a float; the value before stays."})
        EXPECT_EQ(1, messages.count(text)) << text << "\n" << messages.errors;
}

TEST(Gps, RmcCountsOnlyValidReportsAndKeepsItsClockForTimelessReceivers)
{
    Receiver gps;
    gps.feed("$GPZDA,000000,09,12,2009,00,00");
    EXPECT_EQ(-1, gps.feed("$GPRMC,,V,,,,,,,,,,N")) << "a void report";
    EXPECT_EQ(0, gps.isRmcClock());
    EXPECT_EQ(0, gps.getFixCount());
    // A real midnight is a time, not a missing one.
    EXPECT_EQ(15, gps.feed("$GPRMC,000000,A,5547.82107,N,02334.14132,E,0.336,16.99,091209,,,A"));
    EXPECT_EQ(0, gps.isRmcClock());
    EXPECT_DOUBLE_EQ(epoch(2009, 12, 9, 0, 0, 0), gps.tickTime());
    EXPECT_NEAR(55.797017833, gps.getLat(), 1e-8);
    EXPECT_NEAR(23.569022, gps.getLon(), 1e-8);
    EXPECT_DOUBLE_EQ(16.99, gps.getCOG());
    EXPECT_NEAR(0.336 * 0.5144444, gps.getSOG(), 1e-6);
    EXPECT_EQ(1, gps.getFixCount());

    // A receiver without time counts a second a report from the scene time
    // (or the replay time of a log).
    SceneClock::currentKYTime = 5000;
    Receiver timeless;
    EXPECT_EQ(15, timeless.feed("$GPRMC,,A,4807.038,N,01131.000,W,1.0,90.0"));
    EXPECT_EQ(1, timeless.isRmcClock());
    double start = timeless.tickTime();
    EXPECT_DOUBLE_EQ(5000.0, start);
    SceneClock::currentKYTime = 0;
    timeless.feed("$GPRMC,,A,4807.038,N,01131.000,W,1.0,90.0");
    EXPECT_DOUBLE_EQ(5001.0, timeless.tickTime());
    EXPECT_NEAR(-11.516666666, timeless.getLon(), 1e-8);
    timeless.feed("$GPVTG,054.7,T,034.4,M,009.9,N,010.2,K");
    EXPECT_NEAR(0.5144444, timeless.getSOG(), 1e-6) << "while the RMC clock runs VTG speeds are not used";

    // After GGA this receiver ignores RMC; another receiver does not.
    gps.feed("$GPGGA,000001,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,");
    EXPECT_EQ(-1, gps.feed("$GPRMC,000002,A,0100.000,N,00100.000,E,0.0,0.0,091209,,,A"));
    EXPECT_NEAR(48.1173, gps.getLat(), 1e-9);
    Receiver other;
    EXPECT_EQ(15, other.feed("$GPRMC,000002,A,0100.000,N,00100.000,E,0.0,0.0,091209,,,A"));
    EXPECT_NEAR(1.0, other.getLat(), 1e-9);
}

// Once GGA has come, RMC gives no position and no time, but while the
// receiver has sent no VTG it gives the course and speed (many receivers
// send GGA and RMC alone); from the first VTG on, RMC gives neither.
TEST(Gps, AfterGgaRmcGivesCourseAndSpeedUntilAVtgComes)
{
    Receiver gps;
    gps.feed("$GPZDA,101500,04,07,2010,00,00");
    gps.feed("$GPGGA,101500,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,");
    EXPECT_EQ(-1, gps.feed("$GPRMC,101501,A,0100.000,N,00100.000,E,5.5,054.7,040710,,,A"));
    EXPECT_NEAR(48.1173, gps.getLat(), 1e-9);
    EXPECT_EQ(1, gps.getFixCount());
    EXPECT_DOUBLE_EQ(epoch(2010, 7, 4, 10, 15, 0), gps.tickTime());
    EXPECT_TRUE(gps.haveCog());
    EXPECT_DOUBLE_EQ(54.7, gps.getCOG());
    EXPECT_TRUE(gps.haveSog());
    EXPECT_NEAR(2.8294442, gps.getSOG(), 1e-6);
    // Empty fields, and a void report, keep what came before.
    gps.feed("$GPRMC,101502,A,0100.000,N,00100.000,E,,,040710,,,A");
    gps.feed("$GPRMC,101503,V,0100.000,N,00100.000,E,9.9,99.9,040710,,,N");
    EXPECT_DOUBLE_EQ(54.7, gps.getCOG());
    EXPECT_NEAR(2.8294442, gps.getSOG(), 1e-6);
    EXPECT_EQ(12, gps.feed("$GPVTG,090.0,T,,M,2.0,N,,K"));
    gps.feed("$GPRMC,101504,A,0100.000,N,00100.000,E,5.5,054.7,040710,,,A");
    EXPECT_DOUBLE_EQ(90.0, gps.getCOG());
    EXPECT_NEAR(2.0 * 0.5144444, gps.getSOG(), 1e-6);
}

TEST(Gps, DatesFromZdaTtAndDateLinesWithinTheYearWindow)
{
    Receiver gps;
    EXPECT_EQ(-1, gps.feed("$GPZDA,,,,,00,00")) << "an empty date is no date";
    EXPECT_EQ(14, gps.feed("$Date,7-4-2010"));
    EXPECT_DOUBLE_EQ(epoch(2010, 7, 4, 0, 0, 0), gps.tickTime()) << "no time of day yet: midnight";
    EXPECT_EQ(13, gps.feed("$GPZDA,101500,04,07,2010,00,00"));
    EXPECT_DOUBLE_EQ(epoch(2010, 7, 4, 10, 15, 0), gps.tickTime());
    EXPECT_EQ(14, gps.feed("$Date,08-09-2010")) << "leading zeros are decimal";
    EXPECT_EQ(10, gps.feed("$GPGGA,101501,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,"));
    EXPECT_DOUBLE_EQ(epoch(2010, 8, 9, 10, 15, 1), gps.tickTime());
    // 2012 lies more than a year beyond 2010: the tick stays; 2011 widens
    // the window.
    double before = gps.tickTime();
    EXPECT_EQ(13, gps.feed("$GPZDA,101502,09,08,2012,00,00"));
    EXPECT_DOUBLE_EQ(before, gps.tickTime());
    EXPECT_EQ(13, gps.feed("$GPZDA,101502,09,08,2011,00,00"));
    EXPECT_DOUBLE_EQ(epoch(2011, 8, 9, 10, 15, 2), gps.tickTime());
    EXPECT_EQ(13, gps.feed("$GPZDA,101503,09,08,2012,00,00"));
    EXPECT_DOUBLE_EQ(epoch(2012, 8, 9, 10, 15, 3), gps.tickTime());

    EXPECT_EQ(16, gps.feed("$GPTT,10A,20120810,101504"));
    EXPECT_DOUBLE_EQ(epoch(2012, 8, 10, 10, 15, 4), gps.tickTime());
    EXPECT_EQ(-1, gps.feed("$GPTT,11B,20120811,101505"));
    EXPECT_EQ(-1, gps.feed("$GPTT,10A,20121399,101505"));
    EXPECT_EQ(-1, gps.feed("$GPZDA,101506,00,13,2012,00,00"));
    EXPECT_EQ(10, gps.feed("$GPGGA,101507,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,"));
    EXPECT_DOUBLE_EQ(epoch(2012, 8, 10, 10, 15, 7), gps.tickTime()) << "refused dates leave the last one";

    Receiver other;
    other.feed("$GPGGA,101501,0100.000,N,00100.000,E,1,08,0.9,5,M,46.9,M,,");
    EXPECT_NEAR(48.1173, gps.getLat(), 1e-9) << "two receivers keep their own fixes";
    EXPECT_NEAR(1.0, other.getLat(), 1e-9);
}

// A far-off first date (a receiver's cold start) does not lock the year
// window: the next date outside a window that one date alone opened
// replaces it, and the clock goes on from there. Once two dates agree, a
// lone stray date is refused, and three in a row that agree move the
// window.
TEST(Gps, AFarOffFirstDateDoesNotDateTheWholeLog)
{
    const std::string gga = ",4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,";
    for (const char* coldStart : {"$GPZDA,000012,06,01,1980,00,00", "$GPZDA,000012,06,01,2080,00,00"}) {
        SCOPED_TRACE(coldStart);
        Receiver gps;
        EXPECT_EQ(13, gps.feed(coldStart));
        // The date of 2010, then two fixes it dates, a second apart.
        for (int second = 0; second < 3; ++second) {
            const std::string time = "10150" + std::to_string(second);
            gps.feed(second == 0 ? "$GPZDA," + time + ",04,07,2010,00,00" : "$GPGGA," + time + gga);
            EXPECT_DOUBLE_EQ(epoch(2010, 7, 4, 10, 15, second), gps.tickTime()) << time;
        }
    }
    // The same with the two-digit years of RMC, 1980 for a cold start.
    Receiver rmc;
    rmc.feed("$GPRMC,000012,A,4807.038,N,01131.000,E,0.0,0.0,060180,,,A");
    EXPECT_DOUBLE_EQ(epoch(1980, 1, 6, 0, 0, 12), rmc.tickTime());
    rmc.feed("$GPRMC,101500,A,4807.038,N,01131.000,E,0.0,0.0,040710,,,A");
    rmc.feed("$GPRMC,101501,A,4807.038,N,01131.000,E,0.0,0.0,040710,,,A");
    EXPECT_DOUBLE_EQ(epoch(2010, 7, 4, 10, 15, 1), rmc.tickTime());

    // Each date in turn, and the tick after it.
    const double before = epoch(2010, 7, 4, 10, 15, 1);
    const struct {
        const char* sentence;
        double tick;
    } steps[] = {
        {"$GPZDA,101500,04,07,2010,00,00", epoch(2010, 7, 4, 10, 15, 0)},
        {"$GPZDA,101501,04,07,2010,00,00", before},
        {"$GPZDA,101502,04,07,2080,00,00", before},   // a lone stray date
        {"$GPZDA,101503,04,07,1990,00,00", before},   // a year long before the first
        {"$GPZDA,101504,04,07,2026,00,00", before},
        {"$GPZDA,101505,04,07,2026,00,00", before},
        {"$GPZDA,101506,04,07,2026,00,00", epoch(2026, 7, 4, 10, 15, 6)}, // the third in a row
        {"$GPGGA,101507,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,", epoch(2026, 7, 4, 10, 15, 7)},
    };
    Receiver confirmed;
    for (const auto& step : steps) {
        confirmed.feed(step.sentence);
        EXPECT_DOUBLE_EQ(step.tick, confirmed.tickTime()) << step.sentence;
    }
}

// A stray RMC date that the year window refuses leaves the date known
// before it: the fixes after it are dated as before, whether RMC gives the
// fix or GGA does and RMC only its date.
TEST(Gps, ARefusedRmcDateLeavesTheDateKnownBefore)
{
    const std::string gga = ",4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,";
    for (bool withGga : {false, true}) {
        SCOPED_TRACE(withGga ? "GGA and RMC" : "RMC alone");
        Receiver gps;
        for (int second = 0; second < 2; ++second) {
            const std::string time = "10150" + std::to_string(second);
            gps.feed("$GPRMC," + time + ",A,4807.038,N,01131.000,E,0.0,0.0,040710,,,A");
            if (withGga) gps.feed("$GPGGA," + time + gga);
        }
        gps.feed("$GPRMC,101502,A,4807.038,N,01131.000,E,0.0,0.0,060180,,,A");
        if (withGga) gps.feed("$GPGGA,101502" + gga);
        gps.feed(withGga ? "$GPGGA,101503" + gga : "$GPRMC,101503,A,4807.038,N,01131.000,E,0.0,0.0,,,,A");
        EXPECT_DOUBLE_EQ(epoch(2010, 7, 4, 10, 15, 3), gps.tickTime());
    }
}

// An RMC report whose time of day is beyond any day (too large for the
// hours to be counted) dates nothing: the date and time known before stay.
TEST(Gps, AnRmcTimeBeyondAnyDayLeavesTheDateAndTimeKnownBefore)
{
    for (const std::string& time : {std::string("2") + std::string(76, '9') + ".99", std::string("99999999999.5"),
                                   std::string("240000"), std::string("-1")}) {
        SCOPED_TRACE(time);
        Receiver gps;
        gps.feed("$GPRMC,101500,A,4807.038,N,01131.000,E,0.0,0.0,040710,,,A");
        gps.feed("$GPRMC," + time + ",A,4807.038,N,01131.000,E,0.0,0.0,280319,,,A");
        EXPECT_DOUBLE_EQ(epoch(2010, 7, 4, 10, 15, 0), gps.tickTime());
        gps.feed("$GPRMC,101501,A,4807.038,N,01131.000,E,0.0,0.0,,,,A");
        EXPECT_DOUBLE_EQ(epoch(2010, 7, 4, 10, 15, 1), gps.tickTime());
    }
}

// A stray date of the receiver's own (ZDA, TT or "$Date") that the year
// window refuses leaves the date known before it: the GGA fixes after it
// are dated as before.
TEST(Gps, ARefusedOwnDateLeavesTheDateKnownBefore)
{
    const std::string gga = ",4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,";
    for (const char* stray : {"$GPZDA,101502,04,07,2080,00,00", "$GPTT,10A,20800704,101502", "$Date,07-04-2080"}) {
        SCOPED_TRACE(stray);
        Receiver gps;
        gps.feed("$GPZDA,101500,04,07,2010,00,00");
        gps.feed("$GPZDA,101501,04,07,2010,00,00");
        gps.feed("$GPGGA,101502" + gga);
        gps.feed(stray);
        gps.feed("$GPGGA,101503" + gga);
        EXPECT_DOUBLE_EQ(epoch(2010, 7, 4, 10, 15, 3), gps.tickTime());
    }
}

// Dates across a midnight follow the time of day, whatever gave the
// date: a GGA just past midnight after the last ZDA of the day before
// lies on the next day, a late GGA of the day before after the first ZDA
// of the new day on the day before.
TEST(Gps, DatesAcrossAMidnightFollowTheTimeOfDay)
{
    const std::string gga = ",4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,";
    Receiver next;
    EXPECT_EQ(13, next.feed("$GPZDA,235959.5,31,12,2010,00,00"));
    EXPECT_DOUBLE_EQ(epoch(2010, 12, 31, 23, 59, 59.5), next.tickTime());
    EXPECT_EQ(10, next.feed("$GPGGA,000000" + gga));
    EXPECT_DOUBLE_EQ(epoch(2011, 1, 1, 0, 0, 0), next.tickTime());
    EXPECT_EQ(10, next.feed("$GPGGA,000001" + gga));
    EXPECT_DOUBLE_EQ(epoch(2011, 1, 1, 0, 0, 1), next.tickTime());
    EXPECT_EQ(13, next.feed("$GPZDA,000002,01,01,2011,00,00"));
    EXPECT_DOUBLE_EQ(epoch(2011, 1, 1, 0, 0, 2), next.tickTime());

    Receiver before;
    EXPECT_EQ(16, before.feed("$GPTT,10A,20110101,000000"));
    EXPECT_EQ(10, before.feed("$GPGGA,235959.5" + gga));
    EXPECT_DOUBLE_EQ(epoch(2010, 12, 31, 23, 59, 59.5), before.tickTime());
    EXPECT_EQ(10, before.feed("$GPGGA,000001" + gga));
    EXPECT_DOUBLE_EQ(epoch(2011, 1, 1, 0, 0, 1), before.tickTime());

    // A date line gives no time of day: the first one after it is on
    // that date, whatever the hour.
    Receiver dated;
    EXPECT_EQ(14, dated.feed("$Date,7-4-2010"));
    EXPECT_EQ(10, dated.feed("$GPGGA,150000" + gga));
    EXPECT_DOUBLE_EQ(epoch(2010, 7, 4, 15, 0, 0), dated.tickTime());
}

TEST(Gps, RmcDatesFixesWhereNoZdaDoes)
{
    // GGA with RMC, as most receivers send them: the first RMC dates the
    // fixes of GGA (its position is still not used), and the midnight a
    // GGA crosses before the next RMC comes moves its date on.
    Receiver gga;
    EXPECT_EQ(10, gga.feed("$GPGGA,235958,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,"));
    EXPECT_EQ(0.0, gga.tickTime()) << "no date yet";
    EXPECT_EQ(-1, gga.feed("$GPRMC,235958,A,0100.000,N,00100.000,E,0.0,0.0,311299,,,A"));
    EXPECT_DOUBLE_EQ(epoch(1999, 12, 31, 23, 59, 58), gga.tickTime()) << "a year of 99 is 1999";
    EXPECT_NEAR(48.1173, gga.getLat(), 1e-9);
    EXPECT_EQ(10, gga.feed("$GPGGA,235959.5,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,"));
    EXPECT_DOUBLE_EQ(epoch(1999, 12, 31, 23, 59, 59.5), gga.tickTime());
    EXPECT_EQ(10, gga.feed("$GPGGA,000000.5,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,"));
    EXPECT_DOUBLE_EQ(epoch(2000, 1, 1, 0, 0, 0.5), gga.tickTime()) << "past midnight before the RMC of the new day";
    gga.feed("$GPRMC,000000.5,A,4807.038,N,01131.000,E,0.0,0.0,010100,,,A");
    EXPECT_EQ(10, gga.feed("$GPGGA,000001,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,"));
    EXPECT_DOUBLE_EQ(epoch(2000, 1, 1, 0, 0, 1), gga.tickTime());
    EXPECT_EQ(4, gga.getFixCount());

    // RMC falls silent: GGA's times carry the date on over each midnight.
    Receiver gap;
    gap.feed("$GPGGA,100000,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,");
    gap.feed("$GPRMC,100000,A,4807.038,N,01131.000,E,0.0,0.0,311299,,,A");
    const struct {
        const char* time;
        double expected;
    } later[] = {
        {"200000", epoch(1999, 12, 31, 20, 0, 0)},
        {"235959", epoch(1999, 12, 31, 23, 59, 59)},
        {"000001", epoch(2000, 1, 1, 0, 0, 1)},
        {"120000", epoch(2000, 1, 1, 12, 0, 0)},
        {"235959", epoch(2000, 1, 1, 23, 59, 59)},
        {"000002", epoch(2000, 1, 2, 0, 0, 2)},
    };
    for (const auto& g : later) {
        gap.feed(std::string("$GPGGA,") + g.time + ",4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,");
        EXPECT_DOUBLE_EQ(g.expected, gap.tickTime()) << g.time;
    }

    // RMC alone (NMEA 4.1, with its navigational status) dates its own
    // fixes; a void report, a malformed or out-of-range date gives none.
    Receiver rmc;
    EXPECT_EQ(-1, rmc.feed("$GNRMC,101500,V,,,,,,,040710,,,N,V"));
    EXPECT_EQ(15, rmc.feed("$GNRMC,101501,A,4807.038,N,01131.000,E,1.0,90.0,32071,,,A,V"));
    EXPECT_EQ(15, rmc.feed("$GNRMC,101502,A,4807.038,N,01131.000,E,1.0,90.0,321310,,,A,V"));
    EXPECT_EQ(15, rmc.feed("$GNRMC,101503,A,4807.038,N,01131.000,E,1.0,90.0,,,,A,V"));
    EXPECT_EQ(0.0, rmc.tickTime());
    EXPECT_EQ(15, rmc.feed("$GNRMC,101504,A,4807.038,N,01131.000,E,1.0,90.0,040710,,,A,V"));
    EXPECT_DOUBLE_EQ(epoch(2010, 7, 4, 10, 15, 4), rmc.tickTime());
    EXPECT_EQ(15, rmc.feed("$GNRMC,101505,A,4807.038,N,01131.000,E,1.0,90.0,,,,A,V"));
    EXPECT_DOUBLE_EQ(epoch(2010, 7, 4, 10, 15, 5), rmc.tickTime()) << "an empty date keeps the one before";

    // Where ZDA gives the date, RMC's is not used: from the first ZDA on,
    // and with a year window of ZDA's own.
    Receiver both;
    both.feed("$GPRMC,101500,A,4807.038,N,01131.000,E,1.0,90.0,040788,,,A");
    EXPECT_DOUBLE_EQ(epoch(1988, 7, 4, 10, 15, 0), both.tickTime());
    EXPECT_EQ(13, both.feed("$GPZDA,101501,04,07,2010,00,00"));
    EXPECT_DOUBLE_EQ(epoch(2010, 7, 4, 10, 15, 1), both.tickTime());
    both.feed("$GPRMC,101502,A,4807.038,N,01131.000,E,1.0,90.0,050710,,,A");
    EXPECT_DOUBLE_EQ(epoch(2010, 7, 4, 10, 15, 2), both.tickTime());
    both.feed("$GPGGA,101503,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,");
    both.feed("$GPRMC,101503,A,4807.038,N,01131.000,E,1.0,90.0,050710,,,A");
    EXPECT_DOUBLE_EQ(epoch(2010, 7, 4, 10, 15, 3), both.tickTime());
    // A ZDA date before the RMC one (a receiver whose RMC is wrong) still
    // gives every fix its time.
    Receiver early;
    early.feed("$GPRMC,101500,A,4807.038,N,01131.000,E,1.0,90.0,040720,,,A");
    EXPECT_EQ(13, early.feed("$GPZDA,101501,04,07,2010,00,00"));
    EXPECT_EQ(13, early.feed("$GPZDA,101502,04,07,2010,00,00"));
    EXPECT_DOUBLE_EQ(epoch(2010, 7, 4, 10, 15, 2), early.tickTime());
    both.resetStates();
    both.feed("$GPRMC,101504,A,4807.038,N,01131.000,E,1.0,90.0,050710,,,A");
    EXPECT_DOUBLE_EQ(epoch(2010, 7, 5, 10, 15, 4), both.tickTime()) << "a reset forgets whose date it had";
}

// A receiver that keeps one talker takes nothing of another's RMC, not
// even its date once GGA has made RMC ignored.
TEST(Gps, ATalkerFilteredOutDatesNoFix)
{
    const std::string gga = ",4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,";
    for (bool withGga : {false, true}) {
        SCOPED_TRACE(withGga ? "GGA and RMC" : "RMC alone");
        Receiver gps;
        gps.setFilterPrefix("GP");
        if (withGga) gps.feed("$GPGGA,101500" + gga);
        EXPECT_EQ(-1, gps.feed("$GNRMC,101500,A,0100.000,N,00100.000,E,1.0,90.0,040710,,,A"));
        if (withGga) gps.feed("$GPGGA,101501" + gga);
        EXPECT_EQ(0.0, gps.tickTime());
        EXPECT_NEAR(withGga ? 48.1173 : 0.0, gps.getLat(), 1e-9);
        // The talker kept dates them.
        gps.feed("$GPRMC,101502,A,4807.038,N,01131.000,E,1.0,90.0,040710,,,A");
        if (withGga) gps.feed("$GPGGA,101503" + gga);
        EXPECT_DOUBLE_EQ(epoch(2010, 7, 4, 10, 15, withGga ? 3 : 2), gps.tickTime());
    }
}

// ---------------------------------------------------------------------------
// Real logs

struct Fix {
    double time;
    double lat, lon;
    bool hasTrack;
    double track;
    bool hasSpeed;
    double speed;
};

bool numberAfter(const std::string& line, const std::string& key, double& value)
{
    std::size_t at = line.find("\"" + key + "\":");
    if (at == std::string::npos) return false;
    value = std::strtod(line.c_str() + at + key.size() + 3, nullptr);
    return true;
}

// The last decode the reference made at each time of day (milliseconds),
// and the date it gave.
std::map<long, Fix> referenceFixes(const std::string& chk, std::string& date)
{
    std::map<long, Fix> fixes;
    std::ifstream in(chk);
    std::string line;
    while (std::getline(in, line)) {
        if (line.find("\"class\":\"TPV\"") == std::string::npos) continue;
        std::size_t t = line.find("\"time\":\"");
        Fix f{};
        double mode = 0;
        numberAfter(line, "mode", mode);
        if (t == std::string::npos || mode < 2 || !numberAfter(line, "lat", f.lat) || !numberAfter(line, "lon", f.lon))
            continue;
        date = line.substr(t + 8, 10);
        int h = std::atoi(line.c_str() + t + 19), m = std::atoi(line.c_str() + t + 22);
        double s = std::strtod(line.c_str() + t + 25, nullptr);
        f.time = h * 3600 + m * 60 + s;
        f.hasTrack = numberAfter(line, "track", f.track);
        f.hasSpeed = numberAfter(line, "speed", f.speed);
        fixes[std::lround(f.time * 1000)] = f;
    }
    return fixes;
}

TEST(Gps, RealReceiverLogsGiveTheReferenceDecodesFixByFix)
{
    const boost::filesystem::path data = boost::filesystem::path(KYRX_TESTDATA) / "nmea";
    // The reference dates two of the logs by its own rules; their times of
    // day are compared. Fixes whose time runs backwards (a log joined from
    // two runs) keep the later time and are not compared. Each log is read
    // as it is and with its ZDA sentences left out: RMC then dates the
    // fixes, and the reference decodes them as before.
    struct Log {
        const char* name;
        bool sameDate;
        int fixes;
        bool withoutZda;
    } logs[] = {{"bt451.log", false, 7, false},
                {"gp-320fw-2019-03-28.log", true, 15, false},
                {"gr8013-w.log", false, 2, false},
                {"bt451.log", false, 7, true},
                {"gp-320fw-2019-03-28.log", true, 15, true},
                {"gr8013-w.log", false, 2, true}};
    kyrx::test::TempFolder folder("kygps");
    for (const Log& log : logs) {
        SCOPED_TRACE(std::string(log.name) + (log.withoutZda ? " without ZDA" : ""));
        std::string referenceDate;
        std::map<long, Fix> reference = referenceFixes((data / (std::string(log.name) + ".chk")).string(), referenceDate);
        ASSERT_GE(reference.size(), static_cast<std::size_t>(log.fixes));
        ReportCatcher quiet;
        boost::filesystem::path file = data / log.name;
        if (log.withoutZda) {
            std::ifstream in(file.string(), std::ios::binary);
            std::string line, kept;
            while (std::getline(in, line))
                if (line.find("ZDA,") == std::string::npos) kept += line + "\n";
            file = folder.write(log.name, kept);
        }
        Gps gps(file);
        long seen = 0;
        double lastTick = 0;
        int compared = 0, unmatched = 0;
        while (gps.isConnected()) {
            gps.Idle(0);
            if (gps.getFixCount() == seen) continue;
            seen = gps.getFixCount();
            double t = gps.GetTickCount();
            if (t < 1e9 || t == lastTick) continue; // no date yet, or no new time
            lastTick = t;
            double day = std::fmod(t, 86400.0);
            auto match = reference.find(std::lround(day * 1000));
            if (match == reference.end()) {
                ++unmatched;
                continue;
            }
            const Fix& f = match->second;
            EXPECT_NEAR(f.lat, gps.getLat(), 2e-7) << day;
            EXPECT_NEAR(f.lon, gps.getLon(), 2e-7) << day;
            if (f.hasTrack && gps.haveCog()) {
                EXPECT_NEAR(f.track, gps.getCOG(), 0.005) << day;
            }
            if (f.hasSpeed && gps.haveSog()) {
                EXPECT_NEAR(f.speed, gps.getSOG(), 0.002) << day;
            }
            if (log.sameDate) {
                int y = std::atoi(referenceDate.c_str()), mo = std::atoi(referenceDate.c_str() + 5),
                    d = std::atoi(referenceDate.c_str() + 8);
                EXPECT_NEAR(epoch(y, mo, d, 0, 0, 0) + day, t, 1e-3);
            }
            ++compared;
        }
        EXPECT_GE(compared, log.fixes);
        // The reference reports a cycle when the next one begins, so the
        // cycle cut short at a log's break has no decode of its own.
        EXPECT_LE(unmatched, 1);
        EXPECT_EQ(0, gps.getBadChecksums());
    }
}

} // namespace

namespace {

TEST(Gps, GarbledSentencesMoveNothingAndEndNothing)
{
    // Pieces of real sentences cut and joined at random, with commas,
    // stars, bytes of every value: the receiver takes or refuses each.
    ReportCatcher quiet;
    const std::string pieces[] = {"$GPGGA,", "$GPRMC,", "$GPVTG,", "$GPZDA,", "$HEHDT,", "$GPTT,10A,", "$Date,", "!AIVDM,",
                                  "123519", "4807.038", "N", "01131.000", "E", ",", ",,", "*47", "*", "1", "0", "9999",
                                  "-7", "1e308", "nan", "A", "V", "\r\n", "\x80\xff", std::string(1, '\0')};
    unsigned seed = 4242;
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7fff; };
    Receiver gps;
    for (int i = 0; i < 20000; ++i) {
        std::string text;
        for (int k = 1 + next() % 12; k > 0; --k) text += pieces[next() % (sizeof pieces / sizeof *pieces)];
        if (next() % 4 == 0) text += nmeaSentence("$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,");
        gps.handleText(&text[0], text.size());
        ASSERT_TRUE(std::isfinite(gps.getLat()) && std::fabs(gps.getLat()) <= 90) << text;
        ASSERT_TRUE(std::isfinite(gps.getLon()) && std::fabs(gps.getLon()) <= 180) << text;
        ASSERT_TRUE(std::isfinite(gps.getHeading()) && std::isfinite(gps.getCOG()) && std::isfinite(gps.getSOG()) &&
                    std::isfinite(gps.getAltitude()) && std::isfinite(gps.GetTickCount()))
            << text;
    }
}

} // namespace
