#include "feeds/Gps.h"

#include "engine/clock/SceneClock.h"
#include "utilities/CLocale.h"
#include "utilities/FloatRange.h"
#include "utilities/TimePieces.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

const float Gps::knotsToMetresPerSecond = 0.5144444f;

namespace {

enum SentenceId { GGA = 10,
                  HDT = 11,
                  VTG = 12,
                  ZDA = 13,
                  DATE = 14,
                  RMC = 15,
                  TT = 16 };

typedef NmeaSource::NMEA_ValueType V;
V GGA_types[9] = {NmeaSource::NMEA_DOUBLE, NmeaSource::NMEA_TEXT, NmeaSource::NMEA_TEXT,
                  NmeaSource::NMEA_TEXT, NmeaSource::NMEA_TEXT, NmeaSource::NMEA_INT,
                  NmeaSource::NMEA_SKIP, NmeaSource::NMEA_SKIP, NmeaSource::NMEA_DOUBLE};
V RMC_types[9] = {NmeaSource::NMEA_DOUBLE, NmeaSource::NMEA_CHAR, NmeaSource::NMEA_TEXT,
                  NmeaSource::NMEA_TEXT, NmeaSource::NMEA_TEXT, NmeaSource::NMEA_TEXT,
                  NmeaSource::NMEA_DOUBLE, NmeaSource::NMEA_DOUBLE, NmeaSource::NMEA_TEXT};
V VTG_types[6] = {NmeaSource::NMEA_DOUBLE, NmeaSource::NMEA_SKIP, NmeaSource::NMEA_SKIP,
                  NmeaSource::NMEA_SKIP, NmeaSource::NMEA_DOUBLE, NmeaSource::NMEA_SKIP};
V ZDA_types[4] = {NmeaSource::NMEA_DOUBLE, NmeaSource::NMEA_INT, NmeaSource::NMEA_INT, NmeaSource::NMEA_INT};
V TT_types[3] = {NmeaSource::NMEA_TEXT, NmeaSource::NMEA_INT, NmeaSource::NMEA_DOUBLE};

// A time of day hhmmss.ss in its hours, minutes and seconds (with their
// fraction).
struct DayTime {
    int hours;
    int minutes;
    double seconds;
    explicit DayTime(double hhmmss)
        : hours(static_cast<int>(hhmmss / 10000)), minutes(static_cast<int>((hhmmss - hours * 10000.0) / 100)),
          seconds(hhmmss - hours * 10000.0 - minutes * 100.0)
    {
    }
    double secondOfDay() const { return hours * 3600.0 + minutes * 60.0 + seconds; }
};

bool isSentence(const char* s, const char* type)
{
    return s[0] == '$' && s[1] && s[2] && std::strncmp(s + 3, type, 3) == 0;
}

} // namespace

Gps::Gps(std::string address, int port, bool udp, const boost::filesystem::path& logfile)
    : NmeaSource(address, port, udp, logfile)
{
    init();
}

Gps::Gps(std::string address, int port, bool udp, NmeaSource* shareWith)
    : NmeaSource(address, port, udp, shareWith)
{
    init();
}

Gps::Gps(const boost::filesystem::path& file) : NmeaSource(file)
{
    init();
}

Gps::~Gps() = default;

