#ifndef KYRX_TIMESEQUENCE_H
#define KYRX_TIMESEQUENCE_H

#include "kyrx/Time.h"

#include <map>

namespace kyrx {

/// A small series of values indexed by time, ordered by the seconds.
template <class T>
class TimeSequence {
    struct Earlier {
        bool operator()(const Time& a, const Time& b) const
        {
            return static_cast<double>(a) < static_cast<double>(b);
        }
    };
    typedef std::map<Time, T, Earlier> Map;

public:
    typedef typename Map::iterator iterator;
    typedef typename Map::const_iterator const_iterator;
    typedef typename Map::value_type value_type;

    TimeSequence() {}
    ~TimeSequence() {}

    /// The value at that time, inserted as T() when absent.
    T& operator[](const Time& t) { return entries_[t]; }
    bool empty() const { return entries_.empty(); }

    iterator begin() { return entries_.begin(); }
    iterator end() { return entries_.end(); }
    const_iterator begin() const { return entries_.begin(); }
    const_iterator end() const { return entries_.end(); }

    /// The entry with the greatest time not after t; end() when every entry
    /// is later than t.
    iterator GetLatest(const Time& t)
    {
        iterator later = entries_.upper_bound(t);
        return later == entries_.begin() ? entries_.end() : --later;
    }
    const_iterator GetLatest(const Time& t) const
    {
        const_iterator later = entries_.upper_bound(t);
        return later == entries_.begin() ? entries_.end() : --later;
    }

private:
    Map entries_;
};

} // namespace kyrx

#endif
