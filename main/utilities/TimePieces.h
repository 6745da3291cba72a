#ifndef KYRX_UTILITIES_TIMEPIECES_H
#define KYRX_UTILITIES_TIMEPIECES_H

/// Calendar fields of a time in seconds since 1970-01-01 00:00:00, computed
/// with the Gregorian rules (no system time library), and the time as text
/// whose precision follows the span of time on display.
class TimePieces {
public:
    /// Records t as the time shown without computing the fields; NaN makes
    /// the first decompose compute them.
    explicit TimePieces(double t);

    /// Computes the fields for t + hourOffset hours; nothing when t is the
    /// time already recorded (whatever the offset).
    void decompose(double t, float hourOffset);
    /// The time of the fields; recorded and answered.
    double compose();
    /// Month counts from 0; the recorded time becomes NaN.
    void setYearMonthDay(int year, int month, int day);
    void setHourMinuteSecond(int hour, int minutes, double seconds);

    /// Writes the fields as text chosen by the magnitude of span, the
    /// seconds on display. The buffer holds at least 126 bytes.
    void getString(char* buffer, float hourOffset, double span);

    static bool isLeap(long year);
    static int daysInMonth(int month, long year);

    int getYear() const { return year; }
    int getMonth() const { return month; }
    int getDayOfMonth() const { return dayOfMonth; }
    int getHour() const { return hour; }
    int getMinutes() const { return minutes; }
    double getSeconds() const { return seconds; }
    /// 0 is Thursday, the weekday of 1970-01-01.
    int getDayOfWeek() const { return dayOfWeek; }
    int getDayOfYear() const { return dayOfYear; }
    int getDaysInMonth() const { return daysInMonth(month, year); }
    double getTime() const { return time; }

    static const char* getMonthStr(int i);
    static const char* getDayStr(int i);

    static const char* const months[12];
    static const char* const dow[7];
    static const int days[12];
    static const int ldays[12];
    static int tdays[12];
    static int tldays[12];
    /// Entry k: days from 1970-01-01 to the end of year 1970 + k.
    static int cumulativeDays[400];

private:
    static void buildTables();

    double seconds;
    int minutes;
    int hour;
    int dayOfMonth;
    int month;
    int year;
    int dayOfWeek;
    int dayOfYear;
    double time;
};

#endif