void Gps::init()
{
    void* gga[9] = {&timeOfDay, &latitudeText, &hemisphereNS, &longitudeText, &hemisphereEW, &fixQuality,
                    nullptr, nullptr, &altitude};
    void* rmc[9] = {&timeOfDay, &rmcStatus, &latitudeText, &hemisphereNS, &longitudeText, &hemisphereEW,
                    &speedOverGround, &courseOverGround, &rmcDateText};
    void* vtg[6] = {&courseOverGround, nullptr, nullptr, nullptr, &speedOverGround, nullptr};
    void* zda[4] = {&timeOfDay, &day, &month, &year};
    void* tt[3] = {&ttKind, &dateNumber, &timeOfDay};
    std::memcpy(GGA_vars, gga, sizeof gga);
    std::memcpy(RMC_vars, rmc, sizeof rmc);
    std::memcpy(VTG_vars, vtg, sizeof vtg);
    std::memcpy(ZDA_vars, zda, sizeof zda);
    std::memcpy(TT_vars, tt, sizeof tt);
    timeOfDay = 0;
    day = month = year = dateNumber = 0;
    latitudeText = hemisphereNS = longitudeText = hemisphereEW = ttKind = rmcDateText = nullptr;
    rmcStatus = '\0';
    fixQuality = 0;
    fixCount = 0;
    motionCount = 0;
    speedCount = 0;
    cycle = 0;
    cycleTimeOfDay = NAN;
    fixCycle = motionCycle = 0;
    writeTimeStamps = 0;
    resetStates();
    watchFor('$', "GGA", GGA, 9, GGA_types, GGA_vars);
    watchFor('$', "RMC", RMC, 9, RMC_types, RMC_vars);
    watchFor('$', "HDT", HDT, 0, NMEA_DOUBLE, &heading);
    watchFor('$', "VTG", VTG, 6, VTG_types, VTG_vars);
    watchFor('$', "ZDA", ZDA, 4, ZDA_types, ZDA_vars);
    watchFor('$', "TT", TT, 3, TT_types, TT_vars);
}

void Gps::resetStates()
{
    latitude = longitude = heading = courseOverGround = speedOverGround = altitude = 0.0;
    dateKnown = haveHeadingFlag = haveCogFlag = haveSogFlag = rmcClock = 0;
    ownDate = dateFromRmc = 0;
    datedSecondOfDay = NAN;
    firstYear = -10000;
    maxYear = -10000;
    datesInWindow = strayDates = strayYear = 0;
    GGA_flag = 0;
    VTG_seen = 0;
    fixSentenceSeen = vtgAheadOfFix = 0;
    unfitValues.reset();
    // A new input starts the clock afresh: the times of a file replayed
    // again are its own, not held behind the end of the last run.
    tick = previousTick = 0.0;
    NmeaSource::resetStates();
}

bool Gps::degreesOf(const char* text, double limit, double& degrees)
{
    if (!text || !*text) return false;
    const char* end = nullptr;
    double value = parseDouble(text, &end);
    if (end == text || !std::isfinite(value) || value < 0.0) return false;
    double whole = std::floor(value / 100.0);
    double minutes = value - whole * 100.0;
    if (minutes >= 60.0) return false;
    degrees = whole + minutes / 60.0;
    return degrees <= limit;
}

