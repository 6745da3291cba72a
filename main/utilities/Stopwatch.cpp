/*
 * Measures elapsed time as the distance between a start time and a mark, moving the start forward
 * on resuming so that pauses do not count.
 */
#include "utilities/Stopwatch.h"

#include <ctime>
#include <utility>

Stopwatch::Stopwatch(std::function<double()> source) : clock(std::move(source)), startTime(0), markTime(0), state(0) {}

double Stopwatch::systemTime()
{
    timespec t{};
    clock_gettime(CLOCK_REALTIME, &t);
    // The integer division drops what is below a millisecond: 1999999 ns counts as 0.001 s.
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec / 1000000) / 1000.0;
}

double Stopwatch::now() const
{
    return clock ? clock() : systemTime();
}

void Stopwatch::start()
{
    startTime = markTime = now();
    state = 1;
}

double Stopwatch::read()
{
    if (state == 0)
        return -1;
    if (state == 1)
        markTime = now();
    return markTime - startTime;
}

double Stopwatch::sinceLastRead(bool mark)
{
    if (state == 0)
        return -1;
    if (state == 2)
        return read();
    const double t = now();
    const double since = t - markTime;
    if (mark)
        markTime = t;
    return since;
}

double Stopwatch::stop()
{
    // Reading while still running sets the mark to now, and that mark then serves as the stop
    // time; changing the state first would lose it.
    const double reading = read();
    if (state != 0)
        state = 2;
    return reading;
}

void Stopwatch::go()
{
    if (state == 0) {
        start();
        return;
    }
    if (state == 2) {
        const double t = now();
        // Started at 100, stopped at 110 and resumed at 130, the start becomes 120, so at 135 the
        // reading is 15.
        startTime += t - markTime;
        markTime = t;
        state = 1;
    }
}
