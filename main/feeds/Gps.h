#ifndef KYRX_UTILITIES_GPS_H
#define KYRX_UTILITIES_GPS_H

#include "feeds/NmeaSource.h"

#include <functional>
#include <utility>

/// A GPS receiver: an NMEA source that turns GGA, RMC, HDT, VTG, ZDA, TT
/// and "$Date" sentences into a current fix (latitude and longitude in
/// decimal degrees, heading, course and speed over ground, altitude) and a
/// fix time, seconds since 1970, kept as its real-time tick so that the
/// scene clock can run on GPS time.
///
/// Once GGA has come, GGA alone gives the position and time: RMC then gives
/// only its date (where no ZDA, TT or "$Date" sentence gives one), and its
/// course and speed as long as no VTG sentence has come.
///
/// Only a real fix moves the position: a GGA sentence of fix quality 0 and
/// an RMC sentence of status V leave it where it was, and so does a
/// latitude or longitude out of range. An empty time, course, speed,
/// heading or altitude field is no value: the previous one stays. A date
/// is used only when its fields are present and in range.
///
/// The date comes from ZDA, TT or "$Date" sentences; until one of them has
/// given a date, the date of valid RMC reports (ddmmyy, years 80 to 99 of
/// the 1900s, the others of the 2000s) dates the fixes, also once GGA
/// gives them. Whatever gave the date, a GGA time of day more than twelve
/// hours before the last one dated is taken past a midnight (the date
/// moves on a day), one as far after it before the midnight.
///
/// Years are plausible within a window, from a year before the first date
/// to a year after the latest: a single date outside it is refused. A
/// window that one date alone has opened gives way to the next date
/// outside it (a receiver's cold-start date, 1980 or 2080, does not date
/// the log), and any window to three dates in a row outside it that agree
/// with one another; the clock then starts afresh.
class Gps : public NmeaSource {
public:
    Gps(std::string address, int port, bool udp, const boost::filesystem::path& logfile);
    Gps(std::string address, int port, bool udp, NmeaSource* shareWith);
    explicit Gps(const boost::filesystem::path& file);
    ~Gps() override;

    /// The watch's id (10 GGA, 11 HDT, 12 VTG, 13 ZDA, 15 RMC, 16 TT), 14
    /// for a "$Date" line, 0 for stamps, -1 for an ignored or refused one.
    int process(char* sentence) override;
    /// Called after each sentence the receiver has read (in the order
    /// they come, however they were sent together): a reader takes the
    /// fixes one by one, in a datagram as in the lines of a replay.
    void setSentenceTaken(std::function<void()> taken) { sentenceTaken = std::move(taken); }
    /// Forgets the fix, the date and the fix time (the tick is 0 again,
    /// until the next input's first dated fix).
    void resetStates() override;

    double getLat() const { return latitude; }
    double getLon() const { return longitude; }
    double getHeading() const { return heading; }
    double getCOG() const { return courseOverGround; }
    /// Metres per second.
    double getSOG() const { return speedOverGround; }
    double getSOGinKnots() const { return speedOverGround * knotsPerMetrePerSecond; }
    double getAltitude() const { return altitude; }
    int haveHeading() const { return haveHeadingFlag; }
    int haveCog() const { return haveCogFlag; }
    int haveSog() const { return haveSogFlag; }
    int isRmcClock() const { return rmcClock; }
    /// Counts the fixes that moved the position; a reader compares it with
    /// the count it saw last to tell a new fix from an old one.
    long getFixCount() const { return fixCount; }
    /// Counts the readings of course or speed (VTG, or RMC where it gives
    /// them), as getFixCount counts fixes.
    long getMotionCount() const { return motionCount; }
    /// Counts the speed readings alone: a reader tells a new speed from
    /// the one it judged before.
    long getSpeedCount() const { return speedCount; }
    /// The receiver's reporting cycles, numbered as they begin: a GGA or
    /// RMC sentence whose time of day differs from the cycle's begins the
    /// next. A course or speed belongs to the fix of its cycle, whether it
    /// came before the fix or after it (receivers send VTG on either side
    /// of GGA); the cycle of the latest fix and of the latest course or
    /// speed tell a reader which fix a reading belongs to.
    ///
    /// A VTG sentence carries no time: which cycle it belongs to is learnt
    /// from the receiver's first cycle. A VTG that came before the first
    /// GGA or RMC is sent ahead of its fix, so each VTG belongs to the
    /// cycle that the next time of day begins; otherwise to the cycle under
    /// way. Until a GGA or RMC has come, a VTG waits for the next fix.
    long getFixCycle() const { return fixCycle; }
    long getMotionCycle() const { return motionCycle; }