bool Gps::dateInRange() const
{
    return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

bool Gps::yearFits(bool freshDate)
{
    if (firstYear == -10000) {
        firstYear = maxYear = year;
        datesInWindow = freshDate ? 1 : 0;
        strayDates = 0;
        return true;
    }
    if (year >= firstYear - 1 && year <= maxYear + 1) {
        firstYear = std::min(firstYear, year);
        maxYear = std::max(maxYear, year);
        if (freshDate) {
            ++datesInWindow;
            strayDates = 0;
        }
        return true;
    }
    // A date outside the window: one alone is refused. A window that only
    // one date has opened gives way to it (that date may have been a
    // receiver's cold start, 1980 or 2080); any other to a run of
    // strayRunToMove dates in a row that agree with one another. The clock
    // then starts afresh, so that the far-off time before does not hold it.
    if (!freshDate) return false;
    if (strayDates > 0 && std::abs(year - strayYear) <= 1) {
        ++strayDates;
    } else {
        strayYear = year;
        strayDates = 1;
    }
    if (datesInWindow >= 2 && strayDates < strayRunToMove) return false;
    firstYear = maxYear = year;
    datesInWindow = strayDates;
    strayDates = 0;
    tick = previousTick = 0.0;
    return true;
}

bool Gps::timeOfDayValid() const
{
    if (!std::isfinite(timeOfDay) || timeOfDay < 0.0 || timeOfDay >= 240000.0) return false;
    const DayTime time(timeOfDay);
    return time.minutes < 60 && time.seconds < 61.0;
}

bool Gps::decodeTime(bool freshDate)
{
    if (!timeOfDayValid()) return false;
    const DayTime time(timeOfDay);
    if (!yearFits(freshDate)) return false;
    TimePieces pieces(NAN);
    pieces.setYearMonthDay(year, month - 1, day);
    pieces.setHourMinuteSecond(time.hours, time.minutes, time.seconds);
    double t = pieces.compose();
    const double second = time.secondOfDay();
    if (std::isnan(datedSecondOfDay)) {
        datedSecondOfDay = second;
    } else {
        // A time of day more than twelve hours before the last one dated
        // lies past a midnight: the date moves on a day. One as far after
        // it lies before the midnight the date has crossed.
        if (second < datedSecondOfDay - 43200.0) {
            t += 86400.0;
            TimePieces next(NAN);
            next.decompose(t, 0.0f);
            year = next.getYear();
            month = next.getMonth() + 1;
            day = next.getDayOfMonth();
            datedSecondOfDay = second;
        } else if (second > datedSecondOfDay + 43200.0) {
            t -= 86400.0;
        } else {
            datedSecondOfDay = second;
        }
    }
    if (state && t >= previousTick) {
        previousTick = tick;
        tick = t;
    }
    return true;
}

int Gps::takeRmcDate(const char* dateText)
{
    if (ownDate || !dateText || std::strlen(dateText) != 6) return 0;
    for (int i = 0; i < 6; ++i)
        if (dateText[i] < '0' || dateText[i] > '9') return 0;
    auto two = [dateText](int at) { return (dateText[at] - '0') * 10 + dateText[at + 1] - '0'; };
    const int d = two(0), m = two(2), yy = two(4);
    const int was[3] = {year, month, day};
    const double datedBefore = datedSecondOfDay;
    auto putBack = [&]() {
        year = was[0];
        month = was[1];
        day = was[2];
        datedSecondOfDay = datedBefore;
    };
    year = yy + (yy >= 80 ? 1900 : 2000);
    month = m;
    day = d;
    if (!dateInRange()) {
        putBack();
        return 0;
    }
    dateKnown = 1;
    dateFromRmc = 1;
    // A time of day beyond any day is refused by the decoding below.
    if (timeOfDayValid()) datedSecondOfDay = DayTime(timeOfDay).secondOfDay();
    if (decodeTime(true)) return 1;
    // A refused date leaves the one known before.
    putBack();
    return -1;
}

void Gps::dateFromIgnoredRmc(char* sentence)
{
    // The watch splits the report; of its fields only the time (0), the
    // status (1) and the date (8) are used, and while no VTG has come the
    // speed (6) and course (7); the others are put back.
    const double was[3] = {timeOfDay, speedOverGround, courseOverGround};
    NmeaSource::process(sentence);
    const int n = numFieldsParsed;
    const double speed = speedOverGround, course = courseOverGround;
    speedOverGround = was[1];
    courseOverGround = was[2];
    timeOfDay = was[0];
    if (n < 2 || rmcStatus != 'A' || wasFieldEmpty(0)) return;
    // The time field, cut off where its comma was, is read whole.
    const char* timeText = std::strchr(sentence, ',') + 1;
    const char* end = nullptr;
    const double t = parseDouble(timeText, &end);
    if (*end != '\0' || !std::isfinite(t) || t < 0.0 || t >= 240000.0) return;
    timeOfDayGiven(t);
    if (!VTG_seen && n >= 8) {
        // What no float holds, or no number is, stays as it was.
        bool moved = false;
        if (!wasFieldEmpty(7) && std::isfinite(course) && fitsFloat(course)) {
            courseOverGround = course;
            haveCogFlag = 1;
            moved = true;
        }
        if (!wasFieldEmpty(6) && std::isfinite(speed) && fitsFloat(speed)) {
            speedOverGround = speed * knotsToMetresPerSecond;
            haveSogFlag = 1;
            ++speedCount;
            moved = true;
        }
        if (moved) motionGiven();
    }
    if (ownDate || n < 9) return;
    timeOfDay = t;
    if (takeRmcDate(rmcDateText) != 1) timeOfDay = was[0];
}

void Gps::timeOfDayGiven(double hhmmss)
{
    if (hhmmss == cycleTimeOfDay) return;
    cycleTimeOfDay = hhmmss;
    ++cycle;
}

void Gps::fixGiven()
{
    ++fixCount;
    fixCycle = cycle;
}

void Gps::motionGiven(bool ofNextCycle)
{
    ++motionCount;
    motionCycle = ofNextCycle ? cycle + 1 : cycle;
}

bool Gps::takeOwnDate(bool withTimeOfDay, const int (&before)[3])
{
    if (!dateInRange()) return false;
    const int knownBefore = dateKnown;
    const double datedBefore = datedSecondOfDay;
    dateKnown = 1;
    ownDateGiven();
    datedSecondOfDay = NAN;
    if (!decodeTime(true) && timeOfDayValid()) {
        // A date the year window refuses leaves the one known before; the
        // sentence still counts as read.
        year = before[0];
        month = before[1];
        day = before[2];
        dateKnown = knownBefore;
        datedSecondOfDay = datedBefore;
        return true;
    }
    // A date without a time of day is the date of the next time of day,
    // whatever it is.
    if (!withTimeOfDay) datedSecondOfDay = NAN;
    return true;
}

void Gps::ownDateGiven()
{
    // The first date of its own starts the year window and the clock
    // afresh, as if no RMC date had come before it.
    if (!ownDate && dateFromRmc) {
        firstYear = maxYear = -10000;
        datesInWindow = strayDates = 0;
        tick = previousTick = 0.0;
    }
    ownDate = 1;
    dateFromRmc = 0;
}

int Gps::process(char* sentence)
{
    const int r = interpret(sentence);
    if (sentenceTaken) sentenceTaken();
    return r;
}

int Gps::interpret(char* sentence)
{
    // Once GGA sentences arrive they give the fix; RMC is then ignored,
    // its fields included, but for its date where no other sentence gives
    // one, and its course and speed while no VTG has come.
    if (GGA_flag && isSentence(sentence, "RMC")) {
        dateFromIgnoredRmc(sentence);
        return -1;
    }
    const double was[5] = {timeOfDay, courseOverGround, speedOverGround, heading, altitude};
    const int date[3] = {year, month, day};
    // A refused date leaves the one known before.
    auto keepDate = [this, &date]() {
        year = date[0];
        month = date[1];
        day = date[2];
    };
    int r = NmeaSource::process(sentence);
    const int n = numFieldsParsed;
    // A field that came empty has no value: the one before stays. So does
    // one that is no finite number.
    auto keep = [this](int field, double& value, double previous) {
        if (field < numFieldsParsed && wasFieldEmpty(field)) value = previous;
    };
    // The course, speed, heading and altitude go on as floats: one that no
    // float holds is said once and the one before stays.
    double* values[5] = {&timeOfDay, &courseOverGround, &speedOverGround, &heading, &altitude};
    static const char* const names[5] = {"time", "course", "speed", "heading", "altitude"};
    bool kept[5] = {};
    for (int i = 0; i < 5; ++i) {
        if (!std::isfinite(*values[i])) {
            *values[i] = was[i];
            kept[i] = true;
        } else if (i > 0 && !fitsFloat(*values[i])) {
            unfitValues.report(names[i], Severity::Error,
                               formatC("GPS: %s %g does not fit a float; the value before stays.", names[i], *values[i]));
            *values[i] = was[i];
            kept[i] = true;
        }
    }
    // A speed kept from before is in metres per second already.
    const bool speedKept = kept[2];
    switch (r) {
    case GGA: {
        GGA_flag = 1;
        fixSentenceSeen = 1;
        keep(0, timeOfDay, was[0]);
        keep(8, altitude, was[4]);
        if (n < 2) break;
        if (!wasFieldEmpty(0) && timeOfDayValid()) timeOfDayGiven(timeOfDay);
        if (dateKnown && !wasFieldEmpty(0)) decodeTime(false);
        if (n <= 5) {
            altitude = was[4];
            break;
        }
        if (fixQuality == 0) {
            altitude = was[4];
            fixFaults.report("invalid fix", Severity::Error, "received invalid GPS fix");
            r = -1;
            break;
        }
        double lat, lon;
        if (!degreesOf(latitudeText, 90.0, lat) || !degreesOf(longitudeText, 180.0, lon)) {
            altitude = was[4];
            r = -1;
            break;
        }
        if (hemisphereNS && hemisphereNS[0] == 'S') lat = -lat;
        if (hemisphereEW && hemisphereEW[0] == 'W') lon = -lon;
        latitude = lat;
        longitude = lon;
        fixGiven();
        fixFaults.reset();
        break;
    }
    case HDT:
        if (n > 0 && !wasFieldEmpty(0))
            haveHeadingFlag = 1;
        else
            heading = was[3];
        break;
    case VTG: {
        VTG_seen = 1;
        if (!fixSentenceSeen) vtgAheadOfFix = 1;
        bool moved = false;
        if (n >= 1) {
            if (wasFieldEmpty(0)) {
                courseOverGround = was[1];
            } else {
                haveCogFlag = 1;
                moved = !kept[1];
            }
        }
        if (n > 4) {
            if (rmcClock || wasFieldEmpty(4) || speedKept) {
                speedOverGround = was[2];
            } else {
                speedOverGround *= knotsToMetresPerSecond;
                haveSogFlag = 1;
                ++speedCount;
                moved = true;
            }
        }
        // Carrying no time, it belongs to the next fix where the receiver
        // sends it ahead of its fix, and while that is not yet known.
        if (moved) motionGiven(!fixSentenceSeen || vtgAheadOfFix);
        break;
    }
    case ZDA:
        if (n <= 3 || wasFieldEmpty(0) || !takeOwnDate(true, date)) {
            timeOfDay = was[0];
            keepDate();
            r = -1;
        }
        break;
    case RMC: {
        fixSentenceSeen = 1;
        keep(6, speedOverGround, was[2]);
        keep(7, courseOverGround, was[1]);
        if (n < 2) break;
        const bool timeGiven = !wasFieldEmpty(0);
        if (rmcStatus != 'A') {
            // A void report: no position, no time, no motion.
            timeOfDay = was[0];
            speedOverGround = was[2];
            courseOverGround = was[1];
            r = -1;
            break;
        }
        previousTick = tick;
        if (rmcClock) {
            tick += 1.0;
        } else if (!timeGiven) {
            // A receiver without time: the clock starts at the replay time,
            // or for a live feed at the scene time.
            rmcClock = 1;
            tick = replayTime > -1e49 ? replayTime : SceneClock::getKYTime();
        }
        if (!timeGiven) timeOfDay = was[0];
        if (timeGiven && timeOfDayValid()) timeOfDayGiven(timeOfDay);
        if (timeGiven && !rmcClock && (n < 9 || takeRmcDate(rmcDateText) == 0) && dateKnown) decodeTime(false);
        double lat = latitude, lon = longitude;
        bool placed = n >= 5 && degreesOf(latitudeText, 90.0, lat) && degreesOf(longitudeText, 180.0, lon);
        if (placed) {
            if (n >= 4 && hemisphereNS && hemisphereNS[0] == 'S') lat = -lat;
            if (n >= 6 && hemisphereEW && hemisphereEW[0] == 'W') lon = -lon;
            latitude = lat;
            longitude = lon;
            fixGiven();
        }
        if (n >= 8) {
            bool moved = false;
            if (!wasFieldEmpty(7)) {
                haveCogFlag = 1;
                moved = !kept[1];
            }
            if (!wasFieldEmpty(6) && !speedKept) {
                speedOverGround *= knotsToMetresPerSecond;
                haveSogFlag = 1;
                ++speedCount;
                moved = true;
            }
            if (moved) motionGiven();
        }
        break;
    }
    case TT:
        if (n > 2 && ttKind && std::strcmp(ttKind, "10A") == 0) {
            year = dateNumber / 10000;
            month = (dateNumber % 10000) / 100;
            day = dateNumber % 100;
            if (!wasFieldEmpty(2) && takeOwnDate(true, date)) break;
        }
        timeOfDay = was[0];
        keepDate();
        r = -1;
        break;
    default:
        break;
    }
    if (isSentence(sentence, "te,")) {
        int m = 0, d = 0, y = 0;
        CLocaleScope scope;
        if (std::sscanf(sentence, "$Date,%d-%d-%d", &m, &d, &y) == 3) {
            month = m;
            day = d;
            year = y;
            if (takeOwnDate(false, date)) return DATE;
        }
        keepDate();
        return -1;
    }
    return r;
}
