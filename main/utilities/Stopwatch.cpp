#include "utilities/Stopwatch.h"

Stopwatch::Stopwatch() : state(0) {}

double Stopwatch::seconds(Clock::time_point from, Clock::time_point to)
{
    // Whole milliseconds, as the watch's resolution.
    return std::chrono::duration_cast<std::chrono::milliseconds>(to - from).count() / 1000.0;
}

void Stopwatch::start()
{
    startInstant = markInstant = Clock::now();
    state = 1;
}

double Stopwatch::read()
{
    if (state == 0)
        return -1;
    if (state == 1)
        markInstant = Clock::now();
    return seconds(startInstant, markInstant);
}

double Stopwatch::sinceLastRead(int restart)
{
    if (state == 0)
        return -1;
    if (state == 2)
        return read();
    const Clock::time_point now = Clock::now();
    const double since = seconds(markInstant, now);
    if (restart)
        markInstant = now;
    return since;
}

double Stopwatch::stop()
{
    const double elapsed = read();
    if (state != 0)
        state = 2;
    return elapsed;
}

void Stopwatch::go()
{
    if (state == 0) {
        start();
        return;
    }
    if (state == 1)
        return;
    const Clock::time_point now = Clock::now();
    startInstant += now - markInstant;
    markInstant = now;
    state = 1;
}