    /// Knots to metres per second, in the single precision the receivers'
    /// speeds have always been converted with.
    static const float knotsToMetresPerSecond;
    /// Metres per second to knots, as speeds are read back.
    static constexpr double knotsPerMetrePerSecond = 1.9438445;

private:
    void init();
    /// What process() makes of the sentence.
    int interpret(char* sentence);
    std::function<void()> sentenceTaken;
    /// Sets the fix time from timeOfDay and the date (freshDate: the
    /// sentence gave the date, rather than the date known before); false
    /// when the date or time is out of range or the year outside the
    /// plausible window.
    bool decodeTime(bool freshDate);
    /// Whether the time of day is one (hhmmss.ss within a day).
    bool timeOfDayValid() const;
    /// Whether the year lies in the plausible window, widening or moving
    /// the window as the dates given so far say.
    bool yearFits(bool freshDate);
    bool dateInRange() const;
    /// Dates the time of day of a valid RMC report with its date, unless a
    /// ZDA, TT or "$Date" sentence gave the date, and decodes the time: 1
    /// when the fix time was taken, -1 when it was refused (the date known
    /// before stays), 0 for an empty or malformed date (nothing changed).
    int takeRmcDate(const char* dateText);
    /// Takes the date and time of an RMC sentence that GGA has made
    /// ignored: its other fields are not used.
    void dateFromIgnoredRmc(char* sentence);
    /// Takes the date now in day, month and year that a ZDA, TT or "$Date"
    /// sentence gave (withTimeOfDay: with the time of day in timeOfDay),
    /// and decodes the time; false, and nothing taken, for a date out of
    /// range. A date the year window refuses puts back the date known
    /// before (before: its year, month and day) and answers true.
    bool takeOwnDate(bool withTimeOfDay, const int (&before)[3]);
    /// Notes that a ZDA, TT or "$Date" sentence gave the date.
    void ownDateGiven();
    /// Degrees and minutes (ddmm.mmmm) as decimal degrees; false for an
    /// empty or malformed field.
    static bool degreesOf(const char* text, double limit, double& degrees);

    int rmcClock;
    double latitude;
    double longitude;
    double heading;
    double courseOverGround;
    double speedOverGround;
    double altitude;
    double timeOfDay;
    int day;
    int month;
    int year;
    int dateNumber;
    int dateKnown;
    /// A ZDA, TT or "$Date" sentence has given a date: RMC dates are no
    /// longer used.
    int ownDate;
    /// The date known is an RMC report's.
    int dateFromRmc;
    /// The time of day (seconds) last dated with the date known; NaN when
    /// the date was given without one. Times of day that follow it across
    /// a midnight move the date on a day.
    double datedSecondOfDay;
    char* rmcDateText;
    char* latitudeText;
    char* hemisphereNS;
    char* longitudeText;
    char* hemisphereEW;
    char* ttKind;
    char rmcStatus;
    int fixQuality;
    int haveHeadingFlag;
    int haveCogFlag;
    int haveSogFlag;
    int firstYear;
    int maxYear;
    /// Dates given that fell in the window; the run of dates outside it
    /// that agree with one another (within a year of strayYear).
    int datesInWindow;
    int strayDates;
    int strayYear;
    /// Dates outside a window that two or more dates have confirmed move
    /// it when this many come in a row.
    static constexpr int strayRunToMove = 3;
    /// A GGA sentence has been seen by this receiver: its RMC sentences are
    /// ignored from then on, but for their date where no other sentence
    /// gives one, and their course and speed while no VTG sentence has
    /// come (receivers that send GGA and RMC alone).
    int GGA_flag;
    /// A VTG sentence has been seen by this receiver.
    int VTG_seen;
    /// A GGA or RMC sentence has been seen since the states were reset:
    /// the order of the receiver's cycle is known.
    int fixSentenceSeen;
    /// VTG came before the first GGA or RMC: the receiver sends a cycle's
    /// VTG ahead of its fix.
    int vtgAheadOfFix;
    long fixCount;
    long motionCount;
    long speedCount;
    /// The cycle the latest time of day began, and that time of day (NaN
    /// before the first).
    long cycle;
    double cycleTimeOfDay;
    long fixCycle;
    long motionCycle;
    /// The time of day of a GGA or RMC sentence: a new one begins a cycle.
    void timeOfDayGiven(double hhmmss);
    /// A fix, or a course or speed reading, of the cycle (ofNextCycle: of
    /// the cycle the next time of day begins).
    void fixGiven();
    void motionGiven(bool ofNextCycle = false);
    /// "received invalid GPS fix" once until a valid fix arrives.
    ReportOnce fixFaults;
    /// "GPS: <what> <value> does not fit a float; the value before stays."
    /// once per kind of value until the states are reset.
    ReportOnce unfitValues;

    void* GGA_vars[9];
    void* RMC_vars[9];
    void* VTG_vars[6];
    void* ZDA_vars[4];
    void* TT_vars[3];
};

#endif
