#ifndef KYRX_IO_THREADEDQUEUE_H
#define KYRX_IO_THREADEDQUEUE_H

#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <boost/noncopyable.hpp>
#include <boost/thread/condition_variable.hpp>
#include <boost/thread/locks.hpp>
#include <boost/thread/mutex.hpp>

#include <deque>
#include <queue>
#include <utility>

namespace kyrx {

/// Blocking first-in first-out queue shared between threads.
///
/// Every operation runs under the queue's own mutex, and no other lock is
/// ever taken while it is held, so a queue may be used from inside a
/// producer's lock (producer first, then queue).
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
        items_.push(std::move(item));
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
            items_.push(*first);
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
        return item;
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

    std::queue<T, std::deque<T>> items_;
    mutable boost::mutex mutex_;
    boost::condition_variable_any ready_;
};

} // namespace kyrx

#endif
