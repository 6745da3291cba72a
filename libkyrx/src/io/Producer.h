#ifndef KYRX_IO_PRODUCER_H
#define KYRX_IO_PRODUCER_H

#include "kyrx/io/ThreadedQueue.h"

#include <boost/shared_ptr.hpp>
#include <boost/thread/locks.hpp>
#include <boost/thread/mutex.hpp>
#include <boost/thread/thread.hpp>
#include <boost/weak_ptr.hpp>

#include <list>

namespace kyrx {

/// Delivers every item it is given to each registered queue that still
/// exists. The producer never owns its queues: whoever registers a queue
/// keeps it alive, and a queue whose last owner has gone is forgotten at the
/// next delivery.
///
/// Lock order: the producer's mutex, then the mutex of one queue at a time.
template <typename T>
class Producer {
public:
    Producer() = default;
    ~Producer() = default;
    Producer(const Producer&) = delete;
    Producer& operator=(const Producer&) = delete;

    /// Registers a queue; one registered twice receives every item twice.
    void AddOutQueue(boost::shared_ptr<ThreadedQueue<T>> queue)
    {
        boost::unique_lock<boost::mutex> lock(mutex_);
        queues_.push_back(queue);
    }

    /// Pushes the item into every live queue in registration order, so all
    /// queues receive the items of one producer in the same order.
    void Send(T item)
    {
        boost::unique_lock<boost::mutex> lock(mutex_);
        for (auto it = queues_.begin(); it != queues_.end();) {
            if (boost::shared_ptr<ThreadedQueue<T>> queue = it->lock()) {
                queue->push(item);
                ++it;
            } else {
                it = queues_.erase(it);
            }
        }
    }

    /// Sends the items in order, as Send of each would, with one lock of
    /// each queue for all of them.
    template <typename Iterator>
    void Send(Iterator first, Iterator last)
    {
        boost::unique_lock<boost::mutex> lock(mutex_);
        for (auto it = queues_.begin(); it != queues_.end();) {
            if (boost::shared_ptr<ThreadedQueue<T>> queue = it->lock()) {
                queue->push(first, last);
                ++it;
            } else {
                it = queues_.erase(it);
            }
        }
    }

private:
    boost::mutex mutex_;
    std::list<boost::weak_ptr<ThreadedQueue<T>>> queues_;
};

} // namespace kyrx

#endif
