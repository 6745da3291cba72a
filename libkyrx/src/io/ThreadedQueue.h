#ifndef KYRX_IO_THREADEDQUEUE_H
#define KYRX_IO_THREADEDQUEUE_H

#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <boost/noncopyable.hpp>
#include <boost/thread/condition_variable.hpp>
#include <boost/thread/locks.hpp>
#include <boost/thread/mutex.hpp>

#include <cstddef>
#include <deque>
#include <functional>
#include <queue>
#include <utility>

namespace kyrx {

/// Blocking first-in first-out queue shared between threads.
///
/// Every operation runs under the queue's own mutex, and no other lock is
/// ever taken while it is held, so a queue may be used from inside a
/// producer's lock (producer first, then queue).
///
/// A queue may be bounded (bound): it then holds at most a given weight of
/// items, and a push that would pass it drops the oldest items first,
/// counting them, so that a taker that falls behind costs memory only up to
/// the bound. A new queue has no bound.
template <typename T>
class ThreadedQueue : private boost::noncopyable {
public:
    ThreadedQueue() = default;
    ~ThreadedQueue() = default;

    /// Appends the item and wakes every waiting thread. Threads wait only
    /// while the queue is empty, so only the first item into an empty queue
    /// has anyone to wake.
    void push(T item)
    {
        boost::unique_lock<boost::mutex> lock(mutex_);
        const bool wasEmpty = items_.empty();
        add(std::move(item));
        if (wasEmpty)
            ready_.notify_all();
    }

    /// Appends the items in order under one lock, waking waiting threads
    /// as one push does.
    template <typename Iterator>
    void push(Iterator first, Iterator last)
    {
        if (first == last)
            return;
        boost::unique_lock<boost::mutex> lock(mutex_);
        const bool wasEmpty = items_.empty();
        for (; first != last; ++first)
            add(*first);
        if (wasEmpty)
            ready_.notify_all();
    }

    /// Removes and returns the front item, waiting for one as long as the
    /// queue is empty.
    T pop()
    {
        boost::unique_lock<boost::mutex> lock(mutex_);
        while (items_.empty())
            ready_.wait(lock);
        T item = std::move(items_.front());
        items_.pop();
        if (weigh_)
            weight_ -= weigh_(item);
        return item;
    }

    /// Holds the items to a total weight of limit, each weighing what
    /// weigh says of it: a push that would pass it drops the oldest items
    /// until the new one fits (the newest is always kept). A limit of 0
    /// lifts the bound. Items already queued count from now on.
    void bound(std::size_t limit, std::function<std::size_t(const T&)> weigh)
    {
        boost::unique_lock<boost::mutex> lock(mutex_);
        limit_ = limit;
        weigh_ = limit > 0 ? std::move(weigh) : std::function<std::size_t(const T&)>();
        weight_ = 0;
        if (!weigh_)
            return;
        std::queue<T, std::deque<T>> held;
        held.swap(items_);
        for (; !held.empty(); held.pop())
            add(std::move(held.front()));
    }

    /// How many items the bound has dropped since the last call.
    std::size_t takeDropped()
    {
        boost::unique_lock<boost::mutex> lock(mutex_);
        const std::size_t dropped = dropped_;
        dropped_ = 0;
        return dropped;
    }

    bool empty() const
    {
        boost::unique_lock<boost::mutex> lock(mutex_);
        return items_.empty();
    }

    size_t size() const
    {
        boost::unique_lock<boost::mutex> lock(mutex_);
        return items_.size();
    }

    /// Waits until the queue holds an item or the whole seconds of the
    /// argument have passed (the fraction is dropped, so anything below one
    /// second does not wait at all). Returns whether the queue holds an item.
    /// The wait is an interruption point of the threads library.
    bool wait_not_empty(double seconds)
    {
        const boost::posix_time::seconds wait(WholeSeconds(seconds));
        boost::unique_lock<boost::mutex> lock(mutex_);
        // The relative timed wait runs on the monotonic clock, so a change of
        // the system time neither shortens nor stretches it.
        return ready_.timed_wait(lock, wait, [this] { return !items_.empty(); });
    }

private:
    // Whole seconds of a wait, never negative; NaN waits not at all and a
    // huge value is held to about thirty years.
    static long long WholeSeconds(double seconds)
    {
        const double limit = 1e9;
        if (!(seconds >= 1.0))
            return 0;
        return seconds < limit ? static_cast<long long>(seconds) : static_cast<long long>(limit);
    }

    // Appends the item under the lock, dropping the oldest items while the
    // bound would be passed.
    void add(T item)
    {
        if (weigh_) {
            const std::size_t weight = weigh_(item);
            while (!items_.empty() && weight_ + weight > limit_) {
                weight_ -= weigh_(items_.front());
                items_.pop();
                ++dropped_;
            }
            weight_ += weight;
        }
        items_.push(std::move(item));
    }

    std::queue<T, std::deque<T>> items_;
    std::function<std::size_t(const T&)> weigh_;
    std::size_t limit_ = 0;
    std::size_t weight_ = 0;
    std::size_t dropped_ = 0;
    mutable boost::mutex mutex_;
    boost::condition_variable_any ready_;
};

} // namespace kyrx

#endif
