/*
 * Keeps a cell's current value together with a history of what it was at each sample time. A timed
 * Add runs the derived rule, reads the result back through GetAverage and files it by time; the
 * timed getters look it up through find. find leaves the cursor on its answer and the valid-time
 * getters read that cursor, so they describe the last lookup.
 */
#include "objects/terrain/QPN_DataHandler.h"

#include "kyrx/math/Numeric.h"

#include <algorithm>
#include <atomic>

namespace {

std::atomic<std::size_t> alive{0};

} // namespace

QPN_DataHandler::QPN_DataHandler()
    : average(kyrx::Nan<float>()), alternateData(kyrx::Nan<float>()), cursor(-1)
{
    ++alive;
}

QPN_DataHandler::~QPN_DataHandler() { --alive; }

std::size_t QPN_DataHandler::liveCount() { return alive; }

float QPN_DataHandler::GetAverage() { return average; }

float QPN_DataHandler::GetAlternateData() { return alternateData; }

void QPN_DataHandler::Add(QPN_Data& sample, double t)
{
    Add(sample);
    if (kyrx::IsNan(t)) return;
    float a = GetAverage();
    if (kyrx::IsNan(a)) return;
    Snapshot s{t, a, GetAlternateData()};
    // In time order; a snapshot at an equal time goes after the others.
    if (history.empty() || history.back().time <= t) {
        history.push_back(s);
    } else {
        // With times 10, 20, 20, 30, a late 20 goes in at index 3; snapshots already stored keep
        // their values.
        auto at = std::upper_bound(history.begin(), history.end(), t,
                                   [](double v, const Snapshot& x) { return v < x.time; });
        history.insert(at, s);
    }
}

long QPN_DataHandler::find(double t)
{
    if (history.empty()) return cursor = -1;
    if (kyrx::IsNan(t)) return cursor;
    // Lookups mostly move forward with scene time: try the cursor first.
    long n = static_cast<long>(history.size());
    // The snapshot under the cursor and the next one are both checked, so a cursor left stale by a
    // late insertion is searched afresh.
    if (cursor >= 0 && cursor < n && history[cursor].time <= t &&
        (cursor + 1 == n || history[cursor + 1].time > t))
        return cursor;
    auto at = std::upper_bound(history.begin(), history.end(), t,
                               [](double v, const Snapshot& x) { return v < x.time; });
    // With times 10, 20 and 30, t = 25 gives index 1 and t = 5 gives -1.
    cursor = static_cast<long>(at - history.begin()) - 1;
    return cursor;
}

float QPN_DataHandler::GetAverage(double t)
{
    if (history.empty()) return GetAverage();
    long i = find(t);
    return i < 0 ? kyrx::Nan<float>() : history[i].average;
}

float QPN_DataHandler::GetAlternateData(double t)
{
    if (history.empty()) return GetAlternateData();
    long i = find(t);
    return i < 0 ? kyrx::Nan<float>() : history[i].alternate;
}

double QPN_DataHandler::GetStartValidTime() const
{
    if (cursor < 0 || cursor >= static_cast<long>(history.size())) return kyrx::Nan<double>();
    return history[cursor].time;
}

double QPN_DataHandler::GetEndValidTime() const
{
    if (cursor < 0 || cursor + 1 >= static_cast<long>(history.size())) return kyrx::Nan<double>();
    return history[cursor + 1].time;
}
