#ifndef KYRX_TERRAIN_QPN_DATAHANDLER_H
#define KYRX_TERRAIN_QPN_DATAHANDLER_H

#include <cstddef>
#include <cstdio>
#include <vector>

class QPN_Data;

/// The aggregator of one grid cell: reduces the soundings that fall into
/// the cell to one value (and one alternate value) by the rule of its kind,
/// and keeps a time-ordered history of the values so that the cell can be
/// shown as it stood at any scene time.
class QPN_DataHandler {
public:
    QPN_DataHandler();
    virtual ~QPN_DataHandler();
    QPN_DataHandler(const QPN_DataHandler&) = delete;
    QPN_DataHandler& operator=(const QPN_DataHandler&) = delete;

    virtual float GetAverage();
    virtual float GetAlternateData();
    /// The kind's update rule alone; no snapshot.
    virtual void Add(QPN_Data& sample) = 0;
    /// The value at scene time t: the current value while there is no
    /// history, NaN before the first snapshot, else the last snapshot at or
    /// before t.
    virtual float GetAverage(double t);
    virtual float GetAlternateData(double t);
    /// The rule, then a snapshot at time t when t and the new value are
    /// numbers.
    virtual void Add(QPN_Data& sample, double t);
    virtual void Draw() = 0;
    virtual void Draw(double, double, double, double) = 0;
    virtual void writeTo(std::FILE* file) = 0;

    /// Time of the snapshot found by the last time lookup and of the one
    /// after it; NaN where there is none.
    double GetStartValidTime() const;
    double GetEndValidTime() const;
    /// Number of snapshots.
    std::size_t historySize() const { return history.size(); }
    /// Aggregators alive in the process (of every kind).
    static std::size_t liveCount();

protected:
    struct Snapshot {
        double time;
        float average;
        float alternate;
    };
    /// The index of the last snapshot at or before t (moves the cursor);
    /// -1 when t lies before the first one.
    long find(double t);

    float average;
    float alternateData;
    std::vector<Snapshot> history;
    long cursor;
};

#endif
