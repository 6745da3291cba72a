#ifndef KYRX_IO_CONSUMER_H
#define KYRX_IO_CONSUMER_H

#include "kyrx/io/ThreadedQueue.h"

#include <boost/make_shared.hpp>
#include <boost/noncopyable.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/thread/thread.hpp>

#include <utility>

namespace kyrx {

/// Runs a worker on a thread of its own and hands it, one at a time, the
/// items pushed into the consumer's input queue. The worker needs a
/// `Consume(T)` operation; it must not let exceptions escape, since nothing
/// on the worker thread could report them.
///
/// Destroying the consumer interrupts and joins the thread: an item already
/// taken from the queue is always consumed, items still queued are not.
template <typename Worker, typename T>
class Consumer : private boost::noncopyable {
public:
    explicit Consumer(const boost::shared_ptr<Worker>& worker) : queue_(boost::make_shared<ThreadedQueue<T>>())
    {
        Start(worker);
    }

    virtual ~Consumer() { Stop(); }

    /// Hook for derived consumers; the items themselves go to the worker.
    virtual void Consume(T) {}

    /// Starts a thread that feeds the worker from the input queue. A thread
    /// already running is stopped first, so the consumer never has two.
    void Start(const boost::shared_ptr<Worker>& worker)
    {
        Stop();
        boost::shared_ptr<Worker> ownWorker = worker;
        boost::shared_ptr<ThreadedQueue<T>> ownQueue = queue_;
        thread_ = boost::thread([this, ownWorker, ownQueue]() { (*this)(ownWorker, ownQueue); });
    }

    boost::shared_ptr<ThreadedQueue<T>> GetInQueue() const { return queue_; }

    /// The worker loop: waits at most one second at a time for an item, so
    /// an interruption is noticed at once while idle and after the item in
    /// hand otherwise.
    void operator()(boost::shared_ptr<Worker> worker, boost::shared_ptr<ThreadedQueue<T>> queue)
    {
        if (!worker)
            return;
        try {
            while (!boost::this_thread::interruption_requested()) {
                boost::this_thread::yield();
                if (!queue->wait_not_empty(1.0))
                    continue;
                boost::this_thread::disable_interruption handOver;
                T item = queue->pop();
                worker->Consume(item);
            }
        } catch (const boost::thread_interrupted&) {
        }
    }

private:
    void Stop()
    {
        if (thread_.joinable()) {
            thread_.interrupt();
            thread_.join();
        }
    }

    boost::thread thread_;
    boost::shared_ptr<ThreadedQueue<T>> queue_;
};

} // namespace kyrx

#endif
