#ifndef KYRX_UTILITIES_STOPWATCH_H
#define KYRX_UTILITIES_STOPWATCH_H

#include <functional>

/// A wall-clock stopwatch on the system time in whole milliseconds, with
/// three states: never started, running and stopped. Besides its start it
/// keeps a read mark, which every reading of a running watch moves to now;
/// sinceLastRead measures from that mark.
class Stopwatch {
public:
    /// The clock reads seconds since 1970 (the system clock by default).
    explicit Stopwatch(std::function<double()> clock = {});

    /// Begins from now.
    void start();
    /// Seconds from the start to now (to the stop time when stopped); −1
    /// when never started. While running the read mark moves to now.
    double read();
    /// Seconds since the read mark (the whole reading when stopped; −1 when
    /// never started); with mark set the read mark moves to now.
    double sinceLastRead(bool mark);
    /// The reading; the watch then stands still.
    double stop();
    /// Starts a watch that never ran and resumes a stopped one, leaving the
    /// stopped time out of its reading; a running watch goes on as it is.
    void go();

    bool isRunning() const { return state == 1; }
    bool hasStarted() const { return state != 0; }

    /// The system clock in seconds since 1970, truncated to milliseconds.
    static double systemTime();

private:
    double now() const;

    std::function<double()> clock;
    double startTime;
    double markTime;
    /// 0 never started, 1 running, 2 stopped.
    int state;
};

#endif
