#ifndef KYRX_UTILITIES_STOPWATCH_H
#define KYRX_UTILITIES_STOPWATCH_H

#include <chrono>

/// Measures wall-clock intervals in seconds, with millisecond resolution,
/// and can be stopped and resumed: the time spent stopped is left out.
class Stopwatch {
public:
    Stopwatch();

    /// Start and mark become now; the watch runs.
    void start();
    /// Seconds from start to mark; a running watch first moves the mark to
    /// now. -1 for a watch never started.
    double read();
    /// Seconds since the mark (a stopped watch answers read()); with
    /// restart the mark moves to now. -1 for a watch never started.
    double sinceLastRead(int restart);
    /// read(), then the watch stops.
    double stop();
    /// Starts a watch never started; resumes a stopped one, moving its
    /// start forward by the time it stood.
    void go();

    /// 0 never started, 1 running, 2 stopped.
    int getState() const { return state; }

private:
    using Clock = std::chrono::steady_clock;
    static double seconds(Clock::time_point from, Clock::time_point to);

    Clock::time_point startInstant;
    Clock::time_point markInstant;
    int state;
};

#endif
